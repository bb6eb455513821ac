// Motion-vector reconstruction: predictors, wrap-around, field vectors in
// frame pictures, the second-vector copy, concealment vectors and dual-prime.
#include "block/motion_vectors.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>

#include "engine/slice_context.h"
#include "engine/video_stream.h"

namespace orv {
namespace {

struct Fixture {
  std::unique_ptr<VideoStream> stream = std::make_unique<VideoStream>();
  std::unique_ptr<SliceContext> context = std::make_unique<SliceContext>();
  Fixture() {
    context->stream = stream.get();
    stream->pictureStructure = 3;
    context->macroblock.mvFormat = 1;
    context->macroblock.motionVectorCount = 1;
  }
  SliceContext* c() { return context.get(); }
  MacroblockRecord& mb() { return context->macroblock; }
};

TEST(MotionComponent, WrapsOnTheSideOfTheDelta) {
  struct Case {
    int32_t p, code, residual, rSize, expected;
  };
  const Case cases[] = {
      {15, 1, 0, 0, -16},    // f_code 1: 16 wraps to -16
      {-16, -1, 0, 0, 15},   // and back
      {3, 0, 7, 0, 3},       // code 0 keeps the prediction, residual ignored
      {-30, -2, 1, 1, 30},   // delta -4: -34 below -32 wraps to 30
      {30, 2, 1, 1, -30},    // mirror image
      {0, 16, 0, 0, -16},    // delta 16: 16 > 15 wraps
      {10, -3, 0, 0, 7},     // inside the range, no wrap
      {40, 1, 0, 0, 41 - 32},  // an out-of-range predictor wraps once on the delta side
      {-40, 1, 0, 0, -39},   // ... and the other bound is never tested
      {0, 1, 0, 8, 1},       // r_size 8: delta = 0 + 0 + 1
      {0, -16, 255, 8, -4096},  // the lowest reachable value stays in range
  };
  for (const Case& k : cases) {
    EXPECT_EQ(ReconstructMotionComponent(k.p, k.code, k.residual, k.rSize), k.expected)
        << "p " << k.p << " code " << k.code << " residual " << k.residual << " r_size " << k.rSize;
  }
}

TEST(MotionComponent, OutOfRangeRSizeIsClampedNotShifted) {
  // f_code 0 would be r_size -1; an unchecked shift by -1 is undefined.
  EXPECT_EQ(ReconstructMotionComponent(0, 2, 0, -1), ReconstructMotionComponent(0, 2, 0, 0));
  EXPECT_EQ(ReconstructMotionComponent(0, 2, 0, 99), ReconstructMotionComponent(0, 2, 0, 14));
  EXPECT_EQ(ReconstructMotionComponent(0, -16, 16383, 14), -16 * 16384);
}

TEST(MotionComponent, HeaderFormAgreesWithTheGeneralOne) {
  // Every code a header can hold, at every r_size, against predictors in
  // range, at the wrap edges, doubled (field vectors of frame pictures) and
  // at the 32-bit bounds.
  for (int32_t r = 0; r <= 14; ++r) {
    const int32_t half = 16 << r;
    const int32_t predictions[] = {0,         1,        -1,        half - 1,      -half,     half,
                                   -half - 1, 2 * half, -2 * half, 2 * half - 1, INT32_MAX, INT32_MIN,
                                   INT32_MAX - 3, INT32_MIN + 3, 12345 % half, -(54321 % half)};
    const int32_t top = (1 << r) - 1;
    const int32_t residuals[] = {0, 1, top / 2, top, 16383};
    for (int32_t code = -16; code <= 16; ++code) {
      for (int32_t p : predictions) {
        for (int32_t residual : residuals) {
          if (code == 0 && residual != 0) continue;  // no residual is read for code 0
          ASSERT_EQ(MotionComponentOfStep(p, code, MotionCodeStep(code, r), residual, r),
                    ReconstructMotionComponent(p, code, residual, r))
              << "p " << p << " code " << code << " residual " << residual << " r_size " << r;
        }
      }
    }
  }
}

TEST(MotionVectors, FieldVectorsOfFramePicturesAreStoredDoubled) {
  Fixture f;
  f.mb().macroblockMotionForward = 1;
  f.mb().mvFormat = 0;  // field vectors
  f.mb().motionVectorCount = 2;
  f.c()->pmv[0][0][1] = 5;   // halves to 2, code 0: stored as 4
  f.c()->pmv[1][0][1] = -3;  // halves to -2: stored as -4
  f.c()->pmv[0][0][0] = 5;   // horizontal components are not halved
  ReconstructMotionVectors(f.c());
  EXPECT_EQ(f.c()->pmv[0][0][1], 4);
  EXPECT_EQ(f.c()->pmv[1][0][1], -4);
  EXPECT_EQ(f.c()->pmv[0][0][0], 5);

  // In a field picture the same vectors are plain.
  f.stream->pictureStructure = 1;
  f.c()->pmv[0][0][1] = 5;
  ReconstructMotionVectors(f.c());
  EXPECT_EQ(f.c()->pmv[0][0][1], 5);

  // A coded field vector of a frame picture: predictor 9 -> 4, +3 = 7, stored 14.
  f.stream->pictureStructure = 3;
  f.c()->pmv[0][0][1] = 9;
  f.mb().motionCode[0][0][1] = 3;
  ReconstructMotionVectors(f.c());
  EXPECT_EQ(f.c()->pmv[0][0][1], 14);
}

TEST(MotionVectors, OneVectorCopiesIntoTheSecondAndUntouchedDirectionsStay) {
  Fixture f;
  f.mb().macroblockMotionForward = 1;
  f.mb().motionCode[0][0][0] = 2;
  f.mb().motionCode[0][0][1] = -1;
  f.c()->pmv[0][1][0] = 7;  // backward, flag clear
  f.c()->pmv[1][1][1] = -9;
  ReconstructMotionVectors(f.c());
  EXPECT_EQ(f.c()->pmv[0][0][0], 2);
  EXPECT_EQ(f.c()->pmv[0][0][1], -1);
  EXPECT_EQ(f.c()->pmv[1][0][0], 2);
  EXPECT_EQ(f.c()->pmv[1][0][1], -1);
  EXPECT_EQ(f.c()->pmv[0][1][0], 7);
  EXPECT_EQ(f.c()->pmv[1][1][1], -9);

  // Two vectors: the second is predicted from its own predictor.
  f.mb().motionVectorCount = 2;
  f.mb().motionCode[1][0][0] = 1;
  f.mb().motionCode[0][0][0] = 0;
  f.mb().motionCode[0][0][1] = 0;
  ReconstructMotionVectors(f.c());
  EXPECT_EQ(f.c()->pmv[0][0][0], 2);
  EXPECT_EQ(f.c()->pmv[1][0][0], 3);
}

TEST(MotionVectors, BothDirectionsUseTheirOwnFCodes) {
  Fixture f;
  f.stream->fCode[0][0] = 0;
  f.stream->fCode[1][0] = 2;
  f.mb().macroblockMotionForward = 1;
  f.mb().macroblockMotionBackward = 1;
  f.mb().motionCode[0][0][0] = 2;
  f.mb().motionCode[0][1][0] = 2;
  f.mb().motionResidual[0][1][0] = 3;
  ReconstructMotionVectors(f.c());
  EXPECT_EQ(f.c()->pmv[0][0][0], 2);
  EXPECT_EQ(f.c()->pmv[0][1][0], (1 << 2) + 3 + 1);
}

TEST(MotionVectors, IntraMacroblocksAndConcealmentVectors) {
  // B picture with concealment vectors: forward predictors move, backward
  // ones stay, and the record reports forward 1 / backward 0.
  Fixture f;
  f.stream->concealmentMotionVectors = 1;
  f.mb().macroblockIntra = 1;
  f.mb().macroblockMotionBackward = 1;
  f.mb().motionCode[0][0][0] = 4;
  f.mb().motionCode[0][1][0] = 4;
  f.c()->pmv[0][1][0] = 11;
  UpdatePredictorsForIntra(f.c(), /*mpeg2=*/true, /*bPicture=*/true);
  EXPECT_EQ(f.mb().macroblockMotionForward, 1);
  EXPECT_EQ(f.mb().macroblockMotionBackward, 0);
  EXPECT_EQ(f.c()->pmv[0][0][0], 4);
  EXPECT_EQ(f.c()->pmv[0][1][0], 11);

  // MPEG-1, or no concealment vectors: everything is reset.
  UpdatePredictorsForIntra(f.c(), /*mpeg2=*/false, /*bPicture=*/true);
  for (int r = 0; r < 2; ++r)
    for (int s = 0; s < 2; ++s)
      for (int t = 0; t < 2; ++t) EXPECT_EQ(f.c()->pmv[r][s][t], 0);
}

TEST(DualPrime, FieldPictures) {
  struct Case {
    int structure, x, y, dx, dy, ex, ey;
  };
  const Case cases[] = {
      {1, 3, -3, 0, 0, 2, -3},  // top field: (3+1)>>1 = 2, (-3>>1) - 1 = -3
      {2, 3, -3, 0, 0, 2, -1},  // bottom field: +1
      {1, 0, 0, 1, -1, 1, -2},
      {2, -1, 1, -1, 1, -2, 3},
  };
  for (const Case& k : cases) {
    Fixture f;
    f.stream->pictureStructure = k.structure;
    f.c()->pmv[0][0][0] = k.x;
    f.c()->pmv[0][0][1] = k.y;
    f.mb().dmvector[0] = k.dx;
    f.mb().dmvector[1] = k.dy;
    f.c()->dualPrimeVector1[0] = 77;
    DeriveDualPrimeVectorsField(f.c());
    EXPECT_EQ(f.c()->dualPrimeVector0[0], k.ex);
    EXPECT_EQ(f.c()->dualPrimeVector0[1], k.ey);
    EXPECT_EQ(f.c()->dualPrimeVector1[0], 77);  // untouched in field pictures
  }
}

TEST(DualPrime, FramePictures) {
  Fixture f;
  f.stream->topFieldFirst = 0;
  f.c()->pmv[0][0][0] = 2;
  f.c()->pmv[0][0][1] = 6;  // field vector y 3
  f.mb().dmvector[0] = 1;
  f.mb().dmvector[1] = -1;
  DeriveDualPrimeVectorsFrame(f.c());
  EXPECT_EQ(f.c()->dualPrimeVector0[0], 4);
  EXPECT_EQ(f.c()->dualPrimeVector0[1], 3);
  EXPECT_EQ(f.c()->dualPrimeVector1[0], 2);
  EXPECT_EQ(f.c()->dualPrimeVector1[1], 2);

  // top_field_first swaps the multipliers; negative products round away from
  // zero by the (v > 0) term only on the positive side.
  f.stream->topFieldFirst = 1;
  f.c()->pmv[0][0][0] = -3;
  f.c()->pmv[0][0][1] = -6;  // field y -3
  f.mb().dmvector[0] = 0;
  f.mb().dmvector[1] = 0;
  DeriveDualPrimeVectorsFrame(f.c());
  EXPECT_EQ(f.c()->dualPrimeVector0[0], -2);      // (1 * -3) >> 1
  EXPECT_EQ(f.c()->dualPrimeVector0[1], -2 - 1);  // (1 * -3) >> 1, - 1
  EXPECT_EQ(f.c()->dualPrimeVector1[0], -5);      // (3 * -3) >> 1
  EXPECT_EQ(f.c()->dualPrimeVector1[1], -5 + 1);
}

}  // namespace
}  // namespace orv
