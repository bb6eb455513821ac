// Damaged streams: random byte flips and truncations of corpus streams are
// decoded to the end, in display and in stream order, with one and with
// several threads. Every run must end (ErrNoFrame, or a failure code) within
// a bounded number of calls; run under the sanitizers, it must not report.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "orvvid.h"
#include "support/decode_run.h"
#include "support/test_paths.h"

namespace {

std::vector<std::string> Streams() {
  std::vector<std::string> streams = {orvtest::ProjectData("sample.m1v"), orvtest::ProjectData("sample.m2v")};
  const std::string corpus = orvtest::CorpusDir();
  if (!corpus.empty()) {
    // Field pictures, 4:2:2 and 4:4:4, concealment vectors, MPEG-1.
    for (const char* name : {"r2_conceal_field.m2v", "r2_422_field.m2v", "r2_444_frame.m2v", "r2_mpeg1_ipb.m1v",
                             "m2_brokenlink.m2v", "m2_noseqend.m2v"}) {
      streams.push_back(corpus + "/streams/" + name);
    }
  }
  return streams;
}

enum class Damage { kFlips, kTruncation, kFlipsAndTruncation };

std::vector<uint8_t> Damaged(std::vector<uint8_t> bytes, Damage damage, std::mt19937& random) {
  if (bytes.empty()) return bytes;
  if (damage != Damage::kTruncation) {
    const int flips = std::uniform_int_distribution<int>(1, 40)(random);
    for (int i = 0; i < flips; ++i) {
      const size_t at = std::uniform_int_distribution<size_t>(0, bytes.size() - 1)(random);
      bytes[at] ^= uint8_t(std::uniform_int_distribution<int>(1, 255)(random));
    }
  }
  if (damage != Damage::kFlips) {
    bytes.resize(std::uniform_int_distribution<size_t>(1, bytes.size())(random));
  }
  return bytes;
}

bool IsKnownEnd(int code) {
  return code == ErrNoFrame || code == ErrEndOfData || code == ErrNoMemory || code == ErrThreadConflict;
}

TEST(CorruptStream, FlipsAndTruncationsDecodeToTheEnd) {
  std::mt19937 random(20261227);
  const Damage damages[] = {Damage::kFlips, Damage::kTruncation, Damage::kFlipsAndTruncation};
  for (const std::string& path : Streams()) {
    const std::vector<uint8_t> original = orvtest::ReadFileBytes(path);
    ASSERT_FALSE(original.empty()) << path;
    const size_t frames = orvtest::ScanStream(original).frames.size();
    for (int variant = 0; variant < 9; ++variant) {
      const std::vector<uint8_t> bytes = Damaged(original, damages[variant % 3], random);
      for (int mode = 0; mode < 2; ++mode) {
        SCOPED_TRACE(path + " variant " + std::to_string(variant) + " mode " + std::to_string(mode));
        orvtest::DecodeSettings settings;
        settings.streamOrder = mode == 1;
        settings.threads = variant % 2 == 0 ? 1 : 3;
        settings.keepPixels = variant < 2;  // read every byte handed out
        settings.maxCalls = int(4 * frames + 20);
        const orvtest::DecodeResult run = orvtest::DecodeBytes(bytes, settings);
        if (run.createResult < 0) continue;  // a source that refuses the bytes is fine
        ASSERT_EQ(run.setupResult, 0);
        EXPECT_LT(run.calls, settings.maxCalls) << "the decode did not come to an end";
        EXPECT_TRUE(IsKnownEnd(run.finalResult)) << run.finalResult;
        // Damage never makes more frames than there are pictures (a flip may
        // make a picture start code, so allow a few).
        EXPECT_LE(run.frames.size(), frames + 40);
        for (const orvtest::DecodedFrame& f : run.frames) {
          EXPECT_GE(f.codingType, 1);
          EXPECT_LE(f.codingType, 3);
        }
      }
    }
  }
}

// A stream cut inside its first picture and one cut before any picture:
// nothing to hand out except what was decoded, and the calls end.
TEST(CorruptStream, TruncatedBeforeAndInsideTheFirstPicture) {
  const std::vector<uint8_t> original = orvtest::ReadFileBytes(orvtest::ProjectData("sample.m2v"));
  for (size_t length : {size_t(0), size_t(3), size_t(12), size_t(100), size_t(2000), original.size() / 20}) {
    SCOPED_TRACE(length);
    std::vector<uint8_t> bytes(original.begin(), original.begin() + std::min(length, original.size()));
    orvtest::DecodeSettings settings;
    settings.maxCalls = 50;
    const orvtest::DecodeResult run = orvtest::DecodeBytes(bytes, settings);
    if (run.createResult < 0) continue;
    EXPECT_LT(run.calls, settings.maxCalls);
    EXPECT_TRUE(IsKnownEnd(run.finalResult)) << run.finalResult;
    EXPECT_LE(run.frames.size(), 1u);
  }
}

}  // namespace
