// AVX2 passes of the reduced-scale inverse transforms (half and quarter
// scale): the vertical pass runs one flow over all eight horizontal
// frequencies, and both passes use the 32-bit low multiply that SSE2 lacks,
// their multipliers and biases read from the constant table.
// The contract is that of ReducedSse2Passes (recon/reduced_idct_sse2.h).
//
// Internal linkage only, included by files compiled whole for AVX2 alone
// (see block/idct_flow.h).
#pragma once

#include <immintrin.h>

#include <cstdint>

#include "block/idct_flow.h"
#include "block/idct_memory_constants.h"
#include "block/idct_sse2.h"
#include "recon/reduced_idct_sse2.h"

namespace orv {
namespace {

typedef uint32_t V8u __attribute__((vector_size(32)));
typedef int32_t V8i __attribute__((vector_size(32)));

struct ReducedAvx2Passes {
  template <class Keep, bool low, bool fieldRows>
  static ORV_IDCT_INLINE void Run(const int16_t* in, intptr_t stride, V4u (&z)[8]) {
    if constexpr (low) {
      V4u x[8] = {};
      LoadLowDoubled(in, stride, x);
      IntFlowLow<V4u, V4i, MemoryConstants>(x);
      V4u w[4];
      Keep::template Rows<fieldRows, V4u, V4i>(x, w);
      ReducedRowsToLanes(w, 0, z);
      IntFlowLow<V4u, V4i, MemoryConstants>(z);
    } else {
      __m128i g[8];
      LoadTransposed(in, stride, g);  // g[v]: lanes u = 0..7
      V8u x[8];
      ORV_IDCT_UNROLL
      for (int v = 0; v < 8; ++v) x[v] = (V8u)_mm256_slli_epi32(_mm256_cvtepi16_epi32(g[v]), 1);
      IntFlow<V8u, V8i, MemoryConstants>(x);
      V8u w[4];
      Keep::template Rows<fieldRows, V8u, V8i>(x, w);
      V4u lower[4], upper[4];
      ORV_IDCT_UNROLL
      for (int r = 0; r < 4; ++r) {
        lower[r] = (V4u)_mm256_castsi256_si128((__m256i)w[r]);
        upper[r] = (V4u)_mm256_extracti128_si256((__m256i)w[r], 1);
      }
      ReducedRowsToLanes(lower, 0, z);
      ReducedRowsToLanes(upper, 1, z);
      IntFlow<V4u, V4i, MemoryConstants>(z);
    }
  }
};

}  // namespace
}  // namespace orv
