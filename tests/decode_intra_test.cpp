// Every I frame of every corpus stream against the reference decoder, at
// precision 2 with one and with four threads: the lowest per-frame PSNR of
// each plane must stay at or above 40 dB. The per-stream figures are printed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "orvvid.h"
#include "support/decode_run.h"
#include "support/reference.h"
#include "support/test_paths.h"

namespace {

constexpr double kMinimumPsnr = 40.0;

std::string BaseName(const std::string& path) {
  std::string name = path.substr(path.find_last_of('/') + 1);
  return name.substr(0, name.find_last_of('.'));
}

std::vector<std::string> Streams() {
  std::vector<std::string> streams = orvtest::CorpusStreams();
  streams.push_back(orvtest::ProjectData("sample.m1v"));
  streams.push_back(orvtest::ProjectData("sample.m2v"));
  return streams;
}

TEST(DecodeIntra, IntraFramesMatchTheReference) {
  if (!orvtest::HaveTool("ffmpeg")) GTEST_SKIP() << "no reference decoder";
  double overall = INFINITY;
  for (const std::string& path : Streams()) {
    const std::string name = BaseName(path);
    SCOPED_TRACE(name);
    orvtest::YuvFrames reference;
    ASSERT_TRUE(orvtest::ReferenceDecode(path, "simple", &reference));
    for (int threads : {1, 4}) {
      SCOPED_TRACE("threads " + std::to_string(threads));
      orvtest::DecodeSettings settings;
      settings.threads = threads;
      settings.precision = 2;
      settings.keepPixels = true;
      const orvtest::DecodeResult run = orvtest::DecodeFile(path, settings);
      ASSERT_EQ(run.setupResult, 0);
      ASSERT_EQ(run.finalResult, ErrNoFrame);
      // The reference drops leading B pictures that lack their forward
      // reference (a broken link at the start); the library hands them out.
      ASSERT_GE(run.frames.size(), reference.frames.size());
      const size_t skipped = run.frames.size() - reference.frames.size();
      for (size_t k = 0; k < skipped; ++k) ASSERT_EQ(run.frames[k].codingType, 3);

      orvtest::PlanePsnr worst{INFINITY, INFINITY, INFINITY};
      double sum = 0;
      int intra = 0;
      for (size_t k = skipped; k < run.frames.size(); ++k) {
        const orvtest::DecodedFrame& f = run.frames[k];
        if (f.codingType != 1) continue;
        ASSERT_EQ(f.planar.size(), reference.FrameBytes());
        const orvtest::PlanePsnr p = orvtest::FramePsnr(reference, k - skipped, f.planar.data());
        worst.y = std::min(worst.y, p.y);
        worst.cb = std::min(worst.cb, p.cb);
        worst.cr = std::min(worst.cr, p.cr);
        sum += std::min(p.Min(), 99.0);
        ++intra;
      }
      ASSERT_GT(intra, 0);
      std::printf("%-22s threads %d  I frames %3d  min PSNR Y %6.2f Cb %6.2f Cr %6.2f  mean(min plane) %6.2f dB\n",
                  name.c_str(), threads, intra, worst.y, worst.cb, worst.cr, sum / intra);
      EXPECT_GE(worst.Min(), kMinimumPsnr);
      overall = std::min(overall, worst.Min());
    }
  }
  std::printf("lowest intra PSNR over all streams: %.2f dB\n", overall);
}

}  // namespace
