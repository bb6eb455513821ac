/*
 * Writes an output under a hidden temporary name in the target's directory and renames it into
 * place once all bytes are out. The order is Open, writing through file(), then Commit; Abandon,
 * also run by the destructor, cleans up when Commit was not reached. An empty temporary_ means
 * there is nothing to rename or remove, as for stdout and special files. TemporaryNameBeside and
 * ReplaceFile offer the same two halves for files that a library call writes by name.
 */
#include "orvdec/safe_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace orvdec {
namespace {

// "out.yuv" gives ".", "/out.yuv" gives "/" and "a/out.yuv" gives "a". The temporary file must be
// in this directory because rename can't move a file across file systems.
std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Existing and not a regular file: written in place.
bool IsSpecialFile(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 && !S_ISREG(st.st_mode);
}

// mkstemp beside `path`; the descriptor, or -1.
int MakeTemporary(const std::string& path, std::string* name) {
  std::string pattern = DirectoryOf(path) + "/." + NameOf(path) + ".orvdec-XXXXXX";
  // mkstemp overwrites the X characters in the string, hence the writable buffer. The name is
  // passed on only on success, so a failure leaves it empty.
  const int fd = mkstemp(pattern.data());
  if (fd >= 0) *name = pattern;
  return fd;
}

}  // namespace

int RefuseInputAsOutput(const char* what, const char* path) {
  std::fprintf(stderr, "orvdec: %s %s is the input file; refusing to overwrite it\n", what, path);
  return 1;
}

std::string TemporaryNameBeside(const std::string& path) {
  std::string name;
  const int fd = MakeTemporary(path, &name);
  if (fd < 0) return "";
  close(fd);
  return name;
}

// On each failure path `from` is removed, so the caller has nothing to clean up.
int ReplaceFile(const std::string& from, const std::string& to, const Input& input) {
  if (IsInputFile(input, to.c_str())) {
    std::remove(from.c_str());
    return RefuseInputAsOutput("output", to.c_str());
  }
  if (std::rename(from.c_str(), to.c_str()) != 0) {
    std::fprintf(stderr, "orvdec: %s: cannot replace: %s\n", to.c_str(), std::strerror(errno));
    std::remove(from.c_str());
    return 1;
  }
  return 0;
}

OutputFile::~OutputFile() { Abandon(); }

int OutputFile::Open(const char* path, const Input& input) {
  // Only the pointer is kept, so the caller's string must live until Commit.
  path_ = path;
  // A symbolic link stays one: the file it names is the one replaced.
  struct stat link;
  // Renaming over a link would replace the link itself. path_ then points into resolved_, which
  // must not change afterwards.
  if (lstat(path, &link) == 0 && S_ISLNK(link.st_mode)) {
    if (char* target = realpath(path, nullptr); target != nullptr) {
      resolved_ = target;
      std::free(target);
      path_ = resolved_.c_str();
    }
  }
  if (std::strcmp(path, "-") == 0) {
    file_ = stdout;
    return 0;
  }
  if (IsInputFile(input, path)) return RefuseInputAsOutput("-o", path);
  if (IsSpecialFile(path_)) {
    file_ = std::fopen(path_, "wb");
  } else {
    const int fd = MakeTemporary(path_, &temporary_);
    if (fd >= 0) {
      // mkstemp makes the file 0600; an output gets the usual mode.
      const mode_t mask = umask(0);
      umask(mask);
      // The mask can be read only by setting it, so it was put back at once. With a mask of 022
      // the file gets mode 0644.
      fchmod(fd, 0666 & ~mask);
      file_ = fdopen(fd, "wb");
      if (file_ == nullptr) close(fd);
    }
  }
  if (file_ == nullptr) {
    std::fprintf(stderr, "orvdec: %s: cannot create: %s\n", path, std::strerror(errno));
    if (!temporary_.empty()) std::remove(temporary_.c_str());
    temporary_.clear();
    return 1;
  }
  return 0;
}

int OutputFile::Commit() {
  if (file_ == nullptr) return 0;
  FILE* f = file_;
  // Cleared before closing, so that the destructor doesn't close the file a second time.
  file_ = nullptr;
  if (f == stdout) {
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
      std::fprintf(stderr, "orvdec: standard output: write failed\n");
      return 1;
    }
    return 0;
  }
  const bool written = std::fflush(f) == 0 && !std::ferror(f);
  // Runs even after a failed flush, to release the descriptor; closing can also report a write
  // error of its own.
  const bool closed = std::fclose(f) == 0;
  if (!written || !closed) {
    std::fprintf(stderr, "orvdec: %s: write failed\n", path_);
    if (!temporary_.empty()) std::remove(temporary_.c_str());
    temporary_.clear();
    return 1;
  }
  if (temporary_.empty()) return 0;
  const int status = std::rename(temporary_.c_str(), path_) == 0 ? 0 : 1;
  if (status != 0) {
    std::fprintf(stderr, "orvdec: %s: cannot replace: %s\n", path_, std::strerror(errno));
    std::remove(temporary_.c_str());
  }
  temporary_.clear();
  return status;
}

void OutputFile::Abandon() {
  // stdout belongs to the process and stays open.
  if (file_ != nullptr && file_ != stdout) std::fclose(file_);
  file_ = nullptr;
  if (!temporary_.empty()) std::remove(temporary_.c_str());
  temporary_.clear();
}

}  // namespace orvdec
