// orvdec info [--headers] [--json] FILE: opens the file through the file
// source, creates a stream, prints what its first sequence header (and
// extension) and the library report, with --headers every sequence, GOP and
// picture header in stream order, and destroys the stream again.
#include <cstdio>
#include <cstring>

#include "orvdec/commands.h"
#include "orvdec/header_walk.h"
#include "orvdec/info_output.h"
#include "orvdec/input.h"
#include "orvdec/usage_errors.h"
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
  // Without an index the count is estimated from size and bit rate, which
  // says nothing when the bit rate is the variable-rate marker.
  if (info.indexEntryCount > 0) {
    std::printf("frames:        %d\n", info.frameCount);
  } else if (info.frameCount <= 0 || IsVariableBitRate(walk.summary.bitRate)) {
    std::printf("frames:        unknown (no index, and no bit rate to estimate from)\n");
  } else {
    std::printf("frames:        %d (estimate)\n", info.frameCount);
  }
  std::printf("index entries: %d\n", info.indexEntryCount);
  std::printf("decoder id:    %d\n", decoderId);
  for (const HeaderLine& line : walk.headers) PrintHeaderText(stdout, line);
  return 0;
}

}  // namespace

int RunInfo(int argc, char** argv) {
  constexpr char kCommand[] = "info";
  InfoOptions options;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
      return PrintHelp(stdout, kCommand);
    } else if (std::strcmp(arg, "--headers") == 0) {
      options.headers = true;
    } else if (std::strcmp(arg, "--json") == 0) {
      options.json = true;
    } else if (arg[0] == '-' && arg[1] != '\0') {
      return UnknownOption(kCommand, arg);
    } else if (options.path == nullptr) {
      options.path = arg;
    } else {
      return UsageProblem(kCommand, "more than one input file");
    }
  }
  if (options.path == nullptr) return UsageProblem(kCommand, "no input file");
  Input input;
  if (OpenInput(options.path, &input) != 0) return 1;
  const int status = PrintStream(options, input.stream);
  const int result = orvDestroyVideoStream(input.stream);
  input.stream = nullptr;
  if (result != 0 && status == 0) return ReportFailure("destroying the stream", result);
  return status;
}

}  // namespace orvdec
