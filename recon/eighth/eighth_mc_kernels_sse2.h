// SSE2 twin of the eighth-scale one-group kernel (PredictOneGroup in
// eighth_mc_kernels.h) for the blocks two bytes wide: luma (2 x 2 samples)
// and the chroma of 4:2:0 and 4:2:2 (one CbCr pair, 1 or 2 rows), every row
// taking the same terms, the samples replaced.
//
// Internal to recon/eighth/. Lane pairs carry a sample's two horizontal taps,
// so one multiply-add per tap row gives p[0] w00 + p[u] w01 (and
// p[s] w10 + p[s + u] w11): the exact 32-bit sums of the portable kernel.
// The rounded prediction (0..255) plus the residual, added with 16-bit
// saturation and packed with unsigned saturation, is the clamp of the exact
// sum. The taps read are exactly the portable kernel's.
//
// Every source byte is read before any sample is stored, so the result
// equals the portable one (which stores as it goes) only when the sources
// do not reach the bytes written (the direct path's references never do).
#pragma once

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "recon/eighth/eighth_mc_kernels.h"

namespace orv::emc {

namespace sse2 {

// The four bytes a row of the block reads, taps side by side as 16-bit
// lanes: [p0, p0 + u, p1, p1 + u], p0 and p1 the two bytes of the row.
inline __attribute__((always_inline)) __m128i RowTaps(const uint8_t* p, ptrdiff_t right) {
  uint16_t a, b;
  std::memcpy(&a, p, 2);
  std::memcpy(&b, p + right, 2);
  return _mm_unpacklo_epi8(_mm_cvtsi32_si128(a), _mm_cvtsi32_si128(b));
}

// By fractions fx + 16 fy: the weights of a term's upper taps,
// (16 - fx)(16 - fy) and fx (16 - fy), and of its lower taps, (16 - fx) fy
// and fx fy, each pair repeated across 16-bit lanes, the first multiplying
// the lower lane of a pair.
struct alignas(16) WeightPairs {
  int16_t upper[8], lower[8];
};
struct WeightTable {
  WeightPairs at[256];
};
constexpr WeightTable MakeWeightTable() {
  WeightTable t{};
  for (int f = 0; f < 256; ++f) {
    const int fx = f & 15, fy = f >> 4;
    for (int lane = 0; lane < 8; lane += 2) {
      t.at[f].upper[lane] = static_cast<int16_t>((16 - fx) * (16 - fy));
      t.at[f].upper[lane + 1] = static_cast<int16_t>(fx * (16 - fy));
      t.at[f].lower[lane] = static_cast<int16_t>((16 - fx) * fy);
      t.at[f].lower[lane + 1] = static_cast<int16_t>(fx * fy);
    }
  }
  return t;
}
inline constexpr WeightTable kWeights = MakeWeightTable();

}  // namespace sse2

// rows (1 or 2) rows of two bytes: kUnit 1, two luma samples, or kUnit 2,
// one CbCr pair, from kTerms terms: term i's first row src[i], its
// fractions fx + 16 fy = fractions[i], every term's row step `step`. The
// residual of row r, byte b lies at res[map.base + 2 r + b] (the frame maps
// of these blocks).
template <int kTerms, int kUnit, int kRows>
inline __attribute__((always_inline)) void PredictTwoByteRowsSse2(const uint8_t* const* src, const int* fractions,
                                                                  ptrdiff_t step, uint8_t* dst, ptrdiff_t dstStep,
                                                                  const int16_t* res, const ResidualMap& map) {
  static_assert(kRows == 1 || kRows == 2);
  constexpr int kShift = kTerms == 1 ? 8 : (kTerms == 2 ? 9 : 10);
  __m128i sum = _mm_set1_epi32(1 << (kShift - 1));
  for (int i = 0; i < kTerms; ++i) {
    const int f = fractions[i];
    const uint8_t* p = src[i];
    const sse2::WeightPairs& w = sse2::kWeights.at[f];
    const ptrdiff_t right = (f & 15) != 0 ? kUnit : 0;
    const ptrdiff_t below = f >= 16 ? step : 0;
    __m128i upper = sse2::RowTaps(p, right);
    __m128i lower = sse2::RowTaps(p + below, right);
    if constexpr (kRows == 2) {
      upper = _mm_unpacklo_epi32(upper, sse2::RowTaps(p + step, right));
      lower = _mm_unpacklo_epi32(lower, sse2::RowTaps(p + step + below, right));
    }
    const __m128i zero = _mm_setzero_si128();
    sum = _mm_add_epi32(sum, _mm_madd_epi16(_mm_unpacklo_epi8(upper, zero),
                                            _mm_load_si128(reinterpret_cast<const __m128i*>(w.upper))));
    sum = _mm_add_epi32(sum, _mm_madd_epi16(_mm_unpacklo_epi8(lower, zero),
                                            _mm_load_si128(reinterpret_cast<const __m128i*>(w.lower))));
  }
  const __m128i prediction = _mm_srli_epi32(sum, kShift);
  const int16_t* r = res + map.base;
  __m128i residual;
  if constexpr (kRows == 2) {
    residual = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(r));
  } else {
    int32_t word;
    std::memcpy(&word, r, 4);
    residual = _mm_cvtsi32_si128(word);
  }
  const __m128i words = _mm_adds_epi16(_mm_packs_epi32(prediction, prediction), residual);
  const uint32_t bytes = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
  const uint16_t first = static_cast<uint16_t>(bytes), second = static_cast<uint16_t>(bytes >> 16);
  std::memcpy(dst, &first, 2);
  if constexpr (kRows == 2) std::memcpy(dst + dstStep, &second, 2);
}

}  // namespace orv::emc
