// The handle checks of every export that takes a stream handle, driven from
// the export table itself, so a new export is covered by adding it there.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/video_stream.h"
#include "interface/export_table.h"
#include "interface/handle_registry.h"
#include "orvvid.h"
#include "support/scripted_source.h"

namespace {

enum class Check { W, R, L };

struct Export {
  const char* name;
  Check check;
  int kindTest;
  int (*call)(VideoStream* stream);  // with every further argument zero / NULL
};

// Calls an export with value-initialised arguments after the handle.
template <class... Args>
int CallWithZeroArguments(int (*fn)(VideoStream*, Args...), VideoStream* stream) {
  return fn(stream, Args{}...);
}

#define ORV_TEST_ROW(name, check, kindTest, target, parameters, arguments) \
  Export{#name, Check::check, kindTest, [](VideoStream* s) { return CallWithZeroArguments(&name, s); }},

const std::vector<Export>& AllStreamExports() {
  static const std::vector<Export> exports = {ORV_STREAM_EXPORTS(ORV_TEST_ROW)};
  return exports;
}

// A function's address as the linker resolved it: the compiler may otherwise
// fold the comparison of two differently named functions to false.
void* LinkedAddress(void* p) {
  __asm__("" : "+r"(p));
  return p;
}

// A live stream over a scripted source.
struct LiveStream {
  orvtest::ScriptedSource source;
  VideoStream* stream = nullptr;
  LiveStream() { EXPECT_EQ(orvCreateVideoStream(&stream, source.table()), 0); }
  ~LiveStream() {
    if (stream != nullptr) {
      EXPECT_EQ(orvDestroyVideoStream(stream), 0);
    }
  }
};

TEST(HandleChecks, TableCoversEveryEntryPoint) {
  int plain = 0, aliases = 0;
#define ORV_COUNT_PLAIN(...) ++plain;
#define ORV_COUNT_ALIAS(...) ++aliases;
  ORV_PLAIN_EXPORTS(ORV_COUNT_PLAIN)
  ORV_EXPORT_ALIASES(ORV_COUNT_ALIAS)
  EXPECT_EQ(int(AllStreamExports().size()) + plain, 82);
  EXPECT_EQ(aliases, 2);
  // Two names, one entry point.
  EXPECT_EQ(LinkedAddress(reinterpret_cast<void*>(&orvGetVideoFrameBin)),
            LinkedAddress(reinterpret_cast<void*>(&orvGetVideoFrame)));
  EXPECT_EQ(LinkedAddress(reinterpret_cast<void*>(&orvGetNextFAPSegment)),
            LinkedAddress(reinterpret_cast<void*>(&orvGetNextFAPPlain)));
}

TEST(HandleChecks, HandlesThatAreNotLiveStreams) {
  // A record that looks exactly like a stream but was never created, a zeroed
  // record, a pointer into nothing, and a destroyed stream.
  auto lookalike = std::make_unique<VideoStream>();
  lookalike->magic = orv::kStreamMagic;
  lookalike->streamKind = 1;
  lookalike->state = StreamStateCreated;
  auto zeroed = std::make_unique<VideoStream>();
  VideoStream* garbage = reinterpret_cast<VideoStream*>(uintptr_t(0x10));
  VideoStream* destroyed = nullptr;
  {
    LiveStream live;
    destroyed = live.stream;
  }
  struct Handle {
    const char* what;
    VideoStream* stream;
    int expected;
  };
  const Handle handles[] = {{"NULL", nullptr, ErrInvalidArgument},
                            {"zeroed record", zeroed.get(), ErrBadHandle},
                            {"unregistered look-alike", lookalike.get(), ErrBadHandle},
                            {"garbage pointer", garbage, ErrBadHandle},
                            {"destroyed stream", destroyed, ErrBadHandle}};
  for (const Export& e : AllStreamExports()) {
    for (const Handle& h : handles) {
      EXPECT_EQ(e.call(h.stream), h.expected) << e.name << " with " << h.what;
    }
  }
  EXPECT_EQ(lookalike->state, StreamStateCreated);  // never written
}

TEST(HandleChecks, BusyStreamRefusesWritableCalls) {
  LiveStream live;
  live.stream->state = StreamStateDecoding;
  for (const Export& e : AllStreamExports()) {
    const int result = e.call(live.stream);
    if (e.check == Check::W) {
      EXPECT_EQ(result, ErrBusy) << e.name;
    } else {
      EXPECT_NE(result, ErrBusy) << e.name;
    }
  }
  EXPECT_EQ(live.stream->state, StreamStateDecoding);
  live.stream->state = StreamStateIdle;
}

TEST(HandleChecks, KindTestAfterTheCheck) {
  LiveStream live;
  live.stream->streamKind = 0;
  for (const Export& e : AllStreamExports()) {
    if (e.kindTest == 0) continue;
    EXPECT_EQ(e.call(live.stream), e.kindTest) << e.name;
  }
  // The VOP calls tell the two cases apart; the FAP calls refuse every stream.
  EXPECT_EQ(orvSetVideoSP_VOPTypesToProcess(live.stream), ErrWrongStreamType);
  live.stream->streamKind = 2;
  EXPECT_EQ(orvGetVideoSP_VOPTypesToProcess(live.stream), ErrNotSupported);
  live.stream->streamKind = 1;
  EXPECT_EQ(orvSetVideoSP_VOPTypesToProcess(live.stream), ErrNotSupported);
  EXPECT_EQ(orvGetNextFAPPlain(live.stream), ErrWrongStreamType);
  EXPECT_EQ(orvGetNextFAPSegment(live.stream), ErrWrongStreamType);
}

TEST(HandleChecks, LibraryVersion) {
  const VideoLibraryVersion* version = nullptr;
  ASSERT_EQ(orvGetVideoLibraryVersion(&version), 0);
  EXPECT_EQ(version->version, 1);
  EXPECT_EQ(version->revision, 75);
  EXPECT_STREQ(version->code, "KT");
  EXPECT_EQ(std::strlen(version->buildDate), 11u);  // "Jun 12 2006"
  EXPECT_EQ(orvGetVideoLibraryVersion(nullptr), ErrInvalidArgument);
}

TEST(HandleChecks, NoExceptionLeavesAnExport) {
  // A host callback that throws reaches the export's guard, not the host.
  orvtest::ScriptedSource source;
  StreamSource table = *source.table();
  table.getInfo = [](StreamSource*, StreamSourceInfo*) -> int { throw std::bad_alloc(); };
  VideoStream* stream = reinterpret_cast<VideoStream*>(uintptr_t(1));
  EXPECT_EQ(orvCreateVideoStream(&stream, &table), ErrNoMemory);
  EXPECT_EQ(stream, nullptr);
  EXPECT_EQ(orv::LiveStreamCount(), 0u);
}

}  // namespace
