// Row kernels of the macroblock output writers, SSE2 form.
//
// The full-scale rows (16 pixels, 8 or 4 planar chroma samples) are done with
// 128-bit loads, byte interleaves and packs; every other size falls back to
// the portable kernels. SSE2 is part of x86-64, so no runtime check is
// needed. Byte-identical to PortableWriterRows (held by the twin test).
#pragma once

#include "output/writer_rows_portable.h"

#if defined(__SSE2__)
#include <emmintrin.h>

namespace orv {

struct Sse2WriterRows {
  template <int N>
  static void CopyLuma(uint8_t* out, const uint8_t* luma) {
    if constexpr (N == 16) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_loadu_si128(reinterpret_cast<const __m128i*>(luma)));
    } else {
      PortableWriterRows::CopyLuma<N>(out, luma);
    }
  }

  template <int N, bool ChromaFirst, PackChroma Kind>
  static void Pack(uint8_t* out, const uint8_t* luma, const uint8_t* chroma) {
    if constexpr (N == 16) {
      const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(luma));
      const __m128i c = PairedChroma<Kind>(chroma);  // 8 pairs Cb Cr
      __m128i lo, hi;
      if constexpr (ChromaFirst) {
        lo = _mm_unpacklo_epi8(c, y);
        hi = _mm_unpackhi_epi8(c, y);
      } else {
        lo = _mm_unpacklo_epi8(y, c);
        hi = _mm_unpackhi_epi8(y, c);
      }
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), lo);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), hi);
    } else {
      PortableWriterRows::Pack<N, ChromaFirst, Kind>(out, luma, chroma);
    }
  }

  template <int Count, int Step>
  static void Split(uint8_t* cbOut, uint8_t* crOut, const uint8_t* chroma) {
    if constexpr (Count == 8 && (Step == 1 || Step == 2)) {
      const __m128i pairs = Step == 1 ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(chroma))
                                      : EvenPairs(chroma);
      const __m128i lowBytes = _mm_set1_epi16(0x00FF);
      // Low half: the eight Cb bytes; high half: the eight Cr bytes.
      const __m128i split = _mm_packus_epi16(_mm_and_si128(pairs, lowBytes), _mm_srli_epi16(pairs, 8));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(cbOut), split);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(crOut), _mm_srli_si128(split, 8));
    } else if constexpr (Count == 4 && (Step == 2 || Step == 4)) {
      // Four pairs as 32-bit lanes, then the same byte split.
      __m128i lanes;
      if constexpr (Step == 2) {
        lanes = EvenWords(_mm_loadu_si128(reinterpret_cast<const __m128i*>(chroma)));  // pairs 0, 2, 4, 6
      } else {
        const __m128i a = EvenWords(_mm_loadu_si128(reinterpret_cast<const __m128i*>(chroma)));
        const __m128i b = EvenWords(_mm_loadu_si128(reinterpret_cast<const __m128i*>(chroma + 16)));
        lanes = _mm_unpacklo_epi64(_mm_shuffle_epi32(a, _MM_SHUFFLE(2, 0, 2, 0)),
                                   _mm_shuffle_epi32(b, _MM_SHUFFLE(2, 0, 2, 0)));  // pairs 0, 4, 8, 12
      }
      const __m128i pairs = _mm_packs_epi32(lanes, lanes);
      const __m128i split =
          _mm_packus_epi16(_mm_and_si128(pairs, _mm_set1_epi16(0x00FF)), _mm_srli_epi16(pairs, 8));
      const uint32_t cb = uint32_t(_mm_cvtsi128_si32(split));
      const uint32_t cr = uint32_t(_mm_cvtsi128_si32(_mm_srli_si128(split, 8)));
      std::memcpy(cbOut, &cb, 4);
      std::memcpy(crOut, &cr, 4);
    } else {
      PortableWriterRows::Split<Count, Step>(cbOut, crOut, chroma);
    }
  }

 private:
  // The even 16-bit words (CbCr pairs) of v, sign-extended into 32-bit
  // lanes, which keeps them exact through the signed saturating packs.
  static __m128i EvenWords(__m128i v) { return _mm_srai_epi32(_mm_slli_epi32(v, 16), 16); }

  // CbCr pairs 0, 2, 4, ..., 14 of 32 bytes, as 8 pairs in 16 bytes.
  static __m128i EvenPairs(const uint8_t* chroma) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chroma));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chroma + 16));
    return _mm_packs_epi32(EvenWords(a), EvenWords(b));
  }

  // The 8 CbCr pairs that pixel pairs 0..7 of a 16-pixel row take.
  template <PackChroma Kind>
  static __m128i PairedChroma(const uint8_t* chroma) {
    if constexpr (Kind == PackChroma::Pairs) {
      return _mm_loadu_si128(reinterpret_cast<const __m128i*>(chroma));
    } else if constexpr (Kind == PackChroma::First444) {
      return EvenPairs(chroma);
    } else {
      // (pair 2j + pair 2j + 1) >> 1 per component: pmaddwd with ones adds
      // neighbouring 16-bit samples.
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chroma));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chroma + 16));
      const __m128i lowBytes = _mm_set1_epi16(0x00FF);
      const __m128i ones = _mm_set1_epi16(1);
      const __m128i cbA = _mm_srli_epi32(_mm_madd_epi16(_mm_and_si128(a, lowBytes), ones), 1);
      const __m128i cbB = _mm_srli_epi32(_mm_madd_epi16(_mm_and_si128(b, lowBytes), ones), 1);
      const __m128i crA = _mm_srli_epi32(_mm_madd_epi16(_mm_srli_epi16(a, 8), ones), 1);
      const __m128i crB = _mm_srli_epi32(_mm_madd_epi16(_mm_srli_epi16(b, 8), ones), 1);
      const __m128i cb = _mm_packs_epi32(cbA, cbB);  // 8 words, each <= 255
      const __m128i cr = _mm_packs_epi32(crA, crB);
      return _mm_or_si128(cb, _mm_slli_epi16(cr, 8));
    }
  }
};

}  // namespace orv

#endif  // __SSE2__
