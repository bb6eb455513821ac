// orvdec index FILE -o FILE.vidx
//
// Builds the stream's index table by a scan and writes it as an index file,
// which orvdec decode --index (or any host, through orvReadVideoIndexTable)
// reads back to jump without scanning again. The library writes the file
// under a temporary name, which is renamed when it is complete; -o - copies
// it to stdout. A summary goes to stdout (to stderr with -o -).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "orvdec/commands.h"
#include "orvdec/input.h"
#include "orvdec/safe_output.h"
#include "orvdec/usage_errors.h"
#include "orvvid.h"

namespace orvdec {
namespace {

constexpr char kCommand[] = "index";

// Copies the file to stdout; 0, or 1 after a message.
int CopyToStdout(const std::string& path) {
  FILE* in = std::fopen(path.c_str(), "rb");
  if (in == nullptr) {
    std::fprintf(stderr, "orvdec: %s: cannot read back the index file\n", path.c_str());
    return 1;
  }
  char buffer[1 << 16];
  size_t n = 0;
  bool ok = true;
  while (ok && (n = std::fread(buffer, 1, sizeof buffer, in)) > 0) ok = std::fwrite(buffer, 1, n, stdout) == n;
  ok = ok && !std::ferror(in) && std::fflush(stdout) == 0 && !std::ferror(stdout);
  std::fclose(in);
  if (!ok) std::fprintf(stderr, "orvdec: standard output: write failed\n");
  return ok ? 0 : 1;
}

int WriteIndex(const char* path, const char* output) {
  Input input;
  if (OpenInput(path, &input) != 0) return 1;
  const bool toStdout = std::strcmp(output, "-") == 0;
  if (!toStdout && IsInputFile(input, output)) return RefuseInputAsOutput("-o", output);

  int result = orvCreateVideoIndexTable(input.stream);
  if (result != 0) return ReportFailure("index scan", result);
  if ((result = orvIsVideoStreamIndexed(input.stream)) != 0) return ReportFailure("index scan (no picture found)", result);

  std::string temporary;
  if (toStdout) {
    const char* dir = std::getenv("TMPDIR");
    temporary = TemporaryNameBeside(std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/index.vidx");
  } else {
    temporary = TemporaryNameBeside(output);
  }
  if (temporary.empty()) {
    std::fprintf(stderr, "orvdec: %s: cannot create\n", toStdout ? "temporary index file" : output);
    return 1;
  }
  if ((result = orvWriteVideoIndexTable(input.stream, temporary.c_str())) != 0) {
    std::remove(temporary.c_str());
    return ReportFailure(output, result);
  }
  int status = 0;
  if (toStdout) {
    status = CopyToStdout(temporary);
    std::remove(temporary.c_str());
  } else {
    status = ReplaceFile(temporary, output, input);
  }
  if (status != 0) return status;

  int last = 0;
  const int lastResult = orvGetLastFrameNumber(input.stream, &last);
  FILE* summary = toStdout ? stderr : stdout;
  std::fprintf(summary, "%s: index written to %s", path, toStdout ? "standard output" : output);
  if (lastResult == 0) std::fprintf(summary, " (last frame by time code: %d)", last);
  std::fprintf(summary, "\n");
  return 0;
}

}  // namespace

int RunIndex(int argc, char** argv) {
  const char* path = nullptr;
  const char* output = nullptr;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) return PrintHelp(stdout, kCommand);
    if (std::strcmp(arg, "-o") == 0) {
      if (i + 1 >= argc || argv[i + 1][0] == '\0') {
        return MissingValue(kCommand, "-o", "an index file name, or - for standard output");
      }
      output = argv[++i];
    } else if (arg[0] == '-' && arg[1] != '\0') {
      return UnknownOption(kCommand, arg);
    } else if (path == nullptr) {
      path = arg;
    } else {
      return UsageProblem(kCommand, (std::string("a second input file '") + arg + "'").c_str());
    }
  }
  if (path == nullptr) return UsageProblem(kCommand, "no input file");
  if (output == nullptr) return UsageProblem(kCommand, "no output: -o FILE.vidx (or -o -) is needed");
  return WriteIndex(path, output);
}

}  // namespace orvdec
