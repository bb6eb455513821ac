/*
 * Finds the test streams and turns their paths into test names; without the corpus's streams
 * directory the list comes back empty instead of failing.
 */
#include "support/test_paths.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace orvtest {

bool FileExists(const std::string& path) {
  std::error_code ec;
  // The error_code overload makes a failed lookup return false instead of throwing.
  return std::filesystem::exists(path, ec);
}

std::string Basename(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string StreamTestName(const ::testing::TestParamInfo<std::string>& info) {
  std::string name = Basename(info.param);
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

std::string CorpusDir() {
  const std::string dir = ORV_TESTDATA_DIR;
  return FileExists(dir + "/streams") ? dir : std::string();
}

std::string ProjectData(const std::string& name) { return std::string(ORV_PROJECT_DATA_DIR) + "/" + name; }

std::vector<std::string> CorpusStreams() {
  std::vector<std::string> out;
  const std::string dir = CorpusDir();
  if (dir.empty()) return out;
  for (const auto& e : std::filesystem::directory_iterator(dir + "/streams")) out.push_back(e.path().string());
  // The directory iterator promises no order; sorting keeps the list the same between runs and
  // machines.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace orvtest
