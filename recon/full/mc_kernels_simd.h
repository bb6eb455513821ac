// Vector column kernels, written once over a register traits type.
//
// Included by mc_kernels_sse2.cpp (16-byte registers, one row per step) and by
// mc_kernels_avx2.cpp (32-byte registers holding two rows, two rows per
// step). Everything here has internal linkage so that the two instantiations,
// compiled for different instruction sets, can never be merged by the linker.
//
// Traits T provide, for kRows rows of 16 bytes held in one register V:
//   Load(p, step)        rows p, p + step, ... (unaligned)
//   Store(p, step, v)
//   Widen(v, lo, hi)     zero-extend to 16 bits; lo holds bytes 0-7 of each
//                        row and hi bytes 8-15, so Pack(lo, hi) restores v
//   Pack(lo, hi)         unsigned saturation to bytes
//   Residual<U>(a, b, step, lo, hi)  the residual in the lo / hi arrangement
//   Avg, Add16, AddSat16, Shl16<n>, Shr16<n>, Const16(n)
//
// The saturating 16-bit add followed by the unsigned-saturating pack is the
// clamp of (prediction + residual) to 0..255 for every residual value: a sum
// that leaves the 16-bit range saturates on the side it left.
#pragma once

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

#include "recon/full/mc_kernels.h"

namespace orv {
namespace {

constexpr int SimdTaps(int c) { return c == 0 ? 1 : (c == 3 ? 4 : 2); }
constexpr int SimdLog2(int n) { return n == 1 ? 0 : (n == 2 ? 1 : (n == 4 ? 2 : 3)); }

// Tap sum of case C as 16-bit values (lo / hi arrangement).
template <class T, int U, int C>
inline void TapSum16(const uint8_t* s, ptrdiff_t step, typename T::V& lo, typename T::V& hi) {
  using V = typename T::V;
  V l0, h0;
  T::Widen(T::Load(s, step), l0, h0);
  if constexpr (C == 0) {
    lo = l0;
    hi = h0;
  } else if constexpr (C == 1 || C == 2) {
    V l1, h1;
    T::Widen(T::Load(s + (C == 1 ? step : U), step), l1, h1);
    lo = T::Add16(l0, l1);
    hi = T::Add16(h0, h1);
  } else {
    V l1, h1, l2, h2, l3, h3;
    T::Widen(T::Load(s + U, step), l1, h1);
    T::Widen(T::Load(s + step, step), l2, h2);
    T::Widen(T::Load(s + step + U, step), l3, h3);
    lo = T::Add16(T::Add16(l0, l1), T::Add16(l2, l3));
    hi = T::Add16(T::Add16(h0, h1), T::Add16(h2, h3));
  }
}

template <class T, int U>
inline void AddResidualAndStore(typename T::V lo, typename T::V hi, const int16_t* resA, const int16_t* resB,
                                ptrdiff_t resStep, uint8_t* dst, ptrdiff_t dstStep) {
  typename T::V rl, rh;
  T::template Residual<U>(resA, resB, resStep, rl, rh);
  T::Store(dst, dstStep, T::Pack(T::AddSat16(lo, rl), T::AddSat16(hi, rh)));
}

template <class T, int U, int C>
void SimdPutColumn(const uint8_t* src, ptrdiff_t srcStep, uint8_t* dst, ptrdiff_t dstStep, const int16_t* resA,
                   const int16_t* resB, ptrdiff_t resStep, int rows) {
  using V = typename T::V;
  for (int r = 0; r < rows; r += T::kRows) {
    V lo, hi;
    if constexpr (C == 0) {
      T::Widen(T::Load(src, srcStep), lo, hi);
    } else if constexpr (C == 1 || C == 2) {
      // (a + b + 1) >> 1 is exactly the byte average.
      T::Widen(T::Avg(T::Load(src, srcStep), T::Load(src + (C == 1 ? srcStep : U), srcStep)), lo, hi);
    } else {
      TapSum16<T, U, 3>(src, srcStep, lo, hi);
      const V two = T::Const16(2);
      lo = T::template Shr16<2>(T::Add16(lo, two));
      hi = T::template Shr16<2>(T::Add16(hi, two));
    }
    AddResidualAndStore<T, U>(lo, hi, resA, resB, resStep, dst, dstStep);
    src += T::kRows * srcStep;
    dst += T::kRows * dstStep;
    resA += T::kRows * resStep;
    resB += T::kRows * resStep;
  }
}

template <class T, int U, int CA, int CB>
void SimdBidirColumn(const uint8_t* srcA, ptrdiff_t stepA, const uint8_t* srcB, ptrdiff_t stepB, uint8_t* dst,
                     ptrdiff_t dstStep, const int16_t* resA, const int16_t* resB, ptrdiff_t resStep, int rows) {
  using V = typename T::V;
  constexpr int nA = SimdTaps(CA), nB = SimdTaps(CB);
  constexpr int N = nA > nB ? nA : nB;
  for (int r = 0; r < rows; r += T::kRows) {
    V lo, hi;
    if constexpr (CA == 0 && CB == 0) {
      T::Widen(T::Avg(T::Load(srcA, stepA), T::Load(srcB, stepB)), lo, hi);
    } else {
      V la, ha, lb, hb;
      TapSum16<T, U, CA>(srcA, stepA, la, ha);
      TapSum16<T, U, CB>(srcB, stepB, lb, hb);
      la = T::template Shl16<SimdLog2(N / nA)>(la);
      ha = T::template Shl16<SimdLog2(N / nA)>(ha);
      lb = T::template Shl16<SimdLog2(N / nB)>(lb);
      hb = T::template Shl16<SimdLog2(N / nB)>(hb);
      const V round = T::Const16(N);
      lo = T::template Shr16<SimdLog2(2 * N)>(T::Add16(T::Add16(la, lb), round));
      hi = T::template Shr16<SimdLog2(2 * N)>(T::Add16(T::Add16(ha, hb), round));
    }
    AddResidualAndStore<T, U>(lo, hi, resA, resB, resStep, dst, dstStep);
    srcA += T::kRows * stepA;
    srcB += T::kRows * stepB;
    dst += T::kRows * dstStep;
    resA += T::kRows * resStep;
    resB += T::kRows * resStep;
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
