// Where the tests find their streams: the project's own samples and the shared corpus.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvtest {

// Directory of the shared corpus, or "" when it is not present.
std::string CorpusDir();
// Path of a file under the project's tests/data.
std::string ProjectData(const std::string& name);
// Every stream of the corpus's streams/ folder (sorted), empty without the corpus.
std::vector<std::string> CorpusStreams();
bool FileExists(const std::string& path);
// The file name of a path (all of it when there is no '/').
std::string Basename(const std::string& path);
// A parameterised test's name for a stream path: its file name with every
// character that is not a letter or digit turned into '_'.
std::string StreamTestName(const ::testing::TestParamInfo<std::string>& info);

}  // namespace orvtest
