// SSE2 twins of the quarter-scale inverse transforms
// (recon/quarter/quarter_idct.h): the same flows, four-line means and
// four-output sums, four lanes at a time. The vertical pass runs two flows
// of four horizontal frequencies, the horizontal pass one flow whose lanes
// are the two kept rows (the other two lanes idle).
#include <emmintrin.h>

#include "recon/quarter/quarter_idct.h"
#include "recon/quarter/quarter_idct_vector.h"
#include "recon/reduced_idct_sse2.h"

namespace orv {
namespace {

struct Sse2Transform {
  // The reduced samples before the clamp or the 16-bit cut, interleaved:
  // lanes (row 0 column 0, row 0 column 1, row 1 column 0, row 1 column 1).
  template <bool low, bool fieldRows>
  static ORV_IDCT_INLINE __m128i Transform(const int16_t* in, intptr_t stride) {
    V4u x[2][8];
    Sse2FirstPass<low ? IdctInput::PrescaledLow : IdctInput::Prescaled>(in, stride, x);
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
    Sse2Flow<low>(z);
    const V4u s0 = z[0] + z[1] + z[2] + z[3];
    const V4u s1 = z[4] + z[5] + z[6] + z[7];
    const __m128i o0 = (__m128i)((V4i)(RoundShift<5, V4u, V4i>(s0) + 2u) >> 2);
    const __m128i o1 = (__m128i)((V4i)(RoundShift<5, V4u, V4i>(s1) + 2u) >> 2);
    return _mm_unpacklo_epi32(o0, o1);
  }
};

constexpr QuarterIdctKernels kSse2 = QuarterVectorKernels<Sse2Transform>();

}  // namespace

const QuarterIdctKernels& QuarterIdctKernelsSse2() { return kSse2; }

}  // namespace orv
