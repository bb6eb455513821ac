// Portable half-scale row kernels: one template per interpolation, with the
// case (weights) as template parameters so that each of the cases is its own
// straight path and reads only the taps of non-zero weight.
#include "recon/half/mc_kernel_table.h"
#include "recon/half/mc_kernels.h"

namespace orv {
namespace {

// With split = 64, byte 5 of a row takes value 64 + 1 = 65 for luma (second half, second sample)
// but 64 + 2 = 66 for chroma (Cr of the third pair).
template <int layout>
inline ptrdiff_t ResidualIndex(int b, ptrdiff_t split) {
  if constexpr (layout == kHalfLumaRows) {
    return (b >> 2) * split + (b & 3);
  } else {
    return (b & 1) * split + (b >> 1);
  }
}

template <int kind>
inline void Combine(int p, int16_t* r, uint8_t* d) {
  if constexpr (kind == kHalfPut) {
    const int t = p + *r;
    *d = static_cast<uint8_t>(t < 0 ? 0 : (t > 255 ? 255 : t));
  } else if constexpr (kind == kHalfAccumulate) {
    *r = static_cast<int16_t>(2 * int{*r} + p);
  } else {
    // After the accumulate pass *r holds 2r + p1, so t is 2r + p1 + p2 and the single shift halves
    // the predictions and recovers r. With r = -3, p1 = 100 and p2 = 103 the first pass stores 94,
    // t is 197 and the byte is 98.
    const int t = int{*r} + p;
    *d = static_cast<uint8_t>(t < 0 ? 0 : (t > 511 ? 255 : t >> 1));
  }
}

template <int kind, int layout, int fx, int fy>
void FieldRow(const uint8_t* src, ptrdiff_t srcStep, uint8_t* dst, ptrdiff_t dstStep, int16_t* residual,
              ptrdiff_t resRowStep, ptrdiff_t split, int rows) {
  constexpr int u = layout == kHalfChromaRows ? 2 : 1;
  // The four weights add up to 16 for every case, hence the shift by 4 and a prediction of at most
  // 255. For example fx = 1, fy = 2 gives 6, 2, 6, 2.
  constexpr int wa = (4 - fx) * (4 - fy), wb = fx * (4 - fy), wc = (4 - fx) * fy, wd = fx * fy;
  for (int i = 0; i < rows; ++i) {
    const uint8_t* a = src + i * srcStep;
    const uint8_t* c = a + srcStep;
    int16_t* res = residual + i * resRowStep;
    uint8_t* out = kind == kHalfAccumulate ? nullptr : dst + i * dstStep;
    for (int b = 0; b < 8; ++b) {
      int s = wa * a[b];
      // A tap of zero weight must not even be read: RunStrips fetches the extra column only when
      // fx is non-zero and the extra row only when fy is.
      if constexpr (wb != 0) s += wb * a[b + u];
      if constexpr (wc != 0) s += wc * c[b];
      if constexpr (wd != 0) s += wd * c[b + u];
      Combine<kind>((s + 8) >> 4, res + ResidualIndex<layout>(b, split), out ? out + b : nullptr);
    }
  }
}

constexpr int Log2(int n) { return n == 1 ? 0 : (n == 2 ? 1 : (n == 4 ? 2 : 3)); }

// One output line of a pair (odd 0: the top-field line, 1: the bottom-field
// line), its weights fixed by the template.
template <int kind, int layout, int fx, int phase, int odd>
inline void PhaseLine(const uint8_t* l0, ptrdiff_t srcStep, uint8_t* out, int16_t* res, ptrdiff_t split) {
  constexpr int u = layout == kHalfChromaRows ? 2 : 1;
  constexpr int w0 = kHalfFramePhaseWeights[phase][odd][0], w1 = kHalfFramePhaseWeights[phase][odd][1];
  constexpr int w2 = kHalfFramePhaseWeights[phase][odd][2], w3 = kHalfFramePhaseWeights[phase][odd][3];
  constexpr int total = w0 + w1 + w2 + w3;
  // h scales by 4 and the line weights by total, so the shift divides by 4 x total. Phase 1, odd
  // line: weights 1, 2, 1 give total 4 and shift 4, and s starts at 8, half the divisor.
  constexpr int shift = 2 + Log2(total);
  auto h = [&](int i, int b) {
    const uint8_t* row = l0 + i * srcStep;
    if constexpr (fx == 0) {
      return 4 * row[b];
    } else {
      return (4 - fx) * row[b] + fx * row[b + u];
    }
  };
  for (int b = 0; b < 8; ++b) {
    int s = 2 * total;
    if constexpr (w0 != 0) s += w0 * h(0, b);
    if constexpr (w1 != 0) s += w1 * h(1, b);
    if constexpr (w2 != 0) s += w2 * h(2, b);
    if constexpr (w3 != 0) s += w3 * h(3, b);
    Combine<kind>(s >> shift, res + ResidualIndex<layout>(b, split), out ? out + b : nullptr);
  }
}

struct Kernels {
  template <int kind, int layout, int fx, int fy>
  static constexpr HalfFieldRowFn fieldRow = &FieldRow<kind, layout, fx, fy>;
  template <int kind, int layout, int fx, int phase, int odd>
  static void PhaseLine(const uint8_t* l0, ptrdiff_t srcStep, uint8_t* out, int16_t* res, ptrdiff_t split) {
    // The orv:: qualifier reaches the free template; the bare name would find this member and call
    // itself without end.
    orv::PhaseLine<kind, layout, fx, phase, odd>(l0, srcStep, out, res, split);
  }
};

constexpr HalfMcKernelTable kPortable = MakeHalfMcKernelTable<Kernels>("portable");

}  // namespace

const HalfMcKernelTable& HalfMcKernelsPortable() { return kPortable; }

}  // namespace orv
