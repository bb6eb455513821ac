// Colour conversion of a frame into host buffers: RGB 15/16/24/32 in either
// channel order, packed YUV (YUY2, UYVY) and planar YUV (YV12, YVU9).
//
// The work is split in two: the export layer checks the arguments and picks
// one kernel from a table by output format, chroma format and channel order;
// the kernel then runs without a single per-pixel decision. The component
// switches are folded into a ComponentBlock (masks and fills for YUV, zeroed
// coefficients and adjusted offsets for RGB) before the kernel is called.
#pragma once

#include <cstdint>

#include "orvvid.h"

namespace orv {

// The conversion flags.
enum : uint32_t {
  ConvertEnableY = 1,
  ConvertEnableCb = 2,
  ConvertEnableCr = 4,
  ConvertRgbOrder = 8,  // red first / red in the low bits
};

// Output formats: the numbers 15, 16, 24, 32 and FourCCs (either case).
enum : uint32_t {
  FourCcYuy2 = 0x32595559,
  FourCcUyvy = 0x59565955,
  FourCcYv12 = 0x32315659,
  FourCcYvu9 = 0x39555659,
};

// Kernel family of a format; the table entry is family * 3 + chroma format - 1.
enum ConversionFamily : int {
  FamilyRgb555 = 0,
  FamilyRgb565 = 1,
  FamilyRgb24 = 2,
  FamilyRgb32 = 3,
  FamilyYuy2 = 4,
  FamilyUyvy = 5,
  FamilyYv12 = 6,
  FamilyYvu9 = 7,
  FamilyNone = -1,
};

// The format's family, or FamilyNone.
ConversionFamily FormatFamily(int format);

// What the kernels apply to the components. The YUV kernels use the four
// words on 4-byte source words (Cb on even, Cr on odd chroma bytes); the RGB
// kernels use the rows R, G, B of {cY, cCb, cCr, offset} in 1/4096.
struct ComponentBlock {
  uint32_t lumaMask;
  uint32_t chromaMask;
  uint32_t lumaFill;
  uint32_t chromaFill;
  int32_t rgb[3][4];
};

ComponentBlock BuildComponentBlock(uint32_t flags);

// BT.601 studio range to RGB, rows R, G, B and columns Y, Cb, Cr, in 1/4096.
extern const int32_t YuvToRgbMatrix[3][3];

struct ConversionParams {
  const uint8_t* luma;
  const uint8_t* chroma;
  int32_t width;   // luma width in pixels
  int32_t height;  // luma height in rows
  int32_t lumaStride;
  int32_t chromaStride;
  uint8_t* dst0;
  uint8_t* dst1;  // planar: Cr
  uint8_t* dst2;  // planar: Cb
  int32_t pitch;  // of dst0; the planar chroma planes use pitch / 2 or pitch / 4
  const ComponentBlock* components;
};

using ConversionKernel = void (*)(const ConversionParams*);

// Entry family * 3 + chroma format - 1. The two tables differ only in the
// RGB entries. These are the portable kernels.
extern const ConversionKernel ConversionKernelsBgr[24];
extern const ConversionKernel ConversionKernelsRgb[24];
// Packed 4:2:0 of frames that are not progressive: each field takes the
// chroma rows of its own parity.
extern const ConversionKernel ConvertFrameToYuy2_420Interlaced;
extern const ConversionKernel ConvertFrameToUyvy_420Interlaced;

// One instruction set's kernels: both channel orders and the two field-wise
// packed kernels. Every set gives the portable kernels' bytes exactly; the
// vector sets replace the RGB and packed YUV kernels and keep the planar ones.
struct ConversionKernelTable {
  ConversionKernel bgr[24];
  ConversionKernel rgb[24];
  ConversionKernel yuy2Interlaced;
  ConversionKernel uyvyInterlaced;
};

const ConversionKernelTable& ConversionKernelsPortable();
const ConversionKernelTable* ConversionKernelsSse2();  // the x86-64 baseline
const ConversionKernelTable* ConversionKernelsAvx2();  // nullptr without AVX2
// The AVX2 table itself, compiled for AVX2: call only on a processor with it.
const ConversionKernelTable& Avx2ConversionKernelTable();
// The widest set this processor runs, chosen once.
const ConversionKernelTable& ConversionKernelsActive();

// The kernel of a format family (not FamilyNone) and chroma format 1..3.
// fieldChroma: 4:2:0 packed output of a frame whose lines belong to two
// fields (see FieldWiseChroma).
ConversionKernel SelectConversionKernel(const ConversionKernelTable& table, ConversionFamily family,
                                        int chromaFormat, bool rgbOrder, bool fieldChroma);

// Whether packed 4:2:0 output of this frame takes the chroma rows of each
// line's own field: frames that are not progressive, except those decoded at
// reduce coefficient 8, whose picture is built frame-wise (one sample per
// block over the whole frame area).
bool FieldWiseChroma(const VideoFrame& frame, ConversionFamily family);

// The bytes a conversion touches. Every count is exact: a kernel writes
// dstRows rows of dstRowBytes bytes at dst0 (and chromaRows rows of
// chromaRowBytes bytes at dst1 and dst2 for the planar formats, chromaPitch
// apart), and reads lumaRows x lumaRowBytes and chromaSrcRows x
// chromaSrcRowBytes of the frame's planes.
struct ConversionFootprint {
  int64_t dstRows;
  int64_t dstRowBytes;
  int64_t chromaRows;
  int64_t chromaRowBytes;
  int64_t chromaPitch;
  int64_t lumaRows;
  int64_t lumaRowBytes;
  int64_t chromaSrcRows;
  int64_t chromaSrcRowBytes;
};

ConversionFootprint MeasureConversion(ConversionFamily family, int chromaFormat, bool fieldChroma,
                                      int width, int height, int lumaStride, int pitch);

// The bytes a reader touches lie in the plane: `rows` rows of `rowBytes`,
// the last of which may end short of the stride (nothing to read is always
// covered).
bool PlaneHoldsTouchedBytes(const VideoPlane& plane, int64_t rows, int64_t rowBytes);

// The checked conversion behind the exports. dstHeight > 0 also bounds the
// rows of dst0 (orvConvertVideoFrame's buffer); 0 leaves them to the caller.
// The kernels come from `kernels` (the active set unless a test asks for
// another).
int ConvertVideoFrame(const VideoFrame* frame, int format, void* dst0, void* dst1, void* dst2,
                      int pitch, int dstHeight, int flags);
int ConvertVideoFrame(const VideoFrame* frame, int format, void* dst0, void* dst1, void* dst2,
                      int pitch, int dstHeight, int flags, const ConversionKernelTable& kernels);

}  // namespace orv
