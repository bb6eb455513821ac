// The quarter-scale vector kernels around the vector passes of a reduced
// transform: the kept rows, the four-output sums, the clamps and cuts and
// the stores of the puts and residuals, shared by the SSE2 and AVX2 kernels
// (recon/quarter/quarter_idct_sse2.cpp, quarter_idct_avx2.cpp), which
// differ only in the passes T (ReducedSse2Passes, ReducedAvx2Passes).
//
// Internal linkage only, included by those files alone (see
// block/idct_flow.h).
#pragma once

#include <emmintrin.h>

#include <cstdint>
#include <cstring>

#include "block/idct_flow.h"
#include "block/idct_functions.h"
#include "recon/quarter/quarter_idct.h"
#include "recon/reduced_idct_sse2.h"

namespace orv {
namespace {

// The two kept rows, each the mean of four lines of one field: 0-3 and
// 4-7 for field rows, the even and the odd lines for frame rows. The
// horizontal pass's idle lanes (2 and 3) repeat them rather than hold
// zeros: their results are never read, and the zeroing moves the compiler
// would make of them are not decoded by every tool (valgrind).
struct QuarterKeep {
  template <bool fieldRows, class V, class S>
  static ORV_IDCT_INLINE void Rows(const V (&x)[8], V (&w)[4]) {
    if constexpr (fieldRows) {
      w[0] = ReducedMean4<V, S>(x[0], x[1], x[2], x[3]);
      w[1] = ReducedMean4<V, S>(x[4], x[5], x[6], x[7]);
    } else {
      w[0] = ReducedMean4<V, S>(x[0], x[2], x[4], x[6]);
      w[1] = ReducedMean4<V, S>(x[1], x[3], x[5], x[7]);
    }
    w[2] = w[0];
    w[3] = w[1];
  }
};

// The reduced samples before the clamp or the 16-bit cut, interleaved:
// lanes (row 0 column 0, row 0 column 1, row 1 column 0, row 1 column 1).
// The horizontal pass sums four outputs, descales once and averages.
template <class T, bool low, bool fieldRows>
ORV_IDCT_INLINE __m128i Transform(const int16_t* in, intptr_t stride) {
  V4u z[8] = {};
  T::template Run<QuarterKeep, low, fieldRows>(in, stride, z);
  const V4u s0 = z[0] + z[1] + z[2] + z[3];
  const V4u s1 = z[4] + z[5] + z[6] + z[7];
  const __m128i o0 = (__m128i)((V4i)(RoundShift<5, V4u, V4i>(s0) + 2u) >> 2);
  const __m128i o1 = (__m128i)((V4i)(RoundShift<5, V4u, V4i>(s1) + 2u) >> 2);
  return _mm_unpacklo_epi32(o0, o1);
}

// The four samples as bytes 0..3 of a word (row 0's two, then row 1's).
template <class T, bool low, bool fieldRows>
ORV_IDCT_INLINE uint32_t PutSamples(const int16_t* in) {
  const __m128i o = Transform<T, low, fieldRows>(in, 8);
  const __m128i words = _mm_packs_epi32(o, o);  // saturating twice clamps to 0..255
  return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
}

template <class T, bool low, bool fieldRows>
void PutLuma(const int16_t* coefficients, uint8_t* destination, int pitch) {
  const uint32_t s = PutSamples<T, low, fieldRows>(coefficients);
  const uint16_t row0 = static_cast<uint16_t>(s), row1 = static_cast<uint16_t>(s >> 16);
  std::memcpy(destination, &row0, 2);
  std::memcpy(destination + static_cast<intptr_t>(pitch), &row1, 2);
}

template <class T, bool low, bool fieldRows>
void PutChroma(const int16_t* coefficients, uint8_t* destination, int pitch) {
  const uint32_t s = PutSamples<T, low, fieldRows>(coefficients);
  uint8_t* row1 = destination + static_cast<intptr_t>(pitch);
  destination[0] = static_cast<uint8_t>(s);
  destination[2] = static_cast<uint8_t>(s >> 8);
  row1[0] = static_cast<uint8_t>(s >> 16);
  row1[2] = static_cast<uint8_t>(s >> 24);
}

template <class T, bool low, bool fieldRows, bool interleave>
ORV_IDCT_INLINE void ResidualRows(const int16_t* block, int16_t* residual) {
  const __m128i o = ReducedLow16(Transform<T, low, fieldRows>(block, interleave ? 16 : 8));
  const __m128i words = _mm_packs_epi32(o, o);
  const uint32_t row0 = static_cast<uint32_t>(_mm_cvtsi128_si32(words));
  const uint32_t row1 = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(words, 4)));
  std::memcpy(residual, &row0, 4);
  std::memcpy(residual + (interleave ? 4 : 2), &row1, 4);
}

// One body per layout, so that the loads and stores take constant offsets.
template <class T, bool low, bool fieldRows>
void Residual(uintptr_t coefficients, int16_t* residual) {
  const int16_t* block = IdctBlockCoefficients(coefficients);
  if (IdctBlockInterleaved(coefficients)) {
    ResidualRows<T, low, fieldRows, true>(block, residual);
  } else {
    ResidualRows<T, low, fieldRows, false>(block, residual);
  }
}

template <class T>
constexpr QuarterIdctKernels QuarterVectorKernels() {
  return QuarterIdctKernels{
      {PutLuma<T, false, false>, PutLuma<T, true, false>, PutLuma<T, false, true>, PutLuma<T, true, true>,
       PutChroma<T, false, false>, PutChroma<T, true, false>, PutChroma<T, false, true>, PutChroma<T, true, true>},
      {Residual<T, false, false>, Residual<T, true, false>, Residual<T, false, true>, Residual<T, true, true>},
      {IdctPutLumaDc_Quarter, IdctPutChromaDc_Quarter},
      IdctResidualDc_Quarter,
  };
}

}  // namespace
}  // namespace orv
