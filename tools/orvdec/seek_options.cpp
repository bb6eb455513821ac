#include "orvdec/seek_options.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "orvdec/commands.h"

namespace orvdec {

const char kSeekUsage[] = "[--index FILE.vidx] [--seek-frame N | --seek-rate R | --seek-time S]";

namespace {

bool ParseDouble(const char* text, double* out) {
  if (text == nullptr || *text == '\0') return false;
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  if (*end != '\0' || !std::isfinite(value)) return false;
  *out = value;
  return true;
}

bool ParseFrame(const char* text, long* out) {
  if (text == nullptr || *text == '\0') return false;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (*end != '\0' || value < 1 || value > 0x7FFFFFFF) return false;
  *out = value;
  return true;
}

int BadValue(const char* option) {
  std::fprintf(stderr, "orvdec: %s: missing or bad value\n", option);
  return -1;
}

}  // namespace

int ParseSeekOption(int argc, char** argv, int i, SeekOptions* options) {
  const char* arg = argv[i];
  const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
  if (std::strcmp(arg, "--index") == 0) {
    if (value == nullptr || *value == '\0') return BadValue(arg);
    options->indexPath = value;
    return 2;
  }
  int kind = 0;
  if (std::strcmp(arg, "--seek-frame") == 0) kind = 1;
  if (std::strcmp(arg, "--seek-rate") == 0) kind = 2;
  if (std::strcmp(arg, "--seek-time") == 0) kind = 3;
  if (kind == 0) return 0;
  if (options->kind != 0) {
    std::fprintf(stderr, "orvdec: only one of --seek-frame, --seek-rate, --seek-time\n");
    return -1;
  }
  const bool parsed = kind == 1 ? ParseFrame(value, &options->frame) : ParseDouble(value, &options->value);
  if (!parsed) return BadValue(arg);
  options->kind = kind;
  return 2;
}

int ApplySeekOptions(const SeekOptions& options, VideoStream* stream, VideoFrame** frame) {
  *frame = nullptr;
  int result = 0;
  if (options.indexPath != nullptr && (result = orvReadVideoIndexTable(stream, options.indexPath)) != 0) {
    return ReportFailure(options.indexPath, result);
  }
  switch (options.kind) {
    case 0:
      return 0;
    case 1:
      if (orvIsVideoStreamIndexed(stream) != 0 && (result = orvCreateVideoIndexTable(stream)) != 0) {
        return ReportFailure("index scan", result);
      }
      result = orvSetVideoFrameNumber(stream, int(options.frame));
      break;
    case 2:
      result = orvSetRateVideoPosition(stream, options.value);
      break;
    default:
      result = orvSetTimeVideoPosition(stream, options.value);
      break;
  }
  if (result == 0) result = orvGetVideoFrame(stream, frame);
  if (result != 0) return ReportFailure("seek", result);
  return 0;
}

}  // namespace orvdec
