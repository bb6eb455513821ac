// Navigation and positioning: the argument checks, the conversions of rates
// and times to frame numbers, the restart guard, jumps over index tables
// without entries and over streams whose first pictures precede every I
// picture, the busy mark around every positioning call, counting frames,
// the last frame number from GOP time codes, the frame-list work mode,
// failing and hostile sources, the backward step through a frame buffer,
// and orvdec's --seek-* and index options.
//
// Fixtures: the project's sample.m2v (352x288, 25 frames/s, one closed GOP
// of 30 frames, I P B B ...), and streams cut and patched from it.
#include <gtest/gtest.h>

#include <climits>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <sstream>
#include <map>
#include <string>
#include <vector>

#include "engine/index_table.h"
#include "engine/navigation.h"
#include "engine/video_stream.h"
#include "file_source/file_source.h"
#include "orvvid.h"
#include "support/navigation_session.h"
#include "support/picture_frames.h"
#include "support/reference.h"
#include "support/scripted_source.h"
#include "support/test_paths.h"

namespace {

using orvtest::DecodeAll;
using orvtest::FactsOf;
using orvtest::FrameFacts;
using orvtest::StreamSession;

const std::string kSample = orvtest::ProjectData("sample.m2v");
constexpr int kSampleFrames = 30;

std::vector<uint8_t> SampleBytes() { return orvtest::ReadFileBytes(kSample); }

// Byte offsets of every 00 00 01 `code` in `bytes`.
std::vector<size_t> StartCodes(const std::vector<uint8_t>& bytes, uint8_t code) {
  std::vector<size_t> at;
  for (size_t i = 0; i + 3 < bytes.size(); ++i) {
    if (bytes[i] == 0 && bytes[i + 1] == 0 && bytes[i + 2] == 1 && bytes[i + 3] == code) at.push_back(i);
  }
  return at;
}

// The sample without its I picture (and without its sequence end code): a
// sequence whose pictures all precede any I picture.
std::vector<uint8_t> SampleWithoutIntraPicture() {
  std::vector<uint8_t> bytes = SampleBytes();
  const std::vector<size_t> pictures = StartCodes(bytes, 0x00);
  const std::vector<size_t> ends = StartCodes(bytes, 0xB7);
  if (pictures.size() < 2 || ends.empty()) return {};
  bytes.resize(ends.back());
  bytes.erase(bytes.begin() + ptrdiff_t(pictures[0]), bytes.begin() + ptrdiff_t(pictures[1]));
  return bytes;
}

VideoFrame* Current(VideoStream* stream) {
  VideoFrame* frame = nullptr;
  return orvGetVideoFrame(stream, &frame) == 0 ? frame : nullptr;
}

// --- Argument checks ---------------------------------------------------------------------

TEST(NavigationArguments, NullOutPointersAreRefused) {
  StreamSession session(kSample);
  ASSERT_TRUE(session.ok());
  VideoStream* s = session.stream();
  EXPECT_EQ(orvGetAbsVideoPosition(s, nullptr), ErrInvalidArgument);
  EXPECT_EQ(orvGetLastFrameNumber(s, nullptr), ErrInvalidArgument);
  EXPECT_EQ(orvGetRateVideoPosition(s, nullptr), ErrInvalidArgument);
  EXPECT_EQ(orvGetTimeVideoPosition(s, nullptr), ErrInvalidArgument);
  EXPECT_EQ(orvCountVideoFrames(s, nullptr), ErrInvalidArgument);
  EXPECT_EQ(orvGetPrevVideoFrame(s, nullptr), ErrInvalidArgument);
  // Nothing was decoded or moved by any of them.
  VideoFrame* frame = nullptr;
  EXPECT_EQ(orvGetVideoFrame(s, &frame), ErrNothingDecoded);
  EXPECT_EQ(orvPrevVideoFrame(s), ErrNoCurrentFrame);
}

TEST(NavigationArguments, RatesAndTimesOutsideTheirRangeAreRefusedBeforeAnythingMoves) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const double nan = std::nan("");
  const double rates[] = {-0.001, 1.0000001, 2.0, -kInf, kInf, nan, 1e308};
  const double seconds[] = {-0.001, -kInf, kInf, nan, 1e300, std::numeric_limits<double>::max(),
                            // A frame number past 2^31 at 25 frames/s.
                            2147483648.0 / 25.0};
  for (const bool indexed : {false, true}) {
    StreamSession session(kSample);
    ASSERT_TRUE(session.ok());
    VideoStream* s = session.stream();
    if (indexed) {
      ASSERT_EQ(orvCreateVideoIndexTable(s), 0);
    }
    VideoFrame* frame = nullptr;
    ASSERT_EQ(orvGetNextVideoFrame(s, &frame), 0);
    ASSERT_EQ(orvGetNextVideoFrame(s, &frame), 0);
    const FrameFacts before = FactsOf(*frame);
    for (double rate : rates) EXPECT_EQ(orvSetRateVideoPosition(s, rate), ErrOutOfRange) << rate;
    for (double t : seconds) EXPECT_EQ(orvSetTimeVideoPosition(s, t), ErrOutOfRange) << t;
    ASSERT_NE(Current(s), nullptr);
    EXPECT_EQ(FactsOf(*Current(s)), before) << "indexed " << indexed;
    EXPECT_EQ(orvGetNextVideoFrame(s, &frame), 0);
    EXPECT_EQ(frame->displayNumber, 3);
  }
}

// Over a complete index, rates and times become frame numbers by truncation:
// trunc(frames x rate + 1), trunc(frame rate x seconds + 1).
TEST(NavigationArguments, IndexedRatesTimesAndNumbersNameFrames) {
  StreamSession session(kSample);
  ASSERT_TRUE(session.ok());
  VideoStream* s = session.stream();
  EXPECT_EQ(orvSetVideoFrameNumber(s, 0), ErrNotIndexed) << "the index is asked for before the range";
  EXPECT_EQ(orvSetVideoFrameNumber(s, 5), ErrNotIndexed);
  ASSERT_EQ(orvCreateVideoIndexTable(s), 0);
  struct Case {
    const char* road;
    double value;
    int result;
    int frame;
  };
  const Case cases[] = {
      {"rate", 0.0, 0, 1},
      {"rate", 0.5, 0, 16},
      {"rate", 29.999 / 30, 0, 30},
      {"rate", 1.0, ErrFrameOutOfRange, 0},  // frames + 1
      {"time", 0.0, 0, 1},
      {"time", 0.5, 0, 13},
      {"time", 1.19, 0, 30},
      {"time", 2.0, ErrFrameOutOfRange, 0},  // 51 of 30
      {"number", 0, ErrFrameOutOfRange, 0},
      {"number", 31, ErrFrameOutOfRange, 0},
      {"number", -1, ErrFrameOutOfRange, 0},
      {"number", 30, 0, 30},
  };
  for (const Case& c : cases) {
    int result = 0;
    if (std::strcmp(c.road, "rate") == 0) result = orvSetRateVideoPosition(s, c.value);
    if (std::strcmp(c.road, "time") == 0) result = orvSetTimeVideoPosition(s, c.value);
    if (std::strcmp(c.road, "number") == 0) result = orvSetVideoFrameNumber(s, int(c.value));
    EXPECT_EQ(result, c.result) << c.road << " " << c.value;
    if (result != 0 || c.result != 0) continue;
    ASSERT_NE(Current(s), nullptr);
    EXPECT_EQ(Current(s)->displayNumber, c.frame) << c.road << " " << c.value;
  }
}

// --- Restarts --------------------------------------------------------------------------

TEST(NavigationRestart, OnlyEntriesThatExistAreRestartedAt) {
  StreamSession session(kSample);
  ASSERT_TRUE(session.ok());
  VideoStream* s = session.stream();
  ASSERT_EQ(orvCreateVideoIndexTable(s), 0);
  ASSERT_EQ(orvSetVideoFrameNumber(s, 7), 0);
  const int32_t entries = s->index.entryCount;
  ASSERT_EQ(entries, 1);
  for (int32_t e : {-1, entries, entries + 1, INT32_MAX, INT32_MIN}) {
    EXPECT_EQ(orv::RestartAtIndexEntry(s, e), -1) << e;
  }
  // Nothing moved: the next step is still frame 8.
  VideoFrame* frame = nullptr;
  ASSERT_EQ(orvGetNextVideoFrame(s, &frame), 0);
  EXPECT_EQ(frame->displayNumber, 8);
}

// Every restart, at entry 0 too, puts the decode counter and the time back
// where the entry records them: a jump lands on the same frame, numbers and
// time whatever the stream did before.
TEST(NavigationRestart, JumpsDoNotDependOnWhereTheStreamWas) {
  StreamSession travelled(kSample);
  ASSERT_TRUE(travelled.ok());
  ASSERT_EQ(orvCreateVideoIndexTable(travelled.stream()), 0);
  int finalResult = 0;
  DecodeAll(travelled.stream(), &finalResult);  // to the end: counter and time far ahead
  for (int n : {1, 2, 4, 17, 30, 3}) {
    StreamSession fresh(kSample);
    ASSERT_TRUE(fresh.ok());
    ASSERT_EQ(orvCreateVideoIndexTable(fresh.stream()), 0);
    ASSERT_EQ(orvSetVideoFrameNumber(fresh.stream(), n), 0) << n;
    ASSERT_EQ(orvSetVideoFrameNumber(travelled.stream(), n), 0) << n;
    const VideoFrame* a = Current(fresh.stream());
    const VideoFrame* b = Current(travelled.stream());
    ASSERT_TRUE(a != nullptr && b != nullptr);
    EXPECT_EQ(FactsOf(*b), FactsOf(*a)) << n;
    EXPECT_EQ(a->displayNumber, n);
    EXPECT_DOUBLE_EQ(b->time, a->time) << n;
    double ta = 0, tb = 0;
    ASSERT_EQ(orvGetTimeVideoPosition(fresh.stream(), &ta), 0);
    ASSERT_EQ(orvGetTimeVideoPosition(travelled.stream(), &tb), 0);
    EXPECT_DOUBLE_EQ(tb, ta) << n;
  }
}

// A change of scale keeps the stream's workers: what one scale's parser left
// in their coefficient areas must not reach another's. After pictures at
// each reduce coefficient, a jump to frame 1 at every other one decodes what
// a fresh stream at that coefficient decodes.
TEST(NavigationRestart, AScaleChangeDoesNotCarryCoefficientsOver) {
  const int scales[] = {1, 2, 4, 8};
  std::map<int, std::vector<FrameFacts>> fresh;
  for (int to : scales) {
    StreamSession session(kSample);
    ASSERT_TRUE(session.ok());
    ASSERT_EQ(orvSetVideoSP_ReduceCoefficient(session.stream(), to), 0);
    fresh[to] = DecodeAll(session.stream());
    ASSERT_FALSE(fresh[to].empty());
  }
  for (int from : scales) {
    for (int to : scales) {
      if (from == to) continue;
      StreamSession session(kSample);
      ASSERT_TRUE(session.ok());
      ASSERT_EQ(orvCreateVideoIndexTable(session.stream()), 0);
      ASSERT_EQ(orvSetVideoSP_ReduceCoefficient(session.stream(), from), 0);
      VideoFrame* frame = nullptr;
      for (int i = 0; i < 6; ++i) ASSERT_EQ(orvGetNextVideoFrame(session.stream(), &frame), 0);
      ASSERT_EQ(orvSetVideoSP_ReduceCoefficient(session.stream(), to), 0);
      ASSERT_EQ(orvSetVideoFrameNumber(session.stream(), 1), 0);
      std::vector<FrameFacts> after{FactsOf(*Current(session.stream()))};
      for (const FrameFacts& f : DecodeAll(session.stream())) after.push_back(f);
      EXPECT_EQ(after, fresh[to]) << from << " -> " << to;
    }
  }
}

// A sequence whose pictures all come before any I picture: the scan
// completes the table without entries. Every jump then decodes from the
// stream start (no entry 0 is ever read) and numbers the frames as
// sequential decoding does. Their samples predict from a reference that
// never was, so only numbers and types are compared.
TEST(NavigationRestart, IndexWithoutEntriesJumpsFromTheStreamStart) {
  const std::vector<uint8_t> bytes = SampleWithoutIntraPicture();
  ASSERT_FALSE(bytes.empty());
  std::vector<FrameFacts> sequential;
  {
    StreamSession session(bytes);
    ASSERT_TRUE(session.ok());
    sequential = DecodeAll(session.stream());
  }
  ASSERT_EQ(sequential.size(), size_t(kSampleFrames - 1));
  StreamSession session(bytes);
  ASSERT_TRUE(session.ok());
  VideoStream* s = session.stream();
  ASSERT_EQ(orvCreateVideoIndexTable(s), 0);
  ASSERT_EQ(orvIsVideoStreamIndexed(s), 0);
  ASSERT_EQ(s->index.entryCount, 0);
  ASSERT_EQ(s->index.frameCount, int(sequential.size()));
  for (int n : {5, 1, int(sequential.size()), 12}) {
    ASSERT_EQ(orvSetVideoFrameNumber(s, n), 0) << n;
    FrameFacts got = FactsOf(*Current(s));
    FrameFacts want = sequential[size_t(n) - 1];
    got.digest = want.digest = 0;
    EXPECT_EQ(got, want) << n;
  }
  ASSERT_EQ(orvPrevVideoFrame(s), 0);
  EXPECT_EQ(Current(s)->displayNumber, 11);
}

// The sequence without an I picture, then the whole sample: frames
// displayed before the first entry's I picture are decoded from the stream
// start, the others from the entry; numbers and types always match the
// sequential decode, samples from the I picture on.
TEST(NavigationRestart, FramesBeforeTheFirstIPictureAreReachedFromTheStart) {
  std::vector<uint8_t> bytes = SampleWithoutIntraPicture();
  ASSERT_FALSE(bytes.empty());
  const std::vector<uint8_t> sample = SampleBytes();
  bytes.insert(bytes.end(), sample.begin(), sample.end());
  std::vector<FrameFacts> sequential;
  {
    StreamSession session(bytes);
    ASSERT_TRUE(session.ok());
    sequential = DecodeAll(session.stream());
  }
  ASSERT_EQ(sequential.size(), size_t(2 * kSampleFrames - 1));
  StreamSession session(bytes);
  ASSERT_TRUE(session.ok());
  VideoStream* s = session.stream();
  ASSERT_EQ(orvCreateVideoIndexTable(s), 0);
  ASSERT_EQ(s->index.entryCount, 1);
  const int firstIntra = s->index.firstFrame[0];
  ASSERT_EQ(firstIntra, kSampleFrames);
  for (int n : {45, 3, kSampleFrames, 1, kSampleFrames - 1, 2 * kSampleFrames - 1, 20}) {
    ASSERT_EQ(orvSetVideoFrameNumber(s, n), 0) << n;
    FrameFacts got = FactsOf(*Current(s));
    FrameFacts want = sequential[size_t(n) - 1];
    if (n < firstIntra) got.digest = want.digest = 0;
    EXPECT_EQ(got, want) << n;
  }
}

// --- The busy mark ------------------------------------------------------------------------

// While a positioning call decodes, the host's callback tries the writable
// calls (all refused as busy) and a readable one (answered).
struct BusyProbe {
  VideoStream* stream = nullptr;
  int events = 0;
  std::vector<int> writable;  // results of the writable calls, all probes
  int readable = 1;
};

int ProbeBusy(UserCallbackEvent* event) {
  auto* probe = reinterpret_cast<BusyProbe*>(event->userArgument);
  if (event->eventCode != EventPictureHeader || probe->events++ > 0) return 0;
  VideoStream* s = probe->stream;
  int count = 0;
  probe->writable.push_back(orvNextVideoFrame(s));
  probe->writable.push_back(orvSetVideoFrameNumber(s, 1));
  probe->writable.push_back(orvSetRateVideoPosition(s, 0.1));
  probe->writable.push_back(orvPrevVideoFrame(s));
  probe->writable.push_back(orvCountVideoFrames(s, &count));
  probe->writable.push_back(orvGetLastFrameNumber(s, &count));
  double seconds = 0;
  probe->readable = orvGetTimeVideoPosition(s, &seconds);
  return 0;
}

TEST(NavigationBusy, EveryPositioningCallMarksTheStreamBusyWhileItRuns) {
  StreamSession session(kSample);
  ASSERT_TRUE(session.ok());
  VideoStream* s = session.stream();
  BusyProbe probe;
  probe.stream = s;
  ASSERT_EQ(orvCreateVideoIndexTable(s), 0);
  ASSERT_EQ(orvSetVideoUserCallback(s, ProbeBusy, reinterpret_cast<uintptr_t>(&probe)), 0);
  StreamPosition start{};
  ASSERT_EQ(orvGetAbsVideoPosition(s, &start), 0);
  const int list[] = {4, 9};
  int last = 0;
  struct Call {
    const char* name;
    int result;
    std::function<int()> run;
  };
  const Call calls[] = {
      {"number", 0, [&] { return orvSetVideoFrameNumber(s, 12); }},
      {"previous", 0, [&] { return orvPrevVideoFrame(s); }},
      {"rate", 0, [&] { return orvSetRateVideoPosition(s, 0.25); }},
      {"time", 0, [&] { return orvSetTimeVideoPosition(s, 0.3); }},
      {"absolute", 0, [&] { return orvSetAbsVideoPosition(s, start); }},
      {"frame list", 0, [&] {
         int r = orvSetVideoSP_FrameList(s, list, 2);
         if (r == 0) r = orvSetVideoWorkMode(s, WorkModeFrameList);
         if (r == 0) r = orvNextVideoFrame(s);
         if (orvSetVideoWorkMode(s, WorkModeNormal) != 0) r = -1;
         return r;
       }},
      // From the middle of the stream on: picture headers but no GOP header.
      {"last frame", ErrNoTimeCode, [&] { return orvGetLastFrameNumber(s, &last); }},
      // The scans parse the headers of the whole stream on a copy of the
      // stream's context; the stream itself is busy meanwhile.
      {"index scan", 0, [&] { return orvCreateVideoIndexTable(s); }},
      {"Edit scan", 0, [&] { return orvCreateVideoIndexTableEdit(s, INT_MAX); }},
  };
  for (const Call& call : calls) {
    probe.events = 0;
    probe.writable.clear();
    probe.readable = 1;
    EXPECT_EQ(call.run(), call.result) << call.name;
    ASSERT_GT(probe.events, 0) << call.name << " parsed no picture header";
    EXPECT_EQ(probe.writable, std::vector<int>(6, ErrBusy)) << call.name;
    EXPECT_EQ(probe.readable, 0) << call.name;
    // Idle again afterwards.
    uint32_t flags = 0;
    EXPECT_EQ(orvSetVideoSP_Flags(s, 2), 0) << call.name;
    EXPECT_EQ(orvGetVideoSP_Flags(s, &flags), 0);
  }
}

// --- Counting and the last frame number ----------------------------------------------------

// Rewrites the first GOP header's time code.
std::vector<uint8_t> WithTimeCode(std::vector<uint8_t> bytes, int hours, int minutes, int seconds, int pictures) {
  const std::vector<size_t> gops = StartCodes(bytes, 0xB8);
  if (gops.empty()) return {};
  uint8_t* p = bytes.data() + gops[0] + 4;
  const uint32_t old = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
  const uint32_t word = uint32_t(hours) << 26 | uint32_t(minutes) << 20 | 1u << 19 | uint32_t(seconds) << 13 |
                        uint32_t(pictures) << 7 | (old & 0x7F);
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(word >> (24 - 8 * i));
  return bytes;
}

std::vector<uint8_t> WithoutGopHeaders(std::vector<uint8_t> bytes) {
  const std::vector<size_t> gops = StartCodes(bytes, 0xB8);
  for (size_t k = gops.size(); k-- > 0;) bytes.erase(bytes.begin() + ptrdiff_t(gops[k]), bytes.begin() + ptrdiff_t(gops[k] + 8));
  return bytes;
}

TEST(NavigationCounting, CountsAndLastFrameNumbers) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    int count;
    int lastResult;
    int last;
  };
  std::vector<Case> cases = {
      {"sample", SampleBytes(), kSampleFrames, 0, kSampleFrames},
      // trunc(2 x 25 + 5 + 0.5) + highest temporal reference 29 + 1.
      {"time code 00:00:02 + 5", WithTimeCode(SampleBytes(), 0, 0, 2, 5), kSampleFrames, 0, 85},
      {"time code 01:02:03 + 4", WithTimeCode(SampleBytes(), 1, 2, 3, 4), kSampleFrames, 0, 3723 * 25 + 4 + 30},
      // No GOP header: M = G = -1, M + G + 1 is still written.
      {"no GOP header", WithoutGopHeaders(SampleBytes()), kSampleFrames, ErrNoTimeCode, -1},
      {"no start code at all", std::vector<uint8_t>(4096, 0x55), 0, ErrNoTimeCode, -1},
  };
  const std::string field = orvtest::CorpusDir() + "/streams/r2_422_field.m2v";
  if (orvtest::FileExists(field)) {
    // Eight frames of field pairs: each field counts; time codes count frames.
    cases.push_back({"field pictures", orvtest::ReadFileBytes(field), 16, 0, 8});
  }
  for (const Case& c : cases) {
    ASSERT_FALSE(c.bytes.empty()) << c.name;
    {
      StreamSession session(c.bytes);
      ASSERT_TRUE(session.ok()) << c.name;
      int count = -5;
      EXPECT_EQ(orvCountVideoFrames(session.stream(), &count), 0) << c.name;
      EXPECT_EQ(count, c.count) << c.name;
    }
    StreamSession session(c.bytes);
    ASSERT_TRUE(session.ok()) << c.name;
    int last = -5;
    EXPECT_EQ(orvGetLastFrameNumber(session.stream(), &last), c.lastResult) << c.name;
    EXPECT_EQ(last, c.last) << c.name;
  }
}

// --- Work mode 2 ------------------------------------------------------------------------------

TEST(NavigationFrameList, ListStepsJumpAndStepBack) {
  std::vector<FrameFacts> sequential;
  {
    StreamSession session(kSample);
    sequential = DecodeAll(session.stream());
  }
  ASSERT_EQ(sequential.size(), size_t(kSampleFrames));
  StreamSession session(kSample);
  VideoStream* s = session.stream();
  ASSERT_EQ(orvCreateVideoIndexTable(s), 0);
  const int list[] = {10, 20};
  ASSERT_EQ(orvSetVideoSP_FrameList(s, list, 2), 0);
  ASSERT_EQ(orvSetVideoWorkMode(s, WorkModeFrameList), 0);
  VideoFrame* frame = nullptr;
  ASSERT_EQ(orvGetNextVideoFrame(s, &frame), 0);
  EXPECT_EQ(FactsOf(*frame), sequential[9]);
  ASSERT_EQ(orvGetNextVideoFrame(s, &frame), 0);
  EXPECT_EQ(FactsOf(*frame), sequential[19]);
  EXPECT_EQ(orvGetNextVideoFrame(s, &frame), ErrFrameListEnd);
  ASSERT_EQ(orvGetPrevVideoFrame(s, &frame), 0);
  EXPECT_EQ(FactsOf(*frame), sequential[9]);
  EXPECT_EQ(orvPrevVideoFrame(s), ErrFrameListEnd);
  // The list starts again at its first entry once it is set again.
  ASSERT_EQ(orvSetVideoSP_FrameList(s, list, 2), 0);
  ASSERT_EQ(orvGetNextVideoFrame(s, &frame), 0);
  EXPECT_EQ(FactsOf(*frame), sequential[9]);
}

TEST(NavigationFrameList, KeyFrameListsDeliverIPicturesAndMoveOn) {
  for (const bool indexed : {false, true}) {
    StreamSession session(kSample);
    VideoStream* s = session.stream();
    if (indexed) {
      ASSERT_EQ(orvCreateVideoIndexTable(s), 0);
    }
    const int list[] = {5, 9, 17};
    ASSERT_EQ(orvSetVideoSP_FrameList(s, list, 3), 0);
    ASSERT_EQ(orvSetVideoSP_Flags(s, 1 | 2), 0);  // key frames only; seeks reset the buffer
    ASSERT_EQ(orvSetVideoWorkMode(s, WorkModeFrameList), 0);
    VideoFrame* frame = nullptr;
    // The sample's one I picture stands for every entry of the list.
    ASSERT_EQ(orvGetNextVideoFrame(s, &frame), 0) << indexed;
    EXPECT_EQ(frame->pictureCodingType, 1);
    EXPECT_EQ(frame->displayNumber, 1);
    const int next = orvGetNextVideoFrame(s, &frame);
    if (indexed) {
      EXPECT_EQ(next, ErrFrameListEnd) << "every entry is passed once its I picture was delivered";
    } else {
      EXPECT_NE(next, 0) << "no further I picture";
    }
    int types = 0;
    ASSERT_EQ(orvGetVideoSP_FrameTypesToProcess(s, &types), 0);
    EXPECT_EQ(types, indexed ? 3 : 1);
  }
}

// --- Sources that fail or answer nonsense ------------------------------------------------------

TEST(NavigationSource, FailedSeeksReportTheSourceAndNoChunkGivesSeekRead) {
  StreamSource* file = nullptr;
  ASSERT_EQ(orv_tools::OpenFileSource(kSample.c_str(), &file), 0);
  {
    orvtest::ScriptedSource source(file);
    VideoStream* s = nullptr;
    ASSERT_GE(orvCreateVideoStream(&s, source.table()), 0);
    VideoFrame* frame = nullptr;
    ASSERT_EQ(orvGetNextVideoFrame(s, &frame), 0);
    source.Fail(orvtest::SourceCall::SeekRelative, -55);
    EXPECT_EQ(orvSetRateVideoPosition(s, 0.5), -55);
    source.Fail(orvtest::SourceCall::SeekTime, -56);
    EXPECT_EQ(orvSetTimeVideoPosition(s, 0.5), -56);
    source.Fail(orvtest::SourceCall::Read, -1);
    EXPECT_EQ(orvSetRateVideoPosition(s, 0.0), ErrSeekRead);
    // The stream recovers with the next seek.
    ASSERT_EQ(orvSetRateVideoPosition(s, 0.0), 0);
    ASSERT_NE(Current(s), nullptr);
    EXPECT_EQ(Current(s)->pictureCodingType, 1);
    // An indexed jump whose recorded units cannot be read fails as a seek.
    ASSERT_EQ(orvCreateVideoIndexTable(s), 0);
    source.Fail(orvtest::SourceCall::Read, -1);
    EXPECT_EQ(orvSetVideoFrameNumber(s, 4), ErrSeekRead);
    EXPECT_EQ(orvSetVideoFrameNumber(s, 4), 0);
    EXPECT_EQ(Current(s)->displayNumber, 4);
    orvDestroyVideoStream(s);
  }
  orv_tools::CloseFileSource(file);
}

// The count reads from the stream start: a source that cannot go back there
// fails the count with its own code, and a later count that can rewind counts
// every frame.
TEST(NavigationSource, CountingFailsWhenTheSourceCannotRewind) {
  StreamSource* file = nullptr;
  ASSERT_EQ(orv_tools::OpenFileSource(kSample.c_str(), &file), 0);
  {
    orvtest::ScriptedSource source(file);
    VideoStream* s = nullptr;
    ASSERT_GE(orvCreateVideoStream(&s, source.table()), 0);
    VideoFrame* frame = nullptr;
    for (int n = 0; n < 10; ++n) ASSERT_EQ(orvGetNextVideoFrame(s, &frame), 0) << n;
    source.Fail(orvtest::SourceCall::SeekRelative, -55);
    int count = -5;
    EXPECT_EQ(orvCountVideoFrames(s, &count), -55);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(orvCountVideoFrames(s, &count), 0);
    EXPECT_EQ(count, kSampleFrames);
    orvDestroyVideoStream(s);
  }
  orv_tools::CloseFileSource(file);
}

// A source whose relative position is no share of the stream: the frame
// estimate is taken in range and nothing is converted out of range.
struct SkewedSource {
  StreamSource table;  // first, so the table's address is the record's
  StreamSource* inner;
  double rel;
};

SkewedSource* Skewed(StreamSource* t) { return reinterpret_cast<SkewedSource*>(t); }

TEST(NavigationSource, NonsenseRelativePositionsAreSurvived) {
  StreamSource* file = nullptr;
  ASSERT_EQ(orv_tools::OpenFileSource(kSample.c_str(), &file), 0);
  SkewedSource skewed{*file, file, 0.0};
  StreamSource& t = skewed.table;
  t.read = [](StreamSource* s, int id, ChunkBuffer* c, int* b) { return Skewed(s)->inner->read(Skewed(s)->inner, id, c, b); };
  t.getInfo = [](StreamSource* s, StreamSourceInfo* i) { return Skewed(s)->inner->getInfo(Skewed(s)->inner, i); };
  t.getPosition = [](StreamSource* s, int id, int o, StreamPosition* p) {
    return Skewed(s)->inner->getPosition(Skewed(s)->inner, id, o, p);
  };
  t.seekPosition = [](StreamSource* s, int id, const StreamPosition* p) {
    return Skewed(s)->inner->seekPosition(Skewed(s)->inner, id, p);
  };
  t.getRelativePosition = [](StreamSource* s, int, int, double* rate) {
    *rate = Skewed(s)->rel;
    return 0;
  };
  t.seekRelative = [](StreamSource* s, int id, const double* r) {
    return Skewed(s)->inner->seekRelative(Skewed(s)->inner, id, r);
  };
  t.seekTime = [](StreamSource* s, int id, const double* r) { return Skewed(s)->inner->seekTime(Skewed(s)->inner, id, r); };
  t.getProperty = [](StreamSource* s, int id, int p, void* v) {
    return Skewed(s)->inner->getProperty(Skewed(s)->inner, id, p, v);
  };
  t.setProperty = [](StreamSource* s, int id, int p, const void* v) {
    return Skewed(s)->inner->setProperty(Skewed(s)->inner, id, p, v);
  };
  t.connect = [](StreamSource* s, int* id, int mode) { return Skewed(s)->inner->connect(Skewed(s)->inner, id, mode); };
  VideoStream* s = nullptr;
  ASSERT_GE(orvCreateVideoStream(&s, &t), 0);
  const double values[] = {std::nan(""), std::numeric_limits<double>::infinity(), -1e300, 1e300, 5.0, -0.5, 0.5};
  for (double rel : values) {
    skewed.rel = rel;
    EXPECT_EQ(orvSetRateVideoPosition(s, 0.0), 0) << rel;
    const VideoFrame* frame = Current(s);
    ASSERT_NE(frame, nullptr) << rel;
    EXPECT_EQ(frame->pictureCodingType, 1) << rel;
    EXPECT_GE(frame->displayNumber, 0) << rel;
    VideoFrame* next = nullptr;
    EXPECT_EQ(orvGetNextVideoFrame(s, &next), 0) << rel;
  }
  // The Edit seek numbers its frames from the same estimate: a huge answer must
  // not leave a counter that overflows when the loops count on.
  for (double rel : values) {
    skewed.rel = rel;
    const int result = orvSetRateVideoPositionEdit(s, 0.5);
    if (result != 0) continue;
    VideoFrame* next = nullptr;
    for (int i = 0; i < 3 && orvGetNextVideoFrameEdit(s, &next) == 0; ++i) {
      ASSERT_NE(next, nullptr) << rel;
      EXPECT_GE(next->displayNumber, 0) << rel;
      EXPECT_LE(next->decodeNumber, (1 << 30) + 32) << rel;
    }
  }
  orvDestroyVideoStream(s);
  orv_tools::CloseFileSource(file);
}

// --- The backward step through a frame buffer -----------------------------------------------------

TEST(NavigationFrameBuffer, SteppingBackThroughABackwardBufferRetracesTheSequence) {
  std::vector<FrameFacts> sequential;
  {
    StreamSession session(kSample);
    sequential = DecodeAll(session.stream());
  }
  StreamSession session(kSample);
  VideoStream* s = session.stream();
  ASSERT_EQ(orvCreateVideoIndexTable(s), 0);
  ASSERT_EQ(orvSetVideoFrameNumber(s, 25), 0);
  ASSERT_EQ(orvSetVideoFrameBufferSize(s, 0, 3), 0);
  for (int n = 24; n >= 1; --n) {
    VideoFrame* frame = nullptr;
    ASSERT_EQ(orvGetPrevVideoFrame(s, &frame), 0) << n;
    EXPECT_EQ(FactsOf(*frame), sequential[size_t(n) - 1]) << n;
  }
}

// --- orvdec ------------------------------------------------------------------------------------------

std::vector<std::string> OrvdecLines(const std::string& arguments, int* status) {
  const std::string out = orvtest::RunCommand(std::string(ORV_ORVDEC_PATH) + " " + arguments + " 2>/dev/null", status);
  std::vector<std::string> lines;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// An --md5 line without its time: display, decode, type, md5.
std::string WithoutTime(const std::string& line) {
  std::istringstream in(line);
  std::string display, decode, type, time, md5;
  in >> display >> decode >> type >> time >> md5;
  return display + " " + decode + " " + type + " " + md5;
}

TEST(NavigationOrvdec, SeekOptionsAndIndexFiles) {
  orvtest::TempDir dir;
  const std::string index = dir.path + "/sample.vidx";
  const std::string stream = orvtest::ShellQuote(kSample);
  int status = -1;
  OrvdecLines("index " + stream + " -o " + orvtest::ShellQuote(index), &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(orvtest::ReadFileBytes(index).size(), 72u + 64u * 1u);
  const std::vector<std::string> all = OrvdecLines("decode " + stream + " --md5", &status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(all.size(), size_t(kSampleFrames));
  struct Case {
    std::string options;
    int first;
  };
  const Case cases[] = {
      {"--seek-frame 17", 17},
      {"--index " + orvtest::ShellQuote(index) + " --seek-frame 3", 3},
      {"--index " + orvtest::ShellQuote(index) + " --seek-rate 0.5", 16},
      {"--index " + orvtest::ShellQuote(index) + " --seek-time 0.5", 13},
      {"--seek-rate 0", 1},  // without an index: the source's start
  };
  for (const Case& c : cases) {
    const std::vector<std::string> lines = OrvdecLines("decode " + stream + " --md5 --frames 3 " + c.options, &status);
    ASSERT_EQ(status, 0) << c.options;
    ASSERT_EQ(lines.size(), 3u) << c.options;
    for (size_t k = 0; k < lines.size(); ++k) {
      EXPECT_EQ(WithoutTime(lines[k]), WithoutTime(all[size_t(c.first - 1) + k])) << c.options << ", line " << k;
    }
  }
  for (const char* bad : {"--seek-frame 0", "--seek-rate nan", "--seek-rate", "--seek-frame 2 --seek-time 1"}) {
    OrvdecLines("decode " + stream + " " + bad, &status);
    EXPECT_NE(status, 0) << bad;
  }
  OrvdecLines("decode " + stream + " --seek-frame 31", &status);
  EXPECT_NE(status, 0) << "beyond the last frame";
  OrvdecLines("decode " + stream + " --index " + orvtest::ShellQuote(dir.path + "/missing.vidx"), &status);
  EXPECT_NE(status, 0) << "missing index file";
}

}  // namespace
