// Portable column kernels: the reference that the vector kernels must match
// byte for byte. One template per half-sample case (put) and per case pair
// (bidirectional), each a straight loop.
#include "recon/full/mc_kernels.h"

namespace orv {
namespace {

constexpr int Taps(int c) { return c == 0 ? 1 : (c == 3 ? 4 : 2); }
constexpr int Log2(int n) { return n == 1 ? 0 : (n == 2 ? 1 : (n == 4 ? 2 : 3)); }

// Sum of the taps of case C at byte k of a source row (U: horizontal distance).
template <int U, int C>
inline int TapSum(const uint8_t* s, ptrdiff_t step, int k) {
  if constexpr (C == 0) {
    return s[k];
  } else if constexpr (C == 1) {
    return s[k] + s[k + step];
  } else if constexpr (C == 2) {
    return s[k] + s[k + U];
  } else {
    return s[k] + s[k + U] + s[k + step] + s[k + step + U];
  }
}

// Branch-free, so that the row loops vectorise.
inline uint8_t Clamp(int v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// Writes one row: pred(k) for output byte k plus its residual, clamped. Luma
// bytes 0-7 take a[0..7] and bytes 8-15 b[0..7]; chroma byte 2j takes a[j]
// (Cb) and byte 2j + 1 takes b[j] (Cr).
template <int U, class Pred>
inline void StoreRow(uint8_t* dst, const int16_t* a, const int16_t* b, Pred pred) {
  if constexpr (U == 1) {
    for (int k = 0; k < 8; ++k) dst[k] = Clamp(pred(k) + a[k]);
    for (int k = 0; k < 8; ++k) dst[8 + k] = Clamp(pred(8 + k) + b[k]);
  } else {
    for (int j = 0; j < 8; ++j) {
      dst[2 * j] = Clamp(pred(2 * j) + a[j]);
      dst[2 * j + 1] = Clamp(pred(2 * j + 1) + b[j]);
    }
  }
}

template <int U, int C>
void PutColumn(const uint8_t* src, ptrdiff_t srcStep, uint8_t* dst, ptrdiff_t dstStep, const int16_t* resA,
               const int16_t* resB, ptrdiff_t resStep, int rows) {
  constexpr int n = Taps(C);
  for (int r = 0; r < rows; ++r) {
    StoreRow<U>(dst, resA, resB, [&](int k) { return (TapSum<U, C>(src, srcStep, k) + n / 2) >> Log2(n); });
    src += srcStep;
    dst += dstStep;
    resA += resStep;
    resB += resStep;
  }
}

template <int U, int CA, int CB>
void BidirColumn(const uint8_t* srcA, ptrdiff_t stepA, const uint8_t* srcB, ptrdiff_t stepB, uint8_t* dst,
                 ptrdiff_t dstStep, const int16_t* resA, const int16_t* resB, ptrdiff_t resStep, int rows) {
  constexpr int nA = Taps(CA), nB = Taps(CB);
  constexpr int N = nA > nB ? nA : nB;
  for (int r = 0; r < rows; ++r) {
    StoreRow<U>(dst, resA, resB, [&](int k) {
      const int sum = TapSum<U, CA>(srcA, stepA, k) * (N / nA) + TapSum<U, CB>(srcB, stepB, k) * (N / nB);
      return (sum + N) >> Log2(2 * N);
    });
    srcA += stepA;
    srcB += stepB;
    dst += dstStep;
    resA += resStep;
    resB += resStep;
  }
}

// The fixed shapes: the general loops with the shape's constants, which the
// compiler may unroll as it likes.
template <int S, int C>
void PutFixed(const uint8_t* src, ptrdiff_t step, uint8_t* dst, const int16_t* res) {
  constexpr McFixedShapeInfo i = kMcFixedShapeInfo[S];
  PutColumn<i.layout == kMcChromaLayout ? 2 : 1, C>(src, step, dst, step, res, res + i.resBDelta, i.resRowStep,
                                                    i.rows);
}

template <int S, int CA, int CB>
void BidirFixed(const uint8_t* srcA, const uint8_t* srcB, ptrdiff_t step, uint8_t* dst, const int16_t* res) {
  constexpr McFixedShapeInfo i = kMcFixedShapeInfo[S];
  BidirColumn<i.layout == kMcChromaLayout ? 2 : 1, CA, CB>(srcA, step, srcB, step, dst, step, res,
                                                           res + i.resBDelta, i.resRowStep, i.rows);
}

template <int S>
constexpr void FillFixed(McKernelTable& t) {
  t.putFixed[S][0] = PutFixed<S, 0>;
  t.putFixed[S][1] = PutFixed<S, 1>;
  t.putFixed[S][2] = PutFixed<S, 2>;
  t.putFixed[S][3] = PutFixed<S, 3>;
  t.bidirFixed[S][0][0] = BidirFixed<S, 0, 0>;
  t.bidirFixed[S][1][0] = BidirFixed<S, 1, 0>;
  t.bidirFixed[S][1][1] = BidirFixed<S, 1, 1>;
  t.bidirFixed[S][2][0] = BidirFixed<S, 2, 0>;
  t.bidirFixed[S][2][1] = BidirFixed<S, 2, 1>;
  t.bidirFixed[S][2][2] = BidirFixed<S, 2, 2>;
  t.bidirFixed[S][3][0] = BidirFixed<S, 3, 0>;
  t.bidirFixed[S][3][1] = BidirFixed<S, 3, 1>;
  t.bidirFixed[S][3][2] = BidirFixed<S, 3, 2>;
  t.bidirFixed[S][3][3] = BidirFixed<S, 3, 3>;
}

template <int U>
constexpr void FillLayout(McKernelTable& t, int layout) {
  t.put[layout][0] = PutColumn<U, 0>;
  t.put[layout][1] = PutColumn<U, 1>;
  t.put[layout][2] = PutColumn<U, 2>;
  t.put[layout][3] = PutColumn<U, 3>;
  t.bidir[layout][0][0] = BidirColumn<U, 0, 0>;
  t.bidir[layout][1][0] = BidirColumn<U, 1, 0>;
  t.bidir[layout][1][1] = BidirColumn<U, 1, 1>;
  t.bidir[layout][2][0] = BidirColumn<U, 2, 0>;
  t.bidir[layout][2][1] = BidirColumn<U, 2, 1>;
  t.bidir[layout][2][2] = BidirColumn<U, 2, 2>;
  t.bidir[layout][3][0] = BidirColumn<U, 3, 0>;
  t.bidir[layout][3][1] = BidirColumn<U, 3, 1>;
  t.bidir[layout][3][2] = BidirColumn<U, 3, 2>;
  t.bidir[layout][3][3] = BidirColumn<U, 3, 3>;
}

constexpr McKernelTable MakeTable() {
  McKernelTable t{};
  t.name = "portable";
  FillLayout<1>(t, kMcLumaLayout);
  FillLayout<2>(t, kMcChromaLayout);
  FillFixed<kMcLumaFrame>(t);
  FillFixed<kMcLumaFrameField>(t);
  FillFixed<kMcChroma420Frame>(t);
  FillFixed<kMcChroma420FrameField>(t);
  return t;
}

constexpr McKernelTable kPortable = MakeTable();

}  // namespace

const McKernelTable& McKernelsPortable() { return kPortable; }

}  // namespace orv
