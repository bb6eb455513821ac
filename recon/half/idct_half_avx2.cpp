// AVX2 twins of the half-scale inverse transforms (recon/half/idct_half.h):
// the vertical pass runs one flow over all eight horizontal frequencies, and
// both passes use the 32-bit low multiply that SSE2 lacks; the column pairs
// and stores are the SSE2 kernels' (recon/half/idct_half_vector.h). Chosen
// at run time when the processor has AVX2.
//
// The build compiles this whole file for AVX2. Its kernels have internal
// linkage and the one exported function, which hands out the table, is
// called only once the processor is known to have AVX2.
#include <immintrin.h>

#include <cstdint>
#include <cstring>

#include "recon/half/idct_half.h"

#include "block/idct_flow.h"
#include "block/idct_sse2.h"
#include "recon/half/idct_half_vector.h"
#include "recon/reduced_idct_sse2.h"

namespace orv {
namespace {

typedef uint32_t V8u __attribute__((vector_size(32)));
typedef int32_t V8i __attribute__((vector_size(32)));

template <class V, class S>
ORV_IDCT_INLINE V Mean2(V a, V b) {
  return (V)((S)(a + b + 1u) >> 1);
}

// The four kept rows from the eight lines of a vertical pass.
template <bool fieldRows, class V, class S>
ORV_IDCT_INLINE void KeptRows(const V (&x)[8], V (&w)[4]) {
  if constexpr (fieldRows) {
    w[0] = Mean2<V, S>(x[0], x[1]);
    w[1] = Mean2<V, S>(x[2], x[3]);
    w[2] = Mean2<V, S>(x[4], x[5]);
    w[3] = Mean2<V, S>(x[6], x[7]);
  } else {
    w[0] = Mean2<V, S>(x[0], x[2]);
    w[1] = Mean2<V, S>(x[1], x[3]);
    w[2] = Mean2<V, S>(x[4], x[6]);
    w[3] = Mean2<V, S>(x[5], x[7]);
  }
}

struct Avx2Transform {
  // d[k] lanes r: rnd(x, 5) of horizontal position k (0..7) of reduced row r.
  template <bool low, bool fieldRows>
  static ORV_IDCT_INLINE void Transform(const int16_t* in, intptr_t stride, __m128i (&d)[8]) {
    V4u z[8] = {};
    if constexpr (low) {
      V4u x[8] = {};
      LoadLowDoubled(in, stride, x);
      IntFlowLow<V4u, V4i, PlainMultiply>(x);
      V4u w[4];
      KeptRows<fieldRows, V4u, V4i>(x, w);
      ReducedRowsToLanes(w, 0, z);
      IntFlowLow<V4u, V4i, PlainMultiply>(z);
    } else {
      __m128i g[8];
      LoadTransposed(in, stride, g);  // g[v]: lanes u = 0..7
      V8u x[8];
      ORV_IDCT_UNROLL
      for (int v = 0; v < 8; ++v) x[v] = (V8u)_mm256_slli_epi32(_mm256_cvtepi16_epi32(g[v]), 1);
      IntFlow<V8u, V8i, PlainMultiply>(x);
      V8u w[4];
      KeptRows<fieldRows, V8u, V8i>(x, w);
      V4u lower[4], upper[4];
      ORV_IDCT_UNROLL
      for (int r = 0; r < 4; ++r) {
        lower[r] = (V4u)_mm256_castsi256_si128((__m256i)w[r]);
        upper[r] = (V4u)_mm256_extracti128_si256((__m256i)w[r], 1);
      }
      ReducedRowsToLanes(lower, 0, z);
      ReducedRowsToLanes(upper, 1, z);
      IntFlow<V4u, V4i, PlainMultiply>(z);
    }
    ORV_IDCT_UNROLL
    for (int k = 0; k < 8; ++k) d[k] = (__m128i)RoundShift<5, V4u, V4i>(z[k]);
  }
};

constexpr HalfIdctKernels kAvx2 = HalfVectorKernels<Avx2Transform>();

}  // namespace

const HalfIdctKernels& HalfIdctKernelsAvx2() { return kAvx2; }

}  // namespace orv
