// AVX2 column kernels: a row of 16 samples widened to 16 bits is one 16-lane
// register, loaded and zero-extended in one step. Chosen at run time when the
// processor has AVX2. The build compiles this whole file for AVX2; its code has
// internal linkage and only the table leaves it, so none of it can be reached
// on a processor without it.
#include <immintrin.h>

#include "recon/full/mc_kernels.h"
#include "recon/full/mc_kernels_simd.h"

namespace orv {
namespace {

struct Avx2Rows {
  using Row = __m256i;

  static __m128i Bytes(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
  static Row Load(const uint8_t* p) { return _mm256_cvtepu8_epi16(Bytes(p)); }
  static Row LoadAvg(const uint8_t* p, const uint8_t* q) {
    return _mm256_cvtepu8_epi16(_mm_avg_epu8(Bytes(p), Bytes(q)));
  }
  static Row Add(Row a, Row b) { return _mm256_add_epi16(a, b); }
  static Row AddConst(Row a, int v) { return _mm256_add_epi16(a, _mm256_set1_epi16(static_cast<short>(v))); }
  template <int n>
  static Row Shl(Row a) {
    if constexpr (n == 0)
      return a;
    else
      return _mm256_slli_epi16(a, n);
  }
  template <int n>
  static Row Shr(Row a) {
    if constexpr (n == 0)
      return a;
    else
      return _mm256_srli_epi16(a, n);
  }
  template <int U>
  static Row Residual(const int16_t* a, const int16_t* b) {
    const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
    const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
    if constexpr (U == 1) {
      return _mm256_inserti128_si256(_mm256_castsi128_si256(va), vb, 1);
    } else {
      return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_unpacklo_epi16(va, vb)), _mm_unpackhi_epi16(va, vb), 1);
    }
  }
  static void Store(uint8_t* d, Row pred, Row res) {
    const Row sum = _mm256_adds_epi16(pred, res);
    const __m128i out = _mm_packus_epi16(_mm256_castsi256_si128(sum), _mm256_extracti128_si256(sum, 1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), out);
  }
  // One pack for both rows: its 64-bit quarters are row 0 low, row 1 low,
  // row 0 high, row 1 high; the permute puts each row in one half.
  static void Store2(uint8_t* d0, Row p0, Row r0, uint8_t* d1, Row p1, Row r1) {
    const Row packed = _mm256_packus_epi16(_mm256_adds_epi16(p0, r0), _mm256_adds_epi16(p1, r1));
    const Row rows = _mm256_permute4x64_epi64(packed, 0xD8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d0), _mm256_castsi256_si128(rows));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d1), _mm256_extracti128_si256(rows, 1));
  }
};

}  // namespace

// Only data leaves this file: the processor check lives in a unit built for
// the baseline instruction set.
constinit const McKernelTable kMcKernelsAvx2 = MakeSimdTable<Avx2Rows>("avx2");

}  // namespace orv
