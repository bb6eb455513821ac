// Sample kernels of quarter-scale motion compensation.
//
// Internal to recon/quarter/. The quarter picture keeps the field
// structure (reduced row 2j + f belongs to field f), so two kinds of
// interpolation serve every prediction, luma or chroma:
//
//   frame rows  frame prediction in frame pictures: output row 2k + p of a
//               pair mixes the four source rows 2k .. 2k + 3 (top, bottom,
//               next top, next bottom) with the weights of
//               QuarterRowWeightsTop (p = 0) or QuarterRowWeightsBottom
//               (p = 1) at fy (0..15, half lines of the full picture), and
//               neighbouring samples with (8 - fx, fx); (sum + 32) >> 6
//   field rows  every other prediction: rows of one field, bilinear in
//               eighths, (8 - fx)(8 - fy), fx (8 - fy), (8 - fx) fy, fx fy
//               on A, B (right), C (one field row down), D; (sum + 32) >> 6
//
// and three ways to use the prediction:
//   put         sample = clamp(prediction + residual)
//   accumulate  residual = 2 x residual + prediction (first of two passes)
//   average     sample = clamp((residual + prediction) >> 1) (second pass)
// so two predictions give residual + floor((first + second) / 2).
//
// Taps of weight 0 are not read: a kernel reads only the source rows and
// columns that carry weight, which keeps the reads of a legal vector at the
// picture's right or bottom edge inside the picture. The results are those of
// reading every tap.
//
// A block is `rows` rows of kCols samples of kComps components (1 luma; 2 for
// interleaved CbCr, Cb at even bytes). Sample c of component q of a row is
// byte kUnit x c + q; its right neighbour is kUnit bytes on. Its residual
// value is res[ResidualIndex(map, r, c, q)].
#pragma once

#include <cstddef>
#include <cstdint>

namespace orv::qmc {

// Weights of the source rows T0, B0, T1, B1 by fy, for the upper (top-field)
// and the lower (bottom-field) output row of a pair. Built from the weights
// E(m) of a displacement of m whole lines (m even: T0 = 8 - m, T1 = m; m odd:
// B0 = 9 - m, B1 = m - 1): top row 2j = E(j), row 2j + 1 the mean of E(j)
// and E(j + 1); bottom row i = top row i + 2.
struct RowWeightTables {
  int32_t top[16][4];
  int32_t bottom[16][4];
};

constexpr void LineWeights(int m, int32_t (&w)[4]) {
  w[0] = w[1] = w[2] = w[3] = 0;
  if (m % 2 == 0) {
    w[0] = 8 - m;
    w[2] = m;
  } else {
    w[1] = 9 - m;
    w[3] = m - 1;
  }
}

constexpr RowWeightTables MakeRowWeightTables() {
  RowWeightTables t{};
  int32_t half[18][4] = {};  // by half-line displacement 0..17
  for (int h = 0; h < 18; ++h) {
    int32_t a[4] = {}, b[4] = {};
    LineWeights(h / 2, a);
    LineWeights(h / 2 + 1 > 9 ? 9 : h / 2 + 1, b);
    for (int i = 0; i < 4; ++i) half[h][i] = (h % 2 == 0) ? a[i] : (a[i] + b[i]) / 2;
  }
  for (int fy = 0; fy < 16; ++fy) {
    for (int i = 0; i < 4; ++i) {
      t.top[fy][i] = half[fy][i];
      t.bottom[fy][i] = half[fy + 2][i];
    }
  }
  return t;
}

inline constexpr RowWeightTables kRowWeights = MakeRowWeightTables();

// The source rows of a pair that carry weight at fy: first and count.
struct RowSpan {
  int first;
  int count;
};

constexpr RowSpan SpanOf(int fy) {
  int lo = 4, hi = -1;
  for (int i = 0; i < 4; ++i) {
    if (kRowWeights.top[fy][i] != 0 || kRowWeights.bottom[fy][i] != 0) {
      if (i < lo) lo = i;
      hi = i;
    }
  }
  return RowSpan{lo, hi - lo + 1};
}

// SpanOf by fy, for the kernels that look it up per call.
struct RowSpanTable {
  RowSpan at[16];
  constexpr const RowSpan& operator[](int fy) const { return at[fy]; }
};
constexpr RowSpanTable MakeRowSpans() {
  RowSpanTable t{};
  for (int fy = 0; fy < 16; ++fy) t.at[fy] = SpanOf(fy);
  return t;
}
inline constexpr RowSpanTable kRowSpans = MakeRowSpans();

// Where each sample's residual lies:
//   q x comp + (c >> 1) x colPair + (r >> 1) x rowPair + (r & 1) x rowOdd + (c & 1)
struct ResidualMap {
  int comp, colPair, rowPair, rowOdd;
};

inline int ResidualIndex(const ResidualMap& m, int r, int c, int q) {
  return q * m.comp + (c >> 1) * m.colPair + (r >> 1) * m.rowPair + (r & 1) * m.rowOdd + (c & 1);
}

enum class Op { Put, Accumulate, Average };

inline uint8_t Clamp255(int32_t v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

template <Op op>
inline void Apply(int32_t prediction, uint8_t* dst, int16_t* res) {
  if constexpr (op == Op::Put) {
    *dst = Clamp255(prediction + *res);
  } else if constexpr (op == Op::Accumulate) {
    *res = static_cast<int16_t>(2 * int32_t{*res} + prediction);
  } else {
    *dst = Clamp255((int32_t{*res} + prediction) >> 1);
  }
}

// Field rows. src addresses the first row to predict (block row rowBegin),
// srcStep the distance between two rows of the field; dst the same row in
// the picture (NULL for accumulate).
template <Op op, int kCols, int kUnit, int kComps>
void FieldRowsKernel(const uint8_t* src, ptrdiff_t srcStep, uint8_t* dst, ptrdiff_t dstStep, int16_t* res,
                     const ResidualMap& map, int rowBegin, int rows, int fx, int fy) {
  const int32_t w00 = (8 - fx) * (8 - fy), w01 = fx * (8 - fy), w10 = (8 - fx) * fy, w11 = fx * fy;
  const ptrdiff_t right = fx != 0 ? kUnit : 0;
  const ptrdiff_t below = fy != 0 ? srcStep : 0;
  for (int i = 0; i < rows; ++i) {
    const int r = rowBegin + i;
    const uint8_t* s = src + i * srcStep;
    for (int c = 0; c < kCols; ++c) {
      for (int q = 0; q < kComps; ++q) {
        const uint8_t* a = s + kUnit * c + q;
        const int32_t p = (w00 * a[0] + w01 * a[right] + w10 * a[below] + w11 * a[below + right] + 32) >> 6;
        uint8_t* d = op == Op::Accumulate ? nullptr : dst + i * dstStep + kUnit * c + q;
        Apply<op>(p, d, res + ResidualIndex(map, r, c, q));
      }
    }
  }
}

// Frame rows. src addresses source row span.first of the macroblock (the
// rows above carry no weight), srcStep the line pitch; `pairs` pairs of
// output rows.
template <Op op, int kCols, int kUnit, int kComps>
void FrameRowsKernel(const uint8_t* src, ptrdiff_t srcStep, uint8_t* dst, ptrdiff_t dstStep, int16_t* res,
                     const ResidualMap& map, int pairs, int fx, int fy) {
  const RowSpan span = SpanOf(fy);
  const int32_t* wt = kRowWeights.top[fy] + span.first;
  const int32_t* wb = kRowWeights.bottom[fy] + span.first;
  const int32_t h0 = 8 - fx, h1 = fx;
  const ptrdiff_t right = fx != 0 ? kUnit : 0;
  for (int k = 0; k < pairs; ++k) {
    for (int p = 0; p < 2; ++p) {
      const int r = 2 * k + p;
      const int32_t* w = p ? wb : wt;
      for (int c = 0; c < kCols; ++c) {
        for (int q = 0; q < kComps; ++q) {
          int32_t sum = 0;
          for (int j = 0; j < span.count; ++j) {
            const uint8_t* a = src + (2 * k + j) * srcStep + kUnit * c + q;
            sum += w[j] * (h0 * a[0] + h1 * a[right]);
          }
          uint8_t* d = op == Op::Accumulate ? nullptr : dst + r * dstStep + kUnit * c + q;
          Apply<op>((sum + 32) >> 6, d, res + ResidualIndex(map, r, c, q));
        }
      }
    }
  }
}

}  // namespace orv::qmc
