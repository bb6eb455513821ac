// The conversion kernels: one template per kind (RGB, packed YUV, planar
// YUV) over the pixel layout, channel order and chroma format. The named
// entry points of the tables are instances of these templates.
#include <bit>
#include <cstring>

#include "output/convert.h"

namespace orv {

static_assert(std::endian::native == std::endian::little, "the kernels move little-endian words");

namespace {

inline uint32_t Load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

inline void Store32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

inline int Clamp255(int32_t v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

// ---------------------------------------------------------------------------
// RGB
// ---------------------------------------------------------------------------

// Pixel stores; r, g, b are 0..255 and already swapped for red-first order.
struct Pack555 {
  static constexpr int kBytes = 2;
  static void Store(uint8_t* p, int low, int g, int high) {
    const unsigned w = unsigned(low >> 3) | unsigned(g >> 3) << 5 | unsigned(high >> 3) << 10;
    p[0] = uint8_t(w);
    p[1] = uint8_t(w >> 8);
  }
};
struct Pack565 {
  static constexpr int kBytes = 2;
  static void Store(uint8_t* p, int low, int g, int high) {
    const unsigned w = unsigned(low >> 3) | unsigned(g >> 2) << 5 | unsigned(high >> 3) << 11;
    p[0] = uint8_t(w);
    p[1] = uint8_t(w >> 8);
  }
};
struct Pack24 {
  static constexpr int kBytes = 3;
  static void Store(uint8_t* p, int first, int g, int third) {
    p[0] = uint8_t(first);
    p[1] = uint8_t(g);
    p[2] = uint8_t(third);
  }
};
struct Pack32 {
  static constexpr int kBytes = 4;
  static void Store(uint8_t* p, int first, int g, int third) {
    Store32(p, uint32_t(first) | uint32_t(g) << 8 | uint32_t(third) << 16);
  }
};

// The chroma terms of one chroma sample, shared by the luma samples it serves.
struct ChromaTerms {
  int32_t r, g, b;
};

template <class Pack, bool RedFirst>
inline void StoreRgb(uint8_t* p, int32_t yTerm, const ChromaTerms& c) {
  const int r = Clamp255((yTerm + c.r) >> 12);
  const int g = Clamp255((yTerm + c.g) >> 12);
  const int b = Clamp255((yTerm + c.b) >> 12);
  if constexpr (RedFirst)
    Pack::Store(p, r, g, b);
  else
    Pack::Store(p, b, g, r);
}

// Luma rows share one chroma row: two rows for 4:2:0 (the 2x2 walk), one
// otherwise. Columns are walked per chroma sample: pairs for 4:2:0 and 4:2:2,
// single pixels for 4:4:4.
template <class Pack, bool RedFirst, int ChromaFormat>
void ConvertRgb(const ConversionParams* p) {
  const ComponentBlock& k = *p->components;
  const int32_t cy = k.rgb[0][0];
  const int32_t rCr = k.rgb[0][2], rOff = k.rgb[0][3];
  const int32_t gCb = k.rgb[1][1], gCr = k.rgb[1][2], gOff = k.rgb[1][3];
  const int32_t bCb = k.rgb[2][1], bOff = k.rgb[2][3];
  constexpr int kRowsPerChromaRow = ChromaFormat == 1 ? 2 : 1;
  const int chromaRows = ChromaFormat == 1 ? (p->height + 1) / 2 : p->height;
  // Pixel pairs everywhere except the 32-bit 4:4:4 kernel, which walks pixels.
  const int cols = (ChromaFormat == 3 && Pack::kBytes == 4) ? p->width : 2 * ((p->width + 1) / 2);
  for (int cr = 0; cr < chromaRows; ++cr) {
    const uint8_t* c = p->chroma + ptrdiff_t(cr) * p->chromaStride;
    for (int sub = 0; sub < kRowsPerChromaRow; ++sub) {
      const int row = cr * kRowsPerChromaRow + sub;
      const uint8_t* y = p->luma + ptrdiff_t(row) * p->lumaStride;
      uint8_t* out = p->dst0 + ptrdiff_t(row) * p->pitch;
      if constexpr (ChromaFormat == 3) {
        for (int x = 0; x < cols; ++x) {
          const int32_t cb = c[2 * x], crv = c[2 * x + 1];
          const ChromaTerms t{rCr * crv + rOff, gCb * cb + gCr * crv + gOff, bCb * cb + bOff};
          StoreRgb<Pack, RedFirst>(out + x * Pack::kBytes, cy * y[x], t);
        }
      } else {
        for (int x = 0; x < cols; x += 2) {
          const int32_t cb = c[x], crv = c[x + 1];  // sample x / 2 at bytes x, x + 1
          const ChromaTerms t{rCr * crv + rOff, gCb * cb + gCr * crv + gOff, bCb * cb + bOff};
          StoreRgb<Pack, RedFirst>(out + x * Pack::kBytes, cy * y[x], t);
          StoreRgb<Pack, RedFirst>(out + (x + 1) * Pack::kBytes, cy * y[x + 1], t);
        }
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Packed YUV
// ---------------------------------------------------------------------------

// The CbCr row that serves output row r.
template <int ChromaFormat, bool FieldChroma>
inline int PackedChromaRow(int r) {
  if constexpr (ChromaFormat != 1) return r;
  if constexpr (FieldChroma) return 2 * (r / 4) + (r % 2);
  return r / 2;
}

// Groups of four pixels: one 32-bit luma word, one 32-bit word of the two
// chroma samples serving it (for 4:4:4 samples 0 and 2 of the group), both
// masked, rearranged into two output words.
template <bool Uyvy, int ChromaFormat, bool FieldChroma>
void ConvertPacked(const ConversionParams* p) {
  const ComponentBlock& k = *p->components;
  const int rows = ChromaFormat == 1 ? 2 * ((p->height + 1) / 2) : p->height;
  const int groups = (p->width + 3) / 4;
  for (int r = 0; r < rows; ++r) {
    const uint8_t* y = p->luma + ptrdiff_t(r) * p->lumaStride;
    const uint8_t* c =
        p->chroma + ptrdiff_t(PackedChromaRow<ChromaFormat, FieldChroma>(r)) * p->chromaStride;
    uint8_t* out = p->dst0 + ptrdiff_t(r) * p->pitch;
    for (int g = 0; g < groups; ++g) {
      const uint32_t yw = (Load32(y + 4 * g) & k.lumaMask) | k.lumaFill;
      uint32_t cw;
      if constexpr (ChromaFormat == 3)
        cw = (Load32(c + 8 * g) & 0xFFFFu) | Load32(c + 8 * g + 4) << 16;
      else
        cw = Load32(c + 4 * g);
      cw = (cw & k.chromaMask) | k.chromaFill;
      uint32_t w0, w1;
      if constexpr (Uyvy) {
        w0 = (cw & 0xFFu) | (yw & 0xFFu) << 8 | (cw & 0xFF00u) << 8 | (yw & 0xFF00u) << 16;
        w1 = (cw >> 16 & 0xFFu) | (yw >> 8 & 0xFF00u) | (cw >> 8 & 0xFF0000u) | (yw & 0xFF000000u);
      } else {
        w0 = (yw & 0xFFu) | (cw & 0xFFu) << 8 | (yw & 0xFF00u) << 8 | (cw & 0xFF00u) << 16;
        w1 = (yw >> 16 & 0xFFu) | (cw >> 8 & 0xFF00u) | (yw >> 8 & 0xFF0000u) | (cw & 0xFF000000u);
      }
      Store32(out + 8 * g, w0);
      Store32(out + 8 * g + 4, w1);
    }
  }
}

// ---------------------------------------------------------------------------
// Planar YUV
// ---------------------------------------------------------------------------

// Luma: the whole stored row up to the output pitch. Chroma: one output
// sample per 2x2 (YV12) or 4x4 (YVU9) pixels, taken from every rowStep-th
// CbCr row and every sampleStep-th sample; Cr to dst1, Cb to dst2.
template <bool Yvu9, int ChromaFormat>
void ConvertPlanar(const ConversionParams* p) {
  const ComponentBlock& k = *p->components;
  const int n = p->lumaStride < p->pitch ? p->lumaStride : p->pitch;
  const int words = n & ~3;  // library frames have strides of 32, so this is all of n
  for (int r = 0; r < p->height; ++r) {
    const uint8_t* y = p->luma + ptrdiff_t(r) * p->lumaStride;
    uint8_t* out = p->dst0 + ptrdiff_t(r) * p->pitch;
    int x = 0;
    for (; x < words; x += 4) Store32(out + x, (Load32(y + x) & k.lumaMask) ^ k.lumaFill);
    for (; x < n; ++x) out[x] = uint8_t((y[x] & k.lumaMask) ^ k.lumaFill);
  }
  constexpr int kDiv = Yvu9 ? 4 : 2;
  constexpr int kRowStep = Yvu9 ? (ChromaFormat == 1 ? 2 : 4) : (ChromaFormat == 1 ? 1 : 2);
  constexpr int kSampleStep = Yvu9 ? (ChromaFormat == 3 ? 4 : 2) : (ChromaFormat == 3 ? 2 : 1);
  const int outRows = p->height / kDiv;
  const int samples = n / kDiv;
  const int chromaPitch = p->pitch / kDiv;
  const uint8_t cbMask = uint8_t(k.chromaMask), crMask = uint8_t(k.chromaMask >> 8);
  const uint8_t cbFill = uint8_t(k.chromaFill), crFill = uint8_t(k.chromaFill >> 8);
  for (int j = 0; j < outRows; ++j) {
    const uint8_t* c = p->chroma + ptrdiff_t(j) * kRowStep * p->chromaStride;
    uint8_t* outCr = p->dst1 + ptrdiff_t(j) * chromaPitch;
    uint8_t* outCb = p->dst2 + ptrdiff_t(j) * chromaPitch;
    for (int s = 0; s < samples; ++s) {
      const uint8_t* sample = c + 2 * s * kSampleStep;
      outCb[s] = uint8_t((sample[0] & cbMask) ^ cbFill);
      outCr[s] = uint8_t((sample[1] & crMask) ^ crFill);
    }
  }
}

// ---------------------------------------------------------------------------
// Named entry points
// ---------------------------------------------------------------------------

constexpr ConversionKernel ConvertFrameToBgr555_420 = &ConvertRgb<Pack555, false, 1>;
constexpr ConversionKernel ConvertFrameToBgr555_422 = &ConvertRgb<Pack555, false, 2>;
constexpr ConversionKernel ConvertFrameToBgr555_444 = &ConvertRgb<Pack555, false, 3>;
constexpr ConversionKernel ConvertFrameToBgr565_420 = &ConvertRgb<Pack565, false, 1>;
constexpr ConversionKernel ConvertFrameToBgr565_422 = &ConvertRgb<Pack565, false, 2>;
constexpr ConversionKernel ConvertFrameToBgr565_444 = &ConvertRgb<Pack565, false, 3>;
constexpr ConversionKernel ConvertFrameToBgr24_420 = &ConvertRgb<Pack24, false, 1>;
constexpr ConversionKernel ConvertFrameToBgr24_422 = &ConvertRgb<Pack24, false, 2>;
constexpr ConversionKernel ConvertFrameToBgr24_444 = &ConvertRgb<Pack24, false, 3>;
constexpr ConversionKernel ConvertFrameToBgr32_420 = &ConvertRgb<Pack32, false, 1>;
constexpr ConversionKernel ConvertFrameToBgr32_422 = &ConvertRgb<Pack32, false, 2>;
constexpr ConversionKernel ConvertFrameToBgr32_444 = &ConvertRgb<Pack32, false, 3>;

constexpr ConversionKernel ConvertFrameToRgb555_420 = &ConvertRgb<Pack555, true, 1>;
constexpr ConversionKernel ConvertFrameToRgb555_422 = &ConvertRgb<Pack555, true, 2>;
constexpr ConversionKernel ConvertFrameToRgb555_444 = &ConvertRgb<Pack555, true, 3>;
constexpr ConversionKernel ConvertFrameToRgb565_420 = &ConvertRgb<Pack565, true, 1>;
constexpr ConversionKernel ConvertFrameToRgb565_422 = &ConvertRgb<Pack565, true, 2>;
constexpr ConversionKernel ConvertFrameToRgb565_444 = &ConvertRgb<Pack565, true, 3>;
constexpr ConversionKernel ConvertFrameToRgb24_420 = &ConvertRgb<Pack24, true, 1>;
constexpr ConversionKernel ConvertFrameToRgb24_422 = &ConvertRgb<Pack24, true, 2>;
constexpr ConversionKernel ConvertFrameToRgb24_444 = &ConvertRgb<Pack24, true, 3>;
constexpr ConversionKernel ConvertFrameToRgb32_420 = &ConvertRgb<Pack32, true, 1>;
constexpr ConversionKernel ConvertFrameToRgb32_422 = &ConvertRgb<Pack32, true, 2>;
constexpr ConversionKernel ConvertFrameToRgb32_444 = &ConvertRgb<Pack32, true, 3>;

constexpr ConversionKernel ConvertFrameToYuy2_420 = &ConvertPacked<false, 1, false>;
constexpr ConversionKernel ConvertFrameToYuy2_422 = &ConvertPacked<false, 2, false>;
constexpr ConversionKernel ConvertFrameToYuy2_444 = &ConvertPacked<false, 3, false>;
constexpr ConversionKernel ConvertFrameToUyvy_420 = &ConvertPacked<true, 1, false>;
constexpr ConversionKernel ConvertFrameToUyvy_422 = &ConvertPacked<true, 2, false>;
constexpr ConversionKernel ConvertFrameToUyvy_444 = &ConvertPacked<true, 3, false>;

constexpr ConversionKernel ConvertFrameToYv12_420 = &ConvertPlanar<false, 1>;
constexpr ConversionKernel ConvertFrameToYv12_422 = &ConvertPlanar<false, 2>;
constexpr ConversionKernel ConvertFrameToYv12_444 = &ConvertPlanar<false, 3>;
constexpr ConversionKernel ConvertFrameToYvu9_420 = &ConvertPlanar<true, 1>;
constexpr ConversionKernel ConvertFrameToYvu9_422 = &ConvertPlanar<true, 2>;
constexpr ConversionKernel ConvertFrameToYvu9_444 = &ConvertPlanar<true, 3>;

}  // namespace

const ConversionKernel ConvertFrameToYuy2_420Interlaced = &ConvertPacked<false, 1, true>;
const ConversionKernel ConvertFrameToUyvy_420Interlaced = &ConvertPacked<true, 1, true>;

#define ORV_YUV_KERNELS                                                                         \
  ConvertFrameToYuy2_420, ConvertFrameToYuy2_422, ConvertFrameToYuy2_444, ConvertFrameToUyvy_420, \
      ConvertFrameToUyvy_422, ConvertFrameToUyvy_444, ConvertFrameToYv12_420,                     \
      ConvertFrameToYv12_422, ConvertFrameToYv12_444, ConvertFrameToYvu9_420,                     \
      ConvertFrameToYvu9_422, ConvertFrameToYvu9_444

const ConversionKernel ConversionKernelsBgr[24] = {
    ConvertFrameToBgr555_420, ConvertFrameToBgr555_422, ConvertFrameToBgr555_444,
    ConvertFrameToBgr565_420, ConvertFrameToBgr565_422, ConvertFrameToBgr565_444,
    ConvertFrameToBgr24_420,  ConvertFrameToBgr24_422,  ConvertFrameToBgr24_444,
    ConvertFrameToBgr32_420,  ConvertFrameToBgr32_422,  ConvertFrameToBgr32_444,
    ORV_YUV_KERNELS,
};

const ConversionKernel ConversionKernelsRgb[24] = {
    ConvertFrameToRgb555_420, ConvertFrameToRgb555_422, ConvertFrameToRgb555_444,
    ConvertFrameToRgb565_420, ConvertFrameToRgb565_422, ConvertFrameToRgb565_444,
    ConvertFrameToRgb24_420,  ConvertFrameToRgb24_422,  ConvertFrameToRgb24_444,
    ConvertFrameToRgb32_420,  ConvertFrameToRgb32_422,  ConvertFrameToRgb32_444,
    ORV_YUV_KERNELS,
};

#undef ORV_YUV_KERNELS

}  // namespace orv
