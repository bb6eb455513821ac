// SSE2 building blocks of the reduced-scale inverse transforms (half and
// quarter scale) around the shared first pass and flows (block/idct_sse2.h):
// the line means, the move of kept rows into lanes, the clamp and the cut.
// What a scale does with the eight lines of the vertical pass and with the
// outputs of the horizontal pass stays in its own kernels.
// Internal linkage only (see block/idct_flow.h).
#pragma once

#include <emmintrin.h>

#include <cstdint>

#include "block/idct_flow.h"
#include "block/idct_sse2.h"

namespace orv {
namespace {

// (a + b + 1) >> 1 and (a + b + c + d + 2) >> 2 in the flows' wrapping
// 32-bit arithmetic, the shift arithmetic; for 4 and 8 lanes.
template <class V, class S>
ORV_IDCT_INLINE V ReducedMean2(V a, V b) {
  return (V)((S)(a + b + 1u) >> 1);
}
template <class V, class S>
ORV_IDCT_INLINE V ReducedMean4(V a, V b, V c, V d) {
  return (V)((S)(a + b + c + d + 2u) >> 2);
}

// The horizontal pass's input from four vertical-pass rows of one half h:
// w[r] lanes u = 4h..4h+3 become z[4h + j] lanes r (rows 0..3).
ORV_IDCT_INLINE void ReducedRowsToLanes(const V4u (&w)[4], int h, V4u (&z)[8]) {
  __m128i t[4];
  Transpose4x4Epi32((__m128i)w[0], (__m128i)w[1], (__m128i)w[2], (__m128i)w[3], t);
  ORV_IDCT_UNROLL
  for (int j = 0; j < 4; ++j) z[4 * h + j] = (V4u)t[j];
}

// Both passes of a reduced transform over prescaled input, four lanes at a
// time: the vertical pass runs two flows of four horizontal frequencies, a
// scale's Keep::Rows<fieldRows, V, S>(x, w) makes the four rows the
// horizontal pass takes (as lanes) from the eight lines of a flow, and z[k]
// holds horizontal position k of those rows on return. z must come in zeroed.
struct ReducedSse2Passes {
  template <class Keep, bool low, bool fieldRows>
  static ORV_IDCT_INLINE void Run(const int16_t* in, intptr_t stride, V4u (&z)[8]) {
    V4u x[2][8];
    Sse2FirstPass<low ? IdctInput::PrescaledLow : IdctInput::Prescaled>(in, stride, x);
    ORV_IDCT_UNROLL
    for (int h = 0; h < (low ? 1 : 2); ++h) {
      V4u w[4];
      Keep::template Rows<fieldRows, V4u, V4i>(x[h], w);
      ReducedRowsToLanes(w, h, z);
    }
    Sse2Flow<low>(z);
  }
};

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
