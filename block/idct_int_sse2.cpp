// SSE2 integer inverse DCTs: the portable transform four lanes at a time.
//
// Lanes are 32-bit, so every intermediate keeps its full width, and the
// 32-bit products are formed exactly modulo 2^32 from 16-bit multiplies
// (SSE2 has no 32-bit low multiply), which keeps the wrap-around of extreme
// inputs identical to the portable code.
#include <emmintrin.h>

#include "block/idct_functions.h"
#include "block/idct_flow.h"
#include "block/idct_int_vector.h"
#include "block/idct_sse2.h"
#include "block/idct_tables.h"

namespace orv {

namespace {

// Pass 2 and the final rounding from the first pass's output: y[h][r] holds
// T[r][4h..4h+3]. Leaves w[h][c] = rows 4h..4h+3 of output column c.
template <bool low>
ORV_IDCT_INLINE void SecondPass(__m128i (&y)[2][8], __m128i (&w)[2][8]) {
  constexpr int halves = low ? 1 : 2;  // horizontal frequencies 0..3 only
  ORV_IDCT_UNROLL
  for (int rh = 0; rh < 2; ++rh) {
    __m128i z[8] = {};
    ORV_IDCT_UNROLL
    for (int uh = 0; uh < halves; ++uh) {
      Transpose4x4Epi32(y[uh][4 * rh], y[uh][4 * rh + 1], y[uh][4 * rh + 2], y[uh][4 * rh + 3], z + 4 * uh);
    }
    V4u x[8];
    ORV_IDCT_UNROLL
    for (int u = 0; u < 8; ++u) x[u] = (V4u)z[u];
    Sse2Flow<low>(x);
    ORV_IDCT_UNROLL
    for (int c = 0; c < 8; ++c) w[rh][c] = (__m128i)RoundShift<5, V4u, V4i>(x[c]);
  }
}

// The whole transform: w[h][c] is rnd(y, 5) of rows 4h..4h+3, column c.
template <IdctInput kind>
ORV_IDCT_INLINE void Transform(const int16_t* in, intptr_t stride, __m128i (&w)[2][8]) {
  constexpr bool low = kind == IdctInput::PrescaledLow;
  V4u x[2][8];
  Sse2FirstPass<kind>(in, stride, x);
  __m128i y[2][8];
  ORV_IDCT_UNROLL
  for (int h = 0; h < (low ? 1 : 2); ++h) {
    ORV_IDCT_UNROLL
    for (int r = 0; r < 8; ++r) y[h][r] = (__m128i)x[h][r];
  }
  SecondPass<low>(y, w);
}

// The kernels of this instruction set, as FillIdctIntVector takes them.
struct Sse2Kernels {
  template <IdctInput kind>
  static void PutLuma(const int16_t* coefficients, uint8_t* destination, int pitch) {
    __m128i w[2][8];
    Transform<kind>(coefficients, 8, w);
    StorePutLuma(w, destination, pitch);
  }

  template <IdctInput kind>
  static void PutChroma(const int16_t* coefficients, uint8_t* destination, int pitch) {
    __m128i w[2][8];
    Transform<kind>(coefficients, 8, w);
    StorePutChroma(w, destination, pitch);
  }

  template <IdctInput kind>
  static void Residual(uintptr_t block) {
    int16_t* p = IdctBlockCoefficients(block);
    const intptr_t stride = intptr_t{8} << IdctBlockInterleaved(block);
    __m128i w[2][8];
    Transform<kind>(p, stride, w);
    StoreResidual(w, p, stride);
  }

  template <IdctInput kind>
  static ORV_IDCT_INLINE void TransformBytes(const int16_t* in, __m128i (&bytes)[4]) {
    __m128i w[2][8];
    Transform<kind>(in, 8, w);
    __m128i rows[8];
    PackRows<false>(w, rows);
    ORV_IDCT_UNROLL
    for (int h = 0; h < 4; ++h) bytes[h] = _mm_packus_epi16(rows[2 * h], rows[2 * h + 1]);
  }

  static void PrescaleResidual(const int16_t* coefficients, int16_t* destination, int pitch) {
    __m128i w[2][8];
    Transform<IdctInput::True>(coefficients, 8, w);
    StoreResidual(w, destination, pitch);
  }
};

}  // namespace

void FillIdctIntSse2(IdctFunctions& table) { FillIdctIntVector<Sse2Kernels>(table); }

}  // namespace orv
