// The half-scale vector kernels around the vector passes of a reduced
// transform: the kept rows, the column pairs, the clamps and cuts, and the
// stores of the puts and residuals, shared by the SSE2 and AVX2 kernels
// (recon/half/idct_half_sse2.cpp, idct_half_avx2.cpp), which differ only in
// the passes T (ReducedSse2Passes, ReducedAvx2Passes).
//
// Internal linkage only, included by those files alone (see
// block/idct_flow.h).
#pragma once

#include <emmintrin.h>

#include <cstdint>
#include <cstring>

#include "block/idct_flow.h"
#include "block/idct_functions.h"
#include "recon/half/idct_half.h"
#include "recon/reduced_idct_sse2.h"

namespace orv {
namespace {

// The four kept rows, each the rounded mean of two lines of one field:
// 0/1, 2/3, 4/5, 6/7 for field rows, 0/2, 1/3, 4/6, 5/7 for frame rows.
struct HalfKeep {
  template <bool fieldRows, class V, class S>
  static ORV_IDCT_INLINE void Rows(const V (&x)[8], V (&w)[4]) {
    if constexpr (fieldRows) {
      w[0] = ReducedMean2<V, S>(x[0], x[1]);
      w[1] = ReducedMean2<V, S>(x[2], x[3]);
      w[2] = ReducedMean2<V, S>(x[4], x[5]);
      w[3] = ReducedMean2<V, S>(x[6], x[7]);
    } else {
      w[0] = ReducedMean2<V, S>(x[0], x[2]);
      w[1] = ReducedMean2<V, S>(x[1], x[3]);
      w[2] = ReducedMean2<V, S>(x[4], x[6]);
      w[3] = ReducedMean2<V, S>(x[5], x[7]);
    }
  }
};

// d[k] lanes r: rnd(x, 5) of horizontal position k (0..7) of reduced row r
// (0..3), before the columns are paired.
template <class T, bool low, bool fieldRows>
ORV_IDCT_INLINE void Transform(const int16_t* in, intptr_t stride, __m128i (&d)[8]) {
  V4u z[8] = {};
  T::template Run<HalfKeep, low, fieldRows>(in, stride, z);
  ORV_IDCT_UNROLL
  for (int k = 0; k < 8; ++k) d[k] = (__m128i)RoundShift<5, V4u, V4i>(z[k]);
}

// Output column c pairs (d[first], d[second]): (0, 1), (3, 2), (4, 5), (7, 6).
constexpr int kFirst[4] = {0, 3, 4, 7};
constexpr int kSecond[4] = {1, 2, 5, 6};

// (a + b + 1) >> 1, wrapping.
ORV_IDCT_INLINE __m128i Halve(__m128i a, __m128i b) {
  return _mm_srai_epi32(_mm_add_epi32(_mm_add_epi32(a, b), _mm_set1_epi32(1)), 1);
}

// The 16 samples of a put, row r's four at bytes 4r..4r+3.
template <class T, bool low, bool fieldRows>
ORV_IDCT_INLINE __m128i PutSamples(const int16_t* in) {
  __m128i d[8];
  Transform<T, low, fieldRows>(in, 8, d);
  __m128i o[4];
  ORV_IDCT_UNROLL
  for (int c = 0; c < 4; ++c) o[c] = Halve(ReducedClamp255(d[kFirst[c]]), d[kSecond[c]]);
  // Saturating to 16 and then to 8 bits clamps to 0..255.
  const __m128i b = _mm_packus_epi16(_mm_packs_epi32(o[0], o[1]), _mm_packs_epi32(o[2], o[3]));
  // b holds column c's four rows at bytes 4c..4c+3; two interleaves transpose.
  const __m128i t = _mm_unpacklo_epi8(b, _mm_srli_si128(b, 8));
  return _mm_unpacklo_epi8(t, _mm_srli_si128(t, 8));
}

ORV_IDCT_INLINE void StoreRow4(uint8_t* row, __m128i v) {
  const uint32_t word = static_cast<uint32_t>(_mm_cvtsi128_si32(v));
  std::memcpy(row, &word, 4);
}

template <class T, bool low, bool fieldRows>
int PutLuma(const int16_t* coefficients, uint8_t* destination, int32_t pitch) {
  const __m128i s = PutSamples<T, low, fieldRows>(coefficients);
  const intptr_t p = pitch;
  StoreRow4(destination, s);
  StoreRow4(destination + p, _mm_srli_si128(s, 4));
  StoreRow4(destination + 2 * p, _mm_srli_si128(s, 8));
  StoreRow4(destination + 3 * p, _mm_srli_si128(s, 12));
  return 0;
}

// Our samples at the even bytes 0, 2, 4, 6 of a row; the odd bytes 1, 3, 5
// (the other component of the same positions) are rewritten as they were.
// The row goes through two overlapping 4-byte windows over bytes 0..6 only:
// byte 7 is the first byte of the next pair of the other component, which
// may belong to another macroblock that another worker is writing.
ORV_IDCT_INLINE void MergeChromaRow4(uint8_t* row, __m128i samples) {
  const __m128i oddMask = _mm_set1_epi16(static_cast<short>(0xFF00));
  uint32_t low, high;
  std::memcpy(&low, row, 4);
  std::memcpy(&high, row + 3, 4);
  const __m128i old = _mm_or_si128(_mm_cvtsi32_si128(static_cast<int>(low)),
                                   _mm_slli_si128(_mm_cvtsi32_si128(static_cast<int>(high)), 3));
  const __m128i merged = _mm_or_si128(_mm_and_si128(old, oddMask), samples);
  low = static_cast<uint32_t>(_mm_cvtsi128_si32(merged));
  high = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(merged, 3)));
  std::memcpy(row + 3, &high, 4);
  std::memcpy(row, &low, 4);
}

template <class T, bool low, bool fieldRows>
int PutChroma(const int16_t* coefficients, uint8_t* destination, int32_t pitch) {
  const __m128i s = PutSamples<T, low, fieldRows>(coefficients);
  const __m128i zero = _mm_setzero_si128();
  const __m128i rows01 = _mm_unpacklo_epi8(s, zero);
  const __m128i rows23 = _mm_unpackhi_epi8(s, zero);
  const intptr_t p = pitch;
  MergeChromaRow4(destination, rows01);
  MergeChromaRow4(destination + p, _mm_srli_si128(rows01, 8));
  MergeChromaRow4(destination + 2 * p, rows23);
  MergeChromaRow4(destination + 3 * p, _mm_srli_si128(rows23, 8));
  return 0;
}

template <class T, bool low, bool fieldRows, bool interleaved>
ORV_IDCT_INLINE void ResidualRows(const int16_t* in, int16_t* residual) {
  __m128i d[8];
  Transform<T, low, fieldRows>(in, interleaved ? 16 : 8, d);
  __m128i o[4];
  ORV_IDCT_UNROLL
  for (int c = 0; c < 4; ++c) o[c] = ReducedLow16(Halve(ReducedLow16(d[kFirst[c]]), d[kSecond[c]]));
  const __m128i p01 = _mm_packs_epi32(o[0], o[1]);  // columns 0 and 1, rows 0..3 each
  const __m128i p23 = _mm_packs_epi32(o[2], o[3]);
  const __m128i a = _mm_unpacklo_epi16(p01, p23);
  const __m128i b = _mm_unpackhi_epi16(p01, p23);
  const __m128i rows01 = _mm_unpacklo_epi16(a, b);
  const __m128i rows23 = _mm_unpackhi_epi16(a, b);
  const intptr_t stride = interleaved ? 8 : 4;
  _mm_storel_epi64(reinterpret_cast<__m128i*>(residual), rows01);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(residual + stride), _mm_unpackhi_epi64(rows01, rows01));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(residual + 2 * stride), rows23);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(residual + 3 * stride), _mm_unpackhi_epi64(rows23, rows23));
}

// One body per layout, so that the loads and stores take constant offsets.
template <class T, bool low, bool fieldRows>
void Residual(uintptr_t block, int16_t* residual) {
  const int16_t* in = IdctBlockCoefficients(block);
  if (IdctBlockInterleaved(block)) {
    ResidualRows<T, low, fieldRows, true>(in, residual);
  } else {
    ResidualRows<T, low, fieldRows, false>(in, residual);
  }
}

template <class T>
constexpr HalfIdctKernels HalfVectorKernels() {
  return HalfIdctKernels{
      {PutLuma<T, false, false>, PutLuma<T, true, false>, PutLuma<T, false, true>, PutLuma<T, true, true>,
       PutChroma<T, false, false>, PutChroma<T, true, false>, PutChroma<T, false, true>, PutChroma<T, true, true>},
      {Residual<T, false, false>, Residual<T, true, false>, Residual<T, false, true>, Residual<T, true, true>},
      {IdctPutLumaDc_Half, IdctPutChromaDc_Half},
      IdctResidualDc_Half,
  };
}

}  // namespace
}  // namespace orv
