// SSE2 floating-point inverse DCT: the portable transform four lanes at a
// time. Every lane runs the same single-precision operations in the same
// order as the portable code, and the final rounding uses the same two
// double-precision additions, so the results are identical.
#include <emmintrin.h>

#include "block/idct_functions.h"
#include "block/idct_flow.h"
#include "block/idct_sse2.h"
#include "block/idct_tables.h"

namespace orv {

namespace {

// y / 16 rounded as the portable RoundOutput does, four lanes.
ORV_IDCT_INLINE __m128i RoundOutput(V4f y) {
  const __m128 scaled = (__m128)(y * 0.0625f);
  const __m128d bias = _mm_set1_pd(1e-7);
  const __m128d magic = _mm_set1_pd(6755399441055744.0);
  const __m128d lo = _mm_add_pd(_mm_add_pd(_mm_cvtps_pd(scaled), bias), magic);
  const __m128d hi = _mm_add_pd(_mm_add_pd(_mm_cvtps_pd(_mm_movehl_ps(scaled, scaled)), bias), magic);
  // The low 32 bits of each double.
  return _mm_castps_si128(_mm_shuffle_ps(_mm_castpd_ps(lo), _mm_castpd_ps(hi), _MM_SHUFFLE(2, 0, 2, 0)));
}

ORV_IDCT_INLINE void Transform(const int16_t* in, intptr_t stride, __m128i (&w)[2][8]) {
  const __m128i zero = _mm_setzero_si128();
  __m128i g[8];
  LoadTransposed(in, stride, g);  // g[v]: lanes u = 0..7
  V4f x[2][8];
  ORV_IDCT_UNROLL
  for (int v = 0; v < 8; ++v) {
    // The prescale table is symmetric: row v holds the factors of lanes u.
    const V4f p0 = (V4f)_mm_load_ps(AanPrescaleTable.data() + 8 * v);
    const V4f p1 = (V4f)_mm_load_ps(AanPrescaleTable.data() + 8 * v + 4);
    x[0][v] = (V4f)_mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(zero, g[v]), 16)) * p0;
    x[1][v] = (V4f)_mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpackhi_epi16(zero, g[v]), 16)) * p1;
  }
  __m128i y[2][8];
  ORV_IDCT_UNROLL
  for (int h = 0; h < 2; ++h) {
    FloatFlow<V4f>(x[h]);
    ORV_IDCT_UNROLL
    for (int r = 0; r < 8; ++r) y[h][r] = (__m128i)x[h][r];
  }
  ORV_IDCT_UNROLL
  for (int rh = 0; rh < 2; ++rh) {
    __m128i z[8];
    ORV_IDCT_UNROLL
    for (int uh = 0; uh < 2; ++uh) {
      Transpose4x4Epi32(y[uh][4 * rh], y[uh][4 * rh + 1], y[uh][4 * rh + 2], y[uh][4 * rh + 3], z + 4 * uh);
    }
    V4f t[8];
    ORV_IDCT_UNROLL
    for (int u = 0; u < 8; ++u) t[u] = (V4f)z[u];
    FloatFlow<V4f>(t);
    ORV_IDCT_UNROLL
    for (int c = 0; c < 8; ++c) w[rh][c] = RoundOutput(t[c]);
  }
}

void PutLuma(const int16_t* coefficients, uint8_t* destination, int pitch) {
  __m128i w[2][8];
  Transform(coefficients, 8, w);
  StorePutLuma(w, destination, pitch);
}

void PutChroma(const int16_t* coefficients, uint8_t* destination, int pitch) {
  __m128i w[2][8];
  Transform(coefficients, 8, w);
  StorePutChroma(w, destination, pitch);
}

void InPlace(uintptr_t block) {
  int16_t* p = IdctBlockCoefficients(block);
  const intptr_t stride = IdctBlockInterleaved(block) ? 16 : 8;
  __m128i w[2][8];
  Transform(p, stride, w);
  StoreResidual(w, p, stride);
}

void ToResidual(const int16_t* coefficients, int16_t* destination, int pitch) {
  __m128i w[2][8];
  Transform(coefficients, 8, w);
  StoreResidual(w, destination, pitch);
}

}  // namespace

void FillIdctFloatSse2(IdctFunctions& table) {
  table.floatPutLuma = PutLuma;
  table.floatPutChroma = PutChroma;
  table.floatInPlace = InPlace;
  table.floatToResidual = ToResidual;
}

}  // namespace orv
