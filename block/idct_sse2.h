// SSE2 building blocks shared by the vector inverse-transform kernels:
// transposes, packing and the stores of the put and residual kernels.
// Internal linkage only (see idct_flow.h).
#pragma once

#include <emmintrin.h>

#include <cstdint>

#include "block/idct_flow.h"
#include "block/idct_functions.h"
#include "block/idct_tables.h"

namespace orv {
namespace {

typedef uint32_t V4u __attribute__((vector_size(16)));
typedef int32_t V4i __attribute__((vector_size(16)));
typedef float V4f __attribute__((vector_size(16)));

// x * k modulo 2^32 for |k| < 2^15: with x = xh x 2^16 + xl,
// x * k = xl * k + (xh * k) x 2^16, where pmullw gives the low halves of
// both products and pmulhuw the high half of the unsigned xl * k.
struct Sse2Multiply : PlainMultiply {
  template <int32_t k, class V>
  static ORV_IDCT_INLINE V Mul(V x) {
    constexpr int32_t m = k < 0 ? -k : k;
    static_assert(m < 32768);
    const __m128i km = _mm_set1_epi16(static_cast<short>(m));
    const __m128i xi = (__m128i)x;
    const __m128i low = _mm_mullo_epi16(xi, km);
    const __m128i high = _mm_mulhi_epu16(xi, km);
    const V product = (V)_mm_add_epi32(low, _mm_slli_epi32(high, 16));
    if constexpr (k < 0) {
      return V{} - product;
    } else {
      return product;
    }
  }
};

// The flow a block needs, four lanes at a time (see IntFlowFor).
template <bool low>
ORV_IDCT_INLINE void Sse2Flow(V4u (&x)[8]) {
  IntFlowFor<low, V4u, V4i, Sse2Multiply>(x);
}

// 8 x 8 int16 transpose: r[i] lane j becomes r[j] lane i.
ORV_IDCT_INLINE void Transpose8x8Epi16(__m128i (&r)[8]) {
  const __m128i a0 = _mm_unpacklo_epi16(r[0], r[1]);
  const __m128i a1 = _mm_unpackhi_epi16(r[0], r[1]);
  const __m128i a2 = _mm_unpacklo_epi16(r[2], r[3]);
  const __m128i a3 = _mm_unpackhi_epi16(r[2], r[3]);
  const __m128i a4 = _mm_unpacklo_epi16(r[4], r[5]);
  const __m128i a5 = _mm_unpackhi_epi16(r[4], r[5]);
  const __m128i a6 = _mm_unpacklo_epi16(r[6], r[7]);
  const __m128i a7 = _mm_unpackhi_epi16(r[6], r[7]);
  const __m128i b0 = _mm_unpacklo_epi32(a0, a2);
  const __m128i b1 = _mm_unpackhi_epi32(a0, a2);
  const __m128i b2 = _mm_unpacklo_epi32(a1, a3);
  const __m128i b3 = _mm_unpackhi_epi32(a1, a3);
  const __m128i b4 = _mm_unpacklo_epi32(a4, a6);
  const __m128i b5 = _mm_unpackhi_epi32(a4, a6);
  const __m128i b6 = _mm_unpacklo_epi32(a5, a7);
  const __m128i b7 = _mm_unpackhi_epi32(a5, a7);
  r[0] = _mm_unpacklo_epi64(b0, b4);
  r[1] = _mm_unpackhi_epi64(b0, b4);
  r[2] = _mm_unpacklo_epi64(b1, b5);
  r[3] = _mm_unpackhi_epi64(b1, b5);
  r[4] = _mm_unpacklo_epi64(b2, b6);
  r[5] = _mm_unpackhi_epi64(b2, b6);
  r[6] = _mm_unpacklo_epi64(b3, b7);
  r[7] = _mm_unpackhi_epi64(b3, b7);
}

// 4 x 4 transpose of 32-bit lanes: in[i] lane j goes to out[j] lane i.
ORV_IDCT_INLINE void Transpose4x4Epi32(__m128i a, __m128i b, __m128i c, __m128i d, __m128i* out) {
  const __m128i t0 = _mm_unpacklo_epi32(a, b);
  const __m128i t1 = _mm_unpacklo_epi32(c, d);
  const __m128i t2 = _mm_unpackhi_epi32(a, b);
  const __m128i t3 = _mm_unpackhi_epi32(c, d);
  out[0] = _mm_unpacklo_epi64(t0, t1);
  out[1] = _mm_unpackhi_epi64(t0, t1);
  out[2] = _mm_unpacklo_epi64(t2, t3);
  out[3] = _mm_unpackhi_epi64(t2, t3);
}

// w[h][c]: rows 4h..4h+3 of output column c as int32. Packs them to the 8
// int16 output rows, keeping the low 16 bits (residual) or saturating
// (puts, where a second saturating pack to bytes then clamps to 0..255).
template <bool truncate>
ORV_IDCT_INLINE void PackRows(__m128i (&w)[2][8], __m128i (&rows)[8]) {
  ORV_IDCT_UNROLL
  for (int c = 0; c < 8; ++c) {
    __m128i lo = w[0][c];
    __m128i hi = w[1][c];
    if constexpr (truncate) {
      lo = _mm_srai_epi32(_mm_slli_epi32(lo, 16), 16);
      hi = _mm_srai_epi32(_mm_slli_epi32(hi, 16), 16);
    }
    rows[c] = _mm_packs_epi32(lo, hi);  // lanes r of column c
  }
  Transpose8x8Epi16(rows);  // now rows[r] lanes c
}

ORV_IDCT_INLINE void StorePutLuma(__m128i (&w)[2][8], uint8_t* destination, int pitch) {
  __m128i rows[8];
  PackRows<false>(w, rows);
  ORV_IDCT_UNROLL
  for (int r = 0; r < 8; r += 2) {
    const __m128i bytes = _mm_packus_epi16(rows[r], rows[r + 1]);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(destination + static_cast<intptr_t>(r) * pitch), bytes);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(destination + static_cast<intptr_t>(r + 1) * pitch),
                     _mm_srli_si128(bytes, 8));
  }
}

// Chroma rows: our samples go to the even bytes 0, 2, ..., 14 of each row.
// The row is rewritten through two overlapping 8-byte windows over bytes
// 0..14 only, which keeps the odd bytes and never touches byte 15 (the
// first byte of the next block of the other component, which may belong to
// another macroblock and another thread).
// One such row: `samples` holds the 8 samples in its even bytes (odd bytes 0).
ORV_IDCT_INLINE void MergeChromaRow(uint8_t* row, __m128i samples) {
  const __m128i oddMask = _mm_set1_epi16(static_cast<short>(0xFF00));
  const __m128i q0 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row));
  const __m128i q1 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + 7));
  const __m128i old = _mm_or_si128(q0, _mm_slli_si128(q1, 7));
  const __m128i merged = _mm_or_si128(_mm_and_si128(old, oddMask), samples);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(row + 7), _mm_srli_si128(merged, 7));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(row), merged);
}

ORV_IDCT_INLINE void StorePutChroma(__m128i (&w)[2][8], uint8_t* destination, int pitch) {
  __m128i rows[8];
  PackRows<false>(w, rows);
  const __m128i zero = _mm_setzero_si128();
  ORV_IDCT_UNROLL
  for (int r = 0; r < 8; r += 2) {
    const __m128i bytes = _mm_packus_epi16(rows[r], rows[r + 1]);
    ORV_IDCT_UNROLL
    for (int half = 0; half < 2; ++half) {
      MergeChromaRow(destination + static_cast<intptr_t>(r + half) * pitch,
                     _mm_unpacklo_epi8(half ? _mm_srli_si128(bytes, 8) : bytes, zero));
    }
  }
}

ORV_IDCT_INLINE void StoreResidual(__m128i (&w)[2][8], int16_t* destination, intptr_t pitch) {
  __m128i rows[8];
  PackRows<true>(w, rows);
  ORV_IDCT_UNROLL
  for (int r = 0; r < 8; ++r) _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + r * pitch), rows[r]);
}

// Loads the 8 groups of a block (group u at u x stride) and transposes them:
// x[v] holds vertical frequency v of horizontal frequencies u = 0..7.
ORV_IDCT_INLINE void LoadTransposed(const int16_t* in, intptr_t stride, __m128i (&x)[8]) {
  ORV_IDCT_UNROLL
  for (int u = 0; u < 8; ++u) x[u] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + u * stride));
  Transpose8x8Epi16(x);
}

// The top-left 4 x 4 prescaled values doubled, x[v] lanes u = 0..3 (v < 4);
// x[4..7] are left as they are.
ORV_IDCT_INLINE void LoadLowDoubled(const int16_t* in, intptr_t stride, V4u (&x)[8]) {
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

// The first (vertical) pass, four horizontal frequencies per vector (group u
// at u x stride, value v of a group at v): x[h][r] holds line r (0..7) of
// horizontal frequencies u = 4h..4h+3, one per lane. A low-frequency block
// fills x[0] alone (horizontal frequencies 4..7 are zero).
template <IdctInput kind>
ORV_IDCT_INLINE void Sse2FirstPass(const int16_t* in, intptr_t stride, V4u (&x)[2][8]) {
  if constexpr (kind == IdctInput::PrescaledLow) {
    LoadLowDoubled(in, stride, x[0]);
    Sse2Flow<true>(x[0]);
  } else {
    const __m128i zero = _mm_setzero_si128();
    __m128i g[8];
    LoadTransposed(in, stride, g);  // g[v]: lanes u = 0..7
    ORV_IDCT_UNROLL
    for (int v = 0; v < 8; ++v) {
      if constexpr (kind == IdctInput::True) {
        // rnd(F x A, 12); the scale table is symmetric, so row v gives the
        // factors of lanes u.
        const __m128i scale = _mm_load_si128(reinterpret_cast<const __m128i*>(IdctAanScale + 8 * v));
        const __m128i lo = _mm_mullo_epi16(g[v], scale);
        const __m128i hi = _mm_mulhi_epi16(g[v], scale);
        x[0][v] = RoundShift<12, V4u, V4i>((V4u)_mm_unpacklo_epi16(lo, hi));
        x[1][v] = RoundShift<12, V4u, V4i>((V4u)_mm_unpackhi_epi16(lo, hi));
      } else {
        x[0][v] = (V4u)_mm_srai_epi32(_mm_unpacklo_epi16(zero, g[v]), 15);
        x[1][v] = (V4u)_mm_srai_epi32(_mm_unpackhi_epi16(zero, g[v]), 15);
      }
    }
    Sse2Flow<false>(x[0]);
    Sse2Flow<false>(x[1]);
  }
}

// The clamped DC-only sample in every byte. The value lies in -2048..2047,
// so the saturating pack of its low word is the clamp to 0..255.
ORV_IDCT_INLINE __m128i DcOnlySplat(const int16_t* in) {
  const __m128i word = _mm_cvtsi32_si128(IdctDcOnlyValue(in));
  const __m128i byte = _mm_packus_epi16(word, word);
  const __m128i pair = _mm_unpacklo_epi8(byte, byte);
  return _mm_shuffle_epi32(_mm_unpacklo_epi16(pair, pair), 0);
}

// The put output of a DC-only block, in the row-pair layout of the put
// kernels: bytes[h] holds rows 2h and 2h + 1.
ORV_IDCT_INLINE void DcOnlyBytes(const int16_t* in, __m128i (&bytes)[4]) {
  const __m128i value = DcOnlySplat(in);
  ORV_IDCT_UNROLL
  for (int h = 0; h < 4; ++h) bytes[h] = value;
}

ORV_IDCT_INLINE void StoreLumaRowPairs(const __m128i (&bytes)[4], uint8_t* destination, int pitch) {
  ORV_IDCT_UNROLL
  for (int h = 0; h < 4; ++h) {
    uint8_t* row = destination + static_cast<intptr_t>(2 * h) * pitch;
    _mm_storel_epi64(reinterpret_cast<__m128i*>(row), bytes[h]);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(row + pitch), _mm_unpackhi_epi64(bytes[h], bytes[h]));
  }
}

// Cb at the even bytes, Cr at the odd ones: the pair covers its 16 bytes of
// every row whole, so no byte of a neighbour is read or written.
ORV_IDCT_INLINE void StoreChromaPairRows(const __m128i (&cb)[4], const __m128i (&cr)[4], uint8_t* destination,
                                         int pitch) {
  ORV_IDCT_UNROLL
  for (int h = 0; h < 4; ++h) {
    uint8_t* row = destination + static_cast<intptr_t>(2 * h) * pitch;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row), _mm_unpacklo_epi8(cb[h], cr[h]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + pitch), _mm_unpackhi_epi8(cb[h], cr[h]));
  }
}

inline void PutLumaDcOnly(const int16_t* coefficients, uint8_t* destination, int pitch) {
  const __m128i value = DcOnlySplat(coefficients);
  ORV_IDCT_UNROLL
  for (int r = 0; r < 8; ++r) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(destination + static_cast<intptr_t>(r) * pitch), value);
  }
}

inline void ResidualDcOnly(uintptr_t block) {
  int16_t* p = IdctBlockCoefficients(block);
  const intptr_t stride = intptr_t{8} << IdctBlockInterleaved(block);
  const __m128i value = _mm_set1_epi16(static_cast<short>(IdctDcOnlyValue(p)));
  ORV_IDCT_UNROLL
  for (int r = 0; r < 8; ++r) _mm_storeu_si128(reinterpret_cast<__m128i*>(p + r * stride), value);
}

}  // namespace
}  // namespace orv
