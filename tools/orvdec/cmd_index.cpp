// orvdec index FILE -o FILE.vidx
//
// Builds the stream's index table by a scan and writes it as an index file,
// which orvdec decode --index (or any host, through orvReadVideoIndexTable)
// reads back to jump without scanning again. A summary goes to stdout.
#include <cstdio>
#include <cstring>

#include "file_source/file_source.h"
#include "orvdec/commands.h"
#include "orvvid.h"

namespace orvdec {
namespace {

int Usage() {
  std::fprintf(stderr, "usage: orvdec index FILE -o FILE.vidx\n");
  return 2;
}

int WriteIndex(const char* path, const char* output) {
  StreamSource* source = nullptr;
  int result = orv_tools::OpenFileSource(path, &source);
  if (result != 0) return ReportFailure(path, result);
  int status = 0;
  VideoStream* stream = nullptr;
  result = orvCreateVideoStream(&stream, source);
  if (result < 0 || stream == nullptr) {
    status = ReportFailure("create stream", result);
  } else {
    if ((result = orvCreateVideoIndexTable(stream)) != 0) {
      status = ReportFailure("index scan", result);
    } else if ((result = orvIsVideoStreamIndexed(stream)) != 0) {
      status = ReportFailure("index scan (no picture found)", result);
    } else if ((result = orvWriteVideoIndexTable(stream, output)) != 0) {
      status = ReportFailure(output, result);
    } else {
      int last = 0;
      const int lastResult = orvGetLastFrameNumber(stream, &last);
      std::printf("%s: index written to %s", path, output);
      if (lastResult == 0) std::printf(" (last frame by time code: %d)", last);
      std::printf("\n");
    }
    orvDestroyVideoStream(stream);
  }
  orv_tools::CloseFileSource(source);
  return status;
}

}  // namespace

int RunIndex(int argc, char** argv) {
  const char* path = nullptr;
  const char* output = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc) {
      output = argv[++i];
    } else if (argv[i][0] != '-' && path == nullptr) {
      path = argv[i];
    } else {
      return Usage();
    }
  }
  if (path == nullptr || output == nullptr || *output == '\0') return Usage();
  return WriteIndex(path, output);
}

}  // namespace orvdec
