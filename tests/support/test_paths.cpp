#include "support/test_paths.h"

#include <algorithm>
#include <filesystem>

namespace orvtest {

bool FileExists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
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
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace orvtest
