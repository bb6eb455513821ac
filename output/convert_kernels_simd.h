// The vector RGB and packed YUV conversion kernels, written once over an
// instruction-set record V (output/convert_kernels_sse2.cpp,
// output/convert_kernels_avx2.cpp). They give the portable kernels' bytes
// exactly: the same 32-bit sums, the same arithmetic shift, the same clamp.
// Each row is converted a register of pixels at a time; the columns that do
// not fill a register are finished by the portable spans.
//
// V supplies, over its register type Reg:
//   kPixels                 pixels of one RGB step: the 16-bit lanes of a Reg
//   Load(p), Store(p, r)    a whole register of bytes
//   Widen(p)                kPixels bytes zero-extended to 16-bit lanes
//   Set16, Set32, Zero      broadcasts
//   the lane-wise operations named after their instructions, which work
//   within 128-bit lanes for the wider sets;
//   StorePair(p, lo, hi)    the two registers that an UnpackLo / UnpackHi
//                           pair made from one register, stored in pixel order
//   Store24(p, x, y)        kPixels three-byte pixels: per 128-bit lane 16
//                           bytes of x, then 8 bytes of y
//   LaneOrder(r)            restores pixel order after Packs32 of two
//                           registers of consecutive pixels
//
// Include after output/convert_pixels.h. Everything has internal linkage.
#pragma once

#include <type_traits>

#include "output/convert_pixels.h"

namespace orv {
namespace {

// ---------------------------------------------------------------------------
// RGB
// ---------------------------------------------------------------------------

template <class V>
struct VectorCoefficients {
  using Reg = typename V::Reg;
  Reg cy;                          // 16-bit lanes
  Reg r, g, b;                     // (Cb, Cr) coefficient pairs for madd
  Reg rOff, gOff, bOff;            // 32-bit lanes
  explicit VectorCoefficients(const RgbCoefficients& k)
      : cy(V::Set16(k.cy)),
        r(Pair(0, k.rCr)),
        g(Pair(k.gCb, k.gCr)),
        b(Pair(k.bCb, 0)),
        rOff(V::Set32(k.rOff)),
        gOff(V::Set32(k.gOff)),
        bOff(V::Set32(k.bOff)) {}
  static Reg Pair(int32_t cb, int32_t cr) {
    return V::Set32(int32_t(uint32_t(uint16_t(int16_t(cb))) | uint32_t(uint16_t(int16_t(cr))) << 16));
  }
};

// The 32-bit chroma term of every pixel of a step, as two registers in the
// order UnpackLo16 / UnpackHi16 give the luma products.
template <class V>
struct StepTerms {
  typename V::Reg lo, hi;
};

template <class V>
struct StepChroma {
  StepTerms<V> r, g, b;
};

// Pixels x .. x + kPixels - 1 of a chroma row.
template <class V, int ChromaFormat>
inline StepChroma<V> ChromaOfStep(const VectorCoefficients<V>& k, const uint8_t* c, int x) {
  using Reg = typename V::Reg;
  StepChroma<V> t;
  if constexpr (ChromaFormat == 3) {
    // One (Cb, Cr) pair per pixel.
    const Reg bytes = V::Load(c + 2 * x);
    const Reg lo = V::UnpackLo8(bytes, V::Zero()), hi = V::UnpackHi8(bytes, V::Zero());
    t.r = {V::Add32(V::Madd(lo, k.r), k.rOff), V::Add32(V::Madd(hi, k.r), k.rOff)};
    t.g = {V::Add32(V::Madd(lo, k.g), k.gOff), V::Add32(V::Madd(hi, k.g), k.gOff)};
    t.b = {V::Add32(V::Madd(lo, k.b), k.bOff), V::Add32(V::Madd(hi, k.b), k.bOff)};
  } else {
    // One pair per two pixels: each sample's term serves both.
    const Reg pairs = V::Widen(c + x);
    const Reg r = V::Add32(V::Madd(pairs, k.r), k.rOff);
    const Reg g = V::Add32(V::Madd(pairs, k.g), k.gOff);
    const Reg b = V::Add32(V::Madd(pairs, k.b), k.bOff);
    t.r = {V::UnpackLo32(r, r), V::UnpackHi32(r, r)};
    t.g = {V::UnpackLo32(g, g), V::UnpackHi32(g, g)};
    t.b = {V::UnpackLo32(b, b), V::UnpackHi32(b, b)};
  }
  return t;
}

// clamp((yTerm + chroma term) >> 12) in 16-bit lanes, pixel order.
template <class V>
inline typename V::Reg Channel(const StepTerms<V>& y, const StepTerms<V>& c) {
  const typename V::Reg v =
      V::Packs32(V::template Sra32<12>(V::Add32(y.lo, c.lo)), V::template Sra32<12>(V::Add32(y.hi, c.hi)));
  return V::Min16(V::Max16(v, V::Zero()), V::Set16(255));
}

// Four-byte pixels to three-byte ones, per 128-bit lane: the two pixels of
// each 64-bit half into its low six bytes, then both halves' twelve bytes
// together at the bottom of the lane.
template <class V>
inline typename V::Reg Squeeze24(typename V::Reg q) {
  using Reg = typename V::Reg;
  const Reg six = V::Or(V::And(q, V::Set64(0x0000000000FFFFFFll)),
                        V::And(V::template Shr64<8>(q), V::Set64(0x0000FFFFFF000000ll)));
  return V::Or(V::And(six, V::LowQuad()), V::template ShrBytes<2>(V::AndNot(V::LowQuad(), six)));
}

template <class V, class Pack>
inline void StoreStep(uint8_t* out, typename V::Reg first, typename V::Reg g, typename V::Reg third) {
  using Reg = typename V::Reg;
  if constexpr (std::is_same_v<Pack, Pack555>) {
    V::Store(out, V::Or(V::Or(V::template Shr16<3>(first), V::template Shl16<2>(V::And(g, V::Set16(0xF8)))),
                        V::template Shl16<7>(V::And(third, V::Set16(0xF8)))));
  } else if constexpr (std::is_same_v<Pack, Pack565>) {
    V::Store(out, V::Or(V::Or(V::template Shr16<3>(first), V::template Shl16<3>(V::And(g, V::Set16(0xFC)))),
                        V::template Shl16<8>(V::And(third, V::Set16(0xF8)))));
  } else {
    // Four-byte pixels first, channel bytes first, green, third, zero.
    const Reg low = V::Or(first, V::template Shl16<8>(g));
    const Reg lo = V::UnpackLo16(low, third), hi = V::UnpackHi16(low, third);
    if constexpr (std::is_same_v<Pack, Pack32>) {
      V::StorePair(out, lo, hi);
    } else {
      const Reg a = Squeeze24<V>(lo), b = Squeeze24<V>(hi);
      V::Store24(out, V::Or(a, V::template ShlBytes<12>(b)), V::template ShrBytes<4>(b));
    }
  }
}

// One step of one row: kPixels luma samples with their chroma terms.
template <class V, class Pack, bool RedFirst>
inline void RgbStep(const VectorCoefficients<V>& k, const StepChroma<V>& t, const uint8_t* y, uint8_t* out) {
  using Reg = typename V::Reg;
  const Reg luma = V::Widen(y);
  const Reg pl = V::MulLo16(luma, k.cy), ph = V::MulHi16(luma, k.cy);
  const StepTerms<V> yTerm{V::UnpackLo16(pl, ph), V::UnpackHi16(pl, ph)};
  const Reg r = Channel<V>(yTerm, t.r), g = Channel<V>(yTerm, t.g), b = Channel<V>(yTerm, t.b);
  if constexpr (RedFirst)
    StoreStep<V, Pack>(out, r, g, b);
  else
    StoreStep<V, Pack>(out, b, g, r);
}

// 4:2:0 converts the two rows of a chroma row together, sharing its terms.
template <class V, class Pack, bool RedFirst, int ChromaFormat>
void ConvertRgbVector(const ConversionParams* p) {
  const RgbCoefficients k(*p->components);
  const VectorCoefficients<V> vk(k);
  const int cols = RgbColumns<Pack, ChromaFormat>(p->width);
  const int whole = cols - cols % V::kPixels;
  constexpr int kRows = ChromaFormat == 1 ? 2 : 1;
  const int rows = ConvertedRows<ChromaFormat>(p->height);
  for (int r = 0; r < rows; r += kRows) {
    const uint8_t* c = p->chroma + ptrdiff_t(r / kRows) * p->chromaStride;
    const uint8_t* y = p->luma + ptrdiff_t(r) * p->lumaStride;
    uint8_t* out = p->dst0 + ptrdiff_t(r) * p->pitch;
    for (int x = 0; x < whole; x += V::kPixels) {
      const StepChroma<V> t = ChromaOfStep<V, ChromaFormat>(vk, c, x);
      RgbStep<V, Pack, RedFirst>(vk, t, y + x, out + x * Pack::kBytes);
      if constexpr (kRows == 2) RgbStep<V, Pack, RedFirst>(vk, t, y + p->lumaStride + x, out + p->pitch + x * Pack::kBytes);
    }
    for (int sub = 0; sub < kRows; ++sub)
      RgbSpan<Pack, RedFirst, ChromaFormat>(k, y + ptrdiff_t(sub) * p->lumaStride, c, out + ptrdiff_t(sub) * p->pitch,
                                            whole, cols);
  }
}

// ---------------------------------------------------------------------------
// Packed YUV
// ---------------------------------------------------------------------------

// A register of luma bytes per step (kPixels / 2 groups of four pixels).
template <class V, bool Uyvy, int ChromaFormat, bool FieldChroma>
void ConvertPackedVector(const ConversionParams* p) {
  using Reg = typename V::Reg;
  const ComponentBlock& k = *p->components;
  const Reg lumaMask = V::Set32(int32_t(k.lumaMask)), lumaFill = V::Set32(int32_t(k.lumaFill));
  const Reg chromaMask = V::Set32(int32_t(k.chromaMask)), chromaFill = V::Set32(int32_t(k.chromaFill));
  constexpr int kGroups = V::kPixels / 2;
  const int groups = (p->width + 3) / 4;
  const int whole = groups - groups % kGroups;
  for (int r = 0; r < ConvertedRows<ChromaFormat>(p->height); ++r) {
    const uint8_t* y = p->luma + ptrdiff_t(r) * p->lumaStride;
    const uint8_t* c =
        p->chroma + ptrdiff_t(PackedChromaRow<ChromaFormat, FieldChroma>(r)) * p->chromaStride;
    uint8_t* out = p->dst0 + ptrdiff_t(r) * p->pitch;
    for (int g = 0; g < whole; g += kGroups) {
      const Reg luma = V::Or(V::And(V::Load(y + 4 * g), lumaMask), lumaFill);
      Reg chroma;
      if constexpr (ChromaFormat == 3) {
        // Samples 0 and 2 of each group: the low 16 bits of every 32-bit
        // word, sign-extended so that the saturating pack keeps them whole.
        const Reg a = V::Load(c + 8 * g), b = V::Load(c + 8 * g + 4 * kGroups);
        chroma = V::LaneOrder(V::Packs32(V::template Sra32<16>(V::template Shl32<16>(a)),
                                         V::template Sra32<16>(V::template Shl32<16>(b))));
      } else {
        chroma = V::Load(c + 4 * g);
      }
      chroma = V::Or(V::And(chroma, chromaMask), chromaFill);
      if constexpr (Uyvy)
        V::StorePair(out + 8 * g, V::UnpackLo8(chroma, luma), V::UnpackHi8(chroma, luma));
      else
        V::StorePair(out + 8 * g, V::UnpackLo8(luma, chroma), V::UnpackHi8(luma, chroma));
    }
    PackedSpan<Uyvy, ChromaFormat>(k, y, c, out, whole, groups);
  }
}

// ---------------------------------------------------------------------------
// The table: the vector RGB and packed kernels, the portable planar ones.
// ---------------------------------------------------------------------------

template <class V, bool RedFirst>
void FillRgbEntries(ConversionKernel* t) {
  const ConversionKernel rgb[12] = {
      &ConvertRgbVector<V, Pack555, RedFirst, 1>, &ConvertRgbVector<V, Pack555, RedFirst, 2>,
      &ConvertRgbVector<V, Pack555, RedFirst, 3>, &ConvertRgbVector<V, Pack565, RedFirst, 1>,
      &ConvertRgbVector<V, Pack565, RedFirst, 2>, &ConvertRgbVector<V, Pack565, RedFirst, 3>,
      &ConvertRgbVector<V, Pack24, RedFirst, 1>,  &ConvertRgbVector<V, Pack24, RedFirst, 2>,
      &ConvertRgbVector<V, Pack24, RedFirst, 3>,  &ConvertRgbVector<V, Pack32, RedFirst, 1>,
      &ConvertRgbVector<V, Pack32, RedFirst, 2>,  &ConvertRgbVector<V, Pack32, RedFirst, 3>,
  };
  for (int i = 0; i < 12; ++i) t[i] = rgb[i];
}

template <class V>
ConversionKernelTable MakeVectorConversionTable() {
  ConversionKernelTable t = ConversionKernelsPortable();
  FillRgbEntries<V, false>(t.bgr);
  FillRgbEntries<V, true>(t.rgb);
  const ConversionKernel packed[6] = {
      &ConvertPackedVector<V, false, 1, false>, &ConvertPackedVector<V, false, 2, false>,
      &ConvertPackedVector<V, false, 3, false>, &ConvertPackedVector<V, true, 1, false>,
      &ConvertPackedVector<V, true, 2, false>,  &ConvertPackedVector<V, true, 3, false>,
  };
  for (int i = 0; i < 6; ++i) t.bgr[FamilyYuy2 * 3 + i] = t.rgb[FamilyYuy2 * 3 + i] = packed[i];
  t.yuy2Interlaced = &ConvertPackedVector<V, false, 1, true>;
  t.uyvyInterlaced = &ConvertPackedVector<V, true, 1, true>;
  return t;
}

}  // namespace
}  // namespace orv
