// Vector column kernels, written once over a register traits type.
//
// Included by mc_kernels_sse2.cpp and mc_kernels_avx2.cpp. Everything here
// has internal linkage so that the two instantiations, compiled for different
// instruction sets, can never be merged by the linker.
//
// The kernels work a row at a time on the 16 samples of a row zero-extended
// to 16 bits (a traits `Row`: two 8-lane registers for SSE2, one 16-lane
// register for AVX2). A prediction with a vertical half reuses the tap sum of
// the row below for the next output row, so every source row is loaded and
// widened once.
//
// Traits T provide:
//   Row Load(p)                 16 bytes at p, zero-extended
//   Row LoadAvg(p, q)           (p[k] + q[k] + 1) >> 1 per byte, zero-extended
//   Row Add(Row, Row), AddConst(Row, int), Shl<n>(Row), Shr<n>(Row)
//   Row Residual<U>(a, b)       the residual of one row: U 1 a[0..7] b[0..7];
//                               U 2 a[0] b[0] a[1] b[1] ... (Cb, Cr)
//   void Store(dst, pred, res)  clamp(pred + res) to 0..255, 16 bytes
//   void Store2(d0, p0, r0, d1, p1, r1)  Store of two rows
// Store's saturating 16-bit add followed by the unsigned-saturating pack is
// the clamp for every residual value: a sum that leaves the 16-bit range
// saturates on the side it left.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "recon/full/mc_kernels.h"

namespace orv {
namespace {

constexpr int SimdTaps(int c) { return c == 0 ? 1 : (c == 3 ? 4 : 2); }
constexpr int SimdLog2(int n) { return n == 1 ? 0 : (n == 2 ? 1 : (n == 4 ? 2 : 3)); }

// Tap sums of one prediction, row after row.
template <class T, int U, int C>
struct TapRows {
  using Row = typename T::Row;
  const uint8_t* p;
  ptrdiff_t step;
  Row carried;  // case 1: the widened row below; case 3: its horizontal pair sum

  static Row Pair(const uint8_t* s) { return T::Add(T::Load(s), T::Load(s + U)); }

  TapRows(const uint8_t* src, ptrdiff_t s) : p(src), step(s), carried() {
    if constexpr (C == 1) carried = T::Load(p);
    if constexpr (C == 3) carried = Pair(p);
  }

  Row Next() {
    Row sum;
    if constexpr (C == 0) {
      sum = T::Load(p);
    } else if constexpr (C == 2) {
      sum = Pair(p);
    } else if constexpr (C == 1) {
      const Row below = T::Load(p + step);
      sum = T::Add(carried, below);
      carried = below;
    } else {
      const Row below = Pair(p + step);
      sum = T::Add(carried, below);
      carried = below;
    }
    p += step;
    return sum;
  }
};

template <class T, int U, int C>
void SimdPutColumn(const uint8_t* src, ptrdiff_t srcStep, uint8_t* dst, ptrdiff_t dstStep, const int16_t* resA,
                   const int16_t* resB, ptrdiff_t resStep, int rows) {
  using Row = typename T::Row;
  if constexpr (C == 1 || C == 2) {
    // (a + b + 1) >> 1 is exactly the byte average.
    const ptrdiff_t other = C == 1 ? srcStep : U;
    for (int r = 0; r < rows; ++r) {
      T::Store(dst, T::LoadAvg(src, src + other), T::template Residual<U>(resA, resB));
      src += srcStep;
      dst += dstStep;
      resA += resStep;
      resB += resStep;
    }
  } else {
    TapRows<T, U, C> a(src, srcStep);
    for (int r = 0; r < rows; ++r) {
      Row pred = a.Next();
      if constexpr (C == 3) pred = T::template Shr<2>(T::AddConst(pred, 2));
      T::Store(dst, pred, T::template Residual<U>(resA, resB));
      dst += dstStep;
      resA += resStep;
      resB += resStep;
    }
  }
}

template <class T, int U, int CA, int CB>
void SimdBidirColumn(const uint8_t* srcA, ptrdiff_t stepA, const uint8_t* srcB, ptrdiff_t stepB, uint8_t* dst,
                     ptrdiff_t dstStep, const int16_t* resA, const int16_t* resB, ptrdiff_t resStep, int rows) {
  using Row = typename T::Row;
  if constexpr (CA == 0 && CB == 0) {
    for (int r = 0; r < rows; ++r) {
      T::Store(dst, T::LoadAvg(srcA, srcB), T::template Residual<U>(resA, resB));
      srcA += stepA;
      srcB += stepB;
      dst += dstStep;
      resA += resStep;
      resB += resStep;
    }
  } else {
    constexpr int nA = SimdTaps(CA), nB = SimdTaps(CB);
    constexpr int N = nA > nB ? nA : nB;
    TapRows<T, U, CA> a(srcA, stepA);
    TapRows<T, U, CB> b(srcB, stepB);
    for (int r = 0; r < rows; ++r) {
      const Row sa = T::template Shl<SimdLog2(N / nA)>(a.Next());
      const Row sb = T::template Shl<SimdLog2(N / nB)>(b.Next());
      const Row pred = T::template Shr<SimdLog2(2 * N)>(T::AddConst(T::Add(sa, sb), N));
      T::Store(dst, pred, T::template Residual<U>(resA, resB));
      dst += dstStep;
      resA += resStep;
      resB += resStep;
    }
  }
}

// f(0), f(1), ..., f(N - 1), unrolled, so that offsets derived from the
// index are constants.
template <int N, class F>
__attribute__((always_inline)) inline void Unrolled(F&& f) {
  [&]<int... K>(std::integer_sequence<int, K...>) __attribute__((always_inline)) {
    (f(K), ...);
  }(std::make_integer_sequence<int, N>{});
}

// Tap sums of one prediction for the fixed shapes, addressed by the row's
// byte offset from the first row. Sources and destination share the row
// step, so one offset walks all of them: one addition per row instead of
// one per pointer.
template <class T, int U, int C>
struct OffsetTaps {
  using Row = typename T::Row;
  const uint8_t* p;
  const uint8_t* below;  // p one row on
  Row carried;           // case 1: the widened row below; case 3: its horizontal pair sum

  static Row Pair(const uint8_t* s) { return T::Add(T::Load(s), T::Load(s + U)); }

  OffsetTaps(const uint8_t* src, ptrdiff_t step) : p(src), below(src + step), carried() {
    if constexpr (C == 1) carried = T::Load(p);
    if constexpr (C == 3) carried = Pair(p);
  }

  // Rows must be asked for in order (cases 1 and 3 carry the row below).
  Row At(ptrdiff_t o) {
    if constexpr (C == 0) {
      return T::Load(p + o);
    } else if constexpr (C == 2) {
      return Pair(p + o);
    } else {
      const Row next = C == 1 ? T::Load(below + o) : Pair(below + o);
      const Row sum = T::Add(carried, next);
      carried = next;
      return sum;
    }
  }
};

// The fixed shapes run two rows per step and store them together
// (T::Store2), which AVX2 packs in one go; every shape has an even row count.
static_assert(kMcFixedShapeInfo[0].rows % 2 == 0 && kMcFixedShapeInfo[1].rows % 2 == 0 &&
              kMcFixedShapeInfo[2].rows % 2 == 0 && kMcFixedShapeInfo[3].rows % 2 == 0);

// Runs the rows of fixed shape S two at a time: predict(offset) gives the
// prediction of the row at that offset from the block's first row (called in
// row order, as the carried taps of a vertical half need), then the residual
// is added and the pair stored.
template <class T, int S, class Predict>
__attribute__((always_inline)) inline void StoreFixedRows(uint8_t* dst, ptrdiff_t step, const int16_t* res,
                                                          Predict&& predict) {
  using Row = typename T::Row;
  constexpr McFixedShapeInfo i = kMcFixedShapeInfo[S];
  constexpr int U = i.layout == kMcChromaLayout ? 2 : 1;
  constexpr int rs = i.resRowStep;
  const int16_t* resB = res + i.resBDelta;
  ptrdiff_t o = 0;
  Unrolled<i.rows / 2>([&](int k) __attribute__((always_inline)) {
    const int r = 2 * k;
    const Row p0 = predict(o);
    const Row p1 = predict(o + step);
    T::Store2(dst + o, p0, T::template Residual<U>(res + r * rs, resB + r * rs), dst + o + step, p1,
              T::template Residual<U>(res + (r + 1) * rs, resB + (r + 1) * rs));
    o += 2 * step;
  });
}

template <class T, int S, int C>
void SimdPutFixed(const uint8_t* src, ptrdiff_t step, uint8_t* dst, const int16_t* res) {
  using Row = typename T::Row;
  constexpr int U = kMcFixedShapeInfo[S].layout == kMcChromaLayout ? 2 : 1;
  if constexpr (C == 1 || C == 2) {
    // (a + b + 1) >> 1 is exactly the byte average.
    const uint8_t* other = src + (C == 1 ? step : U);
    StoreFixedRows<T, S>(dst, step, res, [&](ptrdiff_t at) __attribute__((always_inline)) {
      return T::LoadAvg(src + at, other + at);
    });
  } else {
    OffsetTaps<T, U, C> a(src, step);
    StoreFixedRows<T, S>(dst, step, res, [&](ptrdiff_t at) __attribute__((always_inline)) {
      Row p = a.At(at);
      if constexpr (C == 3) p = T::template Shr<2>(T::AddConst(p, 2));
      return p;
    });
  }
}

template <class T, int S, int CA, int CB>
void SimdBidirFixed(const uint8_t* srcA, const uint8_t* srcB, ptrdiff_t step, uint8_t* dst, const int16_t* res) {
  using Row = typename T::Row;
  constexpr int U = kMcFixedShapeInfo[S].layout == kMcChromaLayout ? 2 : 1;
  if constexpr (CA == 0 && CB == 0) {
    StoreFixedRows<T, S>(dst, step, res, [&](ptrdiff_t at) __attribute__((always_inline)) {
      return T::LoadAvg(srcA + at, srcB + at);
    });
  } else {
    constexpr int nA = SimdTaps(CA), nB = SimdTaps(CB);
    constexpr int N = nA > nB ? nA : nB;
    OffsetTaps<T, U, CA> a(srcA, step);
    OffsetTaps<T, U, CB> b(srcB, step);
    StoreFixedRows<T, S>(dst, step, res, [&](ptrdiff_t at) __attribute__((always_inline)) {
      const Row sa = T::template Shl<SimdLog2(N / nA)>(a.At(at));
      const Row sb = T::template Shl<SimdLog2(N / nB)>(b.At(at));
      return T::template Shr<SimdLog2(2 * N)>(T::AddConst(T::Add(sa, sb), N));
    });
  }
}

template <class T, int S>
constexpr void FillSimdFixed(McKernelTable& t) {
  t.putFixed[S][0] = SimdPutFixed<T, S, 0>;
  t.putFixed[S][1] = SimdPutFixed<T, S, 1>;
  t.putFixed[S][2] = SimdPutFixed<T, S, 2>;
  t.putFixed[S][3] = SimdPutFixed<T, S, 3>;
  t.bidirFixed[S][0][0] = SimdBidirFixed<T, S, 0, 0>;
  t.bidirFixed[S][1][0] = SimdBidirFixed<T, S, 1, 0>;
  t.bidirFixed[S][1][1] = SimdBidirFixed<T, S, 1, 1>;
  t.bidirFixed[S][2][0] = SimdBidirFixed<T, S, 2, 0>;
  t.bidirFixed[S][2][1] = SimdBidirFixed<T, S, 2, 1>;
  t.bidirFixed[S][2][2] = SimdBidirFixed<T, S, 2, 2>;
  t.bidirFixed[S][3][0] = SimdBidirFixed<T, S, 3, 0>;
  t.bidirFixed[S][3][1] = SimdBidirFixed<T, S, 3, 1>;
  t.bidirFixed[S][3][2] = SimdBidirFixed<T, S, 3, 2>;
  t.bidirFixed[S][3][3] = SimdBidirFixed<T, S, 3, 3>;
}

template <class T, int U>
constexpr void FillSimdLayout(McKernelTable& t, int layout) {
  t.put[layout][0] = SimdPutColumn<T, U, 0>;
  t.put[layout][1] = SimdPutColumn<T, U, 1>;
  t.put[layout][2] = SimdPutColumn<T, U, 2>;
  t.put[layout][3] = SimdPutColumn<T, U, 3>;
  t.bidir[layout][0][0] = SimdBidirColumn<T, U, 0, 0>;
  t.bidir[layout][1][0] = SimdBidirColumn<T, U, 1, 0>;
  t.bidir[layout][1][1] = SimdBidirColumn<T, U, 1, 1>;
  t.bidir[layout][2][0] = SimdBidirColumn<T, U, 2, 0>;
  t.bidir[layout][2][1] = SimdBidirColumn<T, U, 2, 1>;
  t.bidir[layout][2][2] = SimdBidirColumn<T, U, 2, 2>;
  t.bidir[layout][3][0] = SimdBidirColumn<T, U, 3, 0>;
  t.bidir[layout][3][1] = SimdBidirColumn<T, U, 3, 1>;
  t.bidir[layout][3][2] = SimdBidirColumn<T, U, 3, 2>;
  t.bidir[layout][3][3] = SimdBidirColumn<T, U, 3, 3>;
}

template <class T>
constexpr McKernelTable MakeSimdTable(const char* name) {
  McKernelTable t{};
  t.name = name;
  FillSimdLayout<T, 1>(t, kMcLumaLayout);
  FillSimdLayout<T, 2>(t, kMcChromaLayout);
  FillSimdFixed<T, kMcLumaFrame>(t);
  FillSimdFixed<T, kMcLumaFrameField>(t);
  FillSimdFixed<T, kMcChroma420Frame>(t);
  FillSimdFixed<T, kMcChroma420FrameField>(t);
  return t;
}

}  // namespace
}  // namespace orv
