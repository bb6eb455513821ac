// AVX2 integer inverse DCTs: the portable transform eight lanes at a time,
// with the 32-bit low multiply that SSE2 lacks. Chosen at run time when the
// processor has AVX2.
//
// The build compiles this whole file for AVX2. Its kernels have internal
// linkage and the one exported function, which fills the table, is called
// only once the processor is known to have AVX2.
#include <immintrin.h>

#include <array>
#include <cstdint>
#include <cstring>

#include "block/idct_functions.h"
#include "block/idct_int_constants.h"
#include "block/idct_tables.h"

#include "block/idct_flow.h"
#include "block/idct_int_vector.h"
#include "block/idct_memory_constants.h"
#include "block/idct_sse2.h"

namespace orv {

namespace {

typedef uint32_t V8u __attribute__((vector_size(32)));
typedef int32_t V8i __attribute__((vector_size(32)));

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
  IntFlowFor<low, V8u, V8i, MemoryConstants>(x);
  ORV_IDCT_UNROLL
  for (int c = 0; c < 8; ++c) y[c] = (__m256i)RoundShift<5, V8u, V8i, MemoryConstants>(x[c]);
}

template <IdctInput kind>
ORV_IDCT_INLINE void Transform(const int16_t* in, intptr_t stride, __m256i (&y)[8]) {
  __m256i z[8];
  if constexpr (kind == IdctInput::PrescaledLow) {
    V4u x[8];
    LoadLowDoubled(in, stride, x);
    IntFlowLow<V4u, V4i, MemoryConstants>(x);
    // Rows r and r + 4 side by side, then one in-lane 4 x 4 transpose:
    // z[u] holds rows 0..3 of frequency u in its lower lane, 4..7 above.
    __m256i q[4];
    ORV_IDCT_UNROLL
    for (int r = 0; r < 4; ++r) q[r] = _mm256_set_m128i((__m128i)x[r + 4], (__m128i)x[r]);
    const __m256i t0 = _mm256_unpacklo_epi32(q[0], q[1]);
    const __m256i t1 = _mm256_unpacklo_epi32(q[2], q[3]);
    const __m256i t2 = _mm256_unpackhi_epi32(q[0], q[1]);
    const __m256i t3 = _mm256_unpackhi_epi32(q[2], q[3]);
    z[0] = _mm256_unpacklo_epi64(t0, t1);
    z[1] = _mm256_unpackhi_epi64(t0, t1);
    z[2] = _mm256_unpacklo_epi64(t2, t3);
    z[3] = _mm256_unpackhi_epi64(t2, t3);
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
      if constexpr (kind == IdctInput::True) {
        const __m256i scale =
            _mm256_cvtepi16_epi32(_mm_load_si128(reinterpret_cast<const __m128i*>(IdctAanScale + 8 * v)));
        x[v] = RoundShift<12, V8u, V8i, MemoryConstants>((V8u)_mm256_mullo_epi32(wide, scale));
      } else {
        x[v] = (V8u)wide;  // doubled inside the flow
      }
    }
    if constexpr (kind == IdctInput::True) {
      IntFlow<V8u, V8i, MemoryConstants>(x);
    } else {
      IntFlow<V8u, V8i, MemoryConstants, true>(x);
    }
    __m256i t[8];
    ORV_IDCT_UNROLL
    for (int r = 0; r < 8; ++r) t[r] = (__m256i)x[r];
    Transpose8x8Epi32(t, z);
    SecondPass<false>(z, y);
  }
}

// The residual's output stage: the low 16 bits of every value, as rows. From
// the eight int32 columns (lower lane rows 0-3, upper lane rows 4-7), a word
// blend puts the low words of columns 2k and 2k + 1 side by side (b[k]
// element r: the pair of row r), and a 32-bit transpose of the pairs gives
// whole rows with no packing at all: s[j] holds row j in its lower lane and
// row j + 4 in its upper lane.
ORV_IDCT_INLINE void TruncatedRowsFromColumns(const __m256i (&y)[8], __m256i (&s)[4]) {
  __m256i b[4];
  ORV_IDCT_UNROLL
  for (int k = 0; k < 4; ++k) b[k] = _mm256_blend_epi16(y[2 * k], _mm256_slli_epi32(y[2 * k + 1], 16), 0xAA);
  const __m256i u0 = _mm256_unpacklo_epi32(b[0], b[1]);  // rows 0, 1 of columns 0..3
  const __m256i u1 = _mm256_unpackhi_epi32(b[0], b[1]);  // rows 2, 3 of columns 0..3
  const __m256i u2 = _mm256_unpacklo_epi32(b[2], b[3]);  // rows 0, 1 of columns 4..7
  const __m256i u3 = _mm256_unpackhi_epi32(b[2], b[3]);  // rows 2, 3 of columns 4..7
  s[0] = _mm256_unpacklo_epi64(u0, u2);
  s[1] = _mm256_unpackhi_epi64(u0, u2);
  s[2] = _mm256_unpacklo_epi64(u1, u3);
  s[3] = _mm256_unpackhi_epi64(u1, u3);
}

// bytes[h]: rows 2h and 2h + 1 as 8 bytes each, clamped to 0..255. The
// columns are packed to bytes first (saturating to int16, then to 0..255),
// which leaves each lane holding four columns of four rows; one byte shuffle
// per register turns those into rows and a 32-bit interleave joins the
// column halves of each row.
ORV_IDCT_INLINE void RowPairBytes(const __m256i (&y)[8], __m128i (&bytes)[4]) {
  __m256i p[4];
  ORV_IDCT_UNROLL
  for (int k = 0; k < 4; ++k) p[k] = _mm256_packs_epi32(y[2 * k], y[2 * k + 1]);  // c2k, c2k+1
  const __m256i rowOrder = MemoryConstants::Load<__m256i>(kIdctRowsOfColumnBytes);
  // Lane byte 4c + r holds row r of column c (columns 0..3, then 4..7).
  const __m256i left = _mm256_shuffle_epi8(_mm256_packus_epi16(p[0], p[1]), rowOrder);
  const __m256i right = _mm256_shuffle_epi8(_mm256_packus_epi16(p[2], p[3]), rowOrder);
  const __m256i b0 = _mm256_unpacklo_epi32(left, right);  // r0 r1 | r4 r5
  const __m256i b1 = _mm256_unpackhi_epi32(left, right);  // r2 r3 | r6 r7
  bytes[0] = _mm256_castsi256_si128(b0);
  bytes[1] = _mm256_castsi256_si128(b1);
  bytes[2] = _mm256_extracti128_si256(b0, 1);
  bytes[3] = _mm256_extracti128_si256(b1, 1);
}

ORV_IDCT_INLINE void StoreResidualRows(const __m256i (&y)[8], int16_t* destination, intptr_t pitch) {
  __m256i s[4];
  TruncatedRowsFromColumns(y, s);
  ORV_IDCT_UNROLL
  for (int j = 0; j < 4; ++j) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + j * pitch), _mm256_castsi256_si128(s[j]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + (j + 4) * pitch), _mm256_extracti128_si256(s[j], 1));
  }
}

// The kernels of this instruction set, as FillIdctIntVector takes them.
struct Avx2Kernels {
  template <IdctInput kind>
  static void PutLuma(const int16_t* coefficients, uint8_t* destination, int pitch) {
    __m128i bytes[4];
    TransformBytes<kind>(coefficients, bytes);
    StoreLumaRowPairs(bytes, destination, pitch);
  }

  // Chroma rows: our samples go to the even bytes 0, 2, ..., 14 of each
  // row, through the same two overlapping 8-byte windows as the SSE2 store
  // (bytes 0..14 only: byte 15 may belong to another macroblock and another
  // thread).
  template <IdctInput kind>
  static void PutChroma(const int16_t* coefficients, uint8_t* destination, int pitch) {
    __m128i bytes[4];
    TransformBytes<kind>(coefficients, bytes);
    const __m128i zero = _mm_setzero_si128();
    ORV_IDCT_UNROLL
    for (int h = 0; h < 4; ++h) {
      ORV_IDCT_UNROLL
      for (int half = 0; half < 2; ++half) {
        MergeChromaRow(destination + static_cast<intptr_t>(2 * h + half) * pitch,
                       half ? _mm_unpackhi_epi8(bytes[h], zero) : _mm_unpacklo_epi8(bytes[h], zero));
      }
    }
  }

  template <IdctInput kind>
  static void Residual(uintptr_t block) {
    int16_t* p = IdctBlockCoefficients(block);
    const intptr_t stride = intptr_t{8} << IdctBlockInterleaved(block);
    __m256i y[8];
    Transform<kind>(p, stride, y);
    StoreResidualRows(y, p, stride);
  }

  template <IdctInput kind>
  static ORV_IDCT_INLINE void TransformBytes(const int16_t* in, __m128i (&bytes)[4]) {
    __m256i y[8];
    Transform<kind>(in, 8, y);
    RowPairBytes(y, bytes);
  }

  static void PrescaleResidual(const int16_t* coefficients, int16_t* destination, int pitch) {
    __m256i y[8];
    Transform<IdctInput::True>(coefficients, 8, y);
    StoreResidualRows(y, destination, pitch);
  }
};

}  // namespace

void FillIdctIntAvx2(IdctFunctions& table) { FillIdctIntVector<Avx2Kernels>(table); }

}  // namespace orv
