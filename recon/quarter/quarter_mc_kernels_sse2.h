// SSE2 twins of the quarter-scale sample kernels (quarter_mc_kernels.h):
// the same arguments, the same taps and the same results, one row of the
// block (4 or 8 bytes) per vector of 16-bit lanes, lane b for byte b.
//
// Internal to recon/quarter/. Every weighted sum fits 16 bits: the weights
// of a tap set add up to 64 (field rows) or 8 x 8 (frame rows: row weights
// summing to 8, each on a horizontal pair weighted 8 - fx, fx), so a sum is
// at most 64 x 255 + 32. The residual is gathered per row by ResidualIndex
// and the three ways to use the prediction keep the portable results:
//   put         a saturating 16-bit add, then the saturating pack, is the
//               clamp of the exact sum (a sum beyond 16 bits saturates to
//               the same side of 0..255)
//   accumulate  2 x residual + prediction, kept to 16 bits as the portable
//               store keeps it
//   average     floor((residual + prediction) / 2) as
//               (residual >> 1) + (prediction >> 1) + (residual & prediction & 1)
// Reads and writes touch exactly the bytes the portable kernels touch.
#pragma once

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "recon/quarter/quarter_mc_kernels.h"

namespace orv::qmc {

namespace sse2 {

// kBytes (4 or 8) bytes as 16-bit lanes.
template <int kBytes>
inline __m128i LoadRow(const uint8_t* p) {
  static_assert(kBytes == 4 || kBytes == 8);
  __m128i v;
  if constexpr (kBytes == 4) {
    int32_t word;
    std::memcpy(&word, p, 4);
    v = _mm_cvtsi32_si128(word);
  } else {
    v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
  }
  return _mm_unpacklo_epi8(v, _mm_setzero_si128());
}

template <int kBytes>
inline void StoreRow(uint8_t* p, __m128i words) {
  const __m128i bytes = _mm_packus_epi16(words, words);
  if constexpr (kBytes == 4) {
    const int32_t word = _mm_cvtsi128_si32(bytes);
    std::memcpy(p, &word, 4);
  } else {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), bytes);
  }
}

// The residual indices of row r, lane b = kUnit x c + q.
template <int kCols, int kUnit, int kComps>
inline void RowIndices(const ResidualMap& map, int r, int (&index)[8]) {
  for (int c = 0; c < kCols; ++c) {
    for (int q = 0; q < kComps; ++q) index[kUnit * c + q] = ResidualIndex(map, r, c, q);
  }
}

// Uses the predictions of row r (lanes 0..kBytes - 1) as `op` does.
template <Op op, int kCols, int kUnit, int kComps>
inline void FinishRow(__m128i prediction, uint8_t* dst, int16_t* res, const ResidualMap& map, int r) {
  constexpr int kBytes = kCols * kUnit;
  int index[8];
  RowIndices<kCols, kUnit, kComps>(map, r, index);
  alignas(16) int16_t values[8] = {};
  for (int b = 0; b < kBytes; ++b) values[b] = res[index[b]];
  const __m128i residual = _mm_load_si128(reinterpret_cast<const __m128i*>(values));
  if constexpr (op == Op::Put) {
    StoreRow<kBytes>(dst, _mm_adds_epi16(prediction, residual));
  } else if constexpr (op == Op::Accumulate) {
    _mm_store_si128(reinterpret_cast<__m128i*>(values),
                    _mm_add_epi16(_mm_add_epi16(residual, residual), prediction));
    for (int b = 0; b < kBytes; ++b) res[index[b]] = values[b];
  } else {
    const __m128i odd = _mm_and_si128(_mm_and_si128(residual, prediction), _mm_set1_epi16(1));
    StoreRow<kBytes>(dst, _mm_add_epi16(_mm_add_epi16(_mm_srai_epi16(residual, 1), _mm_srli_epi16(prediction, 1)),
                                        odd));
  }
}

}  // namespace sse2

template <Op op, int kCols, int kUnit, int kComps>
void FieldRowsKernelSse2(const uint8_t* src, ptrdiff_t srcStep, uint8_t* dst, ptrdiff_t dstStep, int16_t* res,
                         const ResidualMap& map, int rowBegin, int rows, int fx, int fy) {
  constexpr int kBytes = kCols * kUnit;
  const __m128i w00 = _mm_set1_epi16(static_cast<short>((8 - fx) * (8 - fy)));
  const __m128i w01 = _mm_set1_epi16(static_cast<short>(fx * (8 - fy)));
  const __m128i w10 = _mm_set1_epi16(static_cast<short>((8 - fx) * fy));
  const __m128i w11 = _mm_set1_epi16(static_cast<short>(fx * fy));
  const __m128i bias = _mm_set1_epi16(32);
  const ptrdiff_t right = fx != 0 ? kUnit : 0;
  const ptrdiff_t below = fy != 0 ? srcStep : 0;
  for (int i = 0; i < rows; ++i) {
    const uint8_t* s = src + i * srcStep;
    const __m128i a = sse2::LoadRow<kBytes>(s);
    const __m128i b = sse2::LoadRow<kBytes>(s + right);
    const __m128i c = sse2::LoadRow<kBytes>(s + below);
    const __m128i d = sse2::LoadRow<kBytes>(s + below + right);
    __m128i sum = _mm_add_epi16(_mm_mullo_epi16(w00, a), _mm_mullo_epi16(w01, b));
    sum = _mm_add_epi16(sum, _mm_add_epi16(_mm_mullo_epi16(w10, c), _mm_mullo_epi16(w11, d)));
    const __m128i prediction = _mm_srli_epi16(_mm_add_epi16(sum, bias), 6);
    uint8_t* row = op == Op::Accumulate ? nullptr : dst + i * dstStep;
    sse2::FinishRow<op, kCols, kUnit, kComps>(prediction, row, res, map, rowBegin + i);
  }
}

template <Op op, int kCols, int kUnit, int kComps>
void FrameRowsKernelSse2(const uint8_t* src, ptrdiff_t srcStep, uint8_t* dst, ptrdiff_t dstStep, int16_t* res,
                         const ResidualMap& map, int pairs, int fx, int fy) {
  constexpr int kBytes = kCols * kUnit;
  const RowSpan span = SpanOf(fy);
  const int32_t* wt = kRowWeights.top[fy] + span.first;
  const int32_t* wb = kRowWeights.bottom[fy] + span.first;
  const __m128i h0 = _mm_set1_epi16(static_cast<short>(8 - fx));
  const __m128i h1 = _mm_set1_epi16(static_cast<short>(fx));
  const __m128i bias = _mm_set1_epi16(32);
  const ptrdiff_t right = fx != 0 ? kUnit : 0;
  for (int k = 0; k < pairs; ++k) {
    __m128i top = _mm_setzero_si128(), bottom = _mm_setzero_si128();
    for (int j = 0; j < span.count; ++j) {
      const uint8_t* a = src + (2 * k + j) * srcStep;
      const __m128i h = _mm_add_epi16(_mm_mullo_epi16(h0, sse2::LoadRow<kBytes>(a)),
                                      _mm_mullo_epi16(h1, sse2::LoadRow<kBytes>(a + right)));
      top = _mm_add_epi16(top, _mm_mullo_epi16(_mm_set1_epi16(static_cast<short>(wt[j])), h));
      bottom = _mm_add_epi16(bottom, _mm_mullo_epi16(_mm_set1_epi16(static_cast<short>(wb[j])), h));
    }
    uint8_t* upper = op == Op::Accumulate ? nullptr : dst + (2 * k) * dstStep;
    uint8_t* lower = op == Op::Accumulate ? nullptr : dst + (2 * k + 1) * dstStep;
    sse2::FinishRow<op, kCols, kUnit, kComps>(_mm_srli_epi16(_mm_add_epi16(top, bias), 6), upper, res, map, 2 * k);
    sse2::FinishRow<op, kCols, kUnit, kComps>(_mm_srli_epi16(_mm_add_epi16(bottom, bias), 6), lower, res, map,
                                              2 * k + 1);
  }
}

}  // namespace orv::qmc
