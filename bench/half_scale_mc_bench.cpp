// Half-scale motion-compensation kernels, portable against SSE2, one entry
// point with its footprint test (the in-plane fast path), and whole 4:2:0
// frame-picture macroblocks on the general path against the direct path.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "engine/picture_kernels.h"
#include "engine/slice_context.h"
#include "engine/video_stream.h"
#include "recon/predict_family.h"
#include "recon/half/half_scale_calls.h"
#include "recon/half/luma_mc.h"
#include "recon/half/mc_frame_direct.h"
#include "recon/half/mc_kernels.h"

namespace {

const orv::HalfMcKernelTable& Table(int which) {
  return which == 0 ? orv::HalfMcKernelsPortable() : orv::HalfMcKernelsSse2();
}

struct Buffers {
  std::vector<uint8_t> src = std::vector<uint8_t>(64 * 32), dst = std::vector<uint8_t>(64 * 32);
  int16_t residual[192] = {};
  Buffers() {
    std::mt19937 rng(1);
    for (auto& v : src) v = static_cast<uint8_t>(rng());
    for (auto& v : residual) v = static_cast<int16_t>(static_cast<int>(rng() % 200) - 100);
  }
};

// Luma frame prediction, 8 x 8, every case in turn.
void BM_LumaFramePhasePut(benchmark::State& state) {
  const orv::HalfMcKernelTable& k = Table(static_cast<int>(state.range(0)));
  Buffers b;
  int c = 0;
  for (auto _ : state) {
    k.framePhase[orv::kHalfPut][orv::kHalfLumaRows][c](b.src.data(), 64, b.dst.data(), 64, b.residual, 4, 32, 4);
    c = (c + 1) & 31;
    benchmark::ClobberMemory();
  }
  state.SetLabel(k.name);
}
BENCHMARK(BM_LumaFramePhasePut)->Arg(0)->Arg(1);

// Chroma field rows, accumulate then average, 4 x 4 strip.
void BM_ChromaFieldRowsBidir(benchmark::State& state) {
  const orv::HalfMcKernelTable& k = Table(static_cast<int>(state.range(0)));
  Buffers b;
  int c = 0;
  for (auto _ : state) {
    k.fieldRow[orv::kHalfAccumulate][orv::kHalfChromaRows][c](b.src.data(), 128, nullptr, 128, b.residual, 4, 16, 4);
    k.fieldRow[orv::kHalfAverage][orv::kHalfChromaRows][c](b.src.data() + 2, 128, b.dst.data(), 128, b.residual, 4,
                                                            16, 4);
    c = (c + 1) & 15;
    benchmark::ClobberMemory();
  }
  state.SetLabel(k.name);
}
BENCHMARK(BM_ChromaFieldRowsBidir)->Arg(0)->Arg(1);

// A whole luma frame prediction of one macroblock through its entry point.
void BM_PredictLumaFrameFwd(benchmark::State& state) {
  orv::OverrideHalfMcKernels(&Table(static_cast<int>(state.range(0))));
  constexpr int kW = 360, kH = 288;
  std::vector<uint8_t> ref(kW * kH, 77), cur(kW * kH);
  auto frame = std::make_unique<VideoFrame>(), current = std::make_unique<VideoFrame>();
  frame->luma = VideoPlane{kW, kH, kW, kW * kH, ref.data()};
  current->luma = VideoPlane{kW, kH, kW, kW * kH, cur.data()};
  auto stream = std::make_unique<VideoStream>();
  stream->forwardReference = frame.get();
  stream->currentFrame = current.get();
  auto ctx = std::make_unique<orv::SliceContext>();
  orv::ChoosePictureKernels(ctx.get());  // as the dispatch does per picture
  ctx->stream = stream.get();
  ctx->residual = ctx->reducedResidual;
  int32_t fine[2] = {5, 13};
  for (auto _ : state) {
    orv::PredictLumaFrameFwd_Half(ctx.get(), 40 * kW + 80, 40 * kW + 88, fine);
    fine[0] = (fine[0] + 1) & 15;
    benchmark::ClobberMemory();
  }
  orv::OverrideHalfMcKernels(nullptr);
}
BENCHMARK(BM_PredictLumaFrameFwd)->Arg(0)->Arg(1);

// One bidirectional 4:2:0 macroblock of a frame picture (range(0): 1 frame
// prediction, 0 field prediction), vectors varying inside the references,
// through the general path (range(1) 0) or the direct path (1).
void BM_MacroblockBidir420(benchmark::State& state) {
  constexpr int kW = 360, kH = 288;  // the half-size picture of a 720 x 576 stream
  std::vector<uint8_t> fwdLuma(kW * kH, 90), bwdLuma(kW * kH, 160), curLuma(kW * kH);
  std::vector<uint8_t> fwdChroma(kW * kH / 2, 100), bwdChroma(kW * kH / 2, 140), curChroma(kW * kH / 2);
  auto fwd = std::make_unique<VideoFrame>(), bwd = std::make_unique<VideoFrame>(), cur = std::make_unique<VideoFrame>();
  const auto fill = [&](VideoFrame* f, uint8_t* luma, uint8_t* chroma) {
    f->chromaFormat = 1;
    f->luma = VideoPlane{kW, kH, kW, kW * kH, luma};
    f->chroma = VideoPlane{kW, kH / 2, kW, kW * kH / 2, chroma};
  };
  fill(fwd.get(), fwdLuma.data(), fwdChroma.data());
  fill(bwd.get(), bwdLuma.data(), bwdChroma.data());
  fill(cur.get(), curLuma.data(), curChroma.data());
  auto stream = std::make_unique<VideoStream>();
  stream->forwardReference = fwd.get();
  stream->backwardReference = bwd.get();
  stream->currentFrame = cur.get();
  stream->pictureStructure = 3;
  stream->pictureCodingType = 3;
  auto ctx = std::make_unique<orv::SliceContext>();
  orv::ChoosePictureKernels(ctx.get());  // as the dispatch does per picture
  ctx->stream = stream.get();
  ctx->residual = ctx->reducedResidual;
  ctx->lumaX = 2 * 20;
  ctx->lumaY = 2 * 10;
  ctx->chromaX = 2 * 20;
  ctx->chromaY = 10;
  ctx->macroblock.frameMotionType = state.range(0) == 1 ? 2 : 1;
  ctx->macroblock.motionVerticalFieldSelect[0][1] = 1;
  ctx->macroblock.motionVerticalFieldSelect[1][0] = 1;
  const bool direct = state.range(1) == 1;
  int step = 0;
  for (auto _ : state) {
    for (int r = 0; r < 2; ++r)
      for (int s = 0; s < 2; ++s)
        for (int t = 0; t < 2; ++t) ctx->pmv[r][s][t] = ((step + 3 * r + 5 * s + 7 * t) & 63) - 32;
    ++step;
    if (!direct || !orv::halfdirect::PredictFrameDirect<orv::family::kBidir>(ctx.get()))
      orv::family::PredictBFrame<orv::family::kHalfScaleCalls, 1, orv::family::kBidir>(ctx.get());
    benchmark::ClobberMemory();
  }
  state.SetLabel(direct ? "direct" : "general");
}
BENCHMARK(BM_MacroblockBidir420)->Args({1, 0})->Args({1, 1})->Args({0, 0})->Args({0, 1});

}  // namespace

BENCHMARK_MAIN();
