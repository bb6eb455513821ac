// Frame colour conversion: values against BT.601 studio-range arithmetic and
// against ffmpeg's swscale, the exact set of bytes written, and the argument
// checks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "orvvid.h"
#include "support/picture_frames.h"
#include "support/reference.h"

namespace {

using orvtest::ChromaAt;
using orvtest::LumaAt;

enum Kind { Rgb15, Rgb16, Rgb24, Rgb32, Yuy2, Uyvy, Yv12, Yvu9 };
const char* const kKindName[] = {"rgb15", "rgb16", "rgb24", "rgb32", "yuy2", "uyvy", "yv12", "yvu9"};
const int kFormat[] = {15, 16, 24, 32, 0x32595559, 0x59565955, 0x32315659, 0x39555659};
const int kBytesPerPixel[] = {2, 2, 3, 4, 2, 2, 1, 1};

bool IsRgb(Kind k) { return k <= Rgb32; }
bool IsPlanar(Kind k) { return k >= Yv12; }

struct Case {
  Kind kind;
  int chromaFormat;
  int flags;  // component bits, plus 8 for red first
  int progressive;
  int reduce = 1;  // the frame's reduce coefficient
};

std::string Name(const Case& c) {
  return std::string(kKindName[c.kind]) + "_cf" + std::to_string(c.chromaFormat) + "_flags" +
         std::to_string(c.flags) + (c.progressive ? "" : "_interlaced") +
         (c.reduce == 1 ? "" : "_reduce" + std::to_string(c.reduce));
}

// The picture is 37 x 21: odd in both directions, so the rounded-up rows and
// columns are visible.
constexpr int kWidth = 37, kHeight = 21;

// Rows and columns each format writes, as the conversion is defined: RGB and
// packed 4:2:0 round the rows up to even; RGB rounds columns up to pixel
// pairs (except 32-bit 4:4:4), packed YUV to groups of four; planar copies
// min(stride, pitch) bytes of every row.
struct Area {
  int rows, cols;                    // pixels of dst0
  int chromaRows = 0, chromaCols = 0;  // planar chroma samples
};

Area WrittenArea(const Case& c, int lumaStride, int pitch) {
  const int evenRows = c.chromaFormat == 1 ? 2 * ((kHeight + 1) / 2) : kHeight;
  if (IsRgb(c.kind))
    return {evenRows, (c.kind == Rgb32 && c.chromaFormat == 3) ? kWidth : 2 * ((kWidth + 1) / 2)};
  if (!IsPlanar(c.kind)) return {evenRows, 4 * ((kWidth + 3) / 4)};
  const int n = std::min(lumaStride, pitch), div = c.kind == Yv12 ? 2 : 4;
  return {kHeight, n, kHeight / div, n / div};
}

// The CbCr row and sample that serve pixel (r, x) in the RGB and packed
// formats.
int ChromaRow(const Case& c, int r) {
  if (c.chromaFormat != 1) return r;
  // An eighth-scale picture is built frame-wise even from interlaced frames.
  if (!c.progressive && c.reduce != 8 && (c.kind == Yuy2 || c.kind == Uyvy)) return 2 * (r / 4) + r % 2;
  return r / 2;
}
int ChromaSample(const Case& c, int x) {
  if (c.chromaFormat != 3) return x / 2;
  return IsRgb(c.kind) ? x : x & ~1;  // packed pairs take the chroma of their first pixel
}

struct Yuv {
  int y, cb, cr;
};

Yuv SampleAt(const VideoFrame& f, const Case& c, int r, int x) {
  const int cr = ChromaRow(c, r), k = ChromaSample(c, x);
  return {c.flags & 1 ? LumaAt(f, r, x) : 16, c.flags & 2 ? ChromaAt(f, 0, cr, k) : 128,
          c.flags & 4 ? ChromaAt(f, 1, cr, k) : 128};
}

int Clamp(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// BT.601 studio range in 1/4096, rounded to nearest.
void ToRgb(const Yuv& s, int rgb[3]) {
  const int y = 4769 * (s.y - 16), cb = s.cb - 128, cr = s.cr - 128;
  rgb[0] = Clamp((y + 6537 * cr + 2048) >> 12);
  rgb[1] = Clamp((y - 1597 * cb - 3338 * cr + 2048) >> 12);
  rgb[2] = Clamp((y + 8258 * cb + 2048) >> 12);
}

// The channels of one RGB pixel as stored, in stored order (low bits first
// for 15/16 bits): {first, green, third} with their bit widths.
void UnpackRgb(Kind k, const uint8_t* p, int ch[3]) {
  if (k == Rgb15 || k == Rgb16) {
    const unsigned w = p[0] | p[1] << 8;
    const int greenBits = k == Rgb15 ? 5 : 6;
    ch[0] = w & 31;
    ch[1] = (w >> 5) & ((1 << greenBits) - 1);
    ch[2] = (w >> (5 + greenBits)) & 31;
  } else {
    ch[0] = p[0];
    ch[1] = p[1];
    ch[2] = p[2];
  }
}

void ExpectedRgbPixel(const Case& c, const Yuv& s, int ch[3]) {
  int rgb[3];
  ToRgb(s, rgb);
  const bool redFirst = c.flags & 8;
  int first = redFirst ? rgb[0] : rgb[2], third = redFirst ? rgb[2] : rgb[0], g = rgb[1];
  if (c.kind == Rgb15) {
    first >>= 3, g >>= 3, third >>= 3;
  } else if (c.kind == Rgb16) {
    first >>= 3, g >>= 2, third >>= 3;
  }
  ch[0] = first, ch[1] = g, ch[2] = third;
}

// dst0 bytes of one row as the definition gives them (packed and planar).
uint8_t ExpectedYuvByte(const VideoFrame& f, const Case& c, int r, int byte) {
  if (IsPlanar(c.kind)) return c.flags & 1 ? LumaAt(f, r, byte) : 16;
  const int pair = byte / 4, pos = byte % 4;
  const int x = 2 * pair;
  const Yuv first = SampleAt(f, c, r, x), second = SampleAt(f, c, r, x + 1);
  const int yuy2[4] = {first.y, first.cb, second.y, first.cr};
  const int uyvy[4] = {first.cb, first.y, first.cr, second.y};
  return uint8_t(c.kind == Yuy2 ? yuy2[pos] : uyvy[pos]);
}

// Cr (plane 1) or Cb (plane 2) sample j of chroma row i of the planar formats:
// one sample per 2x2 (YV12) or 4x4 (YVU9) pixels, from the CbCr row and
// sample at the top left of that area.
uint8_t ExpectedPlanarChroma(const VideoFrame& f, const Case& c, int plane, int i, int j) {
  const int div = c.kind == Yv12 ? 2 : 4;
  const int row = c.chromaFormat == 1 ? i * div / 2 : i * div;
  const int sample = c.chromaFormat == 3 ? j * div : j * div / 2;
  const int component = plane == 1 ? 1 : 0;
  const int enabled = plane == 1 ? (c.flags & 4) : (c.flags & 2);
  return enabled ? ChromaAt(f, component, row, sample) : 128;
}

// The pixel format ffmpeg names for each output, for both channel orders.
const char* FfmpegFormat(const Case& c) {
  const bool redFirst = c.flags & 8;
  switch (c.kind) {
    case Rgb15: return redFirst ? "bgr555le" : "rgb555le";
    case Rgb16: return redFirst ? "bgr565le" : "rgb565le";
    case Rgb24: return redFirst ? "rgb24" : "bgr24";
    case Rgb32: return redFirst ? "rgb0" : "bgr0";
    case Yuy2: return "yuyv422";
    case Uyvy: return "uyvy422";
    default: return nullptr;
  }
}

// Converts the samples the case selects (sampling and switched-off
// components already applied) with swscale, so that no resampling is left to
// it and only its colour arithmetic and packing are compared: RGB from 4:4:4
// through 24 bits (its direct 4:4:4 to 15/16-bit path averages chroma pairs),
// packed YUV from 4:2:2 (a repack).
bool FfmpegReference(const VideoFrame& f, const Case& c, const Area& a, std::vector<uint8_t>* out) {
  orvtest::TempDir dir;
  const bool rgb = IsRgb(c.kind);
  const int chromaCols = rgb ? a.cols : a.cols / 2;
  std::vector<uint8_t> planes(size_t(a.rows) * (a.cols + 2 * chromaCols));
  uint8_t* y = planes.data();
  uint8_t* cb = y + size_t(a.rows) * a.cols;
  uint8_t* cr = cb + size_t(a.rows) * chromaCols;
  for (int r = 0; r < a.rows; ++r)
    for (int x = 0; x < a.cols; ++x) {
      const Yuv s = SampleAt(f, c, r, x);
      y[size_t(r) * a.cols + x] = uint8_t(s.y);
      if (!rgb && x % 2) continue;
      const size_t i = size_t(r) * chromaCols + (rgb ? x : x / 2);
      cb[i] = uint8_t(s.cb), cr[i] = uint8_t(s.cr);
    }
  const std::string in = dir.path + "/in.yuv", outPath = dir.path + "/out.raw";
  if (!orvtest::WriteFileBytes(in, planes.data(), planes.size())) return false;
  const std::string flags = "flags=neighbor+accurate_rnd+full_chroma_int+bitexact:sws_dither=none";
  const std::string filter = rgb ? "scale=" + flags + ":in_color_matrix=bt601:in_range=tv:out_range=pc,format=bgr24,scale=" + flags
                                 : "scale=" + flags;
  const std::string cmd = std::string("ffmpeg -v error -f rawvideo -pix_fmt ") + (rgb ? "yuv444p" : "yuv422p") + " -s " +
                          std::to_string(a.cols) + "x" + std::to_string(a.rows) + " -i " + orvtest::ShellQuote(in) +
                          " -vf " + filter + " -pix_fmt " + FfmpegFormat(c) + " -f rawvideo -y " +
                          orvtest::ShellQuote(outPath) + " 2>&1";
  int status = 0;
  const std::string log = orvtest::RunCommand(cmd, &status);
  if (status != 0) {
    ADD_FAILURE() << cmd << "\n" << log;
    return false;
  }
  *out = orvtest::ReadFileBytes(outPath);
  return true;
}

std::vector<Case> AllCases() {
  std::vector<Case> cases;
  const int componentSets[] = {7, 1, 2, 4, 3, 5, 6};
  for (int k = Rgb15; k <= Yvu9; ++k)
    for (int cf = 1; cf <= 3; ++cf)
      for (int flags : componentSets)
        for (int order = 0; order < (IsRgb(Kind(k)) ? 2 : 1); ++order)
          cases.push_back({Kind(k), cf, flags | (order ? 8 : 0), 1});
  // Interlaced 4:2:0: the packed formats take the chroma of each field; RGB
  // and planar are not affected.
  for (int k : {Rgb24, Yuy2, Uyvy, Yv12}) cases.push_back({Kind(k), 1, 7, 0});
  // ... except in frames decoded at reduce 8, which are built frame-wise;
  // at reduce 2 and 4 the fields stay apart.
  for (int reduce : {2, 4, 8})
    for (int k : {Yuy2, Uyvy}) cases.push_back({Kind(k), 1, 7, 0, reduce});
  // Red-first order leaves the YUV formats unchanged.
  cases.push_back({Yuy2, 2, 15, 1});
  return cases;
}

class ConvertFormats : public ::testing::TestWithParam<Case> {};

// Every byte of the written area is the defined value, swscale agrees within
// one step of the output's channel depth, and nothing else is touched: two
// runs over sentinel-filled buffers differ only outside the area.
TEST_P(ConvertFormats, ValuesAndWrittenBytes) {
  const Case c = GetParam();
  const orvtest::FramePtr frame = orvtest::MakeSyntheticFrame(kWidth, kHeight, c.chromaFormat, 7, c.progressive);
  ASSERT_TRUE(frame);
  frame->reduceCoefficient = c.reduce;
  const int bpp = kBytesPerPixel[c.kind];
  // Planar: a pitch below the stride (64), so the copy is cut at the pitch.
  const int pitch = IsPlanar(c.kind) ? 48 : ((bpp * 40 + 15) / 16) * 16 + 16;
  const Area a = WrittenArea(c, frame->luma.stride, pitch);
  const int rowsAlloc = kHeight + 4;
  const int div = c.kind == Yv12 ? 2 : 4;
  const size_t mainBytes = size_t(pitch) * rowsAlloc, chromaBytes = size_t(pitch / div) * rowsAlloc;

  std::vector<uint8_t> out[2][3];
  const uint8_t sentinel[2] = {0xA5, 0x5A};
  for (int run = 0; run < 2; ++run) {
    out[run][0].assign(mainBytes, sentinel[run]);
    out[run][1].assign(chromaBytes, sentinel[run]);
    out[run][2].assign(chromaBytes, sentinel[run]);
    ASSERT_EQ(orvConvertVideoFrameEx(frame.get(), kFormat[c.kind], out[run][0].data(), out[run][1].data(),
                                     out[run][2].data(), pitch, c.flags),
              0);
  }

  std::vector<uint8_t> reference;
  const bool haveReference = FfmpegFormat(c) && orvtest::HaveTool("ffmpeg") && FfmpegReference(*frame, c, a, &reference);
  int maxRefDiff = 0, badBytes = 0;
  for (int plane = 0; plane < (IsPlanar(c.kind) ? 3 : 1); ++plane) {
    const int planePitch = plane == 0 ? pitch : pitch / div;
    const int rows = plane == 0 ? a.rows : a.chromaRows;
    const int rowBytes = plane == 0 ? a.cols * bpp : a.chromaCols;
    const std::vector<uint8_t>& o0 = out[0][plane];
    for (size_t i = 0; i < o0.size(); ++i) {
      const int r = int(i / planePitch), b = int(i % planePitch);
      const bool written = r < rows && b < rowBytes;
      if (!written) {
        if (o0[i] != sentinel[0] || out[1][plane][i] != sentinel[1]) ++badBytes;
        continue;
      }
      if (o0[i] != out[1][plane][i]) ++badBytes;
      if (IsRgb(c.kind)) {
        if (b % bpp != 0) continue;
        const int x = b / bpp;
        int got[3], want[3];
        UnpackRgb(c.kind, &o0[i], got);
        ExpectedRgbPixel(c, SampleAt(*frame, c, r, x), want);
        for (int k = 0; k < 3; ++k) badBytes += got[k] != want[k];
        if (c.kind == Rgb32) badBytes += o0[i + 3] != 0;
        if (haveReference) {
          int ref[3];
          UnpackRgb(c.kind, &reference[(size_t(r) * a.cols + x) * bpp], ref);
          for (int k = 0; k < 3; ++k) maxRefDiff = std::max(maxRefDiff, std::abs(got[k] - ref[k]));
        }
      } else if (plane == 0) {
        badBytes += o0[i] != ExpectedYuvByte(*frame, c, r, b);
        if (haveReference) maxRefDiff = std::max(maxRefDiff, std::abs(o0[i] - reference[size_t(r) * a.cols * 2 + b]));
      } else {
        badBytes += o0[i] != ExpectedPlanarChroma(*frame, c, plane, r, b);
      }
    }
  }
  EXPECT_EQ(badBytes, 0);
  if (haveReference) {
    EXPECT_LE(maxRefDiff, 1) << "largest difference to swscale";
    RecordProperty("max_swscale_difference", maxRefDiff);
    std::printf("[ figures ] %s: max difference to swscale %d\n", Name(c).c_str(), maxRefDiff);
  }
}

INSTANTIATE_TEST_SUITE_P(AllFormats, ConvertFormats, ::testing::ValuesIn(AllCases()),
                         [](const auto& info) { return Name(info.param); });

// orvConvertVideoFrame places the planar chroma after the luma plane (Cr,
// then Cb) and writes exactly Y, Cr, Cb of the documented sizes.
TEST(ConvertVideoFrame, PlacesPlanarPlanesInOneBuffer) {
  const orvtest::FramePtr f = orvtest::MakeSyntheticFrame(720, 480, 1, 3);
  ASSERT_TRUE(f);
  const int pitch = 720, height = 480;
  std::vector<uint8_t> buf(size_t(pitch) * height * 3 / 2 + 64, 0xEE);
  ASSERT_EQ(orvConvertVideoFrame(f.get(), 0x32315659, buf.data(), pitch, height, 7), 0);
  for (size_t i = size_t(pitch) * height * 3 / 2; i < buf.size(); ++i) ASSERT_EQ(buf[i], 0xEE) << i;
  EXPECT_EQ(buf[size_t(719)], LumaAt(*f, 0, 719));
  EXPECT_EQ(buf[size_t(pitch) * height + 359], ChromaAt(*f, 1, 0, 359));                     // Cr
  EXPECT_EQ(buf[size_t(pitch) * height * 5 / 4 + 360 * 239 + 5], ChromaAt(*f, 0, 239, 5));  // Cb

  // YVU9: sixteenths, one sample per 4x4 pixels.
  std::vector<uint8_t> nine(size_t(pitch) * height * 9 / 8 + 64, 0xEE);
  ASSERT_EQ(orvConvertVideoFrame(f.get(), 0x39757679 /* lower case */, nine.data(), pitch, height, 7), 0);
  for (size_t i = size_t(pitch) * height * 9 / 8; i < nine.size(); ++i) ASSERT_EQ(nine[i], 0xEE) << i;
  EXPECT_EQ(nine[size_t(pitch) * height + 180 * 3 + 7], ChromaAt(*f, 1, 6, 14));
  EXPECT_EQ(nine[size_t(pitch) * height * 17 / 16 + 180 * 119 + 179], ChromaAt(*f, 0, 238, 358));
}

struct Refusal {
  const char* what;
  int chromaFormat;
  int format;
  int pitch;
  int height;  // 0: orvConvertVideoFrameEx
  int flags;
  bool nullFrame = false, nullDst0 = false, nullDst1 = false, nullDst2 = false;
};

// Every refused call returns -7 and writes nothing.
TEST(ConvertVideoFrame, RefusesBadArgumentsWithoutWriting) {
  const Refusal cases[] = {
      {"null frame", 1, 24, 2304, 480, 7, true},
      {"null destination", 1, 24, 2304, 480, 7, false, true},
      {"pitch 0", 1, 24, 0, 480, 7},
      {"pitch 8", 1, 24, 8, 480, 7},
      {"pitch below the width", 1, 0x32315659, 704, 480, 7},
      {"pitch not a multiple of 16", 1, 24, 2168, 480, 7},
      {"no component", 1, 24, 2304, 480, 0},
      {"only the order flag", 1, 24, 2304, 480, 8},
      {"unknown format", 1, 0x12345678, 2304, 480, 7},
      {"format 8", 1, 8, 2304, 480, 7},
      {"negative height", 1, 24, 2304, -1, 7},
      {"height below the frame's", 2, 24, 2304, 479, 7},
      {"odd height for 4:2:0", 1, 24, 2304, 481, 7},
      {"chroma format 0", 0, 24, 2304, 480, 7},
      {"chroma format 4", 4, 24, 2304, 480, 7},
      {"24-bit rows longer than the pitch", 1, 24, 720, 480, 7},
      {"32-bit rows longer than the pitch (Ex)", 3, 32, 2880 - 16, 0, 7},
      {"YUY2 rows longer than the pitch (Ex)", 2, 0x32595559, 1424, 0, 7},
      {"pitch times rows overflows (Ex)", 1, 24, 0x7FFFFFF0, 0, 7},
      {"planar without Cr plane (Ex)", 1, 0x32315659, 720, 0, 7, false, false, true},
      {"planar without Cb plane (Ex)", 1, 0x39555659, 720, 0, 7, false, false, false, true},
  };
  std::vector<uint8_t> dst(size_t(3000) * 500, 0xC3), d1(200000, 0xC3), d2(200000, 0xC3);
  for (const Refusal& r : cases) {
    SCOPED_TRACE(r.what);
    const orvtest::FramePtr f = orvtest::MakeSyntheticFrame(720, 480, r.chromaFormat == 0 || r.chromaFormat == 4 ? 1 : r.chromaFormat, 1);
    ASSERT_TRUE(f);
    f->chromaFormat = r.chromaFormat;
    VideoFrame* frame = r.nullFrame ? nullptr : f.get();
    void* dst0 = r.nullDst0 ? nullptr : dst.data();
    const int rc = r.height == 0 ? orvConvertVideoFrameEx(frame, r.format, dst0, r.nullDst1 ? nullptr : d1.data(),
                                                          r.nullDst2 ? nullptr : d2.data(), r.pitch, r.flags)
                                 : orvConvertVideoFrame(frame, r.format, dst0, r.pitch, r.height, r.flags);
    EXPECT_EQ(rc, -7);
    if (r.height != 0) {
      EXPECT_EQ(orvConvertVideoFrameMT(99, frame, r.format, dst0, r.pitch, r.height, r.flags), -7);
    }
    for (const auto* v : {&dst, &d1, &d2})
      EXPECT_EQ(std::count(v->begin(), v->end(), 0xC3), ptrdiff_t(v->size()));
  }
  // What the checks let through: an odd height for 4:2:2, lower-case FourCCs.
  const orvtest::FramePtr f = orvtest::MakeSyntheticFrame(720, 481, 2, 1);
  EXPECT_EQ(orvConvertVideoFrame(f.get(), 0x32797579, dst.data(), 1440, 481, 1), 0);
  EXPECT_EQ(orvConvertVideoFrameMT(0, f.get(), 0x79767975, dst.data(), 1440, 481, 6), 0);
}

// A frame record whose planes do not hold the rows a kernel reads is refused
// instead of being read out of bounds.
TEST(ConvertVideoFrame, RefusesFramesWhosePlanesAreTooSmall) {
  const orvtest::FramePtr f = orvtest::MakeSyntheticFrame(64, 64, 1, 1);
  std::vector<uint8_t> dst(size_t(256) * 64);
  VideoFrame broken = *f;
  broken.luma.size = broken.luma.stride * 32;
  EXPECT_EQ(orvConvertVideoFrame(&broken, 24, dst.data(), 256, 64, 7), -7);
  broken = *f;
  broken.chroma.data = nullptr;
  EXPECT_EQ(orvConvertVideoFrame(&broken, 0x32595559, dst.data(), 256, 64, 7), -7);
  EXPECT_EQ(orvConvertVideoFrame(f.get(), 24, dst.data(), 256, 64, 7), 0);
}

}  // namespace
