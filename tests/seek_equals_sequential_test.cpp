// Every road to a frame gives the frame sequential decoding gives.
//
// For every stream of the corpus (the project's samples without it), the
// frames of one sequential display-order decode are the reference: their
// numbers, coding types, times and a digest of their samples. Then:
//   * with an index table built by a scan, a jump to every frame number, by
//     number, by rate and by time, hands out that frame with its time, and
//     the next forward steps hand out the frames after it;
//   * with an index table built on the fly (prescan) during the sequential
//     decode, stepping back frame by frame from the end retraces the
//     sequence in reverse;
//   * seeks that go to the source (absolute positions with and without an
//     index, rates and times without one) resume on the first I picture
//     after the seek point, with its bytes and those of the frames after
//     it; their numbers then count from the seek's estimate, so they differ
//     from the sequential ones by one constant, and their times by as many
//     frame periods.
//
// The corpus streams hold at most 30 frames, so every frame is a target of
// a jump by number (about 1000 targets over the corpus); every other target
// is also reached by rate, the rest by time.
#include <gtest/gtest.h>

#include <cctype>
#include <numeric>
#include <string>
#include <vector>

#include "engine/index_table.h"
#include "engine/video_stream.h"
#include "orvvid.h"
#include "support/navigation_session.h"
#include "support/test_paths.h"

namespace {

using orvtest::DecodeAll;
using orvtest::FactsOf;
using orvtest::FrameFacts;
using orvtest::StreamSession;

std::vector<std::string> Streams() {
  std::vector<std::string> streams = orvtest::CorpusStreams();
  if (streams.empty()) {
    streams.push_back(orvtest::ProjectData("sample.m1v"));
    streams.push_back(orvtest::ProjectData("sample.m2v"));
  }
  return streams;
}

// What a scan of the stream records for one I picture.
struct Entry {
  StreamPosition resume;  // where a host resumes: the headers leading to the I picture
  uint64_t picture;       // byte position of its picture start code
  int firstFrame;
  int decodeNumber;
};

struct ScannedIndex {
  std::vector<Entry> entries;
  int frameCount = 0;
  float frameRate = 0;
  uint64_t size = 0;
};

// The source gives no chunk times: frames are dated by the frame rate and
// their numbers, and the times of two roads agree up to rounding.
constexpr double kTimeTolerance = 1e-9;

// One forward step as a host makes it: the end of the source's data is
// answered once, and asked again the stream ends and hands out what it holds.
int StepOn(VideoStream* stream, VideoFrame** frame) {
  int result = orvGetNextVideoFrame(stream, frame);
  if (result == ErrEndOfData) result = orvGetNextVideoFrame(stream, frame);
  return result;
}

class SeekEqualsSequential : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    StreamSession session(GetParam());
    ASSERT_TRUE(session.ok());
    VideoFrame* frame = nullptr;
    int result = 0;
    while ((result = StepOn(session.stream(), &frame)) == 0) {
      sequential_.push_back(FactsOf(*frame));
      times_.push_back(frame->time);
    }
    ASSERT_EQ(result, ErrNoFrame);
    ASSERT_FALSE(sequential_.empty());
    framePeriod_ = session.stream()->framePeriod;
    for (size_t i = 0; i < sequential_.size(); ++i) {
      ASSERT_EQ(sequential_[i].displayNumber, int(i) + 1) << "sequential frame " << i;
    }
  }

  int Count() const { return int(sequential_.size()); }
  const FrameFacts& Frame(int displayNumber) const { return sequential_[size_t(displayNumber) - 1]; }
  double Time(int displayNumber) const { return times_[size_t(displayNumber) - 1]; }

  // The frame the stream holds now, and the next forward step, against the
  // sequence at `n` and n + 1.
  void ExpectAtFrame(VideoStream* stream, int n, const char* road) {
    VideoFrame* frame = nullptr;
    ASSERT_EQ(orvGetVideoFrame(stream, &frame), 0) << road << " " << n;
    EXPECT_EQ(FactsOf(*frame), Frame(n)) << road << " to " << n << ": got " << orvtest::ToString(FactsOf(*frame));
    EXPECT_NEAR(frame->time, Time(n), kTimeTolerance) << road << " to " << n;
    // The frames after it, the references decoded during the jump among
    // them, go on with the sequential times.
    for (int k = n + 1; k <= n + 3 && k <= Count(); ++k) {
      ASSERT_EQ(StepOn(stream, &frame), 0) << road << " " << n << ", step on to " << k;
      if (k == n + 1) {
        EXPECT_EQ(FactsOf(*frame), Frame(k)) << road << " to " << n << ", step on: got "
                                             << orvtest::ToString(FactsOf(*frame));
      }
      EXPECT_NEAR(frame->time, Time(k), kTimeTolerance) << road << " to " << n << ", step on to " << k;
    }
  }

  // After a seek through the source: the frame handed out is the I picture
  // displayed as `first`, and the next frames follow it; all carry the
  // sequential numbers shifted by one constant, and their times follow the
  // sequential spacing.
  void ExpectResumesAt(VideoStream* stream, int first, const std::string& what) {
    VideoFrame* frame = nullptr;
    ASSERT_EQ(orvGetVideoFrame(stream, &frame), 0) << what;
    const FrameFacts got = FactsOf(*frame);
    const FrameFacts& want = Frame(first);
    ASSERT_EQ(got.codingType, 1) << what;
    EXPECT_EQ(got.digest, want.digest) << what << ": got " << orvtest::ToString(got);
    const int shift = got.displayNumber - want.displayNumber;
    EXPECT_EQ(got.decodeNumber - want.decodeNumber, shift) << what;
    // The seek dates its frame from the estimated number at the nominal
    // period: the repeated fields shown before it are not seen from there.
    const double repeatedBefore = Time(first) - (first - 1) * framePeriod_;
    const double offset = shift * framePeriod_ - repeatedBefore;
    EXPECT_NEAR(frame->time - Time(first), offset, kTimeTolerance) << what;
    for (int k = 1; k <= 3 && first + k <= Count(); ++k) {
      ASSERT_EQ(StepOn(stream, &frame), 0) << what << ", step " << k;
      const FrameFacts next = FactsOf(*frame);
      const FrameFacts& nextWant = Frame(first + k);
      EXPECT_EQ(next.digest, nextWant.digest) << what << ", step " << k << ": got " << orvtest::ToString(next);
      EXPECT_EQ(next.codingType, nextWant.codingType) << what << ", step " << k;
      EXPECT_EQ(next.displayNumber - nextWant.displayNumber, shift) << what << ", step " << k;
      EXPECT_EQ(next.decodeNumber - nextWant.decodeNumber, shift) << what << ", step " << k;
      EXPECT_NEAR(frame->time - Time(first + k), offset, kTimeTolerance) << what << ", step " << k;
    }
  }

  ScannedIndex Scan() {
    ScannedIndex out;
    StreamSession session(GetParam());
    if (!session.ok() || orvCreateVideoIndexTable(session.stream()) != 0) return out;
    const orv::IndexTable& table = session.stream()->index;
    out.frameCount = table.frameCount;
    out.frameRate = table.frameRate;
    uint32_t size[2] = {0, 0};
    StreamSource* source = session.source();
    int decoderId = 0;
    orvGetVideoDecoderID(session.stream(), &decoderId);
    source->getProperty(source, decoderId, PropStreamSize, size);
    out.size = uint64_t(size[0]) << 32 | size[1];
    for (int32_t e = 0; e < table.entryCount; ++e) {
      Entry entry{};
      // A host resumes at the headers that lead to the I picture: the
      // sequence header when one comes after the previous I picture (its
      // matrices may differ from those in force), else the GOP header,
      // else the picture itself.
      const uint64_t previous = e > 0 ? orv::PositionSum(table.picturePos[e - 1]) : 0;
      entry.picture = orv::PositionSum(table.picturePos[e]);
      if (e == 0 || orv::PositionSum(table.seqHeaderPos[e]) > previous) {
        entry.resume = table.seqHeaderPos[e];
      } else if (!orv::PositionIsZero(table.gopPos[e]) && orv::PositionSum(table.gopPos[e]) > previous) {
        entry.resume = table.gopPos[e];
      } else {
        entry.resume = table.picturePos[e];
      }
      entry.firstFrame = table.firstFrame[e];
      entry.decodeNumber = table.decodeNumber[e];
      out.entries.push_back(entry);
    }
    return out;
  }

  std::vector<FrameFacts> sequential_;
  std::vector<double> times_;
  double framePeriod_ = 0;
};

// Targets in an order that jumps forward and backward by varying distances.
std::vector<int> JumpOrder(int count) {
  int step = count / 2 + 1;
  while (std::gcd(step, count) != 1) ++step;
  std::vector<int> order;
  for (int k = 0; k < count; ++k) order.push_back(int((int64_t(k) * step) % count) + 1);
  return order;
}

TEST_P(SeekEqualsSequential, JumpsToEveryFrameByNumberRateAndTime) {
  StreamSession session(GetParam());
  ASSERT_TRUE(session.ok());
  VideoStream* stream = session.stream();
  ASSERT_EQ(orvCreateVideoIndexTable(stream), 0);
  ASSERT_EQ(orvIsVideoStreamIndexed(stream), 0);
  ASSERT_EQ(stream->index.frameCount, Count());
  const double frameRate = stream->index.frameRate;
  const std::vector<int> order = JumpOrder(Count());
  for (size_t k = 0; k < order.size(); ++k) {
    const int n = order[k];
    ASSERT_EQ(orvSetVideoFrameNumber(stream, n), 0) << "number " << n;
    ExpectAtFrame(stream, n, "number");
    // Rates and times reach the same jump once converted; each takes every
    // other target. The middle of the frame's share, so truncation names it.
    if (k % 2 == 0) {
      ASSERT_EQ(orvSetRateVideoPosition(stream, (n - 0.5) / Count()), 0) << "rate " << n;
      ExpectAtFrame(stream, n, "rate");
    } else {
      ASSERT_EQ(orvSetTimeVideoPosition(stream, (n - 0.5) / frameRate), 0) << "time " << n;
      ExpectAtFrame(stream, n, "time");
    }
    if (HasFatalFailure()) return;
  }
}

TEST_P(SeekEqualsSequential, SteppingBackFromTheEndRetracesTheSequence) {
  StreamSession session(GetParam());
  ASSERT_TRUE(session.ok());
  VideoStream* stream = session.stream();
  ASSERT_EQ(orvSetVideoSP_Prescan(stream, 1), 0);
  int finalResult = 0;
  EXPECT_EQ(DecodeAll(stream, &finalResult), sequential_);
  ASSERT_EQ(orvIsVideoStreamIndexed(stream), 0) << "prescan completes the index at the end";
  for (int n = Count() - 1; n >= 1; --n) {
    VideoFrame* frame = nullptr;
    ASSERT_EQ(orvGetPrevVideoFrame(stream, &frame), 0) << "back to " << n;
    EXPECT_EQ(FactsOf(*frame), Frame(n)) << "back to " << n << ": got " << orvtest::ToString(FactsOf(*frame));
    EXPECT_NEAR(frame->time, Time(n), kTimeTolerance) << "back to " << n;
  }
  EXPECT_EQ(orvPrevVideoFrame(stream), ErrNoCurrentFrame);
}

TEST_P(SeekEqualsSequential, SourceSeeksResumeOnTheNextIPicture) {
  const ScannedIndex scanned = Scan();
  ASSERT_FALSE(scanned.entries.empty());
  ASSERT_GT(scanned.size, 0u);
  for (const bool indexed : {false, true}) {
    StreamSession session(GetParam());
    ASSERT_TRUE(session.ok());
    VideoStream* stream = session.stream();
    if (indexed) {
      ASSERT_EQ(orvCreateVideoIndexTable(stream), 0);
    }
    const std::string with = indexed ? " (indexed)" : " (unindexed)";
    // Backward order, so that every seek moves the source back.
    for (size_t e = scanned.entries.size(); e-- > 0;) {
      const Entry& entry = scanned.entries[e];
      ASSERT_EQ(orvSetAbsVideoPosition(stream, entry.resume), 0) << "entry " << e << with;
      ExpectResumesAt(stream, entry.firstFrame, "absolute, entry " + std::to_string(e) + with);
    }
    if (indexed) continue;  // rates and times then jump exactly (above)
    for (size_t e = 0; e < scanned.entries.size(); ++e) {
      const Entry& entry = scanned.entries[e];
      // Halfway between the previous I picture and this one.
      const double rate =
          e == 0 ? 0.0 : (double(scanned.entries[e - 1].picture) + double(entry.picture)) / 2.0 / double(scanned.size);
      ASSERT_EQ(orvSetRateVideoPosition(stream, rate), 0) << "entry " << e;
      ExpectResumesAt(stream, entry.firstFrame, "rate, entry " + std::to_string(e));
      // Half a frame after the I picture's place in stream order.
      const double seconds = (entry.decodeNumber - 0.5) / double(scanned.frameRate);
      ASSERT_EQ(orvSetTimeVideoPosition(stream, seconds), 0) << "entry " << e;
      ExpectResumesAt(stream, entry.firstFrame, "time, entry " + std::to_string(e));
    }
  }
}

// Work mode 1 counts time per picture (repeated fields included): a jump
// lands on the time the frame has in a sequential decode of that mode, and
// after a seek through the source the clock goes on from the seek's
// estimate instead of from the none mark of the display-order loop.
TEST_P(SeekEqualsSequential, AdjustableSpeedJumpsAndSeeksKeepItsClock) {
  std::vector<double> times;
  {
    StreamSession session(GetParam());
    ASSERT_TRUE(session.ok());
    ASSERT_EQ(orvSetVideoWorkMode(session.stream(), WorkModeAdjustableSpeed), 0);
    VideoFrame* frame = nullptr;
    while (StepOn(session.stream(), &frame) == 0) times.push_back(frame->time);
    ASSERT_EQ(int(times.size()), Count());
  }
  StreamSession session(GetParam());
  ASSERT_TRUE(session.ok());
  VideoStream* stream = session.stream();
  ASSERT_EQ(orvSetVideoWorkMode(stream, WorkModeAdjustableSpeed), 0);
  VideoFrame* frame = nullptr;
  // An unindexed seek to halfway between the last two I pictures.
  const ScannedIndex scanned = Scan();
  ASSERT_FALSE(scanned.entries.empty());
  const size_t e = scanned.entries.size() - 1;
  const double rate =
      e == 0 ? 0.0 : (double(scanned.entries[e - 1].picture) + double(scanned.entries[e].picture)) / 2.0 / double(scanned.size);
  ASSERT_EQ(orvSetRateVideoPosition(stream, rate), 0);
  ASSERT_EQ(orvGetVideoFrame(stream, &frame), 0);
  double last = frame->time;
  EXPECT_GE(last, 0.0);
  for (int k = 0; k < 3 && StepOn(stream, &frame) == 0; ++k) {
    EXPECT_GT(frame->time, last) << "step " << k;
    last = frame->time;
  }
  ASSERT_EQ(orvCreateVideoIndexTable(stream), 0);
  const std::vector<int> order = JumpOrder(Count());
  for (size_t k = 0; k < order.size(); k += 3) {
    const int n = order[k];
    ASSERT_EQ(orvSetVideoFrameNumber(stream, n), 0) << n;
    ASSERT_EQ(orvGetVideoFrame(stream, &frame), 0) << n;
    EXPECT_NEAR(frame->time, times[size_t(n) - 1], kTimeTolerance) << "to " << n;
    if (n == Count()) continue;
    ASSERT_EQ(StepOn(stream, &frame), 0) << n;
    ASSERT_EQ(frame->displayNumber, n + 1);
    EXPECT_NEAR(frame->time, times[size_t(n)], kTimeTolerance) << "to " << n << ", step on";
  }
}

INSTANTIATE_TEST_SUITE_P(Corpus, SeekEqualsSequential, ::testing::ValuesIn(Streams()), orvtest::StreamTestName);

}  // namespace
