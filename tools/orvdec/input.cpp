/*
 * Takes a path to a decodable stream in steps, filling one Input on the way: the file's identity,
 * the byte source and its facts, then the library stream over that source. A failed step prints a
 * message and returns 1, and the destructor releases whatever was opened by then. The identity
 * later shows whether an output path leads back to the input, and the facts tell how much data
 * lies behind the sequence end code.
 */
#include "orvdec/input.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "orvdec/commands.h"

namespace orvdec {

Input::~Input() {
  // The stream was created over the source, so it has to go while the source is still open.
  if (stream != nullptr) orvDestroyVideoStream(stream);
  orv_tools::CloseFileSource(source);
}

int OpenInput(const char* path, Input* input) {
  input->path = path;
  errno = 0;
  struct stat st;
  // A failed stat is not reported here, since opening the file comes next. It leaves identified
  // false, and IsInputFile then answers false for every path.
  if (stat(path, &st) == 0) {
    input->device = st.st_dev;
    input->inode = st.st_ino;
    input->identified = true;
  }
  int result = orv_tools::OpenFileSource(path, &input->source);
  if (result == ErrFileOpen) {
    const int error = errno;
    std::fprintf(stderr, "orvdec: %s: cannot open: %s\n", path, std::strerror(error != 0 ? error : EIO));
    return 1;
  }
  if (result != 0) return ReportFailure(path, result);
  orv_tools::GetFileSourceFacts(input->source, &input->facts);
  const orv_tools::FileSourceFacts& facts = input->facts;
  const char* hint = "extract the video elementary stream first, e.g. ffmpeg -i IN -c:v copy -f mpeg2video OUT.m2v";
  if (facts.container == 1) {
    std::fprintf(stderr, "orvdec: %s: an MPEG transport stream (0x47 every 188 bytes), not a video elementary stream; %s\n",
                 path, hint);
    return 1;
  }
  if (facts.container == 2) {
    std::fprintf(stderr,
                 "orvdec: %s: an MPEG program stream (pack start code 00 00 01 BA or PES packets), not a video "
                 "elementary stream; %s\n",
                 path, hint);
    return 1;
  }
  // A position at or beyond the file size stands for "not found"; sequenceEnd is read the same way
  // in ReportDataAfterEnd.
  if (facts.firstSequenceHeader >= facts.size) {
    std::fprintf(stderr, "orvdec: %s: no sequence header found: not an MPEG-1 or MPEG-2 video elementary stream\n",
                 path);
    return 1;
  }
  result = orvCreateVideoStream(&input->stream, input->source);
  if (result < 0 || input->stream == nullptr) {
    // Keeps the destructor from destroying a stream whose creation failed.
    input->stream = nullptr;
    return ReportFailure("create stream", result);
  }
  return 0;
}

bool IsInputFile(const Input& input, const char* path) {
  struct stat st;
  return input.identified && stat(path, &st) == 0 && st.st_dev == input.device && st.st_ino == input.inode;
}

void ReportDataAfterEnd(const Input& input) {
  const orv_tools::FileSourceFacts& facts = input.facts;
  if (facts.sequenceEnd >= facts.size) return;
  // The end code itself takes 4 bytes: in a file of 1000 bytes with the code at 900, 96 bytes
  // follow.
  const uint64_t after = facts.size - facts.sequenceEnd - 4;
  if (after == 0) return;
  std::fprintf(stderr,
               "orvdec: %s: data follows the sequence end code at byte %llu: the stream ends there, %llu bytes "
               "were not decoded\n",
               input.path, static_cast<unsigned long long>(facts.sequenceEnd), static_cast<unsigned long long>(after));
}

}  // namespace orvdec
