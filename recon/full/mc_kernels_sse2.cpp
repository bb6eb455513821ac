// SSE2 column kernels (the x86-64 baseline): one row of 16 bytes per step.
#include <emmintrin.h>

#include "recon/full/mc_kernels.h"
#include "recon/full/mc_kernels_simd.h"

namespace orv {
namespace {

struct Sse2Rows {
  using V = __m128i;
  static constexpr int kRows = 1;

  static V Load(const uint8_t* p, ptrdiff_t) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
  static void Store(uint8_t* p, ptrdiff_t, V v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
  static void Widen(V v, V& lo, V& hi) {
    const V zero = _mm_setzero_si128();
    lo = _mm_unpacklo_epi8(v, zero);
    hi = _mm_unpackhi_epi8(v, zero);
  }
  static V Pack(V lo, V hi) { return _mm_packus_epi16(lo, hi); }
  template <int U>
  static void Residual(const int16_t* a, const int16_t* b, ptrdiff_t, V& lo, V& hi) {
    const V va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
    const V vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
    if constexpr (U == 1) {
      lo = va;
      hi = vb;
    } else {
      lo = _mm_unpacklo_epi16(va, vb);
      hi = _mm_unpackhi_epi16(va, vb);
    }
  }
  static V Avg(V a, V b) { return _mm_avg_epu8(a, b); }
  static V Add16(V a, V b) { return _mm_add_epi16(a, b); }
  static V AddSat16(V a, V b) { return _mm_adds_epi16(a, b); }
  template <int n>
  static V Shl16(V a) {
    if constexpr (n == 0) return a;
    else return _mm_slli_epi16(a, n);
  }
  template <int n>
  static V Shr16(V a) {
    if constexpr (n == 0) return a;
    else return _mm_srli_epi16(a, n);
  }
  static V Const16(int v) { return _mm_set1_epi16(static_cast<short>(v)); }
};

constexpr McKernelTable kSse2 = MakeSimdTable<Sse2Rows>("sse2");

}  // namespace

const McKernelTable& McKernelsSse2() { return kSse2; }

}  // namespace orv
