// Decoding at reduce coefficient 2 (half size), every stream of the corpus:
//   - the picture against the reference decoder's frames reduced the way the
//     half-size picture is defined (fields kept: reduced row 2j + f is the
//     mean of full-size lines 4j + f and 4j + f + 2 of the plane, a reduced
//     column the mean of two columns). The half scale predicts from half-size
//     references, so it drifts from the full-size decode; a correct decoder
//     still stays far above the floor, while a wrong vector, offset, field
//     select or residual layout falls far below it. Per-stream figures are
//     printed;
//   - 1 and 8 worker threads give byte-identical frames;
//   - buffers lent for direct output hold what the handed-out frames convert
//     to, where the writers and the conversion sample chroma alike;
//   - damaged copies decode to the end (run under the sanitizers, the reads
//     that damaged vectors make are held inside the reference planes).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "orvvid.h"
#include "output/writer_layout.h"
#include "support/navigation_session.h"
#include "support/decode_run.h"
#include "support/reduced_reference.h"
#include "support/reference.h"
#include "support/test_paths.h"

namespace {

using orvtest::YuvFrames;

// Intra pictures land at 54 dB and more. Predicted pictures drift: the
// half scale interpolates half-size references (the frame-phase weights
// blur sharp vertical detail, chroma most), and the error grows along a P
// chain. On the corpus the worst frame is 23.9 dB (the 14th P picture of a
// 15-picture chain) and the worst stream mean 28.8 dB; a wrong offset,
// field select or block placement falls to 10-20 dB.
constexpr double kFrameFloor = 22.0;
constexpr double kMeanFloor = 27.0;

using orvtest::Basename;

orvtest::DecodeResult DecodeHalf(const std::string& path, int threads) {
  orvtest::DecodeSettings settings;
  settings.reduce = 2;
  settings.threads = threads;
  settings.keepPixels = true;
  return orvtest::DecodeFile(path, settings);
}

class HalfDecode : public ::testing::TestWithParam<std::string> {};

TEST_P(HalfDecode, FollowsTheReducedReferenceAndIgnoresTheThreadCount) {
  const std::string path = GetParam();
  const std::string name = Basename(path);
  const orvtest::DecodeResult one = DecodeHalf(path, 1);
  ASSERT_EQ(one.createResult, 0) << name;
  ASSERT_EQ(one.setupResult, 0) << name << ": reduce coefficient 2 refused";
  ASSERT_EQ(one.finalResult, ErrNoFrame) << name;
  ASSERT_FALSE(one.frames.empty()) << name;

  const orvtest::DecodeResult eight = DecodeHalf(path, 8);
  ASSERT_EQ(eight.frames.size(), one.frames.size()) << name;
  for (size_t i = 0; i < one.frames.size(); ++i)
    ASSERT_TRUE(eight.frames[i].planar == one.frames[i].planar) << name << ": 8 threads differ in frame " << i;

  YuvFrames full;
  if (!orvtest::ReferenceDecode(path, "simple", &full)) GTEST_SKIP() << "no reference decoder";
  const YuvFrames reference = orvtest::ReduceFramesToHalf(full);
  // An open GOP's leading B pictures: the reference drops them.
  const size_t extra = one.frames.size() > reference.frames.size() ? one.frames.size() - reference.frames.size() : 0;
  if (name == "m2_brokenlink.m2v") {
    EXPECT_LE(extra, 2u);
  } else {
    EXPECT_EQ(one.frames.size(), reference.frames.size()) << name;
  }
  double worst = INFINITY, sum = 0;
  size_t worstFrame = 0, count = 0;
  for (size_t i = extra; i < one.frames.size() && i - extra < reference.frames.size(); ++i) {
    ASSERT_EQ(one.frames[i].planar.size(), reference.FrameBytes()) << name << " frame " << i;
    const double m = orvtest::FramePsnr(reference, i - extra, one.frames[i].planar.data()).Min();
    sum += std::isinf(m) ? 99.0 : m;
    ++count;
    if (m < worst) worst = m, worstFrame = i;
  }
  ASSERT_GT(count, 0u);
  std::printf("%-24s frames %3zu  half-scale PSNR min %6.2f (frame %zu) mean %6.2f\n", name.c_str(),
              one.frames.size(), worst, worstFrame, sum / double(count));
  RecordProperty("min_db", std::to_string(worst));
  RecordProperty("mean_db", std::to_string(sum / double(count)));
  EXPECT_GE(worst, kFrameFloor) << name << ": frame " << worstFrame;
  EXPECT_GE(sum / double(count), kMeanFloor) << name;
}

std::vector<std::string> Streams() {
  std::vector<std::string> s = orvtest::CorpusStreams();
  if (s.empty()) s = {orvtest::ProjectData("sample.m1v"), orvtest::ProjectData("sample.m2v")};
  return s;
}

INSTANTIATE_TEST_SUITE_P(Corpus, HalfDecode, ::testing::ValuesIn(Streams()), orvtest::StreamTestName);

// --- Direct output -------------------------------------------------------------

// The memory manager has no user argument: one lending run at a time.
struct Lender {
  VideoStream* stream = nullptr;
  int mode = 0;
  static constexpr int kSlots = 4;
  std::vector<uint8_t> slots[kSlots];
  int owner[kSlots] = {-1, -1, -1, -1};
  std::map<int, std::vector<uint8_t>> filled;  // by decode number
  std::vector<int> givenBack;                  // results of orvSetMemoryAvailable from the callback
};
Lender* g_lender = nullptr;

int LendBuffers(int kind, void* argument) {
  Lender& l = *g_lender;
  auto* frame = static_cast<VideoFrame*>(argument);
  const int slot = frame->outputSlot;
  if (kind == MemoryBeforeSlices) {
    frame->outputBuffer = nullptr;
    orv::DirectOutputLayout layout;
    if (slot < 0 || slot >= Lender::kSlots ||
        !orv::MeasureDirectOutput(l.mode, frame->luma.width, frame->luma.height, &layout))
      return 0;
    if (l.owner[slot] != frame->decodeNumber) {  // not the second field of the picture
      l.slots[slot].assign(size_t(layout.extent), 0x5A);
      l.owner[slot] = frame->decodeNumber;
    }
    frame->outputBuffer = l.slots[slot].data();
  } else if (kind == MemoryAfterSlices && frame->outputBuffer != nullptr) {
    l.filled[frame->decodeNumber] = l.slots[slot];
    // Allowed from inside the callback: the slot is free again at once.
    l.givenBack.push_back(orvSetMemoryAvailable(l.stream, slot));
  }
  return 0;
}

constexpr uint32_t kFourCC[4] = {0x32595559, 0x59565955, 0x32315659, 0x39555659};  // YUY2 UYVY YV12 YVU9

// Mismatches between every lent picture and its handed-out frame converted
// to the same layout, over the picture's own samples.
size_t LentMismatches(const std::string& path, int mode, size_t* pictures) {
  Lender lender;
  lender.mode = mode;
  g_lender = &lender;
  orvtest::StreamSession session(path);
  EXPECT_TRUE(session.ok()) << path;
  VideoStream* const stream = session.stream();
  size_t mismatches = 0;
  *pictures = 0;
  if (stream != nullptr) {
    lender.stream = stream;
    EXPECT_EQ(orvSetVideoSP_ReduceCoefficient(stream, 2), 0);
    EXPECT_EQ(orvSetVideoConversionType(stream, kFourCC[mode]), 0);
    EXPECT_EQ(orvSetMemoryManager(stream, LendBuffers, Lender::kSlots), 0);
    VideoFrame* frame = nullptr;
    while (orvGetNextVideoFrame(stream, &frame) == 0 && frame != nullptr) {
      const auto it = lender.filled.find(frame->decodeNumber);
      if (it == lender.filled.end()) continue;
      orv::DirectOutputLayout layout;
      EXPECT_TRUE(orv::MeasureDirectOutput(mode, frame->luma.width, frame->luma.height, &layout));
      std::vector<uint8_t> expected(size_t(layout.extent), 0);
      const int pitch = int(mode <= 1 ? 2 * layout.pitch : layout.pitch);
      uint8_t* cr = mode <= 1 ? nullptr : expected.data() + layout.planeOffset[2];
      uint8_t* cb = mode <= 1 ? nullptr : expected.data() + layout.planeOffset[1];
      EXPECT_EQ(orvConvertVideoFrameEx(frame, int(kFourCC[mode]), expected.data(), cr, cb, pitch, 7), 0);
      const std::vector<uint8_t>& lent = it->second;
      const int w = frame->luma.width, h = frame->luma.height;
      auto compare = [&](int64_t offset, int64_t rowPitch, int rows, int bytes) {
        for (int y = 0; y < rows; ++y)
          for (int x = 0; x < bytes; ++x) mismatches += lent[size_t(offset + y * rowPitch + x)] !=
                                                         expected[size_t(offset + y * rowPitch + x)];
      };
      if (mode <= 1) {
        compare(0, 2 * layout.pitch, h, 4 * (w / 2));
      } else {
        compare(0, layout.pitch, h, w);
        const int d = mode == 2 ? 2 : 4;
        for (int p = 1; p <= 2; ++p) compare(layout.planeOffset[p], layout.pitch / d, h / d, w / d);
      }
      ++*pictures;
    }
    session.Close();
    EXPECT_EQ(lender.givenBack.empty(), lender.filled.empty());
    EXPECT_EQ(lender.givenBack, std::vector<int>(lender.givenBack.size(), 0));
  }
  g_lender = nullptr;
  return mismatches;
}

TEST(HalfDecodeDirectOutput, LentBuffersEqualTheConvertedFrames) {
  const std::string dir = orvtest::CorpusDir();
  if (dir.empty()) GTEST_SKIP() << "corpus not present";
  // Stream and the output modes whose chroma sampling the writers and the
  // conversion share (4:4:4 into YUY2 averages pairs in the writers; packed
  // 4:2:0 from interlaced frames and planar output thinned across fields
  // sample differently).
  struct Case {
    const char* stream;
    std::vector<int> modes;
  };
  const Case cases[] = {
      {"m1_176x120.m1v", {0, 1, 2, 3}},      // MPEG-1 P and B, skipped macroblocks
      {"m2_422_prog.m2v", {0, 1, 2, 3}},     // 4:2:2 frame pictures
      {"r2_444_frame.m2v", {1, 2, 3}},       // 4:4:4 frame pictures
      {"r2_conceal_field.m2v", {2}},         // 4:2:0 field pictures
  };
  for (const Case& c : cases) {
    for (const int mode : c.modes) {
      SCOPED_TRACE(testing::Message() << c.stream << " mode " << mode);
      size_t pictures = 0;
      EXPECT_EQ(LentMismatches(dir + "/streams/" + c.stream, mode, &pictures), 0u);
      EXPECT_GT(pictures, 2u);
    }
  }
}

// --- Damaged streams -------------------------------------------------------------

TEST(HalfDecodeDamaged, FlippedBytesDecodeToTheEnd) {
  std::vector<std::string> streams = {orvtest::ProjectData("sample.m2v")};
  const std::string dir = orvtest::CorpusDir();
  if (!dir.empty())
    for (const char* name : {"r2_field_dp_bff.m2v", "r2_444_field.m2v", "m2_fastmv.m2v", "r2_mpeg1_ipb.m1v"})
      streams.push_back(dir + "/streams/" + name);
  std::mt19937 random(2026);
  for (const std::string& path : streams) {
    const std::vector<uint8_t> original = orvtest::ReadFileBytes(path);
    ASSERT_FALSE(original.empty()) << path;
    for (int variant = 0; variant < 4; ++variant) {
      std::vector<uint8_t> bytes = original;
      for (int i = 0; i < 30; ++i)
        bytes[std::uniform_int_distribution<size_t>(0, bytes.size() - 1)(random)] ^=
            uint8_t(std::uniform_int_distribution<int>(1, 255)(random));
      orvtest::DecodeSettings settings;
      settings.reduce = 2;
      settings.threads = variant % 2 ? 3 : 1;
      settings.keepPixels = true;
      settings.maxCalls = 2000;
      const orvtest::DecodeResult run = orvtest::DecodeBytes(bytes, settings);
      if (run.createResult < 0) continue;
      EXPECT_EQ(run.setupResult, 0);
      EXPECT_LT(run.calls, settings.maxCalls) << path << " variant " << variant;
    }
  }
}

}  // namespace
