// The help texts of orvdec: `orvdec --help` (all of them), `orvdec help
// COMMAND` and `orvdec COMMAND --help`.
#include <cstdio>
#include <cstring>

#include "orvdec/commands.h"

namespace orvdec {
namespace {

// The adjacent literals join into one string, and PrintHelp writes it with fputs, so a percent
// sign in any of these texts would be printed as it stands and must not be doubled. The exit
// statuses are a promise to scripts: PrintHelp itself returns the 0 and the 2, and the info and
// index commands return 1 when their input cannot be opened.
constexpr char kOverview[] =
    "usage: orvdec COMMAND ARGS     (orvdec help COMMAND, orvdec COMMAND --help: one command)\n"
    "       orvdec --version        the library's version\n"
    "\n"
    "orvdec reads MPEG-1 and MPEG-2 video elementary streams (.m1v, .m2v). Transport\n"
    "and program streams (.ts, .mpg, .vob) are refused: extract the video first, e.g.\n"
    "  ffmpeg -i IN -c:v copy -f mpeg2video OUT.m2v\n"
    "The stream ends at its first sequence end code; data after it is not decoded\n"
    "(orvdec says how many bytes that is).\n"
    "Exit status: 0 success, 1 the input or an output failed, 2 bad usage.\n";

// The option list has to follow the parser in RunInfo, which also accepts -h. 0x3FFFF is the
// 18-bit bit rate field with every bit set. PrintStream marks the frame count as an estimate only
// when there is no index, the count is positive and the bit rate is not the variable marker;
// without an index, the other cases print unknown.
constexpr char kInfoHelp[] =
    "usage: orvdec info [--headers] [--json] FILE\n"
    "\n"
    "Prints what the stream's first sequence header and its extension say: MPEG-1 or\n"
    "MPEG-2, coded size, chroma format, frame rate, bit rate (\"variable\" for the\n"
    "marker 0x3FFFF), profile and level, progressive sequence, the library's frame\n"
    "count (an estimate without an index; \"unknown\" when it cannot estimate) and the\n"
    "decoder id.\n"
    "  --headers   also every sequence, GOP and picture header, one line each, in\n"
    "              stream order\n"
    "  --json      the same as one JSON object\n"
    "  --help      this text\n";

// The --save and --convert parts describe ParseFrameOutputOption, which also takes jpg for jpeg
// and ignores case. A new format has to be added here as well as to kFormats, kFormatNames and
// kFrameOutputUsage. The plane sizes can be checked against ConvertFrame: a 720x480 frame has
// 345600 Y bytes; yv12 adds two planes of 360x240, 518400 bytes in all, and yvu9 two of 180x120,
// 388800 in all. The upper limit of --frames is the largest 32-bit signed integer.
constexpr char kDecodeHelp[] =
    "usage: orvdec decode FILE [options]\n"
    "\n"
    "Decodes the stream and hands out every frame, in display order (or stream order).\n"
    "Without -o, --md5 or --save the frames are decoded and dropped and a summary line\n"
    "(frames by type, size, seconds) is printed: that is a timing run. Nothing is\n"
    "written before the input has been recognised and its first frame decoded.\n"
    "\n"
    "Output:\n"
    "  -o FILE           write every frame to FILE, one after the other: planar 8-bit Y,\n"
    "                    then Cb, then Cr (chroma at its own size), or the --convert\n"
    "                    pixels. FILE is written under a temporary name and renamed when\n"
    "                    the run succeeds, so a failed run leaves an earlier FILE as it\n"
    "                    was; FILE may not be the input.\n"
    "  -o -              the frames to standard output; md5 lines and the summary then\n"
    "                    go to standard error, so standard output carries frame bytes only\n"
    "  --md5             one line per frame: DISPLAY DECODE TYPE TIME MD5. MD5 is the md5\n"
    "                    of the frame's bytes as -o writes them; DECODE counts frames in\n"
    "                    stream order from 1; TYPE is I, P or B; TIME is in seconds.\n"
    "                    DISPLAY is the display number from 1; in --stream-order it is\n"
    "                    the number the library gives a frame handed out in stream order:\n"
    "                    a B frame's display number, an I or P frame's decode number.\n"
    "  --save KIND DIR   also save every frame as a file in DIR (created when needed):\n"
    "                    KIND bmp (24-bit BMP), raw (NNNNNN.i text header, .y .u .v\n"
    "                    planes) or jpeg (baseline JPEG). The name NNNNNN is the display\n"
    "                    number, in --stream-order the decode number, so every frame\n"
    "                    handed out gets its own file.\n"
    "  --convert FORMAT  write (and checksum) converted pixels instead of planar YUV, rows\n"
    "                    without padding: 15 or 16 (RGB 5-5-5 / 5-6-5 in 16-bit words),\n"
    "                    24 (bytes B, G, R), 32 (B, G, R, 0), yuy2 or uyvy (packed\n"
    "                    4:2:2), yv12 (Y, Cr, Cb planes, chroma 1 per 2x2 pixels), yvu9\n"
    "                    (Y, Cr, Cb, chroma 1 per 4x4 pixels); BT.601\n"
    "  --rgb-order       with --convert 15, 16, 24 or 32: red first (R, G, B) instead of\n"
    "                    blue first\n"
    "\n"
    "Decoding:\n"
    "  --threads N       worker threads that decode the slices of a picture, 1 to 64;\n"
    "                    default 1. The output is the same at every count.\n"
    "  --precision P     the inverse DCT at full size: 2 integer (the default) or 1\n"
    "                    floating point (--reduce 1 only)\n"
    "  --reduce R        decode at 1/R of the size in each direction: 1 (default), 2, 4\n"
    "                    or 8, predicted from reduced pictures\n"
    "  --stream-order    hand frames out in stream (decoding) order instead of display\n"
    "                    order\n"
    "  --frames N        stop after N frames, 0 to 2147483647 (default: all)\n"
    "  --progress        on standard error, twice a second: frames handed out (\"N of T\"\n"
    "                    when the total is known) and frames per second\n"
    "\n"
    "Where to start (the first frame written is the one found there):\n"
    "  --seek-frame N    display frame N, from 1\n"
    "  --seek-rate R     the share R of the stream, 0.0 (start) to 1.0 (end); decoding\n"
    "                    starts at the I picture found there\n"
    "  --seek-time S     S seconds from the start (S >= 0, frames counted at the\n"
    "                    sequence's frame rate)\n"
    "  --index FILE      read the index table from FILE (written by orvdec index) instead\n"
    "                    of scanning the stream. Every seek uses an index table, built by\n"
    "                    a scan when none is given, so frame numbers, times and file\n"
    "                    names are those of a decode from the start.\n"
    "  --help            this text\n";

// RunIndex refuses to start without both an input and -o, and WriteIndex compares the output with
// the input before it scans, so a refused name costs no scan. With - there is no such comparison,
// and the summary changes streams so that standard output carries only the bytes of the index.
constexpr char kIndexHelp[] =
    "usage: orvdec index FILE -o OUT.vidx\n"
    "\n"
    "Scans the stream, builds its index table (one entry per I picture) and writes it\n"
    "as an index file, which orvdec decode --index (or orvReadVideoIndexTable) reads\n"
    "back to seek without scanning again. OUT.vidx is written under a temporary name\n"
    "and renamed when complete; it may not be the input.\n"
    "  -o OUT.vidx   the index file; - writes it to standard output (the summary line\n"
    "                then goes to standard error)\n"
    "  --help        this text\n";

// Both pointers refer to string constants that last as long as the program, so nothing is copied
// or freed.
struct Help {
  const char* command;
  const char* text;
};
// The order here is the order in the full help. Each command passes its own name to PrintHelp for
// --help, so an entry has to be spelled exactly like that name; otherwise --help would end with
// status 2.
constexpr Help kHelps[] = {{"info", kInfoHelp}, {"decode", kDecodeHelp}, {"index", kIndexHelp}};

}  // namespace

// The null test comes first because strcmp needs a real string. Only help text goes to the given
// stream.
int PrintHelp(FILE* to, const char* command) {
  if (command == nullptr) {
    std::fputs(kOverview, to);
    for (const Help& h : kHelps) {
      // The newline goes before each text, which separates it from the one above and leaves no
      // blank line at the end.
      std::fputs("\n", to);
      std::fputs(h.text, to);
    }
    return 0;
  }
  for (const Help& h : kHelps) {
    // The comparison is exact, so Info does not find info, unlike the format and kind names of the
    // decode options.
    if (std::strcmp(command, h.command) == 0) {
      std::fputs(h.text, to);
      return 0;
    }
  }
  // This goes to stderr even when the caller asked for help on stdout, so redirected help does not
  // pick up the message. The names are typed by hand and have to follow kHelps. Status 2 is the
  // one the overview gives for bad usage.
  std::fprintf(stderr, "orvdec: no command '%s' (info, decode, index)\n", command);
  return 2;
}

}  // namespace orvdec
