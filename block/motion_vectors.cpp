// Motion-vector predictors, wrap-around and dual-prime derivation.
#include "block/motion_vectors.h"

#include "engine/slice_context.h"
#include "engine/video_stream.h"

namespace orv {
namespace {

// Arithmetic shift right by one, which rounds toward minus infinity (also
// for negative values, unlike division).
inline int32_t HalveDown(int32_t v) { return static_cast<int32_t>(static_cast<int64_t>(v) >> 1); }

// (v + (v > 0)) >> 1: halving that rounds -3 to -2 and 3 to 2.
inline int32_t HalveDualPrime(int64_t v) { return static_cast<int32_t>((v + (v > 0 ? 1 : 0)) >> 1); }

void UpdateDirection(SliceContext* c, int s) {
  const VideoStream& st = *c->stream;
  const MacroblockRecord& mb = c->macroblock;
  const bool halvedVertical = st.pictureStructure == 3 && mb.mvFormat == 0;
  const int vectors = mb.motionVectorCount == 2 ? 2 : 1;
  for (int r = 0; r < vectors; ++r) {
    for (int t = 0; t < 2; ++t) {
      const bool halved = halvedVertical && t == 1;
      const int32_t p = halved ? HalveDown(c->pmv[r][s][t]) : c->pmv[r][s][t];
      const int32_t v = ReconstructMotionComponent(p, mb.motionCode[r][s][t], mb.motionResidual[r][s][t],
                                                   st.fCode[s][t]);
      c->pmv[r][s][t] = halved ? static_cast<int32_t>(int64_t{v} * 2) : v;
    }
  }
  if (vectors == 1) {
    c->pmv[1][s][0] = c->pmv[0][s][0];
    c->pmv[1][s][1] = c->pmv[0][s][1];
  }
}

}  // namespace

void ResetMotionPredictors(int32_t (*pmv)[2][2]) {
  for (int r = 0; r < 2; ++r)
    for (int s = 0; s < 2; ++s) pmv[r][s][0] = pmv[r][s][1] = 0;
}

int32_t ReconstructMotionComponent(int32_t prediction, int32_t motionCode, int32_t motionResidual, int32_t rSize) {
  if (motionCode == 0) return prediction;
  const int32_t r = rSize < 0 ? 0 : (rSize > 14 ? 14 : rSize);
  const int64_t f = int64_t{1} << r;
  const int64_t high = 16 * f - 1, low = -16 * f, range = 32 * f;
  const int64_t magnitude = motionCode < 0 ? -int64_t{motionCode} : int64_t{motionCode};
  int64_t delta = ((magnitude - 1) << r) + motionResidual + 1;
  if (motionCode < 0) delta = -delta;
  int64_t v = int64_t{prediction} + delta;
  if (delta > 0) {
    if (v > high) v -= range;
  } else if (v < low) {
    v += range;
  }
  // Predictors come from earlier results of this function, so v stays far
  // inside 32 bits; the cast only guards a damaged record.
  if (v > INT32_MAX) v = INT32_MAX;
  if (v < INT32_MIN) v = INT32_MIN;
  return static_cast<int32_t>(v);
}

void ReconstructMotionVectors(SliceContext* context) {
  const MacroblockRecord& mb = context->macroblock;
  if (mb.macroblockMotionForward) UpdateDirection(context, 0);
  if (mb.macroblockMotionBackward) UpdateDirection(context, 1);
}

void DeriveDualPrimeVectorsField(SliceContext* context) {
  const VideoStream& st = *context->stream;
  const int32_t* dmv = context->macroblock.dmvector;
  const int64_t x = context->pmv[0][0][0], y = context->pmv[0][0][1];
  const int32_t parityStep = st.pictureStructure == 2 ? 1 : -1;  // 2 x picture_structure - 3
  context->dualPrimeVector0[0] = HalveDualPrime(x) + dmv[0];
  context->dualPrimeVector0[1] = HalveDualPrime(y) + dmv[1] + parityStep;
}

void DeriveDualPrimeVectorsFrame(SliceContext* context) {
  const VideoStream& st = *context->stream;
  const int32_t* dmv = context->macroblock.dmvector;
  const int64_t x = context->pmv[0][0][0];
  const int64_t y = HalveDown(context->pmv[0][0][1]);
  const int64_t m0 = st.topFieldFirst ? 1 : 3;
  const int64_t m1 = st.topFieldFirst ? 3 : 1;
  context->dualPrimeVector0[0] = HalveDualPrime(m0 * x) + dmv[0];
  context->dualPrimeVector0[1] = HalveDualPrime(m0 * y) + dmv[1] - 1;
  context->dualPrimeVector1[0] = HalveDualPrime(m1 * x) + dmv[0];
  context->dualPrimeVector1[1] = HalveDualPrime(m1 * y) + dmv[1] + 1;
}

void UpdatePredictorsForIntra(SliceContext* context, bool mpeg2, bool bPicture) {
  if (mpeg2 && context->stream->concealmentMotionVectors) {
    context->macroblock.macroblockMotionForward = 1;
    if (bPicture) context->macroblock.macroblockMotionBackward = 0;
    ReconstructMotionVectors(context);
  } else {
    ResetMotionPredictors(context->pmv);
  }
}

}  // namespace orv
