// SSE2 building blocks of the reduced-scale inverse transforms (half and
// quarter scale): the vertical pass, four horizontal frequencies per vector,
// and the one-dimensional flows, exactly as the portable kernels run them
// one lane at a time (block/idct_flow.h). What a scale does with the eight
// lines of the vertical pass (its line means) and with the outputs of the
// horizontal pass stays in its own kernels.
// Internal linkage only (see block/idct_flow.h).
#pragma once

#include <emmintrin.h>

#include <cstdint>

#include "block/idct_flow.h"
#include "block/idct_sse2.h"

namespace orv {
namespace {

// The top-left 4 x 4 prescaled values doubled, x[v] lanes u = 0..3 (v < 4).
ORV_IDCT_INLINE void ReducedLoadLow(const int16_t* in, intptr_t stride, V4u (&x)[8]) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i g0 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in));
  const __m128i g1 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + stride));
  const __m128i g2 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + 2 * stride));
  const __m128i g3 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + 3 * stride));
  const __m128i a0 = _mm_unpacklo_epi16(g0, g1);
  const __m128i a1 = _mm_unpacklo_epi16(g2, g3);
  const __m128i v01 = _mm_unpacklo_epi32(a0, a1);  // v = 0 and 1, lanes u
  const __m128i v23 = _mm_unpackhi_epi32(a0, a1);  // v = 2 and 3
  // Each value in the upper half of a lane, then shifted down doubled.
  x[0] = (V4u)_mm_srai_epi32(_mm_unpacklo_epi16(zero, v01), 15);
  x[1] = (V4u)_mm_srai_epi32(_mm_unpackhi_epi16(zero, v01), 15);
  x[2] = (V4u)_mm_srai_epi32(_mm_unpacklo_epi16(zero, v23), 15);
  x[3] = (V4u)_mm_srai_epi32(_mm_unpackhi_epi16(zero, v23), 15);
}

// The vertical pass over prescaled input (group u at u x stride, value v of
// a group at v): x[h][r] holds line r (0..7) of horizontal frequencies
// u = 4h..4h+3, one per lane. `low` reads only the top-left 4 x 4 values
// and fills x[0] alone (horizontal frequencies 4..7 are zero).
template <bool low>
ORV_IDCT_INLINE void ReducedVerticalPass(const int16_t* in, intptr_t stride, V4u (&x)[2][8]) {
  const __m128i zero = _mm_setzero_si128();
  if constexpr (low) {
    ReducedLoadLow(in, stride, x[0]);
    Sse2Flow<true>(x[0]);
  } else {
    __m128i g[8];
    LoadTransposed(in, stride, g);  // g[v]: lanes u = 0..7
    ORV_IDCT_UNROLL
    for (int v = 0; v < 8; ++v) {
      x[0][v] = (V4u)_mm_srai_epi32(_mm_unpacklo_epi16(zero, g[v]), 15);
      x[1][v] = (V4u)_mm_srai_epi32(_mm_unpackhi_epi16(zero, g[v]), 15);
    }
    Sse2Flow<false>(x[0]);
    Sse2Flow<false>(x[1]);
  }
}

// (a + b + 1) >> 1 and (a + b + c + d + 2) >> 2 in the flows' wrapping
// 32-bit arithmetic, the shift arithmetic.
ORV_IDCT_INLINE V4u ReducedMean2(V4u a, V4u b) { return (V4u)((V4i)(a + b + 1u) >> 1); }
ORV_IDCT_INLINE V4u ReducedMean4(V4u a, V4u b, V4u c, V4u d) {
  return (V4u)((V4i)(a + b + c + d + 2u) >> 2);
}

// The horizontal pass's input from four vertical-pass rows of one half h:
// w[r] lanes u = 4h..4h+3 become z[4h + j] lanes r (rows 0..3).
ORV_IDCT_INLINE void ReducedRowsToLanes(const V4u (&w)[4], int h, V4u (&z)[8]) {
  __m128i t[4];
  Transpose4x4Epi32((__m128i)w[0], (__m128i)w[1], (__m128i)w[2], (__m128i)w[3], t);
  ORV_IDCT_UNROLL
  for (int j = 0; j < 4; ++j) z[4 * h + j] = (V4u)t[j];
}

// max(0, min(x, 255)) of signed 32-bit lanes.
ORV_IDCT_INLINE __m128i ReducedClamp255(__m128i x) {
  x = _mm_andnot_si128(_mm_srai_epi32(x, 31), x);
  const __m128i k255 = _mm_set1_epi32(255);
  const __m128i t = _mm_sub_epi32(x, k255);
  return _mm_add_epi32(k255, _mm_and_si128(t, _mm_srai_epi32(t, 31)));
}

// The low 16 bits of each lane, sign-extended.
ORV_IDCT_INLINE __m128i ReducedLow16(__m128i x) { return _mm_srai_epi32(_mm_slli_epi32(x, 16), 16); }

}  // namespace
}  // namespace orv
