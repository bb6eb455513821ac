// SSE2 twins of the quarter-scale inverse transforms
// (recon/quarter/quarter_idct.h): the same flows, four-line means and
// four-output sums, four lanes at a time. The vertical pass runs two flows
// of four horizontal frequencies, the horizontal pass one flow whose lanes
// are the two kept rows (the other two lanes idle).
#include <emmintrin.h>

#include <cstring>

#include "recon/quarter/quarter_idct.h"
#include "recon/reduced_idct_sse2.h"

namespace orv {
namespace {

// The reduced samples before the clamp or the 16-bit cut, interleaved:
// lanes (row 0 column 0, row 0 column 1, row 1 column 0, row 1 column 1).
template <bool low, bool fieldRows>
ORV_IDCT_INLINE __m128i Transform(const int16_t* in, intptr_t stride) {
  V4u x[2][8];
  ReducedVerticalPass<low>(in, stride, x);
  V4u z[8] = {};
  constexpr int halves = low ? 1 : 2;
  ORV_IDCT_UNROLL
  for (int h = 0; h < halves; ++h) {
    V4u w[4] = {};
    if constexpr (fieldRows) {
      w[0] = ReducedMean4(x[h][0], x[h][1], x[h][2], x[h][3]);
      w[1] = ReducedMean4(x[h][4], x[h][5], x[h][6], x[h][7]);
    } else {
      w[0] = ReducedMean4(x[h][0], x[h][2], x[h][4], x[h][6]);
      w[1] = ReducedMean4(x[h][1], x[h][3], x[h][5], x[h][7]);
    }
    ReducedRowsToLanes(w, h, z);
  }
  ReducedFlow<low>(z);
  const V4u s0 = z[0] + z[1] + z[2] + z[3];
  const V4u s1 = z[4] + z[5] + z[6] + z[7];
  const __m128i o0 = (__m128i)((V4i)(RoundShift<5, V4u, V4i>(s0) + 2u) >> 2);
  const __m128i o1 = (__m128i)((V4i)(RoundShift<5, V4u, V4i>(s1) + 2u) >> 2);
  return _mm_unpacklo_epi32(o0, o1);
}

// The four samples as bytes 0..3 of a word (row 0's two, then row 1's).
template <bool low, bool fieldRows>
ORV_IDCT_INLINE uint32_t PutSamples(const int16_t* in) {
  const __m128i o = Transform<low, fieldRows>(in, 8);
  const __m128i words = _mm_packs_epi32(o, o);  // saturating twice clamps to 0..255
  return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
}

template <bool low, bool fieldRows>
void PutLuma(const int16_t* coefficients, uint8_t* destination, int pitch) {
  const uint32_t s = PutSamples<low, fieldRows>(coefficients);
  const uint16_t row0 = static_cast<uint16_t>(s), row1 = static_cast<uint16_t>(s >> 16);
  std::memcpy(destination, &row0, 2);
  std::memcpy(destination + static_cast<intptr_t>(pitch), &row1, 2);
}

template <bool low, bool fieldRows>
void PutChroma(const int16_t* coefficients, uint8_t* destination, int pitch) {
  const uint32_t s = PutSamples<low, fieldRows>(coefficients);
  uint8_t* row1 = destination + static_cast<intptr_t>(pitch);
  destination[0] = static_cast<uint8_t>(s);
  destination[2] = static_cast<uint8_t>(s >> 8);
  row1[0] = static_cast<uint8_t>(s >> 16);
  row1[2] = static_cast<uint8_t>(s >> 24);
}

template <bool low, bool fieldRows>
void Residual(uintptr_t coefficients, int16_t* residual) {
  const int16_t* block = reinterpret_cast<const int16_t*>(coefficients & ~uintptr_t{1});
  const bool interleave = (coefficients & 1) != 0;
  const __m128i o = ReducedLow16(Transform<low, fieldRows>(block, interleave ? 16 : 8));
  const __m128i words = _mm_packs_epi32(o, o);
  const uint32_t row0 = static_cast<uint32_t>(_mm_cvtsi128_si32(words));
  const uint32_t row1 = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(words, 4)));
  std::memcpy(residual, &row0, 4);
  std::memcpy(residual + (interleave ? 4 : 2), &row1, 4);
}

constexpr QuarterIdctKernels kSse2 = {
    {PutLuma<false, false>, PutLuma<true, false>, PutLuma<false, true>, PutLuma<true, true>,
     PutChroma<false, false>, PutChroma<true, false>, PutChroma<false, true>, PutChroma<true, true>},
    {Residual<false, false>, Residual<true, false>, Residual<false, true>, Residual<true, true>},
    {IdctPutLumaDc_Quarter, IdctPutChromaDc_Quarter},
    IdctResidualDc_Quarter,
};

}  // namespace

const QuarterIdctKernels& QuarterIdctKernelsSse2() { return kSse2; }

}  // namespace orv
