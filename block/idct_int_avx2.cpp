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

// Second pass from z[u] (lanes r), with the final rounding: y[c] holds
// output column c, lanes r = 0..7, as int32.
template <bool low>
ORV_IDCT_INLINE void SecondPass(const __m256i (&z)[8], __m256i (&y)[8]) {
  V8u x[8];
  ORV_IDCT_UNROLL
  for (int u = 0; u < 8; ++u) x[u] = (V8u)z[u];
  if constexpr (low) {
    IntFlowLow<V8u, V8i, PlainMultiply>(x);
  } else {
    IntFlow<V8u, V8i, PlainMultiply>(x);
  }
  ORV_IDCT_UNROLL
  for (int c = 0; c < 8; ++c) y[c] = (__m256i)RoundShift<5, V8u, V8i>(x[c]);
}

template <Input kind>
ORV_IDCT_INLINE void Transform(const int16_t* in, intptr_t stride, __m256i (&y)[8]) {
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
    SecondPass<true>(z, y);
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
    __m256i t[8];
    ORV_IDCT_UNROLL
    for (int r = 0; r < 8; ++r) t[r] = (__m256i)x[r];
    Transpose8x8Epi32(t, z);
    SecondPass<false>(z, y);
  }
}

// The output stage on whole registers. From the eight int16 columns packed
// two to a register (lower lane rows 0-3, upper lane rows 4-7), two rounds
// of 16-bit interleaves and one of 64-bit give rows: s[j] holds row j in its
// lower lane and row j + 4 in its upper lane. `truncate` keeps the low 16
// bits of every value (the residual); otherwise values saturate to int16
// (the puts, whose byte pack then clamps to 0..255), as the shared SSE2
// stores do.
template <bool truncate>
ORV_IDCT_INLINE void RowsFromColumns(const __m256i (&y)[8], __m256i (&s)[4]) {
  __m256i p[4];
  ORV_IDCT_UNROLL
  for (int k = 0; k < 4; ++k) {
    if constexpr (truncate) {
      // Masked to 0..65535, the unsigned-saturating pack is exact.
      const __m256i mask = _mm256_set1_epi32(0xFFFF);
      p[k] = _mm256_packus_epi32(_mm256_and_si256(y[2 * k], mask), _mm256_and_si256(y[2 * k + 1], mask));
    } else {
      p[k] = _mm256_packs_epi32(y[2 * k], y[2 * k + 1]);
    }
  }
  // p[k] lanes: c(2k) r0..3, c(2k+1) r0..3 | the same for r4..7.
  const __m256i q0 = _mm256_unpacklo_epi16(p[0], p[1]);
  const __m256i q1 = _mm256_unpackhi_epi16(p[0], p[1]);
  const __m256i q2 = _mm256_unpacklo_epi16(p[2], p[3]);
  const __m256i q3 = _mm256_unpackhi_epi16(p[2], p[3]);
  const __m256i r0 = _mm256_unpacklo_epi16(q0, q1);  // c0..c3 of r0, then of r1
  const __m256i r1 = _mm256_unpackhi_epi16(q0, q1);  // c0..c3 of r2, then of r3
  const __m256i r2 = _mm256_unpacklo_epi16(q2, q3);  // c4..c7 of r0, then of r1
  const __m256i r3 = _mm256_unpackhi_epi16(q2, q3);  // c4..c7 of r2, then of r3
  s[0] = _mm256_unpacklo_epi64(r0, r2);
  s[1] = _mm256_unpackhi_epi64(r0, r2);
  s[2] = _mm256_unpacklo_epi64(r1, r3);
  s[3] = _mm256_unpackhi_epi64(r1, r3);
}

// bytes[h]: rows 2h and 2h + 1 as 8 bytes each, clamped to 0..255.
ORV_IDCT_INLINE void RowPairBytes(const __m256i (&y)[8], __m128i (&bytes)[4]) {
  __m256i s[4];
  RowsFromColumns<false>(y, s);
  const __m256i b0 = _mm256_packus_epi16(s[0], s[1]);  // r0 r1 | r4 r5
  const __m256i b1 = _mm256_packus_epi16(s[2], s[3]);  // r2 r3 | r6 r7
  bytes[0] = _mm256_castsi256_si128(b0);
  bytes[1] = _mm256_castsi256_si128(b1);
  bytes[2] = _mm256_extracti128_si256(b0, 1);
  bytes[3] = _mm256_extracti128_si256(b1, 1);
}

template <Input kind>
void PutLuma(const int16_t* coefficients, uint8_t* destination, int pitch) {
  __m256i y[8];
  Transform<kind>(coefficients, 8, y);
  __m128i bytes[4];
  RowPairBytes(y, bytes);
  StoreLumaRowPairs(bytes, destination, pitch);
}

// Out of line, so that the pair kernel holds each transform once.
__attribute__((noinline)) void BlockBytes(const int16_t* in, unsigned kind, __m128i (&bytes)[4]) {
  if (kind == kIdctDcOnly) {
    DcOnlyBytes(in, bytes);
    return;
  }
  __m256i y[8];
  if (kind == kIdctLow) {
    Transform<Input::PrescaledLow>(in, 8, y);
  } else {
    Transform<Input::Prescaled>(in, 8, y);
  }
  RowPairBytes(y, bytes);
}

void PutChromaPair(const int16_t* cb, const int16_t* cr, uint8_t* destination, int pitch, unsigned kinds) {
  __m128i cbBytes[4], crBytes[4];
  BlockBytes(cb, kinds & 3, cbBytes);
  BlockBytes(cr, (kinds >> 2) & 3, crBytes);
  StoreChromaPairRows(cbBytes, crBytes, destination, pitch);
}

// Chroma rows: our samples go to the even bytes 0, 2, ..., 14 of each row,
// through the same two overlapping 8-byte windows as the SSE2 store (bytes
// 0..14 only: byte 15 may belong to another macroblock and another thread).
template <Input kind>
void PutChroma(const int16_t* coefficients, uint8_t* destination, int pitch) {
  __m256i y[8];
  Transform<kind>(coefficients, 8, y);
  __m128i bytes[4];
  RowPairBytes(y, bytes);
  const __m128i oddMask = _mm_set1_epi16(static_cast<short>(0xFF00));
  const __m128i zero = _mm_setzero_si128();
  ORV_IDCT_UNROLL
  for (int h = 0; h < 4; ++h) {
    ORV_IDCT_UNROLL
    for (int half = 0; half < 2; ++half) {
      uint8_t* row = destination + static_cast<intptr_t>(2 * h + half) * pitch;
      const __m128i samples = half ? _mm_unpackhi_epi8(bytes[h], zero) : _mm_unpacklo_epi8(bytes[h], zero);
      const __m128i q0 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row));
      const __m128i q1 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + 7));
      const __m128i old = _mm_or_si128(q0, _mm_slli_si128(q1, 7));
      const __m128i merged = _mm_or_si128(_mm_and_si128(old, oddMask), samples);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(row + 7), _mm_srli_si128(merged, 7));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(row), merged);
    }
  }
}

ORV_IDCT_INLINE void StoreResidualRows(const __m256i (&y)[8], int16_t* destination, intptr_t pitch) {
  __m256i s[4];
  RowsFromColumns<true>(y, s);
  ORV_IDCT_UNROLL
  for (int j = 0; j < 4; ++j) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + j * pitch), _mm256_castsi256_si128(s[j]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + (j + 4) * pitch), _mm256_extracti128_si256(s[j], 1));
  }
}

template <Input kind>
void Residual(uintptr_t block) {
  int16_t* p = reinterpret_cast<int16_t*>(block & ~uintptr_t{1});
  const intptr_t stride = intptr_t{8} << (block & 1);
  __m256i y[8];
  Transform<kind>(p, stride, y);
  StoreResidualRows(y, p, stride);
}

void PrescaleResidual(const int16_t* coefficients, int16_t* destination, int pitch) {
  __m256i y[8];
  Transform<Input::True>(coefficients, 8, y);
  StoreResidualRows(y, destination, pitch);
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
  table.putChromaPair = PutChromaPair;
  table.prescalePutLuma = PutLuma<Input::True>;
  table.prescalePutChroma = PutChroma<Input::True>;
  table.prescaleResidual = PrescaleResidual;
}

}  // namespace orv
