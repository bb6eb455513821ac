// The quarter-scale vector kernels around a vector transform: the clamps
// and cuts and the stores of the puts and residuals, shared by the SSE2 and
// AVX2 kernels (recon/quarter/quarter_idct_sse2.cpp, quarter_idct_avx2.cpp),
// which differ only in the transform.
//
// Internal linkage only, included by those files alone (see
// block/idct_flow.h). `T::Transform<low, fieldRows>(in, groupStride)`
// returns the reduced samples before the clamp or the 16-bit cut,
// interleaved: lanes (row 0 column 0, row 0 column 1, row 1 column 0,
// row 1 column 1).
#pragma once

#include <emmintrin.h>

#include <cstdint>
#include <cstring>

#include "block/idct_flow.h"
#include "recon/quarter/quarter_idct.h"
#include "recon/reduced_idct_sse2.h"

namespace orv {
namespace {

// The four samples as bytes 0..3 of a word (row 0's two, then row 1's).
template <class T, bool low, bool fieldRows>
ORV_IDCT_INLINE uint32_t PutSamples(const int16_t* in) {
  const __m128i o = T::template Transform<low, fieldRows>(in, 8);
  const __m128i words = _mm_packs_epi32(o, o);  // saturating twice clamps to 0..255
  return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
}

template <class T, bool low, bool fieldRows>
void PutLuma(const int16_t* coefficients, uint8_t* destination, int pitch) {
  const uint32_t s = PutSamples<T, low, fieldRows>(coefficients);
  const uint16_t row0 = static_cast<uint16_t>(s), row1 = static_cast<uint16_t>(s >> 16);
  std::memcpy(destination, &row0, 2);
  std::memcpy(destination + static_cast<intptr_t>(pitch), &row1, 2);
}

template <class T, bool low, bool fieldRows>
void PutChroma(const int16_t* coefficients, uint8_t* destination, int pitch) {
  const uint32_t s = PutSamples<T, low, fieldRows>(coefficients);
  uint8_t* row1 = destination + static_cast<intptr_t>(pitch);
  destination[0] = static_cast<uint8_t>(s);
  destination[2] = static_cast<uint8_t>(s >> 8);
  row1[0] = static_cast<uint8_t>(s >> 16);
  row1[2] = static_cast<uint8_t>(s >> 24);
}

template <class T, bool low, bool fieldRows>
void Residual(uintptr_t coefficients, int16_t* residual) {
  const int16_t* block = reinterpret_cast<const int16_t*>(coefficients & ~uintptr_t{1});
  const bool interleave = (coefficients & 1) != 0;
  const __m128i o = ReducedLow16(T::template Transform<low, fieldRows>(block, interleave ? 16 : 8));
  const __m128i words = _mm_packs_epi32(o, o);
  const uint32_t row0 = static_cast<uint32_t>(_mm_cvtsi128_si32(words));
  const uint32_t row1 = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(words, 4)));
  std::memcpy(residual, &row0, 4);
  std::memcpy(residual + (interleave ? 4 : 2), &row1, 4);
}

template <class T>
constexpr QuarterIdctKernels QuarterVectorKernels() {
  return QuarterIdctKernels{
      {PutLuma<T, false, false>, PutLuma<T, true, false>, PutLuma<T, false, true>, PutLuma<T, true, true>,
       PutChroma<T, false, false>, PutChroma<T, true, false>, PutChroma<T, false, true>, PutChroma<T, true, true>},
      {Residual<T, false, false>, Residual<T, true, false>, Residual<T, false, true>, Residual<T, true, true>},
      {IdctPutLumaDc_Quarter, IdctPutChromaDc_Quarter},
      IdctResidualDc_Quarter,
  };
}

}  // namespace
}  // namespace orv
