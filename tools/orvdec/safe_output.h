// Output files that a failed run never destroys.
//
// An output that is a regular file (or does not exist yet) is written to a
// temporary file in the same directory and renamed over the final name only
// when everything has been written; a failure removes the temporary file and
// leaves an earlier file of that name as it was. Outputs that are not
// regular files (a terminal, /dev/null, a pipe) are written directly. No
// output may be the input file itself.
#pragma once

#include <cstdio>
#include <string>

#include "orvdec/input.h"

namespace orvdec {

class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();  // abandons an output not committed

  // "-" is stdout. 0, or 1 after a message (the input itself, cannot create).
  int Open(const char* path, const Input& input);
  FILE* file() const { return file_; }
  // Flushes, closes and puts the file in place; 0, or 1 after a message.
  int Commit();
  // Drops what was written (the temporary file), the final name untouched.
  void Abandon();

 private:
  const char* path_ = nullptr;  // the file replaced (a symbolic link's target)
  std::string resolved_;
  std::string temporary_;  // empty when written directly
  FILE* file_ = nullptr;
};

// A temporary name next to `path` for a file that a library call writes
// itself: "DIR/.NAME.orvdec-XXXXXX" made unique, the file created empty.
// "" on failure.
std::string TemporaryNameBeside(const std::string& path);

// Renames `from` over `to` unless `to` is the input; 0, or 1 after a
// message (and `from` removed).
int ReplaceFile(const std::string& from, const std::string& to, const Input& input);

// Says the output is the input; returns 1.
int RefuseInputAsOutput(const char* what, const char* path);

}  // namespace orvdec
