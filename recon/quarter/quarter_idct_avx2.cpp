// AVX2 twins of the quarter-scale inverse transforms
// (recon/quarter/quarter_idct.h): the vertical pass runs one flow over all
// eight horizontal frequencies, and both passes use the 32-bit low multiply
// that SSE2 lacks; the clamps and stores are the SSE2 kernels'
// (recon/quarter/quarter_idct_vector.h). Chosen at run time when the
// processor has AVX2. The horizontal pass's idle lanes (2 and 3) repeat the
// two kept rows rather than zeros: their results are never read, and the
// zeroing moves the compiler would make of them are not decoded by every
// tool (valgrind).
//
// The build compiles this whole file for AVX2. Its kernels have internal
// linkage and the one exported function, which hands out the table, is
// called only once the processor is known to have AVX2.
#include <immintrin.h>

#include <cstdint>
#include <cstring>

#include "recon/quarter/quarter_idct.h"

#include "block/idct_flow.h"
#include "block/idct_sse2.h"
#include "recon/quarter/quarter_idct_vector.h"
#include "recon/reduced_idct_sse2.h"

namespace orv {
namespace {

typedef uint32_t V8u __attribute__((vector_size(32)));
typedef int32_t V8i __attribute__((vector_size(32)));

template <class V, class S>
ORV_IDCT_INLINE V Mean4(V a, V b, V c, V d) {
  return (V)((S)(a + b + c + d + 2u) >> 2);
}

// The two kept rows from the eight lines of a vertical pass.
template <bool fieldRows, class V, class S>
ORV_IDCT_INLINE void KeptRows(const V (&x)[8], V (&w)[2]) {
  if constexpr (fieldRows) {
    w[0] = Mean4<V, S>(x[0], x[1], x[2], x[3]);
    w[1] = Mean4<V, S>(x[4], x[5], x[6], x[7]);
  } else {
    w[0] = Mean4<V, S>(x[0], x[2], x[4], x[6]);
    w[1] = Mean4<V, S>(x[1], x[3], x[5], x[7]);
  }
}

struct Avx2Transform {
  // The reduced samples before the clamp or the 16-bit cut, interleaved:
  // lanes (row 0 column 0, row 0 column 1, row 1 column 0, row 1 column 1).
  template <bool low, bool fieldRows>
  static ORV_IDCT_INLINE __m128i Transform(const int16_t* in, intptr_t stride) {
    V4u z[8] = {};
    if constexpr (low) {
      V4u x[8] = {};
      LoadLowDoubled(in, stride, x);
      IntFlowLow<V4u, V4i, PlainMultiply>(x);
      V4u kept[2];
      KeptRows<fieldRows, V4u, V4i>(x, kept);
      const V4u w[4] = {kept[0], kept[1], kept[0], kept[1]};  // lanes 2 and 3 idle
      ReducedRowsToLanes(w, 0, z);
      IntFlowLow<V4u, V4i, PlainMultiply>(z);
    } else {
      __m128i g[8];
      LoadTransposed(in, stride, g);  // g[v]: lanes u = 0..7
      V8u x[8];
      ORV_IDCT_UNROLL
      for (int v = 0; v < 8; ++v) x[v] = (V8u)_mm256_slli_epi32(_mm256_cvtepi16_epi32(g[v]), 1);
      IntFlow<V8u, V8i, PlainMultiply>(x);
      V8u kept[2];
      KeptRows<fieldRows, V8u, V8i>(x, kept);
      const V4u lower0 = (V4u)_mm256_castsi256_si128((__m256i)kept[0]);
      const V4u lower1 = (V4u)_mm256_castsi256_si128((__m256i)kept[1]);
      const V4u upper0 = (V4u)_mm256_extracti128_si256((__m256i)kept[0], 1);
      const V4u upper1 = (V4u)_mm256_extracti128_si256((__m256i)kept[1], 1);
      const V4u lower[4] = {lower0, lower1, lower0, lower1};  // lanes 2 and 3 idle
      const V4u upper[4] = {upper0, upper1, upper0, upper1};
      ReducedRowsToLanes(lower, 0, z);
      ReducedRowsToLanes(upper, 1, z);
      IntFlow<V4u, V4i, PlainMultiply>(z);
    }
    const V4u s0 = z[0] + z[1] + z[2] + z[3];
    const V4u s1 = z[4] + z[5] + z[6] + z[7];
    const __m128i o0 = (__m128i)((V4i)(RoundShift<5, V4u, V4i>(s0) + 2u) >> 2);
    const __m128i o1 = (__m128i)((V4i)(RoundShift<5, V4u, V4i>(s1) + 2u) >> 2);
    return _mm_unpacklo_epi32(o0, o1);
  }
};

constexpr QuarterIdctKernels kAvx2 = QuarterVectorKernels<Avx2Transform>();

}  // namespace

const QuarterIdctKernels& QuarterIdctKernelsAvx2() { return kAvx2; }

}  // namespace orv
