// The one-dimensional AAN inverse-transform flows shared by every IDCT kernel.
//
// Each flow is written once as a template over its lane type, so the portable
// kernels (one scalar lane) and the vector kernels (4 or 8 lanes) run exactly
// the same sequence of operations. That is what keeps the optimised kernels
// byte-identical to the portable ones.
//
// Integer lanes are unsigned 32-bit: the fixed-point transform is defined in
// 32-bit two's-complement arithmetic, and extreme coefficients do wrap, so the
// sums and products are done modulo 2^32 (no signed overflow) and only the
// shifts look at the value as signed.
//
// Everything here has internal linkage: the header is compiled into units built
// for different instruction sets, and their copies must never be merged.
#pragma once

#include <cstdint>

#define ORV_IDCT_INLINE inline __attribute__((always_inline))
// The kernels' short fixed loops over arrays of vectors must be unrolled, so
// that the arrays live in registers rather than on the stack.
#define ORV_IDCT_UNROLL _Pragma("GCC unroll 8")

namespace orv {
namespace {

// What an integer transform reads: prescaled coefficients (2 x F x a(u) x
// a(v), as the coefficient parser leaves them), all 64 or only the top-left
// 4 x 4 of a low-frequency block, or true coefficients F, prescaled on the
// way in.
enum class IdctInput { Prescaled, PrescaledLow, True };

// Multiplication by a constant, modulo 2^32: the plain operator for scalar
// and GCC vector lanes. Vector kernels without a fast 32-bit multiply supply
// their own policy with the same contract. The policy also supplies the
// rounding bias 2^(s-1) of a shift by s, so that a vector kernel can take its
// constants from memory.
struct PlainMultiply {
  template <int32_t k, class V>
  static ORV_IDCT_INLINE V Mul(V x) {
    return x * static_cast<uint32_t>(k);
  }
  template <int s, class V>
  static ORV_IDCT_INLINE V Bias() {
    return V{} + (1u << (s - 1));
  }
};

// rnd(p, s): p / 2^s rounded half away from zero, in 32-bit arithmetic.
// (p + 2^(s-1) - 1) >> s for negative p, (p + 2^(s-1)) >> s otherwise.
template <int s, class V, class S, class M = PlainMultiply>
ORV_IDCT_INLINE V RoundShift(V p) {
  const V negative = (V)((S)p >> 31);  // all ones for negative p
  const V sum = p + M::template Bias<s, V>() + negative;
  return (V)((S)sum >> s);
}

template <int32_t k, int s, class V, class S, class M>
ORV_IDCT_INLINE V MulRound(V x) {
  return RoundShift<s, V, S, M>(M::template Mul<k>(x));
}

// The last stage of every flow: the even part e0..e3 and the odd part
// t4..t7 to the eight positions.
template <class V>
ORV_IDCT_INLINE void OutputStage(V (&x)[8], V e0, V e1, V e2, V e3, V t4, V t5, V t6, V t7) {
  x[0] = e0 + t7;
  x[7] = e0 - t7;
  x[1] = e1 + t6;
  x[6] = e1 - t6;
  x[2] = e2 + t5;
  x[5] = e2 - t5;
  x[3] = e3 - t4;
  x[4] = e3 + t4;
}

// The full fixed-point flow: x[0..7] are frequencies on entry and positions
// on return.
//
// With kHalves the flow runs on x = 2y and is given y: modulo 2^32,
// k x (2y) = (2k) x y and 2a + 2b = 2(a + b), so the products take doubled
// multipliers and only the four sums that reach the outputs without a product
// are doubled, rather than all eight inputs. The result is the plain flow's
// on 2y, bit for bit.
template <bool kHalves, class V>
ORV_IDCT_INLINE V Twice(V v) {
  if constexpr (kHalves) return v + v;
  else return v;
}

template <class V, class S, class M, bool kHalves = false>
ORV_IDCT_INLINE void IntFlow(V (&x)[8]) {
  constexpr int32_t h = kHalves ? 2 : 1;
  // Even part.
  const V t0 = Twice<kHalves>(x[0] + x[4]);
  const V t1 = Twice<kHalves>(x[0] - x[4]);
  const V t3 = Twice<kHalves>(x[2] + x[6]);
  const V t2 = MulRound<h * 23170, 14, V, S, M>(x[2] - x[6]) - t3;
  const V e0 = t0 + t3;
  const V e3 = t0 - t3;
  const V e1 = t1 + t2;
  const V e2 = t1 - t2;
  // Odd part.
  const V z13 = x[5] + x[3];
  const V z10 = x[5] - x[3];
  const V z11 = x[1] + x[7];
  const V z12 = x[1] - x[7];
  const V t7 = Twice<kHalves>(z11 + z13);
  const V t11 = MulRound<h * 23170, 14, V, S, M>(z11 - z13);
  const V z5 = MulRound<h * 30274, 14, V, S, M>(z10 + z12);
  const V t6 = MulRound<h * -21407, 13, V, S, M>(z10) + z5 - t7;
  const V t5 = t11 - t6;
  const V t4 = MulRound<h * 17734, 14, V, S, M>(z12) + t5 - z5;
  OutputStage(x, e0, e1, e2, e3, t4, t5, t6, t7);
}

// The flow specialised to x4..x7 = 0, with its own even constant
// (sqrt(2) - 1 in 16 fractional bits), so its rounding differs from the full
// flow's. Reads x[0..3], writes x[0..7].
template <class V, class S, class M>
ORV_IDCT_INLINE void IntFlowLow(V (&x)[8]) {
  const V e0 = x[0] + x[2];
  const V e3 = x[0] - x[2];
  const V t2 = MulRound<27146, 16, V, S, M>(x[2]);
  const V e1 = x[0] + t2;
  const V e2 = x[0] - t2;
  const V d13 = x[1] - x[3];
  const V t7 = x[1] + x[3];
  const V t11 = MulRound<23170, 14, V, S, M>(d13);
  const V z5 = MulRound<30274, 14, V, S, M>(d13);
  const V t6 = MulRound<21407, 13, V, S, M>(x[3]) + z5 - t7;
  const V t5 = t11 - t6;
  const V t4 = MulRound<17734, 14, V, S, M>(x[1]) - z5 + t5;
  OutputStage(x, e0, e1, e2, e3, t4, t5, t6, t7);
}

// The flow a block needs: the four-input flow for a low-frequency block,
// the full flow otherwise.
template <bool low, class V, class S, class M>
ORV_IDCT_INLINE void IntFlowFor(V (&x)[8]) {
  if constexpr (low) {
    IntFlowLow<V, S, M>(x);
  } else {
    IntFlow<V, S, M>(x);
  }
}

// A block holding only its DC value gives rnd(2 x DC, 5) at every position
// of the full and the low-frequency integer transforms (every other product
// is a product of zero, every sum adds zero to the DC's path).
ORV_IDCT_INLINE int32_t IdctDcOnlyValue(const int16_t* coefficients) {
  return static_cast<int32_t>(
      RoundShift<5, uint32_t, int32_t>(static_cast<uint32_t>(int32_t{coefficients[0]}) * 2u));
}

// max(0, min(v, 255)), the clamp of a put.
ORV_IDCT_INLINE uint8_t IdctClamp255(int32_t v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// The floating-point flow, single precision, with the three-decimal
// constants the transform is defined with (not the exact AAN values).
template <class V>
ORV_IDCT_INLINE void FloatFlow(V (&x)[8]) {
  constexpr float c1 = 1.414f;
  constexpr float c2 = 1.847f;
  constexpr float c3 = -2.613f;
  constexpr float c4 = 1.082f;
  const V t0 = x[0] + x[4];
  const V t1 = x[0] - x[4];
  const V t3 = x[2] + x[6];
  const V t2 = (x[2] - x[6]) * c1 - t3;
  const V e0 = t0 + t3;
  const V e3 = t0 - t3;
  const V e1 = t1 + t2;
  const V e2 = t1 - t2;
  const V z13 = x[5] + x[3];
  const V z10 = x[5] - x[3];
  const V z11 = x[1] + x[7];
  const V z12 = x[1] - x[7];
  const V t7 = z11 + z13;
  const V z5 = (z10 + z12) * c2;
  const V t6 = z10 * c3 + z5 - t7;
  const V t5 = (z11 - z13) * c1 - t6;
  const V t4 = z12 * c4 - z5 + t5;
  OutputStage(x, e0, e1, e2, e3, t4, t5, t6, t7);
}

}  // namespace
}  // namespace orv
