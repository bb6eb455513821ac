// SSE2 conversion kernels (the x86-64 baseline): eight pixels per RGB step,
// sixteen per packed YUV step.
#include <emmintrin.h>

#include "output/convert.h"
#include "output/convert_pixels.h"
#include "output/convert_kernels_simd.h"

namespace orv {
namespace {

// A stateless set of register operations, passed as a type to MakeVectorConversionTable, so the
// kernels written against these names become SSE2 instructions at compile time.
struct Sse2 {
  using Reg = __m128i;
  // One register holds eight 16-bit lanes, so eight widened samples are handled at a time.
  static constexpr int kPixels = 8;

  static Reg Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
  static void Store(uint8_t* p, Reg v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
  // Reads exactly eight bytes and zero-extends them to 16-bit lanes, so a sample of 255 stays 255
  // and does not turn negative.
  static Reg Widen(const uint8_t* p) {
    return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), _mm_setzero_si128());
  }
  static Reg Zero() { return _mm_setzero_si128(); }
  // The cast keeps the low 16 bits; a value outside the range of short would wrap.
  static Reg Set16(int v) { return _mm_set1_epi16(static_cast<short>(v)); }
  static Reg Set32(int32_t v) { return _mm_set1_epi32(v); }
  static Reg Set64(long long v) { return _mm_set1_epi64x(v); }
  static Reg LowQuad() { return _mm_set_epi64x(0, -1); }

  static Reg Add32(Reg a, Reg b) { return _mm_add_epi32(a, b); }
  // Multiplies signed 16-bit lanes and adds neighbouring products, giving four 32-bit sums.
  static Reg Madd(Reg a, Reg b) { return _mm_madd_epi16(a, b); }
  static Reg MulLo16(Reg a, Reg b) { return _mm_mullo_epi16(a, b); }
  static Reg MulHi16(Reg a, Reg b) { return _mm_mulhi_epi16(a, b); }
  // Saturates to signed 16 bits: 40000 becomes 32767.
  static Reg Packs32(Reg a, Reg b) { return _mm_packs_epi32(a, b); }
  static Reg Min16(Reg a, Reg b) { return _mm_min_epi16(a, b); }
  static Reg Max16(Reg a, Reg b) { return _mm_max_epi16(a, b); }
  static Reg And(Reg a, Reg b) { return _mm_and_si128(a, b); }
  // The complement applies to the first operand: ~a & b.
  static Reg AndNot(Reg a, Reg b) { return _mm_andnot_si128(a, b); }
  static Reg Or(Reg a, Reg b) { return _mm_or_si128(a, b); }
  static Reg UnpackLo8(Reg a, Reg b) { return _mm_unpacklo_epi8(a, b); }
  static Reg UnpackHi8(Reg a, Reg b) { return _mm_unpackhi_epi8(a, b); }
  static Reg UnpackLo16(Reg a, Reg b) { return _mm_unpacklo_epi16(a, b); }
  static Reg UnpackHi16(Reg a, Reg b) { return _mm_unpackhi_epi16(a, b); }
  static Reg UnpackLo32(Reg a, Reg b) { return _mm_unpacklo_epi32(a, b); }
  static Reg UnpackHi32(Reg a, Reg b) { return _mm_unpackhi_epi32(a, b); }
  template <int n>
  static Reg Sra32(Reg a) { return _mm_srai_epi32(a, n); }
  template <int n>
  static Reg Shl32(Reg a) { return _mm_slli_epi32(a, n); }
  template <int n>
  static Reg Shl16(Reg a) { return _mm_slli_epi16(a, n); }
  template <int n>
  static Reg Shr16(Reg a) { return _mm_srli_epi16(a, n); }
  template <int n>
  static Reg Shr64(Reg a) { return _mm_srli_epi64(a, n); }
  template <int n>
  static Reg ShlBytes(Reg a) { return _mm_slli_si128(a, n); }
  template <int n>
  static Reg ShrBytes(Reg a) { return _mm_srli_si128(a, n); }

  static void StorePair(uint8_t* p, Reg lo, Reg hi) {
    Store(p, lo);
    Store(p + 16, hi);
  }
  // Writes 16 + 8 = 24 bytes, exactly eight 3-byte pixels, so nothing past them is touched.
  static void Store24(uint8_t* p, Reg x, Reg y) {
    Store(p, x);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p + 16), y);
  }
  // A 128-bit register is a single lane, so there is no order to restore.
  static Reg LaneOrder(Reg a) { return a; }
};

}  // namespace

const ConversionKernelTable* ConversionKernelsSse2() {
  // Built on the first call; later calls return the same table, which the caller must not free.
  static const ConversionKernelTable table = MakeVectorConversionTable<Sse2>();
  return &table;
}

}  // namespace orv
