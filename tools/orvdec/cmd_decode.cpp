// orvdec decode FILE [options]: decodes the stream and writes every frame the
// library hands out, in the order it hands them out (see help.cpp for every
// option).
//
// Nothing is written before the input has been opened, recognised as a
// video elementary stream and its first frame decoded (or found by the
// seek): a run that fails on its input leaves every output file as it was.
// -o FILE is written under a temporary name and renamed when the run has
// succeeded (safe_output.h); --save files likewise, one by one.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "orvdec/commands.h"
#include "orvdec/frame_output.h"
#include "orvdec/input.h"
#include "orvdec/md5.h"
#include "orvdec/safe_output.h"
#include "orvdec/seek_options.h"
#include "orvdec/usage_errors.h"
#include "orvvid.h"

namespace orvdec {
namespace {

constexpr char kCommand[] = "decode";

struct DecodeOptions {
  const char* path = nullptr;
  const char* output = nullptr;  // "-" for stdout
  int threads = 0;               // 0: library default
  int precision = 0;
  int reduce = 0;
  bool streamOrder = false;
  long frames = -1;  // -1: all
  bool md5 = false;
  bool progress = false;
  bool help = false;
  FrameOutputOptions frameOutput;  // --save, --convert
  SeekOptions seek;                // --index, --seek-*
};

bool ToStdout(const DecodeOptions& options) { return options.output != nullptr && std::strcmp(options.output, "-") == 0; }

// A numeric option with its allowed values.
struct NumberOption {
  const char* name;
  long low, high;
  const char* allowed;
};
constexpr NumberOption kThreads = {"--threads", 1, 64, "1 to 64"};
constexpr NumberOption kPrecision = {"--precision", PrecisionFloat, PrecisionInteger, "1 (floating point) or 2 (integer)"};
constexpr NumberOption kReduce = {"--reduce", 1, 8, "1, 2, 4 or 8"};
constexpr NumberOption kFrames = {"--frames", 0, 0x7FFFFFFF, "0 to 2147483647"};

// 0, or 2 after a one-line message.
int ParseNumberOption(const NumberOption& option, const char* value, long* out) {
  if (value == nullptr) return MissingValue(kCommand, option.name, option.allowed);
  if (!ParseLong(value, option.low, option.high, out)) return BadValue(kCommand, option.name, value, option.allowed);
  if (&option == &kReduce && *out != 1 && *out != 2 && *out != 4 && *out != 8) {
    return BadValue(kCommand, option.name, value, option.allowed);
  }
  return 0;
}

// 0, or 2 after a one-line message.
int ParseOptions(int argc, char** argv, DecodeOptions* options) {
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    long number = 0;
    int status = 0;
    if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
      options->help = true;
      return 0;
    } else if (std::strcmp(arg, "-o") == 0) {
      if (value == nullptr || *value == '\0') return MissingValue(kCommand, "-o", "a file name, or - for standard output");
      options->output = value;
      ++i;
    } else if (std::strcmp(arg, kThreads.name) == 0) {
      if ((status = ParseNumberOption(kThreads, value, &number)) != 0) return status;
      options->threads = int(number);
      ++i;
    } else if (std::strcmp(arg, kPrecision.name) == 0) {
      if ((status = ParseNumberOption(kPrecision, value, &number)) != 0) return status;
      options->precision = int(number);
      ++i;
    } else if (std::strcmp(arg, kReduce.name) == 0) {
      if ((status = ParseNumberOption(kReduce, value, &number)) != 0) return status;
      options->reduce = int(number);
      ++i;
    } else if (std::strcmp(arg, kFrames.name) == 0) {
      if ((status = ParseNumberOption(kFrames, value, &number)) != 0) return status;
      options->frames = number;
      ++i;
    } else if (std::strcmp(arg, "--stream-order") == 0) {
      options->streamOrder = true;
    } else if (std::strcmp(arg, "--md5") == 0) {
      options->md5 = true;
    } else if (std::strcmp(arg, "--progress") == 0) {
      options->progress = true;
    } else if (const int used = ParseFrameOutputOption(argc, argv, i, &options->frameOutput); used != 0) {
      if (used < 0) return 2;
      i += used - 1;
    } else if (const int taken = ParseSeekOption(argc, argv, i, &options->seek); taken != 0) {
      if (taken < 0) return 2;
      i += taken - 1;
    } else if (arg[0] == '-' && arg[1] != '\0') {
      return UnknownOption(kCommand, arg);
    } else if (options->path == nullptr) {
      options->path = arg;
    } else {
      return UsageProblem(kCommand, (std::string("a second input file '") + arg + "'").c_str());
    }
  }
  if (options->path == nullptr) return UsageProblem(kCommand, "no input file");
  if (options->precision == PrecisionFloat && options->reduce > 1) {
    return UsageProblem(kCommand, "--precision 1 (floating point) works at --reduce 1 only");
  }
  return 0;
}

// The frame as planar Y, Cb, Cr. Chroma of half width (4:2:0, 4:2:2) has
// (luma width + 1) / 2 samples per row, of half height (4:2:0)
// (luma height + 1) / 2 rows: the sizes a planar reference decode has.
// Frames keep their planes padded to whole macroblock rows and 32-byte
// strides, so the rounded-up sample is inside the plane.
void FramePlanar(const VideoFrame& frame, std::vector<uint8_t>* out) {
  const VideoPlane& luma = frame.luma;
  const VideoPlane& chroma = frame.chroma;
  const int width = luma.width;
  const int height = luma.height;
  const int chromaWidth = frame.chromaFormat == 3 ? width : (width + 1) / 2;
  const int chromaHeight = frame.chromaFormat == 1 ? (height + 1) / 2 : height;
  out->resize(size_t(width) * height + 2 * size_t(chromaWidth) * chromaHeight);
  uint8_t* y = out->data();
  for (int r = 0; r < height; ++r) std::memcpy(y + size_t(r) * width, luma.data + size_t(r) * luma.stride, size_t(width));
  uint8_t* cb = y + size_t(width) * height;
  uint8_t* cr = cb + size_t(chromaWidth) * chromaHeight;
  for (int r = 0; r < chromaHeight; ++r) {
    const uint8_t* row = chroma.data + size_t(r) * chroma.stride;
    uint8_t* cbRow = cb + size_t(r) * chromaWidth;
    uint8_t* crRow = cr + size_t(r) * chromaWidth;
    for (int c = 0; c < chromaWidth; ++c) {
      cbRow[c] = row[2 * c];
      crRow[c] = row[2 * c + 1];
    }
  }
}

char CodingTypeLetter(int type) {
  switch (type) {
    case CodingTypeI: return 'I';
    case CodingTypeP: return 'P';
    case CodingTypeB: return 'B';
    case CodingTypeD: return 'D';
    default: return '?';
  }
}

struct Totals {
  long frames = 0;
  long byType[5] = {0, 0, 0, 0, 0};
  int width = 0;
  int height = 0;
  int chromaFormat = 0;
};

// Frames the run will hand out when the source counted the stream's
// frames; 0 when unknown.
long ExpectedFrames(const DecodeOptions& options, const Input& input, const VideoFrame* first) {
  const orv_tools::FileSourceFacts& facts = input.facts;
  long total = 0;
  // Frames after a sequence end code are not decoded, so the count holds
  // only for a stream that ends with (or without) its end code.
  if (facts.frames > 0 && (facts.sequenceEnd >= facts.size || facts.sequenceEnd + 4 == facts.size)) {
    total = long(facts.frames);
    if (first != nullptr && options.seek.kind != 0 && !options.streamOrder) total -= first->displayNumber - 1;
    if (total < 0) total = 0;
  }
  if (options.frames >= 0 && (total == 0 || options.frames < total)) total = options.frames;
  return total;
}

void ReportProgress(long frames, long total, double seconds, const char* end) {
  const double rate = seconds > 0 ? frames / seconds : 0.0;
  if (total > 0) {
    std::fprintf(stderr, "\r%ld of %ld frames, %.1f frames/s%s", frames, total, rate, end);
  } else {
    std::fprintf(stderr, "\r%ld frames, %.1f frames/s%s", frames, rate, end);
  }
}

// The next frame: 0 with *frame set, ErrNoFrame at the end, or the failing code.
int NextFrame(const DecodeOptions& options, VideoStream* stream, VideoFrame** frame) {
  for (int endOfData = 0;;) {
    const int result =
        options.streamOrder ? orvGetNextVideoFrameStreamOrder(stream, frame) : orvGetNextVideoFrame(stream, frame);
    // The source has nothing more now; asked again, the library ends the
    // stream and hands out the frames it still holds.
    if (result == ErrEndOfData && ++endOfData < 2) continue;
    return result == ErrEndOfData ? ErrNoFrame : result;
  }
}

int ApplySettings(const DecodeOptions& options, VideoStream* stream) {
  int result = 0;
  if (options.threads > 0 && (result = orvSetVideoSP_Threads(stream, options.threads)) != 0) {
    return ReportFailure("--threads", result);
  }
  if (options.precision > 0 && (result = orvSetVideoSP_Precision(stream, options.precision)) != 0) {
    return ReportFailure("--precision", result);
  }
  if (options.reduce > 0 && (result = orvSetVideoSP_ReduceCoefficient(stream, options.reduce)) != 0) {
    return ReportFailure("--reduce", result);
  }
  return 0;
}

int Decode(const DecodeOptions& options, const Input& input) {
  VideoStream* stream = input.stream;
  if (ApplySettings(options, stream) != 0) return 1;

  // The first frame (the one a seek lands on, or the stream's first) is
  // found before any output is touched.
  VideoFrame* pending = nullptr;
  if (ApplySeekOptions(options.seek, stream, &pending) != 0) return 1;
  bool ended = false;
  if (pending == nullptr && options.frames != 0) {
    const int result = NextFrame(options, stream, &pending);
    if (result == ErrNoFrame) {
      std::fprintf(stderr, "orvdec: %s: no picture could be decoded\n", input.path);
      return 1;
    }
    if (result != 0) return ReportFailure("decode", result);
  }

  OutputFile out;
  if (options.output != nullptr && out.Open(options.output, input) != 0) return 1;
  if (PrepareFrameOutput(options.frameOutput) != 0) return 1;
  FILE* lines = ToStdout(options) ? stderr : stdout;  // md5 lines never mix into frame bytes

  const auto start = std::chrono::steady_clock::now();
  auto lastReport = start;
  const long expected = options.progress ? ExpectedFrames(options, input, pending) : 0;
  Totals totals;
  std::vector<uint8_t> bytes;
  int result = 0;
  while (options.frames < 0 || totals.frames < options.frames) {
    VideoFrame* frame = pending;
    pending = nullptr;
    if (frame == nullptr && (result = NextFrame(options, stream, &frame)) != 0) {
      if (result != ErrNoFrame) return ReportFailure("decode", result);
      ended = true;
      break;
    }

    ++totals.frames;
    if (frame->pictureCodingType >= CodingTypeI && frame->pictureCodingType <= CodingTypeD) {
      ++totals.byType[frame->pictureCodingType];
    }
    totals.width = frame->luma.width;
    totals.height = frame->luma.height;
    totals.chromaFormat = frame->chromaFormat;
    if (out.file() != nullptr || options.md5) {
      if (options.frameOutput.convertFormat == 0) {
        FramePlanar(*frame, &bytes);
      } else if ((result = ConvertFrame(options.frameOutput, frame, &bytes)) != 0) {
        return ReportFailure("--convert", result);
      }
    }
    // In stream order I and P frames carry their decode number as display
    // number, so files are named by decode number there.
    const int fileNumber = options.streamOrder ? frame->decodeNumber : frame->displayNumber;
    if (SaveFrame(options.frameOutput, frame, fileNumber, input) != 0) return 1;
    if (out.file() != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), out.file()) != bytes.size()) {
      std::fprintf(stderr, "orvdec: %s: write failed\n", ToStdout(options) ? "standard output" : options.output);
      return 1;
    }
    if (options.md5) {
      Md5 md5;
      md5.Update(bytes.data(), bytes.size());
      std::fprintf(lines, "%d %d %c %.6f %s\n", frame->displayNumber, frame->decodeNumber,
                   CodingTypeLetter(frame->pictureCodingType), frame->time, md5.HexDigest().c_str());
    }
    if (options.progress) {
      const auto now = std::chrono::steady_clock::now();
      if (now - lastReport >= std::chrono::milliseconds(500)) {
        lastReport = now;
        ReportProgress(totals.frames, expected, std::chrono::duration<double>(now - start).count(), "");
      }
    }
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (options.progress) ReportProgress(totals.frames, expected, seconds, "\n");
  if (out.Commit() != 0) return 1;

  FILE* summary = (options.md5 || ToStdout(options)) ? stderr : stdout;
  static const char* const kChroma[4] = {"?", "4:2:0", "4:2:2", "4:4:4"};
  std::fprintf(summary, "%s: %ld frames (I %ld, P %ld, B %ld), %dx%d %s, %s order, %.3f s\n", options.path,
               totals.frames, totals.byType[CodingTypeI], totals.byType[CodingTypeP], totals.byType[CodingTypeB],
               totals.width, totals.height,
               kChroma[totals.chromaFormat >= 1 && totals.chromaFormat <= 3 ? totals.chromaFormat : 0],
               options.streamOrder ? "stream" : "display", seconds);
  if (ended) ReportDataAfterEnd(input);
  return 0;
}

}  // namespace

int RunDecode(int argc, char** argv) {
  DecodeOptions options;
  if (const int status = ParseOptions(argc, argv, &options); status != 0) return status;
  if (options.help) return PrintHelp(stdout, kCommand);

  // -o /dev/stdout and the like are standard output: the text moves to stderr.
  struct stat named, standard;
  if (options.output != nullptr && stat(options.output, &named) == 0 && fstat(STDOUT_FILENO, &standard) == 0 &&
      named.st_dev == standard.st_dev && named.st_ino == standard.st_ino) {
    options.output = "-";
  }
  // Refuse an output that is the input before anything else happens.
  Input input;
  if (OpenInput(options.path, &input) != 0) return 1;
  if (options.output != nullptr && std::strcmp(options.output, "-") != 0 && IsInputFile(input, options.output)) {
    return RefuseInputAsOutput("-o", options.output);
  }
  return Decode(options, input);  // main checks that stdout took everything
}

}  // namespace orvdec
