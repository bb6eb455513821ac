// Files of saved frames appear whole or not at all.
//
// A StagedFile writes to a temporary name beside the final one and renames
// it into place only when every byte was written and the file closed
// cleanly; a failed or short write removes the temporary file, so neither a
// partial file nor a damaged earlier one is left under the final name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace orv {

class StagedFile {
 public:
  StagedFile() = default;
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;
  ~StagedFile();  // removes the temporary file unless committed

  // 0, or ErrFileOpen when the file cannot be created.
  int Open(const std::string& path);
  // 0, or ErrFileWrite; after a failure later writes do nothing.
  int Write(const void* data, size_t size);
  // Closes and renames into place: 0, ErrFileWrite, or ErrFileOpen when the
  // final name cannot be taken.
  int Commit();

 private:
  void Discard();

  int fd_ = -1;
  bool failed_ = false;
  std::string path_;
  std::string temp_;
};

// Writes one whole file; the result code of StagedFile.
int SaveWholeFile(const std::string& path, const void* data, size_t size);

}  // namespace orv
