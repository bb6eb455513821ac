// orvdec: command-line front end of the library.
//
//   orvdec info [--headers] [--json] FILE    the stream's sequence and headers
//   orvdec decode FILE [options]             every frame as planar YUV or md5 lines
//   orvdec index FILE -o FILE.vidx           the stream's index table as an index file
#include <cstdio>
#include <cstring>

#include "orvdec/commands.h"

namespace {

struct Command {
  const char* name;
  int (*run)(int argc, char** argv);
  const char* usage;
};

constexpr Command kCommands[] = {
    {"info", orvdec::RunInfo, "info [--headers] [--json] FILE    print the stream's sequence (and every header)"},
    {"decode", orvdec::RunDecode,
     "decode FILE [-o OUT.yuv | -o -] [--threads N] [--precision 1|2] [--reduce R] [--stream-order]\n"
     "              [--frames N] [--md5] [--progress] [--save bmp|raw|jpeg DIR] [--convert FORMAT [--rgb-order]]\n"
     "              [--index FILE.vidx] [--seek-frame N | --seek-rate R | --seek-time S]\n"
     "              decode to planar YUV (or converted pixels), per-frame md5 lines, saved frame files,\n"
     "              from a frame number, rate or time"},
    {"index", orvdec::RunIndex, "index FILE -o FILE.vidx    scan the stream and write its index file"},
};

int Usage(FILE* to) {
  std::fprintf(to, "usage: orvdec COMMAND ARGS\ncommands:\n");
  for (const Command& c : kCommands) std::fprintf(to, "  %s\n", c.usage);
  return to == stdout ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage(stderr);
  if (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0) return Usage(stdout);
  for (const Command& c : kCommands) {
    if (std::strcmp(argv[1], c.name) == 0) return c.run(argc - 1, argv + 1);
  }
  std::fprintf(stderr, "orvdec: unknown command '%s'\n", argv[1]);
  return Usage(stderr);
}
