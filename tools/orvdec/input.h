// The input file of every orvdec command: opened through the file source,
// checked to be a video elementary stream, and made into a stream.
#pragma once

#include <sys/types.h>

#include "file_source/file_source.h"
#include "orvvid.h"

namespace orvdec {

struct Input {
  const char* path = nullptr;
  StreamSource* source = nullptr;
  VideoStream* stream = nullptr;
  orv_tools::FileSourceFacts facts{};
  dev_t device = 0;  // identity of the file, so that no output replaces it
  ino_t inode = 0;
  bool identified = false;

  Input() = default;
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;
  ~Input();
};

// Opens `path` and creates a stream over it. Refuses, with one line on
// stderr and the result 1, a file that cannot be opened, an MPEG transport
// or program stream (with a hint to extract the video first), and a file
// without a sequence header. 0 on success.
int OpenInput(const char* path, Input* input);

// True when `path` names the input file itself (same device and inode),
// under whatever name.
bool IsInputFile(const Input& input, const char* path);

// After the stream ended: when data follows the sequence end code, says on
// stderr how many bytes were not decoded.
void ReportDataAfterEnd(const Input& input);

}  // namespace orvdec
