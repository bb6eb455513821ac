// Every input that once made a fuzz harness fail, replayed through the same
// target: tests/data/fuzz/<target>/<input>. The directories are read when
// the test runs, so a new input needs no rebuild. Under the sanitizer build a
// relapse shows as a report; in every build as a crash or a hang.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/fuzz_targets.h"
#include "support/picture_frames.h"
#include "support/test_paths.h"

namespace {

std::vector<std::string> Inputs(const char* target) {
  std::vector<std::string> out;
  std::error_code error;
  const std::filesystem::path dir = std::filesystem::path(orvtest::ProjectData("fuzz")) / target;
  for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
    if (entry.is_regular_file()) out.push_back(entry.path().string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

void ReplayAll(const char* target, int (*run)(const uint8_t*, size_t)) {
  for (const std::string& path : Inputs(target)) {
    SCOPED_TRACE(path);
    const std::vector<uint8_t> bytes = orvtest::ReadFileBytes(path);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(run(bytes.data(), bytes.size()), 0);
  }
}

TEST(FuzzRegression, Decode) { ReplayAll("decode", orvfuzz::FuzzDecode); }
TEST(FuzzRegression, Navigate) { ReplayAll("navigate", orvfuzz::FuzzNavigate); }
TEST(FuzzRegression, IndexFile) { ReplayAll("index_file", orvfuzz::FuzzIndexFile); }
TEST(FuzzRegression, Convert) { ReplayAll("convert", orvfuzz::FuzzConvert); }

}  // namespace
