// The direct path of the half-scale 4:2:0 frame-picture handlers against the
// general path (handler state, bounded vectors, byte offsets, entry points,
// strip runner with its footprint test), which the half-scale motion tests
// hold to the sample formulas. For random macroblock places, motion types,
// field selects and vectors (most inside the references, some near or past
// an edge, some far outside), whenever the direct path takes a macroblock it
// must write exactly the bytes (and leave exactly the residual) the general
// path does, and whenever it declines it must not have written anything.
// Under ASan the planes are exactly their size, so a read outside them fails
// the test.
#include "recon/half/mc_frame_direct.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "engine/slice_context.h"
#include "engine/video_stream.h"
#include "recon/half/half_scale_calls.h"
#include "recon/half/mc_kernels.h"
#include "recon/half/predict_handlers.h"
#include "recon/predict_family.h"

namespace {

using namespace orv;

// The half-size picture of a 96 x 64 4:2:0 stream: 48 x 32 luma samples,
// 24 x 16 interleaved CbCr pairs.
struct Picture {
  static constexpr int kWidth = 48, kHeight = 32;
  std::unique_ptr<VideoFrame> frame = std::make_unique<VideoFrame>();
  std::vector<uint8_t> luma, chroma;
  explicit Picture(std::mt19937& rng) {
    luma.resize(kWidth * kHeight);
    chroma.resize(kWidth * kHeight / 2);
    std::uniform_int_distribution<int> byte(0, 255);
    // Extremes as well as random values, so sums and roundings reach their ends.
    for (auto& v : luma) v = static_cast<uint8_t>(byte(rng) < 32 ? 255 * (byte(rng) & 1) : byte(rng));
    for (auto& v : chroma) v = static_cast<uint8_t>(byte(rng) < 32 ? 255 * (byte(rng) & 1) : byte(rng));
    frame->chromaFormat = 1;
    frame->luma = VideoPlane{kWidth, kHeight, kWidth, kWidth * kHeight, luma.data()};
    frame->chroma = VideoPlane{kWidth, kHeight / 2, kWidth, kWidth * kHeight / 2, chroma.data()};
  }
};

struct McSetup {
  std::mt19937 rng;
  Picture fwd, bwd, cur;
  std::unique_ptr<VideoStream> stream = std::make_unique<VideoStream>();
  std::unique_ptr<SliceContext> ctx = std::make_unique<SliceContext>();
  alignas(32) int16_t residual[12 * 64];

  explicit McSetup(unsigned seed) : rng(seed), fwd(rng), bwd(rng), cur(rng) {
    stream->forwardReference = &*fwd.frame;
    stream->backwardReference = &*bwd.frame;
    stream->currentFrame = &*cur.frame;
    stream->pictureStructure = 3;
    ctx->stream = &*stream;
    ctx->residual = residual;
    ctx->fieldParity = 2;
    std::uniform_int_distribution<int> res(-300, 300), pick(0, 15);
    for (auto& v : residual) {
      const int p = pick(rng);
      v = static_cast<int16_t>(p == 0 ? -512 : (p == 1 ? 511 : res(rng)));
    }
  }

  // A random macroblock: place, motion type, selects, vectors, full_pel flags.
  void Randomise() {
    std::uniform_int_distribution<int> mbx(0, 96 / 16 - 1), mby(0, 64 / 16 - 1);
    std::uniform_int_distribution<int> bit(0, 1), kind(0, 9), small(-40, 40), large(-400, 400);
    const int x = mbx(rng), y = mby(rng);
    ctx->lumaX = 2 * x;
    ctx->lumaY = 2 * y;
    ctx->chromaX = 2 * x;
    ctx->chromaY = y;
    ctx->macroblock.frameMotionType = static_cast<uint8_t>(kind(rng) == 0 ? 3 : 1 + bit(rng));
    for (auto& r : ctx->macroblock.motionVerticalFieldSelect)
      for (auto& s : r) s = static_cast<uint8_t>(bit(rng));
    for (auto& r : ctx->pmv)
      for (auto& s : r)
        for (auto& t : s) t = kind(rng) == 0 ? large(rng) : small(rng);
    stream->fullPelForwardVector = kind(rng) == 0;
    stream->fullPelBackwardVector = kind(rng) == 0;
  }
};

template <int Dir, bool P>
void CheckAgainstGeneralPath(unsigned seed) {
  int taken = 0, declined = 0;
  for (int iter = 0; iter < 400; ++iter) {
    McSetup a(seed + iter), b(seed + iter);
    a.Randomise();
    b.Randomise();
    for (McSetup* s : {&a, &b}) s->stream->pictureCodingType = P ? 2 : 3;
    const std::vector<uint8_t> lumaBefore = a.cur.luma, chromaBefore = a.cur.chroma;
    if (halfdirect::PredictFrameDirect<1, Dir>(a.ctx.get())) {
      ++taken;
      if constexpr (P) {
        family::PredictPFrame<family::kHalfScaleCalls, 1>(b.ctx.get());
      } else {
        family::PredictBFrame<family::kHalfScaleCalls, 1, Dir>(b.ctx.get());
      }
      ASSERT_EQ(a.cur.luma, b.cur.luma) << "dir " << Dir << " iteration " << iter;
      ASSERT_EQ(a.cur.chroma, b.cur.chroma) << "dir " << Dir << " iteration " << iter;
      ASSERT_EQ(0, std::memcmp(a.residual, b.residual, sizeof a.residual)) << "dir " << Dir << " iteration " << iter;
    } else {
      ++declined;
      ASSERT_EQ(a.cur.luma, lumaBefore) << iter;
      ASSERT_EQ(a.cur.chroma, chromaBefore) << iter;
    }
  }
  // Both outcomes must have been exercised for the test to mean anything.
  EXPECT_GT(taken, 40);
  EXPECT_GT(declined, 20);
}

TEST(HalfMcFrameDirect, GivesTheGeneralPathsBytesOrDeclinesUntouched) {
  for (const HalfMcKernelTable* table : {&HalfMcKernelsPortable(), &HalfMcKernelsSse2()}) {
    OverrideHalfMcKernels(table);
    CheckAgainstGeneralPath<family::kFwd, true>(10);
    CheckAgainstGeneralPath<family::kFwd, false>(2000);
    CheckAgainstGeneralPath<family::kBwd, false>(4000);
    CheckAgainstGeneralPath<family::kBidir, false>(6000);
  }
  OverrideHalfMcKernels(nullptr);
}

// The named handlers try the direct path and fall back to the general one,
// so they agree with the general path on every macroblock.
TEST(HalfMcFrameDirect, HandlersAgreeWithTheGeneralPath) {
  for (int iter = 0; iter < 600; ++iter) {
    const bool p = iter % 3 == 0;
    McSetup a(9000 + iter), b(9000 + iter);
    a.Randomise();
    b.Randomise();
    a.stream->pictureCodingType = b.stream->pictureCodingType = p ? 2 : 3;
    if (p) {
      PredictMbP420Frame_Half(a.ctx.get());
      family::PredictPFrame<family::kHalfScaleCalls, 1>(b.ctx.get());
    } else {
      PredictMbB420FrameBidir_Half(a.ctx.get());
      family::PredictBFrame<family::kHalfScaleCalls, 1, family::kBidir>(b.ctx.get());
    }
    ASSERT_EQ(a.cur.luma, b.cur.luma) << iter;
    ASSERT_EQ(a.cur.chroma, b.cur.chroma) << iter;
  }
}

}  // namespace
