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

// The vectors of direction S. A field vector of a frame picture is kept
// doubled vertically: its predictor is halved first (shift 1) and the
// result doubled back.
template <int S>
inline __attribute__((always_inline)) void UpdateDirection(SliceContext* c, const VideoStream& st,
                                                           const MacroblockRecord& mb, int verticalShift,
                                                           bool twoVectors) {
  // Indexed by vector, direction, then component (0 horizontal, 1 vertical). Each entry is the
  // predictor on entry and the finished vector on return, so it also predicts the next macroblock.
  int32_t(*pmv)[2][2] = c->pmv;
  const int32_t rh = ClampMotionRSize(st.fCode[S][0]), rv = ClampMotionRSize(st.fCode[S][1]);
  const int vectors = twoVectors ? 2 : 1;
  for (int r = 0; r < vectors; ++r) {
    pmv[r][S][0] = MotionComponent(pmv[r][S][0], mb.motionCode[r][S][0], mb.motionResidual[r][S][0], rh);
    // With verticalShift 1, a stored -6 predicts as -3; a result of -2 is then stored as -4.
    const int32_t v =
        MotionComponent(pmv[r][S][1] >> verticalShift, mb.motionCode[r][S][1], mb.motionResidual[r][S][1], rv);
    // The shift goes through unsigned because v may be negative.
    pmv[r][S][1] = static_cast<int32_t>(static_cast<uint32_t>(v) << verticalShift);
  }
  // A lone vector fills both slots, so a later macroblock with two vectors predicts both from it.
  if (!twoVectors) {
    pmv[1][S][0] = pmv[0][S][0];
    pmv[1][S][1] = pmv[0][S][1];
  }
}

}  // namespace

void ResetMotionPredictors(int32_t (*pmv)[2][2]) {
  for (int r = 0; r < 2; ++r)
    for (int s = 0; s < 2; ++s) pmv[r][s][0] = pmv[r][s][1] = 0;
}

// Clamps rSize as UpdateDirection does, but leaves the stored predictors alone.
int32_t ReconstructMotionComponent(int32_t prediction, int32_t motionCode, int32_t motionResidual, int32_t rSize) {
  return MotionComponent(prediction, motionCode, motionResidual, ClampMotionRSize(rSize));
}

// A direction whose motion flag is clear keeps its predictors unchanged. The vertical shift
// applies only to field vectors (mvFormat 0) in a frame picture (structure 3).
void ReconstructMotionVectors(SliceContext* context) {
  const VideoStream& st = *context->stream;
  const MacroblockRecord& mb = context->macroblock;
  const int verticalShift = st.pictureStructure == 3 && mb.mvFormat == 0 ? 1 : 0;
  const bool twoVectors = mb.motionVectorCount == 2;
  if (mb.macroblockMotionForward) UpdateDirection<0>(context, st, mb, verticalShift, twoVectors);
  if (mb.macroblockMotionBackward) UpdateDirection<1>(context, st, mb, verticalShift, twoVectors);
}

// Reads the forward vector from pmv, so ReconstructMotionVectors must have run for this
// macroblock. For y = 5 and a zero dmv, the halving gives 3, and the parity step makes it 4 when
// the structure is 2, otherwise 2.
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
  // Held in 64 bits so that the multiplication by 3 below cannot overflow.
  const int64_t x = context->pmv[0][0][0];
  // The frame-picture predictor is stored doubled vertically, so it is brought back to field units
  // before scaling.
  const int64_t y = HalveDown(context->pmv[0][0][1]);
  // The two vectors scale by 1 and 3, swapped by field order. With topFieldFirst set and x = 5,
  // they come to 3 and 8 before dmv is added.
  const int64_t m0 = st.topFieldFirst ? 1 : 3;
  const int64_t m1 = st.topFieldFirst ? 3 : 1;
  context->dualPrimeVector0[0] = HalveDualPrime(m0 * x) + dmv[0];
  context->dualPrimeVector0[1] = HalveDualPrime(m0 * y) + dmv[1] - 1;
  context->dualPrimeVector1[0] = HalveDualPrime(m1 * x) + dmv[0];
  context->dualPrimeVector1[1] = HalveDualPrime(m1 * y) + dmv[1] + 1;
}

// An intra macroblock either carries a concealment vector, which updates the forward predictors,
// or clears the predictors of both directions.
void UpdatePredictorsForIntra(SliceContext* context, bool mpeg2, bool bPicture) {
  if (mpeg2 && context->stream->concealmentMotionVectors) {
    // The flags must be set before the call, which reads them to choose the directions to update.
    context->macroblock.macroblockMotionForward = 1;
    if (bPicture) context->macroblock.macroblockMotionBackward = 0;
    ReconstructMotionVectors(context);
  } else {
    ResetMotionPredictors(context->pmv);
  }
}

}  // namespace orv
