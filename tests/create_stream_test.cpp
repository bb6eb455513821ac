// Stream creation and destruction over a StreamSource, and the source
// adapter's seeks, positions and estimates.
#include <gtest/gtest.h>

#include <dirent.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/bit_reader.h"
#include "engine/source_adapter.h"
#include "engine/video_stream.h"
#include "file_source/file_source.h"
#include "interface/handle_registry.h"
#include "orvvid.h"
#include "platform/allocation.h"
#include "support/scripted_source.h"
#include "support/test_paths.h"

namespace {

using orvtest::ScriptedSource;
using orvtest::SourceCall;

// Counts the entries of /proc/self/task, where Linux keeps one directory per thread, so the
// calling thread is included. Tests compare a count taken before with one taken after. It returns
// 0 if the directory cannot be opened.
int ThreadsInProcess() {
  int n = 0;
  if (DIR* d = opendir("/proc/self/task")) {
    while (dirent* e = readdir(d)) {
      // Leaves out "." and "..", which are not threads.
      if (e->d_name[0] != '.') ++n;
    }
    closedir(d);
  }
  return n;
}

// The value of the last setProperty call for `property`, or -1.
int LastSetProperty(const ScriptedSource& source, int property) {
  int value = -1;
  for (const auto& r : source.Calls()) {
    // No early exit: a later matching record overwrites an earlier one, which makes the result the
    // last value set.
    if (r.call == SourceCall::SetProperty && r.arg == property) value = r.arg2;
  }
  return value;
}

TEST(CreateStream, ArgumentsAndTheFirstInformation) {
  ScriptedSource ok;
  EXPECT_EQ(orvCreateVideoStream(nullptr, ok.table()), ErrInvalidArgument);
  VideoStream* stream = reinterpret_cast<VideoStream*>(uintptr_t(1));
  EXPECT_EQ(orvCreateVideoStream(&stream, nullptr), ErrInvalidArgument);

  struct Case {
    int word1, videoStreams, expected;
  };
  // The pair 0, 0 is wrong in both respects and must give ErrWrongStreamType, so the missing video
  // stream is judged before word1. With video present, word1 values 0, 3 and -1 are refused and 2
  // is accepted.
  const Case cases[] = {{0, 0, ErrWrongStreamType}, {0, 2, ErrSourceUnsupported}, {3, 1, ErrSourceUnsupported},
                        {-1, 1, ErrSourceUnsupported}, {2, 1, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "word1 " << k.word1 << ", video streams " << k.videoStreams);
    ScriptedSource source;
    source.info.word1 = k.word1;
    source.info.videoStreamCount = k.videoStreams;
    // A non-null junk value, set again for each case, so that a null pointer afterwards proves
    // that the failing call stored it.
    stream = reinterpret_cast<VideoStream*>(uintptr_t(1));
    ASSERT_EQ(orvCreateVideoStream(&stream, source.table()), k.expected);
    if (k.expected != 0) {
      EXPECT_EQ(stream, nullptr);
      // The refusal must rest on the first information alone: a source that was never connected
      // needs no disconnect.
      EXPECT_EQ(source.Count(SourceCall::Connect), 0);
      continue;
    }
    EXPECT_EQ(stream->streamKind, 1);
    EXPECT_EQ(orvDestroyVideoStream(stream), 0);
  }
}

// Creation tells the source which video stream it chose through PropVideoStreamId, so the choice
// is read back from the recorded setProperty calls.
TEST(CreateStream, SelectsTheFirstVideoEntry) {
  struct Case {
    std::vector<SourceStreamEntry> entries;
    int expected;
  };
  // The third number of an entry decides, not its id. In the first list 0xE3 is the first entry
  // with a 1 there, ahead of 0xE5. In the second, 0xE7 has a 0 and is passed over, so the default
  // 0xE0 is set, as it is for an empty list.
  const Case cases[] = {{{{0xC0, 0, 2}, {0xE3, 0, 1}, {0xE5, 0, 1}}, 0xE3},
                        {{{0xC0, 0, 2}, {0xE7, 0, 0}}, 0xE0},
                        {{}, 0xE0}};
  for (const Case& k : cases) {
    ScriptedSource source;
    source.streams = k.entries;
    VideoStream* stream = nullptr;
    ASSERT_EQ(orvCreateVideoStream(&stream, source.table()), 0);
    EXPECT_EQ(LastSetProperty(source, PropVideoStreamId), k.expected);
    EXPECT_EQ(orvDestroyVideoStream(stream), 0);
  }
}

TEST(CreateStream, DecoderIdReachesEveryLaterCallback) {
  ScriptedSource source;
  source.decoderIdToGive = 4242;
  VideoStream* stream = nullptr;
  ASSERT_EQ(orvCreateVideoStream(&stream, source.table()), 0);
  int id = 0;
  EXPECT_EQ(orvGetVideoDecoderID(stream, &id), 0);
  EXPECT_EQ(id, 4242);
  EXPECT_EQ(orvGetVideoDecoderID(stream, nullptr), ErrInvalidArgument);

  int layer = 0;
  EXPECT_EQ(orvGetActiveVideoLayer(stream, &layer), 0);
  EXPECT_EQ(layer, 0xE0);
  StreamPosition position{};
  // The result is not checked: the call is made for the callback it leaves in the record, which
  // the loop below examines.
  orvGetAbsVideoPosition(stream, &position);
  // Destroyed before the records are examined, so that the callbacks made during destruction are
  // checked for the id too.
  EXPECT_EQ(orvDestroyVideoStream(stream), 0);

  bool connected = false;
  for (const auto& r : source.Calls()) {
    if (r.call == SourceCall::Connect) connected = true;
    // The id exists only once connect has handed it out, so earlier records are passed over.
    // GetInfo takes no id, and Connect takes a pointer through which the id is delivered, so
    // neither is compared.
    if (!connected || r.call == SourceCall::GetInfo || r.call == SourceCall::Connect) continue;
    EXPECT_EQ(r.decoderId, 4242) << r.ToString();
  }
  EXPECT_EQ(source.Connections(), 0);
}

TEST(CreateStream, InformationBeforeAnyPicture) {
  ScriptedSource source;
  VideoStream* stream = nullptr;
  ASSERT_EQ(orvCreateVideoStream(&stream, source.table()), 0);
  StreamInfo info;
  // Fills the structure with a non-zero pattern, so that a field the call forgets to write cannot
  // pass for a zero.
  std::memset(&info, 0x5A, sizeof info);
  ASSERT_EQ(orvGetVideoStreamInfo(stream, &info), 0);
  EXPECT_EQ(info.streamType, 0);
  EXPECT_EQ(info.width, 0);
  EXPECT_EQ(info.height, 0);
  // Before any picture has been read the rate is reported as 30, not 0, while the sizes and counts
  // are still 0.
  EXPECT_EQ(info.frameRate, 30.0f);
  EXPECT_EQ(info.frameCount, 0);
  EXPECT_EQ(info.indexEntryCount, 0);
  EXPECT_EQ(info.indexFirstFrames, nullptr);
  EXPECT_EQ(orvGetVideoStreamInfo(stream, nullptr), ErrInvalidArgument);
  int type = -1;
  EXPECT_EQ(orvGetVideoStreamType(stream, &type), 0);
  EXPECT_EQ(type, 0);
  StreamSourceInfo sourceInfo{};
  EXPECT_EQ(orvTestVideoStream(stream, &sourceInfo), 0);
  EXPECT_EQ(sourceInfo.videoStreamCount, 1);
  EXPECT_EQ(orvDestroyVideoStream(stream), 0);
}

TEST(CreateStream, ActiveLayerRange) {
  ScriptedSource source;
  VideoStream* stream = nullptr;
  ASSERT_EQ(orvCreateVideoStream(&stream, source.table()), 0);
  // Creation has already set properties, so the refusals are measured against this count rather
  // than against zero.
  const int before = source.Count(SourceCall::SetProperty);
  // 479 is 0x1DF and 496 is 0x1F0, the neighbours just outside 0x1E0 to 0x1EF. The plain id 0xE5,
  // which is 229, is accepted below, so the valid values are not simply those from 480 up.
  EXPECT_EQ(orvSetActiveVideoLayer(stream, 479), ErrOutOfRange);
  EXPECT_EQ(orvSetActiveVideoLayer(stream, 496), ErrOutOfRange);
  // A value out of range must be refused before the source hears of it; otherwise source and
  // stream could disagree on the active layer.
  EXPECT_EQ(source.Count(SourceCall::SetProperty), before);
  EXPECT_EQ(orvSetActiveVideoLayer(stream, 0xE5), 0);
  EXPECT_EQ(LastSetProperty(source, PropVideoStreamId), 0xE5);
  EXPECT_EQ(orvGetActiveVideoLayer(stream, nullptr), ErrInvalidArgument);
  EXPECT_EQ(orvDestroyVideoStream(stream), 0);
}

// Every callback creation makes, failing in turn: the code comes back
// unchanged, nothing stays connected, allocated or registered, and no thread
// is left.
TEST(CreateStream, EveryFailingCallback) {
  struct Case {
    const char* what;
    SourceCall call;
    int property;  // -1: any call of that kind
    // How many calls of that kind succeed before the failing one: 1 lets the first information
    // pass and fails the stream list. It is not used for property cases.
    int skip;
    // What the callback answers; `expected` is what creation must then return. They differ only
    // for the external-buffer property, whose failure is tolerated: -5 from the source still gives
    // 0.
    int code;
    int expected;
  };
  const Case cases[] = {
      {"first information", SourceCall::GetInfo, -1, 0, -1234, -1234},
      {"first information, positive", SourceCall::GetInfo, -1, 0, 3, 3},
      {"connect", SourceCall::Connect, -1, 0, -77, -77},
      {"external-buffer property", SourceCall::GetProperty, PropExternalBuffer, 0, -5, 0},
      {"stream list", SourceCall::GetInfo, -1, 1, -55, -55},
      {"stream list, positive", SourceCall::GetInfo, -1, 1, 9, 9},
      {"stream id property", SourceCall::SetProperty, PropVideoStreamId, 0, -66, -66},
      {"stream id property, positive", SourceCall::SetProperty, PropVideoStreamId, 0, 5, 5},
  };
  // Taken before the first stream exists, as the level each case must return to.
  const int threads = ThreadsInProcess();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ScriptedSource source;
    if (k.property >= 0) {
      source.FailProperty(k.call, k.property, k.code);
    } else {
      source.Fail(k.call, k.code, k.skip);
    }
    VideoStream* stream = reinterpret_cast<VideoStream*>(uintptr_t(1));
    const int result = orvCreateVideoStream(&stream, source.table());
    EXPECT_EQ(result, k.expected);
    // A negative result never comes with a stream. A positive one depends on its origin: 3 or 9
    // from an information call ends creation, while 5 from the stream id property is passed on
    // together with a working stream.
    const bool created = k.expected >= 0 && k.call != SourceCall::GetInfo;
    if (created) {
      // A positive answer of the last property call still gives a stream the
      // host can use and destroy.
      ASSERT_NE(stream, nullptr);
      EXPECT_EQ(stream->streamKind, 1);
      int id = 0;
      EXPECT_EQ(orvGetVideoDecoderID(stream, &id), 0);
      EXPECT_EQ(orvDestroyVideoStream(stream), 0);
    } else {
      EXPECT_EQ(stream, nullptr);
    }
    // Checked on both paths: after a failed creation and after destroying a created stream, the
    // state must be the same.
    EXPECT_EQ(source.Connections(), 0);
    EXPECT_EQ(orv::LiveStreamCount(), 0u);
    EXPECT_EQ(ThreadsInProcess(), threads);
  }
}

TEST(CreateStream, StreamListWithoutVideoAfterConnect) {
  // The second information call (the stream list) reports no video stream:
  // creation fails with -14 and disconnects the source again.
  struct Source {
    // Must stay the first member: the callbacks receive a pointer to the table and cast it back to
    // the enclosing Source.
    StreamSource table;
    ScriptedSource* inner;
    int infoCalls;
  };
  ScriptedSource scripted;
  // The table is copied, so a slot that is not replaced below would run the scripted function on
  // this copy instead of on the scripted source. The slots this path reaches are therefore
  // replaced by forwarders that pass the inner table.
  Source source{*scripted.table(), &scripted, 0};
  source.table.getInfo = [](StreamSource* t, StreamSourceInfo* info) {
    Source* s = reinterpret_cast<Source*>(t);
    const int result = s->inner->table()->getInfo(s->inner->table(), info);
    // The scripted answer is filled in first and then overwritten, on the second call only. The
    // first call must still report video, or creation would stop before it connects.
    if (++s->infoCalls == 2) info->videoStreamCount = 0;
    return result;
  };
  source.table.connect = [](StreamSource* t, int* id, int mode) {
    Source* s = reinterpret_cast<Source*>(t);
    return s->inner->table()->connect(s->inner->table(), id, mode);
  };
  source.table.getProperty = [](StreamSource* t, int id, int property, void* value) {
    Source* s = reinterpret_cast<Source*>(t);
    return s->inner->table()->getProperty(s->inner->table(), id, property, value);
  };
  VideoStream* stream = nullptr;
  EXPECT_EQ(orvCreateVideoStream(&stream, &source.table), ErrWrongStreamType);
  EXPECT_EQ(stream, nullptr);
  EXPECT_EQ(source.infoCalls, 2);
  EXPECT_EQ(scripted.Connections(), 0);
}

// A first run with no failure counts the allocations of a creation; then one creation is run for
// each of them, with that allocation failing. New allocations in the library are covered without
// changing the test.
TEST(CreateStream, EveryAllocationFailure) {
  ScriptedSource counting;
  orv::SetAllocationFailure(0);
  VideoStream* stream = nullptr;
  ASSERT_EQ(orvCreateVideoStream(&stream, counting.table()), 0);
  // Read before the stream is destroyed, so that the count belongs to creation alone.
  const int allocations = orv::AllocationsSinceFailureSet();
  ASSERT_EQ(orvDestroyVideoStream(stream), 0);
  ASSERT_GE(allocations, 2);  // at least the record and the stream list
  RecordProperty("allocations", allocations);
  for (int n = 1; n <= allocations; ++n) {
    SCOPED_TRACE(n);
    ScriptedSource source;
    orv::SetAllocationFailure(n);
    stream = reinterpret_cast<VideoStream*>(uintptr_t(1));
    EXPECT_EQ(orvCreateVideoStream(&stream, source.table()), ErrNoMemory);
    // Switched off at once, so that the armed failure cannot affect the checks or the next round.
    orv::SetAllocationFailure(0);
    EXPECT_EQ(stream, nullptr);
    EXPECT_EQ(source.Connections(), 0);
    EXPECT_EQ(orv::LiveStreamCount(), 0u);
  }
}

TEST(DestroyStream, DisconnectsOnceAndIgnoresAFailedDisconnect) {
  for (int disconnectResult : {0, -9}) {
    SCOPED_TRACE(disconnectResult);
    ScriptedSource source;
    VideoStream* stream = nullptr;
    ASSERT_EQ(orvCreateVideoStream(&stream, source.table()), 0);
    // Armed only after creation: connecting and disconnecting share one callback, and an earlier
    // failure would hit the connection instead.
    if (disconnectResult != 0) source.Fail(SourceCall::Connect, disconnectResult);
    EXPECT_EQ(orvDestroyVideoStream(stream), 0);
    int modes[3] = {0, 0, 0};
    for (const auto& r : source.Calls()) {
      // Sorts the calls by mode; the range test keeps an unexpected mode from indexing outside the
      // array.
      if (r.call == SourceCall::Connect && r.arg >= 1 && r.arg <= 2) ++modes[r.arg];
    }
    EXPECT_EQ(modes[SourceConnect], 1);
    EXPECT_EQ(modes[SourceDisconnect], 1);
    int id = 0;
    // The pointer is used after destruction on purpose. It must be recognised as no longer
    // registered, by a query as well as by a second destroy.
    EXPECT_EQ(orvGetVideoDecoderID(stream, &id), ErrBadHandle);
    EXPECT_EQ(orvDestroyVideoStream(stream), ErrBadHandle);
  }
}

TEST(DestroyStream, ReentryFromTheDisconnectCallbackIsRefused) {
  struct Source {
    StreamSource table;
    ScriptedSource* inner;
    VideoStream* stream;
    int reentry;
  };
  ScriptedSource scripted;
  // `reentry` starts at 1 and is overwritten only inside the disconnect callback.
  Source source{*scripted.table(), &scripted, nullptr, 1};
  source.table.getInfo = [](StreamSource* t, StreamSourceInfo* info) {
    Source* s = reinterpret_cast<Source*>(t);
    return s->inner->table()->getInfo(s->inner->table(), info);
  };
  source.table.getProperty = [](StreamSource* t, int id, int property, void* value) {
    Source* s = reinterpret_cast<Source*>(t);
    return s->inner->table()->getProperty(s->inner->table(), id, property, value);
  };
  // Forwarded here as well, because this creation runs to its end and sets the stream id property.
  source.table.setProperty = [](StreamSource* t, int id, int property, const void* value) {
    Source* s = reinterpret_cast<Source*>(t);
    return s->inner->table()->setProperty(s->inner->table(), id, property, value);
  };
  source.table.connect = [](StreamSource* t, int* id, int mode) {
    Source* s = reinterpret_cast<Source*>(t);
    // The callback destroys the stream that is just being destroyed. The handle must already be
    // invalid at this point, or the inner call would start a second destruction and disconnect
    // again, without end. The null test covers a disconnect before creation has stored the stream.
    if (mode == SourceDisconnect && s->stream != nullptr) s->reentry = orvDestroyVideoStream(s->stream);
    return s->inner->table()->connect(s->inner->table(), id, mode);
  };
  ASSERT_EQ(orvCreateVideoStream(&source.stream, &source.table), 0);
  EXPECT_EQ(orvDestroyVideoStream(source.stream), 0);
  EXPECT_EQ(source.reentry, ErrBadHandle);
}

TEST(ConnectStream, DisconnectAndReconnectWithANewId) {
  ScriptedSource source;
  VideoStream* stream = nullptr;
  ASSERT_EQ(orvCreateVideoStream(&stream, source.table()), 0);
  EXPECT_EQ(orvConnectVideoStream(stream), 0);  // already connected: no call
  EXPECT_EQ(source.Count(SourceCall::Connect), 1);
  EXPECT_EQ(orvDisconnectVideoStream(stream), 0);
  EXPECT_EQ(orvDisconnectVideoStream(stream), 0);  // not connected: no call
  // Two calls in all, one connect and one disconnect, since both go through the same callback.
  EXPECT_EQ(source.Count(SourceCall::Connect), 2);
  EXPECT_EQ(source.Connections(), 0);

  // The failure applies to the next call only: the attempt after it succeeds, which shows that a
  // failed connect leaves the stream able to try again.
  source.Fail(SourceCall::Connect, -31);
  EXPECT_EQ(orvConnectVideoStream(stream), -31);
  source.decoderIdToGive = 99;
  EXPECT_EQ(orvConnectVideoStream(stream), 0);
  int id = 0;
  orvGetVideoDecoderID(stream, &id);
  EXPECT_EQ(id, 99);
  // The reader keeps its own copy of the id, which must be renewed on reconnecting; reads would
  // otherwise carry the old one.
  EXPECT_EQ(stream->reader->decoderId, 99);
  int layer = 0;
  // Drops the history, so that the layer query must be the single recorded call.
  source.ClearCalls();
  orvGetActiveVideoLayer(stream, &layer);
  ASSERT_EQ(source.Calls().size(), 1u);
  EXPECT_EQ(source.Calls()[0].decoderId, 99);
  EXPECT_EQ(orvDestroyVideoStream(stream), 0);
  EXPECT_EQ(source.Connections(), 0);
}

// --- The source adapter ------------------------------------------------------

TEST(SourceAdapter, FrameCountEstimate) {
  struct Case {
    int sourceKind;
    uint32_t sizeHigh, sizeLow, sourceRate, headerRate;
    float frameRate;
    int expected;
  };
  // The estimate is bytes * 8 / bit rate * frame rate, cut to a whole number. First row:
  // 4294967296 * 8 / 8000000 is about 4294.97 seconds, times 25 is 107374.2, giving 107374. Second
  // row: 1000000 bytes at 8 Mbit/s last one second, giving 25.
  const Case cases[] = {
      {2, 1, 0, 8000000, 0, 25.0f, 107374},     // 2^32 bytes at 8 Mbit/s, 25 fps
      {1, 0, 1000000, 0, 8000000, 25.0f, 25},   // the sequence header's rate
      {3, 1, 0, 8000000, 8000000, 25.0f, 0},    // no estimate for other kinds
      {2, 1, 0, 0, 0, 25.0f, 0},                // no bit rate
      {2, 0xFFFFFFFF, 0xFFFFFFFF, 1, 1, 60.0f, 2147483647},  // clamped, never undefined
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.expected);
    ScriptedSource source;
    VideoStream* stream = nullptr;
    ASSERT_EQ(orvCreateVideoStream(&stream, source.table()), 0);
    // Changed after creation, so the expected results hold only if the estimate asks the source at
    // the time of the call.
    source.info.sourceKind = k.sourceKind;
    // The property holds two 32-bit words with the high word first, whatever the byte order of the
    // machine.
    const uint32_t size[2] = {k.sizeHigh, k.sizeLow};
    source.properties[PropStreamSize].assign(reinterpret_cast<const uint8_t*>(size),
                                             reinterpret_cast<const uint8_t*>(size) + 8);
    source.properties[PropStreamBitRate].assign(reinterpret_cast<const uint8_t*>(&k.sourceRate),
                                                reinterpret_cast<const uint8_t*>(&k.sourceRate) + 4);
    // No sequence header has been read here, so the values it would supply are set by hand.
    stream->bitRate = k.headerRate;
    stream->index.frameRate = k.frameRate;
    EXPECT_EQ(orv::EstimateFrameCount(stream), k.expected);
    EXPECT_EQ(orvDestroyVideoStream(stream), 0);
  }
}

TEST(SourceAdapter, SeeksResetTheChunkEvenWhenTheBitRateCallFails) {
  ScriptedSource source;
  VideoStream* stream = nullptr;
  ASSERT_EQ(orvCreateVideoStream(&stream, source.table()), 0);
  stream->bitRate = 1234567;
  source.FailProperty(SourceCall::SetProperty, PropVideoBitRate, -5);
  const double rate = 0.5, seconds = 2.0;
  const StreamPosition position{{0, 100, 20}};
  for (int kind = 0; kind < 3; ++kind) {
    SCOPED_TRACE(kind);
    // Pretends that five bytes and a read offset of 40 are left from the old position. If a seek
    // kept them, decoding would go on with data from before the jump.
    stream->reader->chunk->count = 5;
    orv::SetByteOffset(stream->reader, 40);
    source.ClearCalls();
    if (kind == 0) orv::SeekSourceAbsolute(stream, &position);
    if (kind == 1) orv::SeekSourceRate(stream, &rate);
    if (kind == 2) orv::SeekSourceTime(stream, &seconds);
    const auto calls = source.Calls();
    // Exactly two calls, in this order: the bit rate and then the seek. The -5 answered to the
    // first must not prevent the second.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].call, SourceCall::SetProperty);
    EXPECT_EQ(calls[0].arg, PropVideoBitRate);
    // Ordered like the values of `kind`: absolute, relative, time.
    const SourceCall seeks[] = {SourceCall::SeekPosition, SourceCall::SeekRelative, SourceCall::SeekTime};
    EXPECT_EQ(calls[1].call, seeks[kind]);
    EXPECT_EQ(stream->reader->chunk->count, 0);
    EXPECT_EQ(orv::GetByteOffset(stream->reader), 0u);
  }
  EXPECT_EQ(orv::SeekSourceRate(stream, nullptr), ErrInvalidArgument);
  EXPECT_EQ(orv::SeekSourceRate(nullptr, &rate), ErrInvalidArgument);
  EXPECT_EQ(orvDestroyVideoStream(stream), 0);
}

TEST(SourceAdapter, BitPositionOfABlock) {
  // The source's position names the byte holding the bit; only the bit
  // within that byte is added.
  struct Case {
    uint64_t bitCount;
    uint32_t word1, word2;
    uint32_t high, low;
  };
  // The expected value is (word1 + word2) * 8 + bitCount % 8 as a 64-bit number. Second row: (1 +
  // 1) * 8 + 5 = 21. Last row: 0xFFFFFFF0 + 0x20 = 0x100000010, times 8 is 0x800000080, plus 5
  // gives high 8 and low 0x85.
  const Case cases[] = {
      {8, (1u << 29) - 1, 0, 0, 0xFFFFFFF8u},
      {13, 1, 1, 0, 21},
      {7, 0x20000000u, 0, 1, 7},
      // Beyond 4 GiB: words 1 + 2 are summed without wrapping.
      {0, 0xFFFFFFFFu, 1, 8, 0},
      {5, 0xFFFFFFF0u, 0x20, 8, 0x85},
  };
  struct Source {
    StreamSource table;
    uint32_t word1, word2;
    int lastOffset;
  };
  for (const Case& k : cases) {
    Source source{};
    source.word1 = k.word1;
    source.word2 = k.word2;
    source.table.getPosition = [](StreamSource* t, int, int offset, StreamPosition* p) {
      Source* s = reinterpret_cast<Source*>(t);
      s->lastOffset = offset;
      *p = StreamPosition{{0, s->word1, s->word2}};
      return 0;
    };
    orv::BitReader reader{};
    reader.source = &source.table;
    // Builds a reader that stands at `bitCount`: whole bytes read, rounded up, less the bits still
    // cached. For 13 bits that is 2 bytes read and 3 bits left.
    reader.readPos = (k.bitCount + 7) / 8;
    reader.cacheBits = int32_t(reader.readPos * 8 - k.bitCount);
    // Confirms the hand-made state before anything is concluded from it.
    ASSERT_EQ(orv::GetBitCount(&reader), k.bitCount);
    uint32_t high = 0, low = 0;
    EXPECT_EQ(orv::GetBitPositionForCallback(&reader, &high, &low), 0);
    // The source is asked about the byte that holds the bit, hence the rounding down: bit 13 lies
    // in byte 1.
    EXPECT_EQ(source.lastOffset, int(k.bitCount / 8));
    EXPECT_EQ(high, k.high) << k.bitCount;
    EXPECT_EQ(low, k.low) << k.bitCount;
  }
}

TEST(SourceAdapter, EmptySlotsAnswerNotSupported) {
  // A host may leave the positioning slots empty; the library never calls NULL.
  ScriptedSource scripted;
  StreamSource sparse = *scripted.table();
  sparse.getPosition = nullptr;
  sparse.seekPosition = nullptr;
  sparse.getRelativePosition = nullptr;
  sparse.seekRelative = nullptr;
  sparse.seekTime = nullptr;
  // The table must stay where the scripted source can find itself: patch in place.
  StreamSource* table = scripted.table();
  const StreamSource saved = *table;
  *table = sparse;
  VideoStream* stream = nullptr;
  ASSERT_EQ(orvCreateVideoStream(&stream, table), 0);
  StreamPosition position{};
  EXPECT_EQ(orvGetAbsVideoPosition(stream, &position), ErrNotSupported);
  const double rate = 0.5;
  EXPECT_EQ(orv::SeekSourceRate(stream, &rate), ErrNotSupported);
  // This function returns a position and not a code, so an empty slot shows as 0.0 rather than as
  // ErrNotSupported.
  EXPECT_EQ(orv::GetChunkStartPosition(stream), 0.0);
  EXPECT_EQ(orvDestroyVideoStream(stream), 0);
  *table = saved;

  StreamSource noRead = saved;
  // Unlike the positioning slots, `read` is required, and its absence is refused at creation
  // instead of at the first use.
  noRead.read = nullptr;
  *table = noRead;
  EXPECT_EQ(orvCreateVideoStream(&stream, table), ErrInvalidArgument);
  *table = saved;
}

}  // namespace

// --- Real streams through the file source -------------------------------------


namespace {

// The two project samples are always in the list, so the tests below have work to do even when the
// corpus is empty.
std::vector<std::string> AllStreamFiles() {
  std::vector<std::string> files = {orvtest::ProjectData("sample.m2v"), orvtest::ProjectData("sample.m1v")};
  for (const std::string& f : orvtest::CorpusStreams()) files.push_back(f);
  return files;
}

TEST(CreateOverFiles, EveryStreamCreatesAndDestroysCleanly) {
  for (const std::string& path : AllStreamFiles()) {
    SCOPED_TRACE(path);
    StreamSource* source = nullptr;
    ASSERT_EQ(orv_tools::OpenFileSource(path.c_str(), &source), 0);
    VideoStream* stream = nullptr;
    ASSERT_EQ(orvCreateVideoStream(&stream, source), 0);
    StreamInfo info{};
    EXPECT_EQ(orvGetVideoStreamInfo(stream, &info), 0);
    EXPECT_EQ(orvDestroyVideoStream(stream), 0);
    orv_tools::FileSourceFacts facts{};
    // Asked between destroying the stream and closing the source: earlier the source would still
    // be connected, later it would no longer exist.
    ASSERT_EQ(orv_tools::GetFileSourceFacts(source, &facts), 0);
    EXPECT_EQ(facts.connected, 0);  // destruction disconnected the source
    // The source belongs to the caller. Destroying the stream disconnects it but does not close
    // it.
    orv_tools::CloseFileSource(source);
  }
}

TEST(CreateOverFiles, OrvdecInfoSucceedsOnEveryStream) {
  for (const std::string& path : AllStreamFiles()) {
    // The quotes keep a path with spaces in one argument. Only normal output is discarded, so
    // error messages still reach the test log.
    const std::string command = std::string(ORV_ORVDEC_PATH) + " info '" + path + "' > /dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << path;
  }
  // The opposite case, without which a tool that exits with 0 whatever happens would pass. Its
  // error text is expected and therefore discarded.
  const std::string missing = std::string(ORV_ORVDEC_PATH) + " info /nonexistent.m2v 2> /dev/null";
  EXPECT_NE(std::system(missing.c_str()), 0);
}

}  // namespace
