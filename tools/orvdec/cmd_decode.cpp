// orvdec decode FILE [-o OUT.yuv | -o -] [--threads N] [--precision 1|2]
//                    [--reduce R] [--stream-order] [--frames N] [--md5] [--progress]
//
// Decodes the stream and writes every frame the library hands out, in the
// order it hands them out, as planar 8-bit Y, Cb, Cr (the interleaved CbCr
// plane split). --md5 prints one line per frame: display number, decode
// number, coding type, time and the md5 of the frame's planar bytes. Without
// -o the frames are decoded and dropped (for timing). A summary goes to
// stdout, or to stderr when stdout carries frames or checksums.
//
// --save bmp|raw|jpeg DIR saves every frame handed out through the library
// as DIR/NNNNNN.bmp|.i/.y/.u/.v|.jpg (NNNNNN its display number);
// --convert FORMAT writes (and checksums) the frame converted to FORMAT
// instead of planar YUV (see frame_output.h).
//
// --index FILE.vidx reads an index file first; --seek-frame N, --seek-rate R
// or --seek-time S positions the stream before decoding and writes the
// frame found there first (see seek_options.h).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "file_source/file_source.h"
#include "orvdec/commands.h"
#include "orvdec/frame_output.h"
#include "orvdec/md5.h"
#include "orvdec/seek_options.h"
#include "orvvid.h"

namespace orvdec {
namespace {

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
  FrameOutputOptions frameOutput;  // --save, --convert
  SeekOptions seek;                // --index, --seek-*
};

int Usage() {
  std::fprintf(stderr,
               "usage: orvdec decode FILE [-o OUT.yuv | -o -] [--threads N] [--precision 1|2] [--reduce R]\n"
               "                      [--stream-order] [--frames N] [--md5] [--progress]\n"
               "                      %s\n"
               "                      %s\n",
               kFrameOutputUsage, kSeekUsage);
  return 2;
}

bool ParseNumber(const char* text, long low, long high, long* out) {
  if (text == nullptr || *text == '\0') return false;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (*end != '\0' || value < low || value > high) return false;
  *out = value;
  return true;
}

bool ParseOptions(int argc, char** argv, DecodeOptions* options) {
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    long number = 0;
    if (std::strcmp(arg, "-o") == 0) {
      if (value == nullptr) return false;
      options->output = value;
      ++i;
    } else if (std::strcmp(arg, "--threads") == 0) {
      if (!ParseNumber(value, 1, 1024, &number)) return false;
      options->threads = int(number);
      ++i;
    } else if (std::strcmp(arg, "--precision") == 0) {
      if (!ParseNumber(value, 1, 2, &number)) return false;
      options->precision = int(number);
      ++i;
    } else if (std::strcmp(arg, "--reduce") == 0) {
      if (!ParseNumber(value, 1, 8, &number)) return false;
      options->reduce = int(number);
      ++i;
    } else if (std::strcmp(arg, "--frames") == 0) {
      if (!ParseNumber(value, 0, 0x7FFFFFFF, &number)) return false;
      options->frames = number;
      ++i;
    } else if (std::strcmp(arg, "--stream-order") == 0) {
      options->streamOrder = true;
    } else if (std::strcmp(arg, "--md5") == 0) {
      options->md5 = true;
    } else if (std::strcmp(arg, "--progress") == 0) {
      options->progress = true;
    } else if (const int used = ParseFrameOutputOption(argc, argv, i, &options->frameOutput); used != 0) {
      if (used < 0) return false;
      i += used - 1;
    } else if (const int taken = ParseSeekOption(argc, argv, i, &options->seek); taken != 0) {
      if (taken < 0) return false;
      i += taken - 1;
    } else if (arg[0] != '-' && options->path == nullptr) {
      options->path = arg;
    } else {
      return false;
    }
  }
  return options->path != nullptr;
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
    case 1: return 'I';
    case 2: return 'P';
    case 3: return 'B';
    case 4: return 'D';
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

int Decode(const DecodeOptions& options, VideoStream* stream, FILE* out) {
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

  // The frame a seek lands on comes out first.
  VideoFrame* pending = nullptr;
  if (ApplySeekOptions(options.seek, stream, &pending) != 0) return 1;

  const auto start = std::chrono::steady_clock::now();
  auto lastReport = start;
  Totals totals;
  std::vector<uint8_t> planar;
  int endOfDataInRow = 0;
  while (options.frames < 0 || totals.frames < options.frames) {
    VideoFrame* frame = pending;
    pending = nullptr;
    if (frame != nullptr) {
      result = 0;
    } else {
      result = options.streamOrder ? orvGetNextVideoFrameStreamOrder(stream, &frame) : orvGetNextVideoFrame(stream, &frame);
    }
    if (result == ErrNoFrame) break;
    if (result == ErrEndOfData) {
      // The source has nothing more now; asked again, the library ends the
      // stream and hands out the frames it still holds.
      if (++endOfDataInRow >= 2) break;
      continue;
    }
    if (result != 0) return ReportFailure("decode", result);
    endOfDataInRow = 0;

    ++totals.frames;
    if (frame->pictureCodingType >= 1 && frame->pictureCodingType <= 4) ++totals.byType[frame->pictureCodingType];
    totals.width = frame->luma.width;
    totals.height = frame->luma.height;
    totals.chromaFormat = frame->chromaFormat;
    if (out != nullptr || options.md5) {
      if (options.frameOutput.convertFormat == 0) {
        FramePlanar(*frame, &planar);
      } else if ((result = ConvertFrame(options.frameOutput, frame, &planar)) != 0) {
        return ReportFailure("--convert", result);
      }
    }
    if ((result = SaveFrame(options.frameOutput, frame)) != 0) return ReportFailure("--save", result);
    if (out != nullptr && std::fwrite(planar.data(), 1, planar.size(), out) != planar.size()) {
      std::fprintf(stderr, "orvdec: %s: write failed\n", options.output);
      return 1;
    }
    if (options.md5) {
      Md5 md5;
      md5.Update(planar.data(), planar.size());
      std::printf("%d %d %c %.6f %s\n", frame->displayNumber, frame->decodeNumber,
                  CodingTypeLetter(frame->pictureCodingType), frame->time, md5.HexDigest().c_str());
    }
    if (options.progress) {
      const auto now = std::chrono::steady_clock::now();
      if (now - lastReport >= std::chrono::milliseconds(500)) {
        lastReport = now;
        const double seconds = std::chrono::duration<double>(now - start).count();
        std::fprintf(stderr, "\r%ld frames, %.1f frames/s", totals.frames, seconds > 0 ? totals.frames / seconds : 0.0);
      }
    }
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (options.progress) std::fprintf(stderr, "\r%ld frames, %.1f frames/s\n", totals.frames, seconds > 0 ? totals.frames / seconds : 0.0);

  FILE* summary = (options.md5 || (options.output != nullptr && std::strcmp(options.output, "-") == 0)) ? stderr : stdout;
  static const char* const kChroma[4] = {"?", "4:2:0", "4:2:2", "4:4:4"};
  std::fprintf(summary, "%s: %ld frames (I %ld, P %ld, B %ld), %dx%d %s, %s order, %.3f s\n", options.path,
               totals.frames, totals.byType[1], totals.byType[2], totals.byType[3], totals.width, totals.height,
               kChroma[totals.chromaFormat >= 1 && totals.chromaFormat <= 3 ? totals.chromaFormat : 0],
               options.streamOrder ? "stream" : "display", seconds);
  return 0;
}

}  // namespace

int RunDecode(int argc, char** argv) {
  DecodeOptions options;
  if (!ParseOptions(argc, argv, &options)) return Usage();
  if (PrepareFrameOutput(options.frameOutput) != 0) return 1;

  FILE* out = nullptr;
  if (options.output != nullptr) {
    out = std::strcmp(options.output, "-") == 0 ? stdout : std::fopen(options.output, "wb");
    if (out == nullptr) {
      std::fprintf(stderr, "orvdec: %s: cannot create\n", options.output);
      return 1;
    }
  }
  StreamSource* source = nullptr;
  int status = 0;
  int result = orv_tools::OpenFileSource(options.path, &source);
  if (result != 0) {
    status = ReportFailure(options.path, result);
  } else {
    VideoStream* stream = nullptr;
    result = orvCreateVideoStream(&stream, source);
    if (result < 0 || stream == nullptr) {
      status = ReportFailure("create stream", result);
    } else {
      status = Decode(options, stream, out);
      orvDestroyVideoStream(stream);
    }
    orv_tools::CloseFileSource(source);
  }
  if (out != nullptr && out != stdout && std::fclose(out) != 0 && status == 0) {
    std::fprintf(stderr, "orvdec: %s: write failed\n", options.output);
    status = 1;
  }
  if (out == stdout) std::fflush(stdout);
  return status;
}

}  // namespace orvdec
