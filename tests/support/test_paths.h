// Where the tests find their streams: the project's own samples and the shared corpus.
#pragma once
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

}  // namespace orvtest
