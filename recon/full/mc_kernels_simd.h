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
// Store's saturating 16-bit add followed by the unsigned-saturating pack is
// the clamp for every residual value: a sum that leaves the 16-bit range
// saturates on the side it left.
#pragma once

#include <cstddef>
#include <cstdint>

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
  return t;
}

}  // namespace
}  // namespace orv
