// The sample kernel of eighth-scale motion compensation.
//
// Internal to recon/eighth/. At this scale every prediction of every kind,
// luma or chroma, is one operation: each output sample is the sum of one,
// two or four bilinear terms in sixteenths,
//   B(p, fx, fy) = (p[0] (16 - fx) + p[u] fx) (16 - fy)
//                + (p[s] (16 - fx) + p[s + u] fx) fy
// (u the distance to the same component of the next sample, s the row
// step), rounded once: (B + 128) >> 8, (B0 + B1 + 256) >> 9 or
// (B0 + B1 + B2 + B3 + 512) >> 10. The result is clamp(P + R), or, for the
// luma of the second field of a frame (both fields write the same rows of
// the progressive picture), clamp(((P + old + 1) >> 1) + R) with old the
// sample the first field left.
//
// Samples are computed and stored one at a time (luma row by row, left to
// right; chroma pair column by pair column, row by row, Cb before Cr), so a
// prediction that reads the picture it writes sees exactly the samples
// already replaced before it. Taps of weight 0 are not read.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orv::emc {

// One bilinear term: the source of its first row, the row step there, and
// its horizontal fraction and vertical phase (0..15).
struct Term {
  const uint8_t* p;
  ptrdiff_t step;
  int fx, fy;
};

// Residual index of row r, sample (pair) j, component q:
//   base + q x comp + j x col + (r >> 1) x rowPair + (r & 1) x rowOdd
struct ResidualMap {
  int base, comp, col, rowPair, rowOdd;
};

enum class Rule { Replace, AverageWithOld };

inline uint8_t Clamp255(int32_t v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

template <int kUnit>
inline int32_t Bilinear(const Term& t, ptrdiff_t at) {
  const uint8_t* p = t.p + at;
  const ptrdiff_t right = t.fx != 0 ? kUnit : 0;
  const ptrdiff_t below = t.fy != 0 ? t.step : 0;
  const int32_t h0 = 16 - t.fx, h1 = t.fx;
  return (p[0] * h0 + p[right] * h1) * (16 - t.fy) + (p[below] * h0 + p[below + right] * h1) * t.fy;
}

// rows rows of kCols samples (pairs) of kComps components. Rows below
// `split` take terms[0 .. kTerms), the others terms[kTerms .. 2 kTerms);
// each term addresses the first row of its group.
// A term of a block with one row group, as the sample loop uses it: the
// four products of its weights made once ((16 - fx)(16 - fy) and so on,
// the same sum as Bilinear's), its taps' offsets, all in registers.
struct Tap {
  const uint8_t* p;
  ptrdiff_t step, right, below;
  int32_t w00, w01, w10, w11;
};

template <int kUnit>
inline __attribute__((always_inline)) Tap TapOf(const Term& t) {
  const int32_t h0 = 16 - t.fx, h1 = t.fx, v0 = 16 - t.fy, v1 = t.fy;
  return Tap{t.p, t.step, t.fx != 0 ? kUnit : 0, t.fy != 0 ? t.step : 0, h0 * v0, h1 * v0, h0 * v1, h1 * v1};
}

// Visits the block's samples (r row, j sample or pair, q component) in the
// order they are stored: luma row by row, left to right; chroma pair column
// by pair column, row by row, Cb before Cr.
template <int kCols, int kComps, bool kColumnOrder, class Sample>
inline __attribute__((always_inline)) void InStoreOrder(int rows, Sample&& one) {
  if constexpr (kColumnOrder) {
    for (int j = 0; j < kCols; ++j)
      for (int r = 0; r < rows; ++r)
        for (int q = 0; q < kComps; ++q) one(r, j, q);
  } else {
    for (int r = 0; r < rows; ++r)
      for (int j = 0; j < kCols; ++j)
        for (int q = 0; q < kComps; ++q) one(r, j, q);
  }
}

// Stores sample (r, j, q) from the sum of its kTerms terms: the prediction
// rounded once, averaged with the old sample where the rule says so, plus
// the residual, clamped.
template <int kTerms, int kUnit, Rule rule>
inline __attribute__((always_inline)) void StoreSample(int32_t sum, uint8_t* dst, ptrdiff_t dstStep, const int16_t* res,
                                                       const ResidualMap& m, int r, int j, int q) {
  constexpr int kShift = kTerms == 1 ? 8 : (kTerms == 2 ? 9 : 10);
  int32_t p = (sum + (1 << (kShift - 1))) >> kShift;
  uint8_t* d = dst + r * dstStep + kUnit * j + q;
  if constexpr (rule == Rule::AverageWithOld) p = (p + *d + 1) >> 1;
  *d = Clamp255(p + res[m.base + q * m.comp + j * m.col + (r >> 1) * m.rowPair + (r & 1) * m.rowOdd]);
}

// The block when every row takes the same terms (split >= rows: frame
// pictures, and field pictures' one-vector predictions): the terms are read
// once into locals, where the byte stores cannot reach them.
template <int kTerms, int kCols, int kUnit, int kComps, bool kColumnOrder, Rule rule>
inline __attribute__((always_inline)) void PredictOneGroup(const Term* terms, uint8_t* dst, ptrdiff_t dstStep,
                                                           const int16_t* res, const ResidualMap& map, int rows) {
  Tap t[kTerms];
  for (int i = 0; i < kTerms; ++i) t[i] = TapOf<kUnit>(terms[i]);
  const ResidualMap m = map;
  InStoreOrder<kCols, kComps, kColumnOrder>(
      rows, [&](int r, int j, int q) __attribute__((always_inline)) {
        const ptrdiff_t column = kUnit * j + q;
        int32_t sum = 0;
        for (int i = 0; i < kTerms; ++i) {
          const uint8_t* a = t[i].p + r * t[i].step + column;
          sum += a[0] * t[i].w00 + a[t[i].right] * t[i].w01 + a[t[i].below] * t[i].w10 +
                 a[t[i].below + t[i].right] * t[i].w11;
        }
        StoreSample<kTerms, kUnit, rule>(sum, dst, dstStep, res, m, r, j, q);
      });
}

template <int kTerms, int kCols, int kUnit, int kComps, bool kColumnOrder, Rule rule>
void PredictBlock(const Term* terms, uint8_t* dst, ptrdiff_t dstStep, const int16_t* res, const ResidualMap& map,
                  int rows, int split) {
  if (split >= rows) {
    PredictOneGroup<kTerms, kCols, kUnit, kComps, kColumnOrder, rule>(terms, dst, dstStep, res, map, rows);
    return;
  }
  InStoreOrder<kCols, kComps, kColumnOrder>(rows, [&](int r, int j, int q) {
    const int group = r < split ? 0 : 1;
    const int first = group == 0 ? 0 : split;
    const Term* t = terms + group * kTerms;
    const ptrdiff_t column = kUnit * j + q;
    int32_t sum = 0;
    for (int i = 0; i < kTerms; ++i) sum += Bilinear<kUnit>(t[i], (r - first) * t[i].step + column);
    StoreSample<kTerms, kUnit, rule>(sum, dst, dstStep, res, map, r, j, q);
  });
}

}  // namespace orv::emc
