// Times and positions of the frames handed out: from the source's chunk
// times, from temporal references and the last frame handed out, and what
// the position getters answer after steps and jumps.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "orvvid.h"
#include "support/navigation_session.h"
#include "support/scripted_source.h"
#include "support/test_paths.h"

namespace {

using orvtest::ScriptedRead;
using orvtest::ScriptedSource;
using orvtest::StreamSession;

constexpr double kPeriod = 1.0 / 25.0;  // every stream used here runs at 25 frames per second
constexpr double kTolerance = 1e-9;

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const std::string kStream = orvtest::ProjectData("two_gops.m1v");

// Coding type and display place (from 1) of every picture in stream order,
// read from the GOP and picture headers: a GOP's pictures follow all those
// of the GOPs before it, in the order of their temporal references.
struct Picture {
  int type;
  int display;
};
std::vector<Picture> PicturesOf(const std::vector<uint8_t>& data) {
  std::vector<Picture> pictures;
  int gopBase = 0, gopCount = 0;
  for (size_t i = 0; i + 5 < data.size(); ++i) {
    if (data[i] != 0 || data[i + 1] != 0 || data[i + 2] != 1) continue;
    if (data[i + 3] == 0xB8) {
      gopBase += gopCount;
      gopCount = 0;
    } else if (data[i + 3] == 0x00) {
      const int reference = data[i + 4] << 2 | data[i + 5] >> 6;
      pictures.push_back({(data[i + 5] >> 3) & 7, gopBase + reference + 1});
      ++gopCount;
    }
  }
  return pictures;
}

// Frames handed out in display order over a scripted source whose chunks of
// picture j (stream order) carry time(j), or no time where it answers -1.
// With `early`, the time of picture j rides on the chunk before, the one
// that ends with the picture's start code (it becomes pending there).
std::vector<double> TimesWithChunkTimes(const std::function<double(const Picture&)>& time, bool early = false,
                                        const std::string& path = kStream) {
  const std::vector<uint8_t> bytes = ReadFile(path);
  const std::vector<Picture> pictures = PicturesOf(bytes);
  std::vector<ScriptedRead> reads = orvtest::ChunksOfStream(bytes);
  // Chunk 0 holds the headers up to the first picture start code; chunk j
  // begins with the header of picture j.
  for (size_t j = 1; j < reads.size() && j <= pictures.size(); ++j) {
    reads[early ? j - 1 : j].time = time(pictures[j - 1]);
  }
  ScriptedSource source;
  source.QueueReads(reads);
  VideoStream* stream = nullptr;
  std::vector<double> times;
  if (orvCreateVideoStream(&stream, source.table()) != 0) return times;
  VideoFrame* frame = nullptr;
  int result = 0;
  while ((result = orvGetNextVideoFrame(stream, &frame)) == 0 || result == ErrEndOfData) {
    if (result == 0) times.push_back(frame->time);
    if (times.size() > 100) break;
  }
  orvDestroyVideoStream(stream);
  return times;
}

TEST(FrameTimes, ChunkTimesOnEveryPictureOrOnlyOnIPictures) {
  const std::vector<Picture> pictures = PicturesOf(ReadFile(kStream));
  ASSERT_EQ(pictures.size(), 12u);
  const double start = 100.0;
  auto presentation = [&](const Picture& p) { return start + (p.display - 1) * kPeriod; };
  // Every chunk dated: each frame carries its own picture's time.
  // I pictures only: the others follow from the anchor by temporal reference
  // (P pictures) or one period after the frame before (the B pictures, whose
  // references lie below the anchor's).
  for (const bool intraOnly : {false, true}) {
    SCOPED_TRACE(intraOnly ? "I pictures dated" : "every picture dated");
    const std::vector<double> times =
        TimesWithChunkTimes([&](const Picture& p) { return !intraOnly || p.type == 1 ? presentation(p) : -1.0; });
    ASSERT_EQ(times.size(), pictures.size());
    for (size_t n = 0; n < times.size(); ++n) EXPECT_NEAR(times[n], start + double(n) * kPeriod, kTolerance) << n + 1;
  }
  // Every picture's time on the chunk that ends with its start code: each
  // one arrives while the one before is not taken yet, waits as the pending
  // time and dates the next picture.
  const std::vector<double> times = TimesWithChunkTimes(presentation, true);
  ASSERT_EQ(times.size(), pictures.size());
  for (size_t n = 0; n < times.size(); ++n) EXPECT_NEAR(times[n], start + double(n) * kPeriod, kTolerance) << n + 1;
}

// Display order without chunk times: the stream starts at 0.0 and a frame
// without a time of its own comes one period after the frame handed out
// before it, also when pictures in between are not processed.
TEST(FrameTimes, FramesWithoutTimeFollowTheFrameBefore) {
  StreamSession session(kStream);
  ASSERT_TRUE(session.ok());
  ASSERT_EQ(orvSetVideoSP_FrameTypesToProcess(session.stream(), 1), 0);
  VideoFrame* frame = nullptr;
  std::vector<double> times;
  std::vector<int> numbers;
  while (orvGetNextVideoFrame(session.stream(), &frame) == 0 && times.size() < 20) {
    times.push_back(frame->time);
    numbers.push_back(frame->displayNumber);
  }
  ASSERT_EQ(times.size(), 2u);  // the I picture of each GOP
  EXPECT_GT(numbers[1], numbers[0] + 1);
  EXPECT_NEAR(times[0], 0.0, kTolerance);
  EXPECT_NEAR(times[1], kPeriod, kTolerance);
}

// After display-order steps the time position is the current frame's, and
// the stream-order steps that follow go on from there.
TEST(FrameTimes, TimePositionAfterStepsAndTheStreamOrderClockGoesOn) {
  StreamSession session(kStream);
  ASSERT_TRUE(session.ok());
  VideoStream* s = session.stream();
  VideoFrame* frame = nullptr;
  for (int n = 1; n <= 3; ++n) ASSERT_EQ(orvGetNextVideoFrame(s, &frame), 0);
  const double shown = frame->time;
  EXPECT_NEAR(shown, 2 * kPeriod, kTolerance);
  double seconds = -5.0;
  ASSERT_EQ(orvGetTimeVideoPosition(s, &seconds), 0);
  EXPECT_NEAR(seconds, shown, kTolerance);
  double last = shown;
  for (int k = 0; k < 4; ++k) {
    ASSERT_EQ(orvGetNextVideoFrameStreamOrder(s, &frame), 0) << k;
    EXPECT_GT(frame->time, last) << "stream-order step " << k;
    last = frame->time;
  }
}

// After every jump: the time position is the frame's time, and the rate
// position the one sequential decoding reaches with that frame.
TEST(FrameTimes, TimeAndRatePositionsAfterJumpsEqualSequential) {
  std::vector<double> times, rates;
  {
    StreamSession session(kStream);
    ASSERT_TRUE(session.ok());
    VideoFrame* frame = nullptr;
    while (orvGetNextVideoFrame(session.stream(), &frame) == 0) {
      double rate = -1.0;
      ASSERT_EQ(orvGetRateVideoPosition(session.stream(), &rate), 0);
      times.push_back(frame->time);
      rates.push_back(rate);
    }
  }
  ASSERT_EQ(times.size(), 12u);
  for (size_t n = 1; n < rates.size(); ++n) {
    EXPECT_NEAR(times[n], double(n) * kPeriod, kTolerance);
    EXPECT_GE(rates[n], rates[n - 1]) << n + 1;
    EXPECT_LE(rates[n], 1.0);
  }
  EXPECT_GT(rates.back(), rates.front());
  StreamSession session(kStream);
  VideoStream* s = session.stream();
  ASSERT_EQ(orvCreateVideoIndexTable(s), 0);
  for (const int n : {7, 2, 12, 5, 1, 10}) {
    ASSERT_EQ(orvSetVideoFrameNumber(s, n), 0) << n;
    double seconds = -5.0, rate = -5.0;
    ASSERT_EQ(orvGetTimeVideoPosition(s, &seconds), 0);
    ASSERT_EQ(orvGetRateVideoPosition(s, &rate), 0);
    EXPECT_NEAR(seconds, times[size_t(n) - 1], kTolerance) << "jump to " << n;
    EXPECT_NEAR(rate, rates[size_t(n) - 1], kTolerance) << "jump to " << n;
  }
}

// --- Repeated fields -------------------------------------------------------------
//
// A 3:2 pulldown stream (interlaced sequence, progressive frames at 30000/1001
// frames per second): in display order every other frame, from the first,
// has repeat_first_field and shows three fields, 1.5 periods; the others
// show two. ffprobe's timestamps of its frames step the same way.

const std::string kPulldown = orvtest::ProjectData("e2_pulldown.m2v");
constexpr double kPulldownPeriod = 1001.0 / 30000.0;
constexpr int kPulldownFrames = 20;

std::vector<double> PulldownTimes(double start) {
  std::vector<double> times;
  double t = start;
  for (int k = 0; k < kPulldownFrames; ++k) {
    times.push_back(t);
    t += (k % 2 == 0 ? 1.5 : 1.0) * kPulldownPeriod;
  }
  return times;
}

int StepOn(VideoStream* s, VideoFrame** frame) {
  int result = orvGetNextVideoFrame(s, frame);
  if (result == ErrEndOfData) result = orvGetNextVideoFrame(s, frame);
  return result;
}

// Display order: without chunk times, with a time on every picture's chunk
// and with times on the I pictures only (the P pictures are dated by their
// temporal references, the B pictures after the frame before).
TEST(FrameTimes, RepeatedFieldsLengthenTheFramesThatCarryThem) {
  {
    StreamSession session(kPulldown);
    ASSERT_TRUE(session.ok());
    const std::vector<double> want = PulldownTimes(0.0);
    VideoFrame* frame = nullptr;
    int n = 0;
    while (StepOn(session.stream(), &frame) == 0 && n < kPulldownFrames) {
      EXPECT_EQ(frame->repeatFirstField, n % 2 == 0 ? 1 : 0) << n + 1;
      EXPECT_NEAR(frame->time, want[size_t(n)], kTolerance) << n + 1;
      ++n;
    }
    EXPECT_EQ(n, kPulldownFrames);
  }
  const double start = 10.0;
  const std::vector<double> want = PulldownTimes(start);
  for (const bool intraOnly : {false, true}) {
    SCOPED_TRACE(intraOnly ? "I pictures dated" : "every picture dated");
    const std::vector<double> times = TimesWithChunkTimes(
        [&](const Picture& p) { return !intraOnly || p.type == 1 ? want[size_t(p.display) - 1] : -1.0; }, false,
        kPulldown);
    ASSERT_EQ(times.size(), want.size());
    for (size_t n = 0; n < times.size(); ++n) EXPECT_NEAR(times[n], want[n], kTolerance) << n + 1;
  }
}

// Every road to a frame gives it the time sequential decoding gives it:
// jumps by number (plain and Edit), by rate and by time, stepping back, and
// the frame buffer's backward steps.
TEST(FrameTimes, AFrameWithRepeatedFieldsAroundItHasOneTimeHoweverReached) {
  const std::vector<double> want = PulldownTimes(0.0);
  const std::vector<int> targets = {20, 2, 13, 7, 1, 19, 4, 11, 3, 18, 6};
  StreamSession session(kPulldown);
  ASSERT_TRUE(session.ok());
  VideoStream* s = session.stream();
  ASSERT_EQ(orvCreateVideoIndexTable(s), 0);
  VideoFrame* frame = nullptr;
  for (const int n : targets) {
    ASSERT_EQ(orvSetVideoFrameNumber(s, n), 0) << n;
    ASSERT_EQ(orvGetVideoFrame(s, &frame), 0) << n;
    EXPECT_EQ(frame->displayNumber, n);
    EXPECT_NEAR(frame->time, want[size_t(n) - 1], kTolerance) << "jump to " << n;
    if (n < kPulldownFrames) {
      ASSERT_EQ(StepOn(s, &frame), 0) << n;
      EXPECT_NEAR(frame->time, want[size_t(n)], kTolerance) << "step after the jump to " << n;
    }
    const double seconds = (n - 1 + 0.5) * kPulldownPeriod;  // the time position names frame n
    ASSERT_EQ(orvSetTimeVideoPosition(s, seconds), 0) << n;
    ASSERT_EQ(orvGetVideoFrame(s, &frame), 0) << n;
    EXPECT_NEAR(frame->time, want[size_t(frame->displayNumber) - 1], kTolerance) << "time position " << seconds;
    ASSERT_EQ(orvSetRateVideoPosition(s, (n - 1 + 0.5) / kPulldownFrames), 0) << n;
    ASSERT_EQ(orvGetVideoFrame(s, &frame), 0) << n;
    EXPECT_EQ(frame->displayNumber, n);
    EXPECT_NEAR(frame->time, want[size_t(n) - 1], kTolerance) << "rate position for " << n;
  }
  // Back from the end, one frame at a time.
  ASSERT_EQ(orvSetVideoFrameNumber(s, kPulldownFrames), 0);
  for (int n = kPulldownFrames - 1; n >= 1; --n) {
    ASSERT_EQ(orvGetPrevVideoFrame(s, &frame), 0) << n;
    EXPECT_EQ(frame->displayNumber, n);
    EXPECT_NEAR(frame->time, want[size_t(n) - 1], kTolerance) << "back to " << n;
  }

  StreamSession edit(kPulldown);
  ASSERT_TRUE(edit.ok());
  ASSERT_EQ(orvCreateVideoIndexTableEdit(edit.stream(), INT_MAX), 0);
  for (const int n : targets) {
    ASSERT_EQ(orvSetVideoFrameNumberEdit(edit.stream(), n), 0) << n;
    ASSERT_EQ(orvGetVideoFrame(edit.stream(), &frame), 0) << n;
    EXPECT_EQ(frame->displayNumber, n);
    EXPECT_NEAR(frame->time, want[size_t(n) - 1], kTolerance) << "Edit jump to " << n;
  }

  StreamSession buffered(kPulldown);
  ASSERT_TRUE(buffered.ok());
  VideoStream* b = buffered.stream();
  ASSERT_EQ(orvCreateVideoIndexTable(b), 0);
  ASSERT_EQ(orvSetVideoFrameBufferSize(b, 2, 2), 0);
  std::vector<int> seen;
  for (int k = 0; k < 12; ++k) {
    ASSERT_EQ(StepOn(b, &frame), 0) << k;
    seen.push_back(frame->displayNumber);
    EXPECT_NEAR(frame->time, want[size_t(frame->displayNumber) - 1], kTolerance) << "buffered step " << k;
  }
  for (int k = 0; k < 8; ++k) {
    ASSERT_EQ(orvGetPrevVideoFrame(b, &frame), 0) << k;
    EXPECT_EQ(frame->displayNumber, seen.back() - 1 - k);
    EXPECT_NEAR(frame->time, want[size_t(frame->displayNumber) - 1], kTolerance) << "buffered step back " << k;
  }
}

}  // namespace
