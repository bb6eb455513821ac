// AVX2 column kernels: a 32-byte register holds two rows of 16 bytes, so each
// step predicts two rows. Chosen at run time when the processor has AVX2;
// everything below the target switch is compiled for AVX2 and has internal
// linkage, so none of it can be reached on a processor without it.
#include <immintrin.h>

#include "recon/full/mc_kernels.h"

#pragma GCC push_options
#pragma GCC target("avx2")

#include "recon/full/mc_kernels_simd.h"

namespace orv {
namespace {

struct Avx2Rows {
  using V = __m256i;
  static constexpr int kRows = 2;

  static V Load(const uint8_t* p, ptrdiff_t step) {
    const __m128i r0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i r1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + step));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(r0), r1, 1);
  }
  static void Store(uint8_t* p, ptrdiff_t step, V v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm256_castsi256_si128(v));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + step), _mm256_extracti128_si256(v, 1));
  }
  static void Widen(V v, V& lo, V& hi) {
    const V zero = _mm256_setzero_si256();
    lo = _mm256_unpacklo_epi8(v, zero);
    hi = _mm256_unpackhi_epi8(v, zero);
  }
  static V Pack(V lo, V hi) { return _mm256_packus_epi16(lo, hi); }
  static V LoadPair16(const int16_t* p, ptrdiff_t step) {
    const __m128i r0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i r1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + step));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(r0), r1, 1);
  }
  template <int U>
  static void Residual(const int16_t* a, const int16_t* b, ptrdiff_t step, V& lo, V& hi) {
    const V va = LoadPair16(a, step);
    const V vb = LoadPair16(b, step);
    if constexpr (U == 1) {
      lo = va;
      hi = vb;
    } else {
      lo = _mm256_unpacklo_epi16(va, vb);
      hi = _mm256_unpackhi_epi16(va, vb);
    }
  }
  static V Avg(V a, V b) { return _mm256_avg_epu8(a, b); }
  static V Add16(V a, V b) { return _mm256_add_epi16(a, b); }
  static V AddSat16(V a, V b) { return _mm256_adds_epi16(a, b); }
  template <int n>
  static V Shl16(V a) {
    if constexpr (n == 0) return a;
    else return _mm256_slli_epi16(a, n);
  }
  template <int n>
  static V Shr16(V a) {
    if constexpr (n == 0) return a;
    else return _mm256_srli_epi16(a, n);
  }
  static V Const16(int v) { return _mm256_set1_epi16(static_cast<short>(v)); }
};

constexpr McKernelTable kAvx2 = MakeSimdTable<Avx2Rows>("avx2");

}  // namespace
}  // namespace orv

#pragma GCC pop_options

namespace orv {

const McKernelTable* McKernelsAvx2() {
  if (!__builtin_cpu_supports("avx2")) return nullptr;
  return &kAvx2;
}

}  // namespace orv
