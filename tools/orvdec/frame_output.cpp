/*
 * Turns the decode command's frame options into settings and applies them to a frame, as files on
 * disk or as converted pixels in memory. ParseFrameOutputOption fills a FrameOutputOptions one
 * option at a time. PrepareFrameOutput has to run before the first SaveFrame, which does not
 * create the directory itself. SaveFrame lets the library write under a temporary base name and
 * then renames the results. ConvertFrame does not depend on saving; it returns packed bytes in a
 * vector and goes through a static buffer, shared by its calls, when the library's rows are not
 * already packed.
 */
#include "orvdec/frame_output.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <strings.h>

#include "orvdec/commands.h"
#include "orvdec/safe_output.h"
#include "orvdec/usage_errors.h"

namespace orvdec {
namespace {

constexpr uint32_t kYuy2 = FormatYuy2;
constexpr uint32_t kUyvy = FormatUyvy;
constexpr uint32_t kYv12 = FormatYv12;
constexpr uint32_t kYvu9 = FormatYvu9;

struct NamedFormat {
  const char* name;
  uint32_t format;
};
constexpr NamedFormat kFormats[] = {{"15", FormatRgb15}, {"16", FormatRgb16}, {"24", FormatRgb24},
                                    {"32", FormatRgb32}, {"yuy2", kYuy2},        {"uyvy", kUyvy},
                                    {"yv12", kYv12},     {"yvu9", kYvu9}};
constexpr char kFormatNames[] = "15, 16, 24, 32, yuy2, uyvy, yv12, yvu9";

struct NamedKind {
  const char* name;
  unsigned kind;
};
constexpr NamedKind kKinds[] = {{"bmp", SaveKindBmp}, {"raw", SaveKindRaw}, {"jpeg", SaveKindJpeg}, {"jpg", SaveKindJpeg}};
constexpr char kKindNames[] = "bmp, raw, jpeg";

// The files one save writes, by kind.
std::vector<const char*> Suffixes(unsigned kind) {
  // SaveFrame checks, renames and removes exactly these names, so they have to match what the
  // library appends to the base name for each kind.
  switch (kind) {
    case SaveKindBmp: return {".bmp"};
    case SaveKindRaw: return {".i", ".y", ".u", ".v"};
    case SaveKindJpeg: return {".jpg"};
    default: return {};
  }
}

// Needs v >= 0 and to > 0. RoundUp(5, 4) is (5 + 3) / 4 * 4 = 8; a multiple stays as it is.
int64_t RoundUp(int64_t v, int64_t to) { return (v + to - 1) / to * to; }

}  // namespace

const char kFrameOutputUsage[] =
    "[--save bmp|raw|jpeg DIR] [--convert 15|16|24|32|yuy2|uyvy|yv12|yvu9 [--rgb-order]]";

// The returned count includes the option itself, so --save KIND DIR gives 3. Fields are set only
// after the values pass their checks, so -1 leaves the options as they were; a repeated option
// overwrites the earlier one.
int ParseFrameOutputOption(int argc, char** argv, int i, FrameOutputOptions* options) {
  const char* arg = argv[i];
  if (std::strcmp(arg, "--rgb-order") == 0) {
    options->rgbOrder = true;
    return 1;
  }
  if (std::strcmp(arg, "--save") == 0) {
    if (i + 1 >= argc) {
      MissingValue("decode", "--save", "a kind (bmp, raw, jpeg) and a directory");
      return -1;
    }
    for (const NamedKind& k : kKinds) {
      if (strcasecmp(argv[i + 1], k.name) == 0) {
        if (i + 2 >= argc || argv[i + 2][0] == '\0') {
          MissingValue("decode", "--save KIND", "a directory after the kind");
          return -1;
        }
        options->saveKind = k.kind;
        options->saveDirectory = argv[i + 2];
        return 3;
      }
    }
    BadValue("decode", "--save", argv[i + 1], kKindNames);
    return -1;
  }
  if (std::strcmp(arg, "--convert") == 0) {
    if (i + 1 >= argc) {
      MissingValue("decode", "--convert", kFormatNames);
      return -1;
    }
    for (const NamedFormat& f : kFormats) {
      if (strcasecmp(argv[i + 1], f.name) == 0) {
        options->convertFormat = int(f.format);
        return 2;
      }
    }
    BadValue("decode", "--convert", argv[i + 1], kFormatNames);
    return -1;
  }
  return 0;
}

int PrepareFrameOutput(const FrameOutputOptions& options) {
  if (options.saveKind == 0) return 0;
  std::error_code error;
  std::filesystem::create_directories(options.saveDirectory, error);
  // A directory that already exists is no error for create_directories; the second test makes sure
  // that the path really is a directory.
  if (error || !std::filesystem::is_directory(options.saveDirectory)) {
    std::fprintf(stderr, "orvdec: --save: cannot create directory %s\n", options.saveDirectory.c_str());
    return 1;
  }
  return 0;
}

int SaveFrame(const FrameOutputOptions& options, VideoFrame* frame, int number, const Input& input) {
  if (options.saveKind == SaveKindNone) return 0;
  char name[16];
  // Six digits are a minimum: 42 gives 000042, and 1234567 keeps all seven. The longest int takes
  // 11 characters and a terminator, which fits in 16.
  std::snprintf(name, sizeof name, "%06d", number);
  const std::string base = (std::filesystem::path(options.saveDirectory) / name).string();
  const std::vector<const char*> suffixes = Suffixes(options.saveKind);
  // Every name is checked before the library writes anything, so a raw save is refused as a whole
  // when one of its four files is the input.
  for (const char* suffix : suffixes) {
    if (IsInputFile(input, (base + suffix).c_str())) return RefuseInputAsOutput("--save file", (base + suffix).c_str());
  }
  // The library writes base + suffix; it writes under a temporary base first.
  const std::string marker = TemporaryNameBeside(base);
  if (marker.empty()) {
    std::fprintf(stderr, "orvdec: --save: cannot create files in %s\n", options.saveDirectory.c_str());
    return 1;
  }
  const int result = orvSaveVideoFrameToFile(frame, marker.c_str(), options.saveKind);
  int status = result == 0 ? 0 : ReportFailure(("--save " + base).c_str(), result);
  // After a failure the loop changes from renaming to deleting, so the remaining temporary files
  // do not pile up; files renamed before it stay in place.
  for (const char* suffix : suffixes) {
    if (status == 0) {
      status = ReplaceFile(marker + suffix, base + suffix, input);
    } else {
      std::remove((marker + suffix).c_str());
    }
  }
  std::remove(marker.c_str());
  return status;
}

int ConvertFrame(const FrameOutputOptions& options, VideoFrame* frame, std::vector<uint8_t>* out) {
  const int64_t w = frame->luma.width, h = frame->luma.height;
  const int flags = ConvertFlagYCbCr | (options.rgbOrder ? ConvertFlagRgbOrder : 0);
  const uint32_t format = uint32_t(options.convertFormat);
  const bool planar = format == kYv12 || format == kYvu9;
  int64_t rowBytes;     // bytes of one output row of the first plane
  int64_t kernelBytes;  // bytes the conversion writes per row: whole pixel pairs, groups of four
  // The two sizes differ when the width does not fill the last group: RGB24 at w = 5 keeps 15
  // bytes but writes 18, YUY2 at w = 6 keeps 12 but writes 16. The default case serves the planar
  // formats, one luma byte per pixel.
  switch (format) {
    case FormatRgb15:
    case FormatRgb16: rowBytes = 2 * w, kernelBytes = 4 * ((w + 1) / 2); break;
    case FormatRgb24: rowBytes = 3 * w, kernelBytes = 6 * ((w + 1) / 2); break;
    case FormatRgb32: rowBytes = 4 * w, kernelBytes = 8 * ((w + 1) / 2); break;
    case kYuy2:
    case kUyvy: rowBytes = 4 * ((w + 1) / 2), kernelBytes = 8 * ((w + 3) / 4); break;
    default: rowBytes = kernelBytes = w; break;
  }
  // One more row for 4:2:0 frames of odd height.
  const int64_t rows = RoundUp(h, 2);
  // When the converted rows are exactly the output rows and their length is
  // a valid pitch, the frame is converted straight into the output.
  if (!planar && kernelBytes == rowBytes && rowBytes % 16 == 0) {
    // The vector holds the extra row only during the conversion: h = 5 converts 6 rows and then
    // keeps 5. YUY2 at w = 720 comes here, with 1440 bytes in both sizes.
    out->resize(size_t(rowBytes * rows));
    const int result = orvConvertVideoFrameEx(frame, int(format), out->data(), nullptr, nullptr, int(rowBytes), flags);
    out->resize(size_t(rowBytes * h));
    return result;
  }

  // Otherwise into a buffer kept from frame to frame, then the rows cut out.
  static std::vector<uint8_t> buffer;
  // Four bytes per pixel at a width rounded up to four cover the widest kernel row of every
  // format; w = 5 gives 32.
  const int64_t pitch = RoundUp(std::max<int64_t>(4 * RoundUp(w, 4), 16), 16);
  const int64_t d = format == kYvu9 ? 4 : 2;
  const int64_t chromaPitch = pitch / d;
  const int64_t chromaRows = planar ? h / d : 0;
  // Luma comes first, then Cr, then Cb, each chroma plane with one spare row that is not copied
  // out. YVU9 at 5x10 has pitch 32 and chroma pitch 8, so Cr starts at 320, Cb at 344, and the
  // size is 368.
  buffer.resize(size_t(pitch * rows + 2 * chromaPitch * (chromaRows + 1)));
  uint8_t* cr = planar ? buffer.data() + pitch * rows : nullptr;
  uint8_t* cb = planar ? cr + chromaPitch * (chromaRows + 1) : nullptr;
  const int result = orvConvertVideoFrameEx(frame, int(format), buffer.data(), cr, cb, int(pitch), flags);
  if (result != 0) return result;

  const int64_t chromaWidth = planar ? (w + d - 1) / d : 0;
  // In the same 5x10 YVU9 case this is 5 * 10 + 2 * 2 * 2 = 58 bytes. A failed conversion has
  // returned above, with the output untouched.
  out->resize(size_t(rowBytes * h + 2 * chromaWidth * chromaRows));
  uint8_t* to = out->data();
  for (int64_t r = 0; r < h; ++r, to += rowBytes) std::memcpy(to, buffer.data() + r * pitch, size_t(rowBytes));
  for (const uint8_t* plane : {cr, cb}) {
    if (plane == nullptr) continue;
    for (int64_t r = 0; r < chromaRows; ++r, to += chromaWidth)
      std::memcpy(to, plane + r * chromaPitch, size_t(chromaWidth));
  }
  return 0;
}

}  // namespace orvdec
