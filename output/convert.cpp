// Argument checks, kernel choice and the conversion behind the exports.
#include "output/convert.h"

#include <algorithm>
#include <climits>

#include "interface/entry_points.h"

namespace orv {

// Rows are red, green and blue; columns are Y, Cb and Cr. The factors are scaled by 4096, so 4769
// stands for about 1.164 and 6537 for about 1.596. The rounding term in BuildComponentBlock
// depends on that scale, and the two must change together.
const int32_t YuvToRgbMatrix[3][3] = {
    {4769, 0, 6537},
    {4769, -1597, -3338},
    {4769, 8258, 0},
};

// Small numbers are bits per pixel, other values are FourCCs with the first character in the
// lowest byte. Anything unlisted gives FamilyNone, which the callers must refuse before they
// choose a kernel, because it has no place in the kernel tables.
ConversionFamily FormatFamily(int format) {
  // FourCCs are accepted in upper and in lower case.
  const uint32_t f = uint32_t(format);
  switch (f) {
    case 15: return FamilyRgb555;
    case 16: return FamilyRgb565;
    case 24: return FamilyRgb24;
    case 32: return FamilyRgb32;
    case FourCcYuy2: case 0x32797579: return FamilyYuy2;
    case FourCcUyvy: case 0x79767975: return FamilyUyvy;
    case FourCcYv12: case 0x32317679: return FamilyYv12;
    case FourCcYvu9: case 0x39757679: return FamilyYvu9;
    default: return FamilyNone;
  }
}

// Prepares the constants that let one kernel serve any choice of components. A component that is
// off gets a zero mask and a neutral fill, 0x10 for luma and 0x80 for chroma, and its matrix
// factors become 0.
ComponentBlock BuildComponentBlock(uint32_t flags) {
  const bool y = flags & ConvertEnableY, cb = flags & ConvertEnableCb, cr = flags & ConvertEnableCr;
  ComponentBlock k{};
  k.lumaMask = y ? 0xFFFFFFFFu : 0;
  k.lumaFill = y ? 0 : 0x10101010u;
  // In a little-endian word of interleaved chroma, bytes 0 and 2 are Cb and bytes 1 and 3 are Cr.
  // With only Cb off, the mask is 0xFF00FF00 and the fill 0x00800080.
  k.chromaMask = (cb ? 0x00FF00FFu : 0) | (cr ? 0xFF00FF00u : 0);
  k.chromaFill = (cb ? 0 : 0x00800080u) | (cr ? 0 : 0x80008000u);
  for (int row = 0; row < 3; ++row) {
    const int32_t cY = y ? YuvToRgbMatrix[row][0] : 0;
    const int32_t cCb = cb ? YuvToRgbMatrix[row][1] : 0;
    const int32_t cCr = cr ? YuvToRgbMatrix[row][2] : 0;
    // The black level and the chroma zero of the enabled components, plus
    // one half so that the final shift rounds to nearest.
    k.rgb[row][0] = cY;
    k.rgb[row][1] = cCb;
    k.rgb[row][2] = cCr;
    // For red with everything on this is 2048 - (76304 + 836736) = -910992. Y = 16 with Cr = 128
    // then sums to 2048, which shifts down to 0; Y = 235 sums to 1046459, which shifts down to
    // 255. A component that is off drops out here as well, since its factor is 0.
    k.rgb[row][3] = 2048 - (16 * cY + 128 * cCb + 128 * cCr);
  }
  return k;
}

// Computes how many rows and bytes per row a conversion touches in the output and in both source
// planes, including what is rounded up beyond the visible frame. ConvertVideoFrame bases its
// bounds checks on these numbers, so a kernel that reads or writes further needs a matching change
// here. The arithmetic is 64-bit, and fields that do not apply stay 0.
ConversionFootprint MeasureConversion(ConversionFamily family, int chromaFormat, bool fieldChroma,
                                      int width, int height, int lumaStride, int pitch) {
  ConversionFootprint f{};
  const int64_t w = width, h = height;
  // With 4:2:0 chroma, rows are handled in pairs that share a chroma row, so a height of 5 touches
  // 6 rows.
  const int64_t evenRows = chromaFormat == 1 ? 2 * ((h + 1) / 2) : h;
  switch (family) {
    case FamilyRgb555:
    case FamilyRgb565:
    case FamilyRgb24:
    case FamilyRgb32: {
      const int64_t bpp = family == FamilyRgb24 ? 3 : family == FamilyRgb32 ? 4 : 2;
      // Pixels go in pairs except from 4:4:4 to 32-bit RGB. A width of 5 counts as 6 columns, or
      // 18 output bytes at 24 bits.
      const int64_t cols = (chromaFormat == 3 && bpp == 4) ? w : 2 * ((w + 1) / 2);
      f.dstRows = f.lumaRows = evenRows;
      f.dstRowBytes = bpp * cols;
      f.lumaRowBytes = cols;
      f.chromaSrcRows = chromaFormat == 1 ? (h + 1) / 2 : h;
      f.chromaSrcRowBytes = chromaFormat == 3 ? 2 * cols : cols;
      break;
    }
    case FamilyYuy2:
    case FamilyUyvy: {
      // Packed output is made in groups of four pixels, 8 bytes each. A width of 6 needs 2 groups:
      // 16 bytes written and 8 luma bytes read per row.
      const int64_t groups = (w + 3) / 4;
      f.dstRows = f.lumaRows = evenRows;
      f.dstRowBytes = 8 * groups;
      f.lumaRowBytes = 4 * groups;
      if (chromaFormat != 1) {
        f.chromaSrcRows = h;
      } else if (!fieldChroma) {
        f.chromaSrcRows = (h + 1) / 2;
      } else {
        // Output row r reads CbCr row 2 (r div 4) + (r mod 2).
        int64_t last = 0;
        // The last two rows, one of each field, hold the highest index. With 6 rows, row 4 reads
        // chroma row 2 and row 5 reads chroma row 3, so 4 chroma rows are needed where the
        // progressive case needs 3.
        for (int64_t r = evenRows - 2; r < evenRows; ++r)
          if (r >= 0) last = std::max<int64_t>(last, 2 * (r / 4) + (r % 2));
        f.chromaSrcRows = last + 1;
      }
      f.chromaSrcRowBytes = chromaFormat == 3 ? 8 * groups : 4 * groups;
      break;
    }
    case FamilyYv12:
    case FamilyYvu9: {
      const bool yvu9 = family == FamilyYvu9;
      const int64_t div = yvu9 ? 4 : 2;
      // Steps count source chroma rows and CbCr pairs per output sample. They depend on how finely
      // the source is sampled: YVU9 from 4:2:0 takes every second one in both directions, and YV12
      // from 4:2:0 takes them all.
      const int64_t rowStep = yvu9 ? (chromaFormat == 1 ? 2 : 4) : (chromaFormat == 1 ? 1 : 2);
      const int64_t sampleStep = yvu9 ? (chromaFormat == 3 ? 4 : 2) : (chromaFormat == 3 ? 2 : 1);
      // The planar formats cover the shorter of the two row sizes, not the frame width, so padding
      // at the end of a luma row counts as touched too.
      const int64_t n = std::min<int64_t>(lumaStride, pitch);
      f.dstRows = f.lumaRows = h;
      f.dstRowBytes = f.lumaRowBytes = n;
      f.chromaRows = h / div;
      f.chromaRowBytes = n / div;
      f.chromaPitch = pitch / div;
      // Only the span up to the last sample counts, not a full step after it. YVU9 from 4:2:0 with
      // 480 rows and n = 720 makes 120 rows of 180 samples, which need 119 * 2 + 1 = 239 source
      // rows of 2 * 179 * 2 + 2 = 718 bytes.
      f.chromaSrcRows = f.chromaRows > 0 ? (f.chromaRows - 1) * rowStep + 1 : 0;
      f.chromaSrcRowBytes = f.chromaRowBytes > 0 ? 2 * (f.chromaRowBytes - 1) * sampleStep + 2 : 0;
      break;
    }
    case FamilyNone:
      break;
  }
  return f;
}

// The last row needs only its touched bytes, not a whole stride: 480 rows of 720 bytes at stride
// 736 need 479 * 736 + 720 = 353264 bytes. A plane of which nothing is touched passes even without
// data.
bool PlaneHoldsTouchedBytes(const VideoPlane& plane, int64_t rows, int64_t rowBytes) {
  if (rows <= 0 || rowBytes <= 0) return true;
  if (!plane.data || plane.stride <= 0 || plane.size <= 0 || rowBytes > plane.stride) return false;
  return (rows - 1) * int64_t(plane.stride) + rowBytes <= int64_t(plane.size);
}

ConversionKernel SelectConversionKernel(const ConversionKernelTable& table, ConversionFamily family,
                                        int chromaFormat, bool rgbOrder, bool fieldChroma) {
  if (fieldChroma && chromaFormat == 1) {
    if (family == FamilyYuy2) return table.yuy2Interlaced;
    if (family == FamilyUyvy) return table.uyvyInterlaced;
  }
  // Each family has three neighbouring entries, for chroma formats 1 to 3, so family value 2 with
  // format 3 is entry 8. Nothing is checked here: the caller must already have refused FamilyNone
  // and other chroma formats. The order of the enum and of the tables must agree.
  return (rgbOrder ? table.rgb : table.bgr)[family * 3 + chromaFormat - 1];
}

// Field-wise chroma concerns only 4:2:0 frames that are not progressive and go to a packed format;
// RGB and planar output use the ordinary kernels.
bool FieldWiseChroma(const VideoFrame& frame, ConversionFamily family) {
  return frame.progressiveFrame == 0 && frame.reduceCoefficient != 8 && frame.chromaFormat == 1 &&
         (family == FamilyYuy2 || family == FamilyUyvy);
}

const ConversionKernelTable* ConversionKernelsAvx2() {
  if (!__builtin_cpu_supports("avx2")) return nullptr;
  return &Avx2ConversionKernelTable();
}

const ConversionKernelTable& ConversionKernelsActive() {
  // Chosen once, on the first call, from the widest instruction set down. The portable table needs
  // no CPU support, so the pointer is never null.
  static const ConversionKernelTable* const active = [] {
    if (const ConversionKernelTable* t = ConversionKernelsAvx2()) return t;
    if (const ConversionKernelTable* t = ConversionKernelsSse2()) return t;
    return &ConversionKernelsPortable();
  }();
  return *active;
}

int ConvertVideoFrame(const VideoFrame* frame, int format, void* dst0, void* dst1, void* dst2,
                      int pitch, int dstHeight, int flags) {
  return ConvertVideoFrame(frame, format, dst0, dst1, dst2, pitch, dstHeight, flags, ConversionKernelsActive());
}

int ConvertVideoFrame(const VideoFrame* frame, int format, void* dst0, void* dst1, void* dst2,
                      int pitch, int dstHeight, int flags, const ConversionKernelTable& kernels) {
  // This compares the pitch with the width in pixels only. A 720-wide frame with a pitch of 720
  // passes here even for 24-bit output, and is refused below, where the row is known to need 2160
  // bytes.
  if (!frame || !dst0 || pitch < 1 || pitch < frame->luma.width || pitch % 16 != 0 ||
      (flags & 7) == 0)
    return ErrInvalidArgument;
  const ConversionFamily family = FormatFamily(format);
  if (family == FamilyNone) return ErrInvalidArgument;
  const int chromaFormat = frame->chromaFormat;
  if (chromaFormat < 1 || chromaFormat > 3) return ErrInvalidArgument;
  const bool planar = family == FamilyYv12 || family == FamilyYvu9;
  if (planar && (!dst1 || !dst2)) return ErrInvalidArgument;
  const int width = frame->luma.width, height = frame->luma.height;
  if (width < 1 || height < 1) return ErrInvalidArgument;

  // Kernel choice and footprint must use the same answer, because the field-wise kernels can read
  // one chroma row more.
  const bool fieldChroma = FieldWiseChroma(*frame, family);
  const ConversionKernel kernel =
      SelectConversionKernel(kernels, family, chromaFormat, flags & ConvertRgbOrder, fieldChroma);

  // Rows must neither overlap nor overrun each other, and no address may
  // wrap: every output row fits the pitch, the frame's planes hold every
  // byte the kernel reads.
  const ConversionFootprint fp =
      MeasureConversion(family, chromaFormat, fieldChroma, width, height, frame->luma.stride, pitch);
  if (fp.dstRowBytes > pitch || int64_t(pitch) * fp.dstRows > INT_MAX) return ErrInvalidArgument;
  // A dstHeight of 0 or less means the caller gave no limit. Otherwise the rounded row count has
  // to fit: a 4:2:0 frame of height 5 going to RGB needs 6.
  if (dstHeight > 0 && fp.dstRows > dstHeight) return ErrInvalidArgument;
  if (!PlaneHoldsTouchedBytes(frame->luma, fp.lumaRows, fp.lumaRowBytes) ||
      !PlaneHoldsTouchedBytes(frame->chroma, fp.chromaSrcRows, fp.chromaSrcRowBytes))
    return ErrInvalidArgument;

  // The kernel gets only a pointer to this local block, so it must be finished with it when it
  // returns.
  const ComponentBlock components = BuildComponentBlock(uint32_t(flags));
  const ConversionParams params{frame->luma.data,
                                frame->chroma.data,
                                width,
                                height,
                                frame->luma.stride,
                                frame->chroma.stride,
                                static_cast<uint8_t*>(dst0),
                                static_cast<uint8_t*>(dst1),
                                static_cast<uint8_t*>(dst2),
                                pitch,
                                &components};
  kernel(&params);
  return 0;
}

int ConvertFrameToPlanes(const VideoFrame* frame, int format, void* dst0, void* dst1, void* dst2, int pitch,
                         int flags) {
  return ConvertVideoFrame(frame, format, dst0, dst1, dst2, pitch, 0, flags);
}

int ConvertFrameToBuffer(const VideoFrame* frame, int format, void* dst, int pitch, int height, int flags) {
  // Stricter than the shared checks, because the buffer height also fixes where the later planes
  // begin. A 4:2:0 frame needs an even height, as its rows are written in pairs.
  if (!frame || !dst || pitch < 1 || height < 1 || pitch < frame->luma.width ||
      height < frame->luma.height || pitch % 16 != 0 || (flags & 7) == 0 ||
      (frame->chromaFormat == 1 && height % 2 != 0))
    return ErrInvalidArgument;
  const ConversionFamily family = FormatFamily(format);
  if (family == FamilyNone) return ErrInvalidArgument;
  // The planes are placed one after the other: Y, then Cr, then Cb.
  const int64_t lumaBytes = int64_t(pitch) * height;
  // Tested before any offset is added to the base pointer.
  if (lumaBytes > INT_MAX) return ErrInvalidArgument;
  uint8_t* base = static_cast<uint8_t*>(dst);
  uint8_t* dst1 = nullptr;
  uint8_t* dst2 = nullptr;
  if (family == FamilyYv12) {
    dst1 = base + lumaBytes;
    // Each chroma plane has half the pitch and half the rows, or a quarter of both for YVU9. With
    // pitch 720 and height 480, luma takes 345600 bytes and YV12 puts Cr at 345600 and Cb at
    // 432000; for YVU9, Cb starts at 367200.
    dst2 = dst1 + lumaBytes / 4;
  } else if (family == FamilyYvu9) {
    dst1 = base + lumaBytes;
    dst2 = dst1 + lumaBytes / 16;
  }
  return ConvertVideoFrame(frame, format, dst, dst1, dst2, pitch, height, flags);
}

}  // namespace orv
