// SSE2 half-scale row kernels (the x86-64 baseline): one output row of 8
// bytes is one register of eight 16-bit lanes. Every weighted tap sum stays
// below 4096, so the interpolation runs in 16 bits; the combinations use
// saturating adds where the portable kernels form 32-bit sums, which gives
// the same clamped bytes, and the accumulator wraps exactly as int16 does.
#include <emmintrin.h>

#include "recon/half/mc_kernel_table.h"
#include "recon/half/mc_kernels.h"

namespace orv {
namespace {

inline __m128i Load8(const uint8_t* p) {
  return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), _mm_setzero_si128());
}
inline __m128i Load4x16(const int16_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); }
inline void Store4x16(int16_t* p, __m128i v) { _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v); }

// The residual of one row in output byte order.
template <int layout>
inline __m128i LoadResidual(const int16_t* r, ptrdiff_t split) {
  if constexpr (layout == kHalfLumaRows) {
    return _mm_unpacklo_epi64(Load4x16(r), Load4x16(r + split));
  } else {
    return _mm_unpacklo_epi16(Load4x16(r), Load4x16(r + split));  // Cb, Cr, Cb, Cr ...
  }
}
template <int layout>
inline void StoreResidual(int16_t* r, ptrdiff_t split, __m128i v) {
  if constexpr (layout == kHalfLumaRows) {
    Store4x16(r, v);
    Store4x16(r + split, _mm_unpackhi_epi64(v, v));
  } else {
    // Even lanes (Cb) to the low half, odd lanes (Cr) to the high half.
    __m128i t = _mm_shufflelo_epi16(v, _MM_SHUFFLE(3, 1, 2, 0));
    t = _mm_shufflehi_epi16(t, _MM_SHUFFLE(3, 1, 2, 0));
    t = _mm_shuffle_epi32(t, _MM_SHUFFLE(3, 1, 2, 0));
    Store4x16(r, t);
    Store4x16(r + split, _mm_srli_si128(t, 8));
  }
}

template <int kind, int layout>
inline void Combine(__m128i p, int16_t* r, ptrdiff_t split, uint8_t* d) {
  const __m128i res = LoadResidual<layout>(r, split);
  if constexpr (kind == kHalfPut) {
    const __m128i t = _mm_adds_epi16(p, res);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(d), _mm_packus_epi16(t, t));
  } else if constexpr (kind == kHalfAccumulate) {
    StoreResidual<layout>(r, split, _mm_add_epi16(_mm_add_epi16(res, res), p));
  } else {
    // t >> 1 of the saturated sum: 255 from t = 510 on, 0 below t = 0.
    const __m128i t = _mm_srai_epi16(_mm_adds_epi16(res, p), 1);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(d), _mm_packus_epi16(t, t));
  }
}

template <int w>
inline __m128i Times(__m128i v) {
  if constexpr (w == 1) return v;
  if constexpr (w == 2) return _mm_add_epi16(v, v);
  if constexpr (w == 4) return _mm_slli_epi16(v, 2);
  return _mm_mullo_epi16(v, _mm_set1_epi16(static_cast<short>(w)));
}

template <int kind, int layout, int fx, int fy>
void FieldRow(const uint8_t* src, ptrdiff_t srcStep, uint8_t* dst, ptrdiff_t dstStep, int16_t* residual,
              ptrdiff_t resRowStep, ptrdiff_t split, int rows) {
  constexpr int u = layout == kHalfChromaRows ? 2 : 1;
  constexpr int wa = (4 - fx) * (4 - fy), wb = fx * (4 - fy), wc = (4 - fx) * fy, wd = fx * fy;
  const __m128i eight = _mm_set1_epi16(8);
  for (int i = 0; i < rows; ++i) {
    const uint8_t* a = src + i * srcStep;
    __m128i s = Times<wa>(Load8(a));
    if constexpr (wb != 0) s = _mm_add_epi16(s, Times<wb>(Load8(a + u)));
    if constexpr (wc != 0) s = _mm_add_epi16(s, Times<wc>(Load8(a + srcStep)));
    if constexpr (wd != 0) s = _mm_add_epi16(s, Times<wd>(Load8(a + srcStep + u)));
    const __m128i p = _mm_srli_epi16(_mm_add_epi16(s, eight), 4);
    Combine<kind, layout>(p, residual + i * resRowStep, split, kind == kHalfAccumulate ? nullptr : dst + i * dstStep);
  }
}

// Horizontal step of one source line: (4 - fx) a + fx b.
template <int layout, int fx>
inline __m128i Horizontal(const uint8_t* row) {
  constexpr int u = layout == kHalfChromaRows ? 2 : 1;
  if constexpr (fx == 0) return _mm_slli_epi16(Load8(row), 2);
  return _mm_add_epi16(Times<4 - fx>(Load8(row)), Times<fx>(Load8(row + u)));
}

template <int layout, int fx, int phase, int odd>
inline __m128i PhaseLine(const uint8_t* l0, ptrdiff_t step) {
  constexpr int w0 = kHalfFramePhaseWeights[phase][odd][0], w1 = kHalfFramePhaseWeights[phase][odd][1];
  constexpr int w2 = kHalfFramePhaseWeights[phase][odd][2], w3 = kHalfFramePhaseWeights[phase][odd][3];
  constexpr int total = w0 + w1 + w2 + w3;
  constexpr int shift = total == 1 ? 2 : (total == 2 ? 3 : 4);
  __m128i s = _mm_set1_epi16(static_cast<short>(2 * total));
  if constexpr (w0 != 0) s = _mm_add_epi16(s, Times<w0>(Horizontal<layout, fx>(l0)));
  if constexpr (w1 != 0) s = _mm_add_epi16(s, Times<w1>(Horizontal<layout, fx>(l0 + step)));
  if constexpr (w2 != 0) s = _mm_add_epi16(s, Times<w2>(Horizontal<layout, fx>(l0 + 2 * step)));
  if constexpr (w3 != 0) s = _mm_add_epi16(s, Times<w3>(Horizontal<layout, fx>(l0 + 3 * step)));
  return _mm_srli_epi16(s, shift);
}

struct Kernels {
  template <int kind, int layout, int fx, int fy>
  static constexpr HalfFieldRowFn fieldRow = &FieldRow<kind, layout, fx, fy>;
  template <int kind, int layout, int fx, int phase, int odd>
  static void PhaseLine(const uint8_t* l0, ptrdiff_t srcStep, uint8_t* out, int16_t* res, ptrdiff_t split) {
    Combine<kind, layout>(orv::PhaseLine<layout, fx, phase, odd>(l0, srcStep), res, split, out);
  }
};

constexpr HalfMcKernelTable kSse2 = MakeHalfMcKernelTable<Kernels>("sse2");

}  // namespace

const HalfMcKernelTable& HalfMcKernelsSse2() { return kSse2; }

}  // namespace orv
