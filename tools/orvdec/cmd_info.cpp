// orvdec info [--headers] [--json] FILE: opens the file through the file
// source, creates a stream, prints what its first sequence header (and
// extension) and the library report, with --headers every sequence, GOP and
// picture header in stream order, and destroys the stream again.
#include <cstdio>
#include <cstring>

#include "file_source/file_source.h"
#include "orvdec/commands.h"
#include "orvdec/header_walk.h"
#include "orvdec/info_output.h"
#include "orvvid.h"

namespace orvdec {
namespace {

struct InfoOptions {
  bool headers = false;
  bool json = false;
  const char* path = nullptr;
};

// Everything after the stream exists; the caller destroys it.
int PrintStream(const InfoOptions& options, VideoStream* stream) {
  const char* path = options.path;
  // The headers first, before anything else reads from the source.
  HeaderWalk walk;
  WalkStreamHeaders(stream, options.headers, &walk);
  if (!walk.summary.found) {
    std::fprintf(stderr, "orvdec: %s: no sequence header found\n", path);
    return 1;
  }
  if (options.json) {
    PrintJson(stdout, path, walk, options.headers);
    return 0;
  }

  StreamInfo info{};
  int result = orvGetVideoStreamInfo(stream, &info);
  if (result != 0) return ReportFailure("stream information", result);
  int type = 0;
  result = orvGetVideoStreamType(stream, &type);
  if (result != 0) return ReportFailure("stream type", result);
  int decoderId = 0;
  result = orvGetVideoDecoderID(stream, &decoderId);
  if (result != 0) return ReportFailure("decoder id", result);

  std::printf("file:          %s\n", path);
  PrintSummaryText(stdout, walk.summary);
  std::printf("frames:        %d%s\n", info.frameCount, info.indexEntryCount > 0 ? "" : " (estimate)");
  std::printf("index entries: %d\n", info.indexEntryCount);
  std::printf("decoder id:    %d\n", decoderId);
  for (const HeaderLine& line : walk.headers) PrintHeaderText(stdout, line);
  return 0;
}

}  // namespace

int RunInfo(int argc, char** argv) {
  InfoOptions options;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--headers") == 0) {
      options.headers = true;
    } else if (std::strcmp(argv[i], "--json") == 0) {
      options.json = true;
    } else if (argv[i][0] != '-' && options.path == nullptr) {
      options.path = argv[i];
    } else {
      options.path = nullptr;
      break;
    }
  }
  if (options.path == nullptr) {
    std::fprintf(stderr, "usage: orvdec info [--headers] [--json] FILE\n");
    return 2;
  }
  const char* path = options.path;
  StreamSource* source = nullptr;
  int result = orv_tools::OpenFileSource(path, &source);
  if (result != 0) return ReportFailure(path, result);

  VideoStream* stream = nullptr;
  result = orvCreateVideoStream(&stream, source);
  int status = 0;
  if (result < 0) {
    status = ReportFailure("creating the stream", result);
  } else {
    status = PrintStream(options, stream);
    result = orvDestroyVideoStream(stream);
    if (result != 0 && status == 0) status = ReportFailure("destroying the stream", result);
  }
  orv_tools::CloseFileSource(source);
  return status;
}

}  // namespace orvdec
