// SSE2 twins of the half-scale inverse transforms (recon/half/idct_half.h):
// the same flows, line means and column pairs, four lanes at a time. The
// vertical pass runs two flows of four horizontal frequencies, the
// horizontal pass one flow over the four kept rows.
#include <emmintrin.h>

#include "recon/half/idct_half.h"
#include "recon/half/idct_half_vector.h"
#include "recon/reduced_idct_sse2.h"

namespace orv {
namespace {

struct Sse2Transform {
  // d[k] lanes r: rnd(x, 5) of horizontal position k (0..7) of reduced row r.
  template <bool low, bool fieldRows>
  static ORV_IDCT_INLINE void Transform(const int16_t* in, intptr_t stride, __m128i (&d)[8]) {
    V4u x[2][8];
    Sse2FirstPass<low ? IdctInput::PrescaledLow : IdctInput::Prescaled>(in, stride, x);
    V4u z[8] = {};
    constexpr int halves = low ? 1 : 2;
    ORV_IDCT_UNROLL
    for (int h = 0; h < halves; ++h) {
      V4u w[4];
      if constexpr (fieldRows) {
        w[0] = ReducedMean2(x[h][0], x[h][1]);
        w[1] = ReducedMean2(x[h][2], x[h][3]);
        w[2] = ReducedMean2(x[h][4], x[h][5]);
        w[3] = ReducedMean2(x[h][6], x[h][7]);
      } else {
        w[0] = ReducedMean2(x[h][0], x[h][2]);
        w[1] = ReducedMean2(x[h][1], x[h][3]);
        w[2] = ReducedMean2(x[h][4], x[h][6]);
        w[3] = ReducedMean2(x[h][5], x[h][7]);
      }
      ReducedRowsToLanes(w, h, z);
    }
    Sse2Flow<low>(z);
    ORV_IDCT_UNROLL
    for (int k = 0; k < 8; ++k) d[k] = (__m128i)RoundShift<5, V4u, V4i>(z[k]);
  }
};

constexpr HalfIdctKernels kSse2 = HalfVectorKernels<Sse2Transform>();

}  // namespace

const HalfIdctKernels& HalfIdctKernelsSse2() { return kSse2; }

}  // namespace orv
