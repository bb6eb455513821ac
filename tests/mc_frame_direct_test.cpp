// The direct path of the full-scale frame-picture handlers against the general
// path (bounded vectors, byte offsets, wrappers with their footprint test),
// which the wrapper tests hold to the sample formulas. For random macroblock
// places, motion types, field selects and vectors (most inside the
// references, some near or past an edge), whenever the direct path takes a
// macroblock it must write exactly the bytes the general path writes, and
// whenever it declines it must not have written anything. Under ASan the
// planes are exactly their size, so a read outside them fails the test.
#include "recon/full/mc_frame_direct.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "engine/slice_context.h"
#include "engine/video_stream.h"
#include "recon/full/chroma_mc.h"
#include "recon/full/full_scale_calls.h"
#include "recon/full/luma_mc.h"
#include "recon/full/predict_handlers.h"
#include "recon/predict_family.h"
#include "support/worker_context.h"

namespace {

using namespace orv;


// 96 x 64 samples, planes laid out as the frame allocator lays them out.
struct Picture {
  static constexpr int kWidth = 96, kHeight = 64;
  std::unique_ptr<VideoFrame> frame = std::make_unique<VideoFrame>();
  std::vector<uint8_t> luma, chroma;
  Picture(int format, std::mt19937& rng) {
    const int cStride = format == 3 ? 2 * kWidth : kWidth;
    const int cRows = format == 1 ? kHeight / 2 : kHeight;
    luma.resize(kWidth * kHeight);
    chroma.resize(static_cast<size_t>(cStride) * cRows);
    std::uniform_int_distribution<int> byte(0, 255);
    for (auto& v : luma) v = static_cast<uint8_t>(byte(rng));
    for (auto& v : chroma) v = static_cast<uint8_t>(byte(rng));
    frame->chromaFormat = format;
    frame->luma = VideoPlane{kWidth, kHeight, kWidth, kWidth * kHeight, luma.data()};
    frame->chroma = VideoPlane{cStride, cRows, cStride, cStride * cRows, chroma.data()};
  }
};

struct McSetup {
  std::mt19937 rng;
  Picture fwd, bwd, cur;
  std::unique_ptr<VideoStream> stream = std::make_unique<VideoStream>();
  std::unique_ptr<SliceContext> ctx = orvtest::MakeWorkerContext();
  alignas(32) int16_t residual[12 * 64];

  McSetup(int format, unsigned seed) : rng(seed), fwd(format, rng), bwd(format, rng), cur(format, rng) {
    stream->forwardReference = fwd.frame.get();
    stream->backwardReference = bwd.frame.get();
    stream->currentFrame = cur.frame.get();
    stream->pictureStructure = 3;
    ctx->stream = stream.get();
    ctx->residual = residual;
    ctx->fieldParity = 2;
    std::uniform_int_distribution<int> res(-300, 300);
    for (auto& v : residual) v = static_cast<int16_t>(res(rng));
  }

  // A random macroblock: place, motion type, selects, vectors, full_pel flags.
  void Randomise(int format) {
    std::uniform_int_distribution<int> mbx(0, Picture::kWidth / 16 - 1), mby(0, Picture::kHeight / 16 - 1);
    std::uniform_int_distribution<int> bit(0, 1), kind(0, 9), small(-40, 40), large(-400, 400);
    const int x = mbx(rng), y = mby(rng);
    ctx->lumaX = 2 * x;
    ctx->lumaY = 2 * y;
    ctx->chromaX = format == 3 ? 4 * x : 2 * x;
    ctx->chromaY = format == 1 ? y : 2 * y;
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

template <int Format, int Dir, bool P>
void CheckAgainstGeneralPath(unsigned seed) {
  int taken = 0, declined = 0;
  for (int iter = 0; iter < 250; ++iter) {
    McSetup a(Format, seed + iter), b(Format, seed + iter);
    a.Randomise(Format);
    b.Randomise(Format);
    for (McSetup* s : {&a, &b}) s->stream->pictureCodingType = P ? 2 : 3;
    const std::vector<uint8_t> lumaBefore = a.cur.luma, chromaBefore = a.cur.chroma;
    if (mcdirect::PredictFrameDirect<Format, Dir>(a.ctx.get())) {
      ++taken;
      if constexpr (P) {
        family::PredictPFrame<family::kFullScaleCalls, Format>(b.ctx.get());
      } else {
        family::PredictBFrame<family::kFullScaleCalls, Format, Dir>(b.ctx.get());
      }
      ASSERT_EQ(a.cur.luma, b.cur.luma) << "format " << Format << " dir " << Dir << " iteration " << iter;
      ASSERT_EQ(a.cur.chroma, b.cur.chroma) << "format " << Format << " dir " << Dir << " iteration " << iter;
    } else {
      ++declined;
      ASSERT_EQ(a.cur.luma, lumaBefore) << iter;
      ASSERT_EQ(a.cur.chroma, chromaBefore) << iter;
    }
  }
  // Both outcomes must have been exercised for the test to mean anything.
  EXPECT_GT(taken, 30);
  EXPECT_GT(declined, 10);
}

TEST(McFrameDirect, GivesTheGeneralPathsBytesOrDeclinesUntouched) {
  for (const auto& table : {&McKernelsPortable(), &McKernelsSse2(), McKernelsAvx2()}) {
    if (table == nullptr) continue;
    OverrideMcKernels(table);
    CheckAgainstGeneralPath<1, family::kFwd, true>(10);
    CheckAgainstGeneralPath<1, family::kFwd, false>(20);
    CheckAgainstGeneralPath<1, family::kBwd, false>(30);
    CheckAgainstGeneralPath<1, family::kBidir, false>(40);
    CheckAgainstGeneralPath<2, family::kBidir, false>(50);
    CheckAgainstGeneralPath<2, family::kFwd, true>(60);
    CheckAgainstGeneralPath<3, family::kBidir, false>(70);
    CheckAgainstGeneralPath<3, family::kBwd, false>(80);
  }
  OverrideMcKernels(nullptr);
}

// The named handlers try the direct path and fall back to the general one,
// so they agree with the general path on every macroblock.
TEST(McFrameDirect, HandlersAgreeWithTheGeneralPath) {
  for (int iter = 0; iter < 400; ++iter) {
    McSetup a(1, 900 + iter), b(1, 900 + iter);
    a.Randomise(1);
    b.Randomise(1);
    a.stream->pictureCodingType = b.stream->pictureCodingType = 3;
    PredictMbB420FrameBidir_Full(a.ctx.get());
    family::PredictBFrame<family::kFullScaleCalls, 1, family::kBidir>(b.ctx.get());
    ASSERT_EQ(a.cur.luma, b.cur.luma) << iter;
    ASSERT_EQ(a.cur.chroma, b.cur.chroma) << iter;
  }
}

}  // namespace
