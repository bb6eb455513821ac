// SSE2 column kernels (the x86-64 baseline): a row of 16 samples widened to
// 16 bits is two 8-lane registers.
#include <emmintrin.h>

#include "recon/full/mc_kernels.h"
#include "recon/full/mc_kernels_simd.h"

namespace orv {
namespace {

// Supplies the row operations that MakeSimdTable turns into a kernel table. Bytes are loaded,
// optionally averaged, widened to sixteen 16-bit lanes, summed and shifted there, then combined
// with the residual and packed back to bytes by Store.
struct Sse2Rows {
  struct Row {
    __m128i lo, hi;
  };

  static __m128i Bytes(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
  static Row Widen(__m128i v) {
    const __m128i zero = _mm_setzero_si128();
    return Row{_mm_unpacklo_epi8(v, zero), _mm_unpackhi_epi8(v, zero)};
  }
  static Row Load(const uint8_t* p) { return Widen(Bytes(p)); }
  // Averages while still in bytes; the average rounds up, so 3 and 4 give 4.
  static Row LoadAvg(const uint8_t* p, const uint8_t* q) { return Widen(_mm_avg_epu8(Bytes(p), Bytes(q))); }
  static Row Add(Row a, Row b) { return Row{_mm_add_epi16(a.lo, b.lo), _mm_add_epi16(a.hi, b.hi)}; }
  static Row AddConst(Row a, int v) {
    const __m128i c = _mm_set1_epi16(static_cast<short>(v));
    return Row{_mm_add_epi16(a.lo, c), _mm_add_epi16(a.hi, c)};
  }
  template <int n>
  static Row Shl(Row a) {
    if constexpr (n == 0)
      return a;
    else
      return Row{_mm_slli_epi16(a.lo, n), _mm_slli_epi16(a.hi, n)};
  }
  // The shift is logical, so lanes must hold non-negative sums.
  template <int n>
  static Row Shr(Row a) {
    if constexpr (n == 0)
      return a;
    else
      return Row{_mm_srli_epi16(a.lo, n), _mm_srli_epi16(a.hi, n)};
  }
  // With U == 1, a fills samples 0 to 7 and b samples 8 to 15; otherwise they alternate as a0, b0,
  // a1, b1, matching interleaved CbCr bytes.
  template <int U>
  static Row Residual(const int16_t* a, const int16_t* b) {
    const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
    const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
    if constexpr (U == 1)
      return Row{va, vb};
    else
      return Row{_mm_unpacklo_epi16(va, vb), _mm_unpackhi_epi16(va, vb)};
  }
  static void Store(uint8_t* d, Row pred, Row res) {
    // Packing clamps to 0..255: prediction 250 plus residual 20 stores 255.
    const __m128i out = _mm_packus_epi16(_mm_adds_epi16(pred.lo, res.lo), _mm_adds_epi16(pred.hi, res.hi));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), out);
  }
  static void Store2(uint8_t* d0, Row p0, Row r0, uint8_t* d1, Row p1, Row r1) {
    Store(d0, p0, r0);
    Store(d1, p1, r1);
  }
};

constexpr McKernelTable kSse2 = MakeSimdTable<Sse2Rows>("sse2");

}  // namespace

const McKernelTable& McKernelsSse2() { return kSse2; }

}  // namespace orv
