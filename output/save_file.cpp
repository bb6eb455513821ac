/*
 * Carries a file from creation to its final name through Open, Write and Commit, which must be
 * called in that order. A non-negative fd_ means the file is open, and a non-empty temp_ means a
 * temporary file still has to be renamed or removed. A write error sets failed_, which makes
 * Commit refuse the rename.
 */
#include "output/save_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

#include "orvvid.h"

namespace orv {

namespace {
std::atomic<unsigned> gTempCounter{0};
}

StagedFile::~StagedFile() { Discard(); }

void StagedFile::Discard() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!temp_.empty()) {
    ::unlink(temp_.c_str());
    temp_.clear();
  }
}

int StagedFile::Open(const std::string& path) {
  Discard();
  path_ = path;
  failed_ = false;
  // A name that no other save of this or another process uses at the moment.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string temp = path + ".part-" + std::to_string(::getpid()) + "-" +
                       std::to_string(gTempCounter.fetch_add(1, std::memory_order_relaxed));
    // O_EXCL makes an existing name fail with EEXIST, and the next counter value is then tried;
    // other errors end the search.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      fd_ = fd;
      temp_ = std::move(temp);
      return 0;
    }
    if (errno != EEXIST) break;
  }
  return ErrFileOpen;
}

int StagedFile::Write(const void* data, size_t size) {
  if (fd_ < 0 || failed_) return ErrFileWrite;
  const uint8_t* p = static_cast<const uint8_t*>(data);
  // A write may take only part of the data: 300 of 1000 bytes leaves 700 for the next pass.
  while (size > 0) {
    const ssize_t n = ::write(fd_, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failed_ = true;
      return ErrFileWrite;
    }
    p += n;
    size -= size_t(n);
  }
  return 0;
}

int StagedFile::Commit() {
  if (fd_ < 0) return ErrFileWrite;
  const int closed = ::close(fd_);
  // Cleared at once, so that Discard cannot close the same descriptor number again.
  fd_ = -1;
  if (failed_ || closed != 0) {
    Discard();
    return ErrFileWrite;
  }
  if (::rename(temp_.c_str(), path_.c_str()) != 0) {
    Discard();
    return ErrFileOpen;
  }
  temp_.clear();
  return 0;
}

int SaveWholeFile(const std::string& path, const void* data, size_t size) {
  StagedFile file;
  if (const int rc = file.Open(path); rc != 0) return rc;
  if (const int rc = file.Write(data, size); rc != 0) return rc;
  return file.Commit();
}

}  // namespace orv
