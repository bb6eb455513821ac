// The conversion of one row span, pixel by pixel (RGB) or group by group
// (packed YUV): the portable kernels are these spans over whole rows, and
// the vector kernels finish each row's columns that do not fill a vector
// with them.
//
// Everything here has internal linkage, so a file compiled for a wider
// instruction set may include it without emitting shared inline code.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "output/convert.h"

namespace orv {
namespace {

static_assert(std::endian::native == std::endian::little, "the kernels move little-endian words");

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

// Pixel stores; the arguments are 0..255, low (first) channel first.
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

// The coefficients of a ComponentBlock's RGB rows, unpacked once per call.
struct RgbCoefficients {
  int32_t cy, rCr, rOff, gCb, gCr, gOff, bCb, bOff;
  explicit RgbCoefficients(const ComponentBlock& k)
      : cy(k.rgb[0][0]),
        rCr(k.rgb[0][2]),
        rOff(k.rgb[0][3]),
        gCb(k.rgb[1][1]),
        gCr(k.rgb[1][2]),
        gOff(k.rgb[1][3]),
        bCb(k.rgb[2][1]),
        bOff(k.rgb[2][3]) {}
};

// The chroma terms of one chroma sample, shared by the luma samples it serves.
struct ChromaTerms {
  int32_t r, g, b;
};

inline ChromaTerms TermsOf(const RgbCoefficients& k, int32_t cb, int32_t cr) {
  return ChromaTerms{k.rCr * cr + k.rOff, k.gCb * cb + k.gCr * cr + k.gOff, k.bCb * cb + k.bOff};
}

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

// Pixels that one RGB kernel converts per row: pixel pairs everywhere except
// the 32-bit 4:4:4 kernel, which walks single pixels.
template <class Pack, int ChromaFormat>
inline int RgbColumns(int width) {
  return (ChromaFormat == 3 && Pack::kBytes == 4) ? width : 2 * ((width + 1) / 2);
}

// Pixels [x0, x1) of one row, x0 even (and x1 even but for the 32-bit 4:4:4
// kernel): 4:4:4 takes chroma sample x, the others sample x / 2.
template <class Pack, bool RedFirst, int ChromaFormat>
inline void RgbSpan(const RgbCoefficients& k, const uint8_t* y, const uint8_t* c, uint8_t* out, int x0, int x1) {
  if constexpr (ChromaFormat == 3) {
    for (int x = x0; x < x1; ++x)
      StoreRgb<Pack, RedFirst>(out + x * Pack::kBytes, k.cy * y[x], TermsOf(k, c[2 * x], c[2 * x + 1]));
  } else {
    for (int x = x0; x < x1; x += 2) {
      const ChromaTerms t = TermsOf(k, c[x], c[x + 1]);  // sample x / 2 at bytes x, x + 1
      StoreRgb<Pack, RedFirst>(out + x * Pack::kBytes, k.cy * y[x], t);
      StoreRgb<Pack, RedFirst>(out + (x + 1) * Pack::kBytes, k.cy * y[x + 1], t);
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

// Rows a packed or RGB kernel writes: whole row pairs for 4:2:0.
template <int ChromaFormat>
inline int ConvertedRows(int height) {
  return ChromaFormat == 1 ? 2 * ((height + 1) / 2) : height;
}

// Groups [g0, g1) of four pixels of one row: one 32-bit luma word, one
// 32-bit word of the two chroma samples serving it (for 4:4:4 samples 0 and
// 2 of the group), both masked, rearranged into two output words.
template <bool Uyvy, int ChromaFormat>
inline void PackedSpan(const ComponentBlock& k, const uint8_t* y, const uint8_t* c, uint8_t* out, int g0, int g1) {
  for (int g = g0; g < g1; ++g) {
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

}  // namespace
}  // namespace orv
