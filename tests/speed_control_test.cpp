// Adjustable-speed decoding: the ladder and its commands, and what work
// mode 1 decodes and hands out at each rung.
//
// The frames handed out are checked against sequential decoding of all
// pictures (frame facts with a digest of the samples): a picture decoded
// at a faster rung has all its references decoded, so it must come out
// exactly as in the sequential decode, under its display number.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/speed_control.h"
#include "engine/video_stream.h"
#include "orvvid.h"
#include "support/navigation_session.h"
#include "support/test_paths.h"

namespace {

using orvtest::DecodeAll;
using orvtest::FactsOf;
using orvtest::FrameFacts;
using orvtest::StreamSession;

constexpr int kAll = orv::kSpeedQuotaAll;

struct Rung {
  int level, interval, pQuota, bQuota;
  bool operator==(const Rung&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Rung& r) {
  return os << "{level " << r.level << ", interval " << r.interval << ", P " << r.pQuota << ", B " << r.bQuota << "}";
}
Rung RungOf(const VideoStream* s) {
  return {s->speed.speedLevel, s->speed.speedIntraInterval, s->speed.speedPQuota, s->speed.speedBQuota};
}

TEST(SpeedLadder, CommandsAndTheirChecks) {
  StreamSession session(orvtest::ProjectData("sample.m1v"));
  ASSERT_TRUE(session.ok());
  VideoStream* s = session.stream();
  const Rung defaults{3, 0, kAll, kAll};
  EXPECT_EQ(RungOf(s), defaults);
  EXPECT_EQ(orvSetVideoAdjustableSpeed(s, orv::SpeedStepFaster), ErrWrongWorkMode);
  EXPECT_EQ(RungOf(s), defaults);
  ASSERT_EQ(orvSetVideoWorkMode(s, WorkModeAdjustableSpeed), 0);
  for (int bad : {0, 7, -1}) {
    EXPECT_EQ(orvSetVideoAdjustableSpeed(s, bad), ErrInvalidArgument);
    EXPECT_EQ(RungOf(s), defaults);
  }
  const std::pair<int, Rung> jumps[] = {
      {orv::SpeedJumpI, {1, 0, 0, 0}},
      {orv::SpeedJumpIP, {2, 0, 5, 0}},
      {orv::SpeedJumpIPB, {3, 0, kAll, 2}},
      {orv::SpeedJumpAll, {3, 0, kAll, kAll}},
  };
  for (const auto& [command, rung] : jumps) {
    ASSERT_EQ(orvSetVideoAdjustableSpeed(s, command), 0);
    EXPECT_EQ(RungOf(s), rung) << "command " << command;
  }
  // Down the whole ladder and back up: stepping slower skips the rung where
  // stepping faster entered a level.
  const Rung faster[] = {{3, 0, kAll, 2}, {3, 0, kAll, 1}, {2, 0, 5, 0}, {2, 0, 4, 0}, {2, 0, 3, 0},
                         {2, 0, 2, 0},    {2, 0, 1, 0},    {1, 0, 0, 0}, {1, 1, 0, 0}, {1, 2, 0, 0}};
  for (const Rung& want : faster) {
    ASSERT_EQ(orvSetVideoAdjustableSpeed(s, orv::SpeedStepFaster), 0);
    EXPECT_EQ(RungOf(s), want);
  }
  const Rung slower[] = {{1, 1, 0, 0},    {2, 0, 1, 0},   {2, 0, 2, 0},      {2, 0, 3, 0},
                         {2, 0, 4, 0},    {3, 0, kAll, 1}, {3, 0, kAll, kAll}, {3, 0, kAll, kAll}};
  for (const Rung& want : slower) {
    ASSERT_EQ(orvSetVideoAdjustableSpeed(s, orv::SpeedStepSlower), 0);
    EXPECT_EQ(RungOf(s), want);
  }
  // The slowest I-only rung cannot overflow.
  ASSERT_EQ(orvSetVideoAdjustableSpeed(s, orv::SpeedJumpI), 0);
  s->speed.speedIntraInterval = INT32_MAX - 1;
  ASSERT_EQ(orvSetVideoAdjustableSpeed(s, orv::SpeedStepFaster), 0);
  EXPECT_EQ(s->speed.speedIntraInterval, INT32_MAX - 1);
}

std::vector<std::string> Streams() {
  std::vector<std::string> streams = {orvtest::ProjectData("two_gops.m1v"), orvtest::ProjectData("sample.m2v")};
  for (const char* name : {"m1_ipb_cif.m1v", "r2_field_altscan.m2v", "m2_opengop.m2v"}) {
    const std::string path = orvtest::CorpusDir().empty() ? "" : orvtest::CorpusDir() + "/streams/" + name;
    if (!path.empty() && orvtest::FileExists(path)) streams.push_back(path);
  }
  return streams;
}

class SpeedStreams : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    StreamSession session(GetParam());
    ASSERT_TRUE(session.ok());
    sequential_ = DecodeAll(session.stream());
    ASSERT_FALSE(sequential_.empty());
    // Coding types in stream order, from a stream-order decode.
    StreamSession order(GetParam());
    VideoFrame* frame = nullptr;
    for (int i = 0; i < 1000; ++i) {
      int result = orvGetNextVideoFrameStreamOrder(order.stream(), &frame);
      if (result == ErrEndOfData) result = orvGetNextVideoFrameStreamOrder(order.stream(), &frame);
      if (result != 0) break;
      streamOrder_.push_back(FactsOf(*frame));
    }
    ASSERT_EQ(streamOrder_.size(), sequential_.size());
  }

  // Work mode 1 after `commands`, every frame until the end.
  std::vector<FrameFacts> DecodeAtRung(const std::vector<int>& commands) {
    StreamSession session(GetParam());
    VideoStream* s = session.stream();
    EXPECT_EQ(orvSetVideoWorkMode(s, WorkModeAdjustableSpeed), 0);
    for (int c : commands) EXPECT_EQ(orvSetVideoAdjustableSpeed(s, c), 0);
    std::vector<FrameFacts> frames;
    double lastTime = -1e9;
    for (int i = 0; i < 1000; ++i) {
      VideoFrame* frame = nullptr;
      int result = orvGetNextVideoFrame(s, &frame);
      if (result == ErrEndOfData) result = orvGetNextVideoFrame(s, &frame);
      if (result != 0) {
        EXPECT_EQ(result, ErrNoFrame);
        break;
      }
      EXPECT_GT(frame->time, lastTime) << "times rise";
      lastTime = frame->time;
      frames.push_back(FactsOf(*frame));
    }
    return frames;
  }

  // Each frame is the sequential frame of its display number, in display order.
  void ExpectSequentialFrames(const std::vector<FrameFacts>& frames, const std::string& rung) {
    int last = 0;
    for (const FrameFacts& f : frames) {
      ASSERT_GE(f.displayNumber, 1);
      ASSERT_LE(size_t(f.displayNumber), sequential_.size());
      EXPECT_EQ(f, sequential_[size_t(f.displayNumber) - 1]) << rung;
      EXPECT_GT(f.displayNumber, last) << rung;
      last = f.displayNumber;
    }
  }

  std::vector<FrameFacts> sequential_;
  std::vector<FrameFacts> streamOrder_;
};

TEST_P(SpeedStreams, AllPicturesIsWorkModeZero) {
  EXPECT_EQ(DecodeAtRung({}), sequential_);
  EXPECT_EQ(DecodeAtRung({orv::SpeedJumpI, orv::SpeedJumpAll}), sequential_);
}

TEST_P(SpeedStreams, IntraRungsDecodeOneIPictureInEveryIntervalPlusOne) {
  for (int interval = 0; interval <= 2; ++interval) {
    std::vector<int> commands = {orv::SpeedJumpI};
    for (int k = 0; k < interval; ++k) commands.push_back(orv::SpeedStepFaster);
    const std::vector<FrameFacts> frames = DecodeAtRung(commands);
    const std::string rung = "interval " + std::to_string(interval);
    ExpectSequentialFrames(frames, rung);
    // The I pictures met while the counter is a multiple of interval + 1,
    // when a P picture follows before the next I picture (it lets them out)
    // or no I picture follows (the end flush does).
    std::vector<int> expected;
    int intra = 0;
    for (size_t i = 0; i < streamOrder_.size(); ++i) {
      if (streamOrder_[i].codingType != 1) continue;
      bool next = true;
      for (size_t j = i + 1; j < streamOrder_.size(); ++j) {
        if (streamOrder_[j].codingType == 2) break;
        if (streamOrder_[j].codingType == 1) {
          next = false;
          break;
        }
      }
      if (intra++ % (interval + 1) == 0 && next) expected.push_back(streamOrder_[i].decodeNumber);
    }
    std::vector<int> got;
    for (const FrameFacts& f : frames) got.push_back(f.decodeNumber);
    EXPECT_EQ(got, expected) << rung;
  }
}

TEST_P(SpeedStreams, QuotasLimitThePAndBPicturesOfEachGroup) {
  struct Case {
    std::vector<int> commands;
    int pQuota, bQuota;  // -1: all
  };
  const Case cases[] = {
      {{orv::SpeedJumpIP}, 5, 0},
      {{orv::SpeedJumpIP, orv::SpeedStepFaster, orv::SpeedStepFaster, orv::SpeedStepFaster}, 2, 0},
      {{orv::SpeedJumpIP, orv::SpeedStepFaster, orv::SpeedStepFaster, orv::SpeedStepFaster, orv::SpeedStepFaster}, 1, 0},
      {{orv::SpeedJumpIPB}, -1, 2},
      {{orv::SpeedJumpIPB, orv::SpeedStepFaster}, -1, 1},
  };
  for (const Case& c : cases) {
    const std::vector<FrameFacts> frames = DecodeAtRung(c.commands);
    const std::string rung = "P " + std::to_string(c.pQuota) + " B " + std::to_string(c.bQuota);
    ExpectSequentialFrames(frames, rung);
    // The pictures the quotas admit, by decode number.
    std::map<int, bool> admitted;
    int pSinceI = 0, bSinceRef = 0;
    for (const FrameFacts& f : streamOrder_) {
      bool in = false;
      if (f.codingType == 1) {
        in = true;
        pSinceI = 0;
        bSinceRef = 0;
      } else if (f.codingType == 2) {
        in = c.pQuota < 0 || pSinceI < c.pQuota;
        ++pSinceI;
        bSinceRef = 0;
      } else if (f.codingType == 3) {
        in = bSinceRef < c.bQuota;
        ++bSinceRef;
      }
      admitted[f.decodeNumber] = in;
    }
    // Exactly the admitted pictures come out: a B picture right away, a
    // reference at the next picture that is not skipped for good, or at the
    // next I picture, or by the end flush.
    std::vector<int> got, expected;
    for (const FrameFacts& f : frames) got.push_back(f.decodeNumber);
    for (const FrameFacts& f : sequential_)
      if (admitted[f.decodeNumber]) expected.push_back(f.decodeNumber);
    EXPECT_EQ(got, expected) << rung;
  }
}

INSTANTIATE_TEST_SUITE_P(Streams, SpeedStreams, ::testing::ValuesIn(Streams()), orvtest::StreamTestName);

}  // namespace
