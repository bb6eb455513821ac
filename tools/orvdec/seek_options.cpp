/*
 * Handles the start position of a decode in two stages. ParseSeekOption checks one option and
 * stores it without touching the stream; ApplySeekOptions later loads or builds the index,
 * positions the stream and fetches the first frame. The stored kind links the two: it says which
 * of frame and value holds the target.
 */
#include "orvdec/seek_options.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "orvdec/commands.h"
#include "orvdec/usage_errors.h"

namespace orvdec {

const char kSeekUsage[] = "[--index FILE.vidx] [--seek-frame N | --seek-rate R | --seek-time S]";

namespace {

const char kFrameRange[] = "a display frame number, 1 to 2147483647";
const char kRateRange[] = "a share of the stream, 0.0 to 1.0";
const char kTimeRange[] = "seconds, a number >= 0";

}  // namespace

int ParseSeekOption(int argc, char** argv, int i, SeekOptions* options) {
  const char* arg = argv[i];
  const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
  if (std::strcmp(arg, "--index") == 0) {
    if (value == nullptr || *value == '\0') {
      MissingValue("decode", arg, "an index file written by orvdec index");
      return -1;
    }
    options->indexPath = value;
    return 2;
  }
  int kind = 0;
  if (std::strcmp(arg, "--seek-frame") == 0) kind = 1;
  if (std::strcmp(arg, "--seek-rate") == 0) kind = 2;
  if (std::strcmp(arg, "--seek-time") == 0) kind = 3;
  if (kind == 0) return 0;
  // Repeating the same option is refused as well, whereas a second --index simply replaces the
  // first.
  if (options->kind != 0) {
    UsageProblem("decode", "only one of --seek-frame, --seek-rate, --seek-time");
    return -1;
  }
  const char* allowed = kind == 1 ? kFrameRange : kind == 2 ? kRateRange : kTimeRange;
  if (value == nullptr) {
    MissingValue("decode", arg, allowed);
    return -1;
  }
  // The upper limit for frames is the largest 32-bit int, so the cast to int when seeking loses
  // nothing.
  const bool parsed = kind == 1   ? ParseLong(value, 1, 0x7FFFFFFF, &options->frame)
                      : kind == 2 ? ParseFinite(value, 0.0, 1.0, &options->value)
                                  : ParseFinite(value, 0.0, 1e9, &options->value);
  if (!parsed) {
    BadValue("decode", arg, value, allowed);
    return -1;
  }
  // Set only after the value was accepted, so a nonzero kind implies a usable target.
  options->kind = kind;
  return 2;
}

int ApplySeekOptions(const SeekOptions& options, VideoStream* stream, VideoFrame** frame) {
  *frame = nullptr;
  int result = 0;
  // The index is loaded even without a seek, and before the test below, so that a table read from
  // the file spares the scan.
  if (options.indexPath != nullptr && (result = orvReadVideoIndexTable(stream, options.indexPath)) != 0) {
    return ReportFailure(options.indexPath, result);
  }
  // Every seek goes through an index table, so that the frame found carries
  // the numbers and time of a decode from the start (without one the library
  // numbers a rate or time seek from its estimate).
  if (options.kind != 0 && orvIsVideoStreamIndexed(stream) != 0 && (result = orvCreateVideoIndexTable(stream)) != 0) {
    return ReportFailure("index scan", result);
  }
  switch (options.kind) {
    case 0:
      return 0;
    case 1:
      result = orvSetVideoFrameNumber(stream, int(options.frame));
      break;
    case 2:
      result = orvSetRateVideoPosition(stream, options.value);
      break;
    default:
      result = orvSetTimeVideoPosition(stream, options.value);
      break;
  }
  // Positioning yields no picture by itself. The frame fetched here has already been taken from
  // the stream, so the caller must write it before asking for the next one.
  if (result == 0) result = orvGetVideoFrame(stream, frame);
  if (result != 0) return ReportFailure("seek", result);
  return 0;
}

}  // namespace orvdec
