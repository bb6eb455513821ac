// SSE2 twins of the quarter-scale sample kernels (quarter_mc_kernels.h):
// the same arguments, the same taps and the same results, one row of the
// block (4 or 8 bytes) per vector of 16-bit lanes, lane b for byte b.
//
// Internal to recon/quarter/. Every weighted sum fits 16 bits: the weights
// of a tap set add up to 64 (field rows) or 8 x 8 (frame rows: row weights
// summing to 8, each on a horizontal pair weighted 8 - fx, fx), so a sum is
// at most 64 x 255 + 32. The residual of a row is gathered as the column
// pairs ResidualIndex lays side by side, and the three ways to use the prediction keep the portable results:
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
inline __attribute__((always_inline)) __m128i LoadRow(const uint8_t* p) {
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
inline __attribute__((always_inline)) void StoreRow(uint8_t* p, __m128i words) {
  const __m128i bytes = _mm_packus_epi16(words, words);
  if constexpr (kBytes == 4) {
    const int32_t word = _mm_cvtsi128_si32(bytes);
    std::memcpy(p, &word, 4);
  } else {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), bytes);
  }
}

// Row r's residual values, lane b = kUnit x c + q. ResidualIndex puts the
// two samples of a column pair (c, c + 1 with c even) of one component side
// by side, so a row is one or two such pairs per component.
inline __attribute__((always_inline)) __m128i PairAt(const int16_t* p) {
  int32_t word;
  std::memcpy(&word, p, 4);
  return _mm_cvtsi32_si128(word);
}
inline __attribute__((always_inline)) void StorePair(int16_t* p, __m128i v) {
  const int32_t word = _mm_cvtsi128_si32(v);
  std::memcpy(p, &word, 4);
}

template <int kCols, int kComps>
inline __attribute__((always_inline)) int RowBase(const ResidualMap& map, int r) {
  static_assert(kCols == 2 || kCols == 4);
  static_assert(kComps == 1 || kComps == 2);
  return (r >> 1) * map.rowPair + (r & 1) * map.rowOdd;
}

template <int kCols, int kComps>
inline __attribute__((always_inline)) __m128i GatherRow(const int16_t* res, const ResidualMap& map, int r) {
  const int16_t* p = res + RowBase<kCols, kComps>(map, r);
  if constexpr (kComps == 1) {
    __m128i v = PairAt(p);
    if constexpr (kCols == 4) v = _mm_unpacklo_epi32(v, PairAt(p + map.colPair));
    return v;
  } else {
    // Cb and Cr of a pair interleave as the plane's bytes do.
    __m128i v = _mm_unpacklo_epi16(PairAt(p), PairAt(p + map.comp));
    if constexpr (kCols == 4) {
      v = _mm_unpacklo_epi64(v, _mm_unpacklo_epi16(PairAt(p + map.colPair), PairAt(p + map.comp + map.colPair)));
    }
    return v;
  }
}

template <int kCols, int kComps>
inline __attribute__((always_inline)) void ScatterRow(int16_t* res, const ResidualMap& map, int r, __m128i v) {
  int16_t* p = res + RowBase<kCols, kComps>(map, r);
  if constexpr (kComps == 1) {
    StorePair(p, v);
    if constexpr (kCols == 4) StorePair(p + map.colPair, _mm_srli_si128(v, 4));
  } else {
    // Lanes Cb0 Cr0 Cb1 Cr1 back to Cb0 Cb1 Cr0 Cr1.
    const __m128i lo = _mm_shufflelo_epi16(v, _MM_SHUFFLE(3, 1, 2, 0));
    StorePair(p, lo);
    StorePair(p + map.comp, _mm_srli_si128(lo, 4));
    if constexpr (kCols == 4) {
      const __m128i hi = _mm_srli_si128(_mm_shufflehi_epi16(v, _MM_SHUFFLE(3, 1, 2, 0)), 8);
      StorePair(p + map.colPair, hi);
      StorePair(p + map.comp + map.colPair, _mm_srli_si128(hi, 4));
    }
  }
}

// Uses the predictions of row r (lanes 0..kBytes - 1) as `op` does.
template <Op op, int kCols, int kUnit, int kComps>
inline __attribute__((always_inline)) void FinishRow(__m128i prediction, uint8_t* dst, int16_t* res, const ResidualMap& map, int r) {
  static_assert(kUnit == kComps);
  constexpr int kBytes = kCols * kUnit;
  const __m128i residual = GatherRow<kCols, kComps>(res, map, r);
  if constexpr (op == Op::Put) {
    StoreRow<kBytes>(dst, _mm_adds_epi16(prediction, residual));
  } else if constexpr (op == Op::Accumulate) {
    ScatterRow<kCols, kComps>(res, map, r, _mm_add_epi16(_mm_add_epi16(residual, residual), prediction));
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

// The frame-rows block of the direct path in one call: kPreds predictions
// (1: put; 2: accumulate with the first, then average with the second),
// kPairs pairs of rows. Blocks of 4-byte
// rows with two pairs carry rows r and r + 2 in one vector. Every source
// byte of a pair (of the block, when packed) is read before its rows are
// stored, so the result equals the row kernels' only when the sources do not
// reach the bytes written (the direct path's references never do).
namespace sse2 {

// The weights of the block kernels as 16-bit lanes, one vector each: by fx
// the horizontal pair (8 - fx, fx); by fy the row weights of kRowWeights;
// by fx + 8 fy the four field-row weights.
struct alignas(16) Lanes {
  int16_t v[8];
};
struct LaneTables {
  Lanes horizontal[8][2];
  Lanes top[16][4], bottom[16][4];
  Lanes field[64][4];
};
constexpr Lanes Repeat(int32_t w) {
  Lanes l{};
  for (int16_t& x : l.v) x = static_cast<int16_t>(w);
  return l;
}
constexpr LaneTables MakeLaneTables() {
  LaneTables t{};
  for (int fx = 0; fx < 8; ++fx) {
    t.horizontal[fx][0] = Repeat(8 - fx);
    t.horizontal[fx][1] = Repeat(fx);
  }
  for (int fy = 0; fy < 16; ++fy) {
    for (int j = 0; j < 4; ++j) {
      t.top[fy][j] = Repeat(kRowWeights.top[fy][j]);
      t.bottom[fy][j] = Repeat(kRowWeights.bottom[fy][j]);
    }
  }
  for (int f = 0; f < 64; ++f) {
    const int fx = f & 7, fy = f >> 3;
    t.field[f][0] = Repeat((8 - fx) * (8 - fy));
    t.field[f][1] = Repeat(fx * (8 - fy));
    t.field[f][2] = Repeat((8 - fx) * fy);
    t.field[f][3] = Repeat(fx * fy);
  }
  return t;
}
inline constexpr LaneTables kLanes = MakeLaneTables();

inline __attribute__((always_inline)) __m128i LanesOf(const Lanes& l) {
  return _mm_load_si128(reinterpret_cast<const __m128i*>(l.v));
}

// Four bytes at p and at p + apart, as 16-bit lanes 0..3 and 4..7.
inline __attribute__((always_inline)) __m128i LoadRowsApart(const uint8_t* p, ptrdiff_t apart) {
  int32_t a, b;
  std::memcpy(&a, p, 4);
  std::memcpy(&b, p + apart, 4);
  return _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(a), _mm_cvtsi32_si128(b)), _mm_setzero_si128());
}

// A row of the block (packed: with the row `apart` bytes on).
template <int kBytes, bool kPacked>
inline __attribute__((always_inline)) __m128i LoadSlotRow(const uint8_t* p, ptrdiff_t apart) {
  if constexpr (kPacked) {
    return LoadRowsApart(p, apart);
  } else {
    return LoadRow<kBytes>(p);
  }
}

// Unrounded frame-row predictions of pair k (packed: of both pairs): the
// upper and lower output rows, bias added and shifted.
template <int kBytes, int kUnit, bool kPacked>
inline __attribute__((always_inline)) void FramePairPredictions(const uint8_t* src, ptrdiff_t srcStep, int fx,
                                                                int fy, int k, __m128i* upper, __m128i* lower) {
  const RowSpan span = kRowSpans[fy];
  const Lanes* wt = kLanes.top[fy] + span.first;
  const Lanes* wb = kLanes.bottom[fy] + span.first;
  const __m128i h0 = LanesOf(kLanes.horizontal[fx][0]);
  const __m128i h1 = LanesOf(kLanes.horizontal[fx][1]);
  const ptrdiff_t right = fx != 0 ? kUnit : 0;
  __m128i top = _mm_set1_epi16(32), bottom = top;
  for (int j = 0; j < span.count; ++j) {
    const uint8_t* a = src + (2 * k + j) * srcStep;
    const __m128i h = _mm_add_epi16(_mm_mullo_epi16(h0, LoadSlotRow<kBytes, kPacked>(a, 2 * srcStep)),
                                    _mm_mullo_epi16(h1, LoadSlotRow<kBytes, kPacked>(a + right, 2 * srcStep)));
    top = _mm_add_epi16(top, _mm_mullo_epi16(LanesOf(wt[j]), h));
    bottom = _mm_add_epi16(bottom, _mm_mullo_epi16(LanesOf(wb[j]), h));
  }
  *upper = _mm_srli_epi16(top, 6);
  *lower = _mm_srli_epi16(bottom, 6);
}

// Row r's residual (packed: rows r and r + kNext).
template <int kCols, int kComps, bool kPacked, int kNext>
inline __attribute__((always_inline)) __m128i SlotResidual(const int16_t* res, const ResidualMap& map, int r) {
  if constexpr (kPacked) {
    return _mm_unpacklo_epi64(GatherRow<kCols, kComps>(res, map, r), GatherRow<kCols, kComps>(res, map, r + kNext));
  } else {
    return GatherRow<kCols, kComps>(res, map, r);
  }
}

template <int kBytes, bool kPacked>
inline __attribute__((always_inline)) void StoreSlot(uint8_t* dst, ptrdiff_t apart, __m128i words) {
  StoreRow<kBytes>(dst, words);
  if constexpr (kPacked) StoreRow<kBytes>(dst + apart, _mm_srli_si128(words, 8));
}

// The finished samples of row r (slot) from its predictions: put, or
// accumulate with the first (the residual stored as the row kernel leaves
// it), then average with the second.
template <int kPreds, int kCols, int kComps, bool kPacked, int kNext>
inline __attribute__((always_inline)) __m128i Finish(const __m128i* prediction, int16_t* res, const ResidualMap& map,
                                                     int r) {
  const __m128i residual = SlotResidual<kCols, kComps, kPacked, kNext>(res, map, r);
  if constexpr (kPreds == 1) {
    return _mm_adds_epi16(prediction[0], residual);
  } else {
    const __m128i first = _mm_add_epi16(_mm_add_epi16(residual, residual), prediction[0]);
    ScatterRow<kCols, kComps>(res, map, r, first);
    if constexpr (kPacked) ScatterRow<kCols, kComps>(res, map, r + kNext, _mm_srli_si128(first, 8));
    const __m128i odd = _mm_and_si128(_mm_and_si128(first, prediction[1]), _mm_set1_epi16(1));
    return _mm_add_epi16(_mm_add_epi16(_mm_srai_epi16(first, 1), _mm_srli_epi16(prediction[1], 1)), odd);
  }
}

}  // namespace sse2

// kPreds predictions of kPairs pairs of frame rows: src[i], fx[i], fy[i] as
// FrameRowsKernel takes them.
template <int kPreds, int kCols, int kUnit, int kComps, int kPairs>
inline __attribute__((always_inline)) void FrameRowsBlockSse2(const uint8_t* const* src, const int* fx, const int* fy,
                                                              ptrdiff_t srcStep, uint8_t* dst, ptrdiff_t dstStep,
                                                              int16_t* res, const ResidualMap& map) {
  static_assert(kUnit == kComps && (kPreds == 1 || kPreds == 2));
  constexpr int kBytes = kCols * kUnit;
  constexpr bool kPacked = kBytes == 4 && kPairs == 2;
  constexpr int kSlots = kPacked ? 1 : kPairs;
  for (int k = 0; k < kSlots; ++k) {
    __m128i upper[kPreds], lower[kPreds];
    for (int i = 0; i < kPreds; ++i)
      sse2::FramePairPredictions<kBytes, kUnit, kPacked>(src[i], srcStep, fx[i], fy[i], k, &upper[i], &lower[i]);
    const __m128i top = sse2::Finish<kPreds, kCols, kComps, kPacked, 2>(upper, res, map, 2 * k);
    const __m128i bottom = sse2::Finish<kPreds, kCols, kComps, kPacked, 2>(lower, res, map, 2 * k + 1);
    sse2::StoreSlot<kBytes, kPacked>(dst + (2 * k) * dstStep, 2 * dstStep, top);
    sse2::StoreSlot<kBytes, kPacked>(dst + (2 * k + 1) * dstStep, 2 * dstStep, bottom);
  }
}

// The field-rows block of the direct path likewise: kPreds predictions of
// kRows rows of one field (block rows 0 .. kRows - 1 of the map), as
// FieldRowsKernel takes them; blocks of two 4-byte rows in one vector.
template <int kPreds, int kCols, int kUnit, int kComps, int kRows>
inline __attribute__((always_inline)) void FieldRowsBlockSse2(const uint8_t* const* src, const int* fx, const int* fy,
                                                              ptrdiff_t srcStep, uint8_t* dst, ptrdiff_t dstStep,
                                                              int16_t* res, const ResidualMap& map) {
  static_assert(kUnit == kComps && (kPreds == 1 || kPreds == 2));
  constexpr int kBytes = kCols * kUnit;
  constexpr bool kPacked = kBytes == 4 && kRows == 2;
  constexpr int kSlots = kPacked ? 1 : kRows;
  for (int k = 0; k < kSlots; ++k) {
    __m128i prediction[kPreds];
    for (int i = 0; i < kPreds; ++i) {
      const int x = fx[i], y = fy[i];
      const sse2::Lanes* w = sse2::kLanes.field[x + 8 * y];
      const __m128i w00 = sse2::LanesOf(w[0]), w01 = sse2::LanesOf(w[1]);
      const __m128i w10 = sse2::LanesOf(w[2]), w11 = sse2::LanesOf(w[3]);
      const ptrdiff_t right = x != 0 ? kUnit : 0;
      const ptrdiff_t below = y != 0 ? srcStep : 0;
      const uint8_t* s = src[i] + k * srcStep;
      const __m128i a = sse2::LoadSlotRow<kBytes, kPacked>(s, srcStep);
      const __m128i b = sse2::LoadSlotRow<kBytes, kPacked>(s + right, srcStep);
      const __m128i c = sse2::LoadSlotRow<kBytes, kPacked>(s + below, srcStep);
      const __m128i d = sse2::LoadSlotRow<kBytes, kPacked>(s + below + right, srcStep);
      __m128i sum = _mm_add_epi16(_mm_mullo_epi16(w00, a), _mm_mullo_epi16(w01, b));
      sum = _mm_add_epi16(sum, _mm_add_epi16(_mm_mullo_epi16(w10, c), _mm_mullo_epi16(w11, d)));
      prediction[i] = _mm_srli_epi16(_mm_add_epi16(sum, _mm_set1_epi16(32)), 6);
    }
    const __m128i out = sse2::Finish<kPreds, kCols, kComps, kPacked, 1>(prediction, res, map, k);
    sse2::StoreSlot<kBytes, kPacked>(dst + k * dstStep, dstStep, out);
  }
}

}  // namespace orv::qmc
