// AVX2 integer inverse DCTs: the portable transform eight lanes at a time,
// with the 32-bit low multiply that SSE2 lacks. Chosen at run time when the
// processor has AVX2.
//
// Only this file's own internal-linkage code is compiled for AVX2: the
// standard and shared headers come first, so no inline function with
// external linkage is ever emitted with AVX2 instructions.
#include <immintrin.h>

#include <array>
#include <cstdint>

#include "block/idct_functions.h"
#include "block/idct_tables.h"

#pragma GCC push_options
#pragma GCC target("avx2")

#include "block/idct_flow.h"
#include "block/idct_sse2.h"

namespace orv {

namespace {

typedef uint32_t V8u __attribute__((vector_size(32)));
typedef int32_t V8i __attribute__((vector_size(32)));

enum class Input { Prescaled, PrescaledLow, True };

// 8 x 8 transpose of 32-bit lanes: y[i] lane j goes to z[j] lane i.
ORV_IDCT_INLINE void Transpose8x8Epi32(const __m256i (&y)[8], __m256i (&z)[8]) {
  __m256i t[8];
  ORV_IDCT_UNROLL
  for (int i = 0; i < 4; ++i) {
    t[2 * i] = _mm256_unpacklo_epi32(y[2 * i], y[2 * i + 1]);
    t[2 * i + 1] = _mm256_unpackhi_epi32(y[2 * i], y[2 * i + 1]);
  }
  __m256i s[8];
  ORV_IDCT_UNROLL
  for (int i = 0; i < 2; ++i) {
    s[4 * i + 0] = _mm256_unpacklo_epi64(t[4 * i], t[4 * i + 2]);
    s[4 * i + 1] = _mm256_unpackhi_epi64(t[4 * i], t[4 * i + 2]);
    s[4 * i + 2] = _mm256_unpacklo_epi64(t[4 * i + 1], t[4 * i + 3]);
    s[4 * i + 3] = _mm256_unpackhi_epi64(t[4 * i + 1], t[4 * i + 3]);
  }
  ORV_IDCT_UNROLL
  for (int i = 0; i < 4; ++i) {
    z[i] = _mm256_permute2x128_si256(s[i], s[i + 4], 0x20);
    z[i + 4] = _mm256_permute2x128_si256(s[i], s[i + 4], 0x31);
  }
}

// Second pass from z[u] (lanes r), with the final rounding; leaves the
// result in the halves layout of the shared SSE2 stores.
template <bool low>
ORV_IDCT_INLINE void SecondPass(const __m256i (&z)[8], __m128i (&w)[2][8]) {
  V8u x[8];
  ORV_IDCT_UNROLL
  for (int u = 0; u < 8; ++u) x[u] = (V8u)z[u];
  if constexpr (low) {
    IntFlowLow<V8u, V8i, PlainMultiply>(x);
  } else {
    IntFlow<V8u, V8i, PlainMultiply>(x);
  }
  ORV_IDCT_UNROLL
  for (int c = 0; c < 8; ++c) {
    const __m256i v = (__m256i)RoundShift<5, V8u, V8i>(x[c]);
    w[0][c] = _mm256_castsi256_si128(v);
    w[1][c] = _mm256_extracti128_si256(v, 1);
  }
}

template <Input kind>
ORV_IDCT_INLINE void Transform(const int16_t* in, intptr_t stride, __m128i (&w)[2][8]) {
  __m256i z[8];
  if constexpr (kind == Input::PrescaledLow) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i g0 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in));
    const __m128i g1 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + stride));
    const __m128i g2 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + 2 * stride));
    const __m128i g3 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + 3 * stride));
    const __m128i a0 = _mm_unpacklo_epi16(g0, g1);
    const __m128i a1 = _mm_unpacklo_epi16(g2, g3);
    const __m128i v01 = _mm_unpacklo_epi32(a0, a1);
    const __m128i v23 = _mm_unpackhi_epi32(a0, a1);
    V4u x[8];
    x[0] = (V4u)_mm_srai_epi32(_mm_unpacklo_epi16(zero, v01), 15);
    x[1] = (V4u)_mm_srai_epi32(_mm_unpackhi_epi16(zero, v01), 15);
    x[2] = (V4u)_mm_srai_epi32(_mm_unpacklo_epi16(zero, v23), 15);
    x[3] = (V4u)_mm_srai_epi32(_mm_unpackhi_epi16(zero, v23), 15);
    IntFlowLow<V4u, V4i, PlainMultiply>(x);
    __m128i lo[4];
    __m128i hi[4];
    Transpose4x4Epi32((__m128i)x[0], (__m128i)x[1], (__m128i)x[2], (__m128i)x[3], lo);
    Transpose4x4Epi32((__m128i)x[4], (__m128i)x[5], (__m128i)x[6], (__m128i)x[7], hi);
    ORV_IDCT_UNROLL
    for (int u = 0; u < 4; ++u) z[u] = _mm256_set_m128i(hi[u], lo[u]);
    ORV_IDCT_UNROLL
    for (int u = 4; u < 8; ++u) z[u] = _mm256_setzero_si256();
    SecondPass<true>(z, w);
  } else {
    __m128i g[8];
    LoadTransposed(in, stride, g);  // g[v]: lanes u = 0..7
    V8u x[8];
    ORV_IDCT_UNROLL
    for (int v = 0; v < 8; ++v) {
      const __m256i wide = _mm256_cvtepi16_epi32(g[v]);
      if constexpr (kind == Input::True) {
        const __m256i scale =
            _mm256_cvtepi16_epi32(_mm_load_si128(reinterpret_cast<const __m128i*>(IdctAanScale + 8 * v)));
        x[v] = RoundShift<12, V8u, V8i>((V8u)_mm256_mullo_epi32(wide, scale));
      } else {
        x[v] = (V8u)_mm256_slli_epi32(wide, 1);
      }
    }
    IntFlow<V8u, V8i, PlainMultiply>(x);
    __m256i y[8];
    ORV_IDCT_UNROLL
    for (int r = 0; r < 8; ++r) y[r] = (__m256i)x[r];
    Transpose8x8Epi32(y, z);
    SecondPass<false>(z, w);
  }
}

template <Input kind>
void PutLuma(const int16_t* coefficients, uint8_t* destination, int pitch) {
  __m128i w[2][8];
  if (kind != Input::PrescaledLow || !DcOnly(coefficients, 8, w)) Transform<kind>(coefficients, 8, w);
  StorePutLuma(w, destination, pitch);
}

template <Input kind>
void PutChroma(const int16_t* coefficients, uint8_t* destination, int pitch) {
  __m128i w[2][8];
  if (kind != Input::PrescaledLow || !DcOnly(coefficients, 8, w)) Transform<kind>(coefficients, 8, w);
  StorePutChroma(w, destination, pitch);
}

template <Input kind>
void Residual(uintptr_t block) {
  int16_t* p = reinterpret_cast<int16_t*>(block & ~uintptr_t{1});
  const intptr_t stride = (block & 1) ? 16 : 8;
  __m128i w[2][8];
  if (kind != Input::PrescaledLow || !DcOnly(p, stride, w)) Transform<kind>(p, stride, w);
  StoreResidual(w, p, stride);
}

void PrescaleResidual(const int16_t* coefficients, int16_t* destination, int pitch) {
  __m128i w[2][8];
  Transform<Input::True>(coefficients, 8, w);
  StoreResidual(w, destination, pitch);
}

}  // namespace

}  // namespace orv

#pragma GCC pop_options

namespace orv {

void FillIdctIntAvx2(IdctFunctions& table) {
  table.putLuma = PutLuma<Input::Prescaled>;
  table.putLumaLow = PutLuma<Input::PrescaledLow>;
  table.putChroma = PutChroma<Input::Prescaled>;
  table.putChromaLow = PutChroma<Input::PrescaledLow>;
  table.residual = Residual<Input::Prescaled>;
  table.residualLow = Residual<Input::PrescaledLow>;
  table.prescalePutLuma = PutLuma<Input::True>;
  table.prescalePutChroma = PutChroma<Input::True>;
  table.prescaleResidual = PrescaleResidual;
}

}  // namespace orv
