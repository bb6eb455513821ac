// AVX2 conversion kernels: sixteen pixels per RGB step, thirty-two per
// packed YUV step. Chosen at run time when the processor has AVX2.
//
// The build compiles this whole file for AVX2. Its kernels have internal
// linkage and the one exported function, which builds the table, is called
// only once the processor is known to have AVX2 (output/convert.cpp).
#include <immintrin.h>

#include "output/convert.h"
#include "output/convert_pixels.h"

#include "output/convert_kernels_simd.h"

namespace orv {
namespace {

struct Avx2 {
  using Reg = __m256i;
  static constexpr int kPixels = 16;

  static Reg Load(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
  static void Store(uint8_t* p, Reg v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
  static Reg Widen(const uint8_t* p) {
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
  }
  static Reg Zero() { return _mm256_setzero_si256(); }
  static Reg Set16(int v) { return _mm256_set1_epi16(static_cast<short>(v)); }
  static Reg Set32(int32_t v) { return _mm256_set1_epi32(v); }
  static Reg Set64(long long v) { return _mm256_set1_epi64x(v); }
  static Reg LowQuad() { return _mm256_set_epi64x(0, -1, 0, -1); }

  static Reg Add32(Reg a, Reg b) { return _mm256_add_epi32(a, b); }
  static Reg Madd(Reg a, Reg b) { return _mm256_madd_epi16(a, b); }
  static Reg MulLo16(Reg a, Reg b) { return _mm256_mullo_epi16(a, b); }
  static Reg MulHi16(Reg a, Reg b) { return _mm256_mulhi_epi16(a, b); }
  static Reg Packs32(Reg a, Reg b) { return _mm256_packs_epi32(a, b); }
  static Reg Min16(Reg a, Reg b) { return _mm256_min_epi16(a, b); }
  static Reg Max16(Reg a, Reg b) { return _mm256_max_epi16(a, b); }
  static Reg And(Reg a, Reg b) { return _mm256_and_si256(a, b); }
  static Reg AndNot(Reg a, Reg b) { return _mm256_andnot_si256(a, b); }
  static Reg Or(Reg a, Reg b) { return _mm256_or_si256(a, b); }
  static Reg UnpackLo8(Reg a, Reg b) { return _mm256_unpacklo_epi8(a, b); }
  static Reg UnpackHi8(Reg a, Reg b) { return _mm256_unpackhi_epi8(a, b); }
  static Reg UnpackLo16(Reg a, Reg b) { return _mm256_unpacklo_epi16(a, b); }
  static Reg UnpackHi16(Reg a, Reg b) { return _mm256_unpackhi_epi16(a, b); }
  static Reg UnpackLo32(Reg a, Reg b) { return _mm256_unpacklo_epi32(a, b); }
  static Reg UnpackHi32(Reg a, Reg b) { return _mm256_unpackhi_epi32(a, b); }
  template <int n>
  static Reg Sra32(Reg a) { return _mm256_srai_epi32(a, n); }
  template <int n>
  static Reg Shl32(Reg a) { return _mm256_slli_epi32(a, n); }
  template <int n>
  static Reg Shl16(Reg a) { return _mm256_slli_epi16(a, n); }
  template <int n>
  static Reg Shr16(Reg a) { return _mm256_srli_epi16(a, n); }
  template <int n>
  static Reg Shr64(Reg a) { return _mm256_srli_epi64(a, n); }
  template <int n>
  static Reg ShlBytes(Reg a) { return _mm256_slli_si256(a, n); }
  template <int n>
  static Reg ShrBytes(Reg a) { return _mm256_srli_si256(a, n); }

  // lo holds the first and third quarters of the pixels, hi the second and
  // fourth.
  static void StorePair(uint8_t* p, Reg lo, Reg hi) {
    Store(p, _mm256_permute2x128_si256(lo, hi, 0x20));
    Store(p + 32, _mm256_permute2x128_si256(lo, hi, 0x31));
  }
  static void Store24(uint8_t* p, Reg x, Reg y) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm256_castsi256_si128(x));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p + 16), _mm256_castsi256_si128(y));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 24), _mm256_extracti128_si256(x, 1));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p + 40), _mm256_extracti128_si256(y, 1));
  }
  static Reg LaneOrder(Reg a) { return _mm256_permute4x64_epi64(a, 0xD8); }
};

ConversionKernelTable MakeAvx2Table() { return MakeVectorConversionTable<Avx2>(); }

}  // namespace

const ConversionKernelTable& Avx2ConversionKernelTable() {
  static const ConversionKernelTable table = MakeAvx2Table();
  return table;
}

}  // namespace orv
