// Half-scale motion-compensation kernels, portable against SSE2, and one
// entry point with its footprint test (the in-plane fast path).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "engine/slice_context.h"
#include "engine/video_stream.h"
#include "recon/half/luma_mc.h"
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

}  // namespace

BENCHMARK_MAIN();
