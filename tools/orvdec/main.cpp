// orvdec: command-line front end of the library.
//
//   orvdec info [--headers] [--json] FILE    the stream's sequence and headers
//   orvdec decode FILE [options]             every frame as planar YUV or md5 lines
//   orvdec index FILE -o FILE.vidx           the stream's index table as an index file
//   orvdec help [COMMAND], --help, --version
#include <cstdio>
#include <cstring>

#include "orvdec/commands.h"
#include "orvvid.h"

namespace {

struct Command {
  const char* name;
  int (*run)(int argc, char** argv);
};

constexpr Command kCommands[] = {
    {"info", orvdec::RunInfo},
    {"decode", orvdec::RunDecode},
    {"index", orvdec::RunIndex},
};

int PrintVersion() {
  const VideoLibraryVersion* version = nullptr;
  if (orvGetVideoLibraryVersion(&version) != 0 || version == nullptr) return 1;
  std::printf("orvdec, orvvid library version %d.%d (%s, build date %s)\n", version->version, version->revision,
              version->code, version->buildDate);
  return 0;
}

// stdout must have taken what was printed (e.g. not > /dev/full).
// A command that failed has said why already.
int Flushed(int status) {
  if (status == 0 && (std::fflush(stdout) != 0 || std::ferror(stdout))) {
    std::fprintf(stderr, "orvdec: standard output: write failed\n");
    return 1;
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "orvdec: no command (info, decode, index); orvdec --help explains them\n");
    return 2;
  }
  const char* first = argv[1];
  if (std::strcmp(first, "-h") == 0 || std::strcmp(first, "--help") == 0) return Flushed(orvdec::PrintHelp(stdout, nullptr));
  if (std::strcmp(first, "help") == 0) return Flushed(orvdec::PrintHelp(stdout, argc > 2 ? argv[2] : nullptr));
  if (std::strcmp(first, "--version") == 0 || std::strcmp(first, "version") == 0) return Flushed(PrintVersion());
  for (const Command& c : kCommands) {
    if (std::strcmp(first, c.name) == 0) return Flushed(c.run(argc - 1, argv + 1));
  }
  std::fprintf(stderr, "orvdec: unknown command '%s' (info, decode, index); orvdec --help explains them\n", first);
  return 2;
}
