// Full-scale motion compensation: nanoseconds per macroblock for the column
// kernels and for whole luma + chroma predictions through the wrappers, for
// the portable kernels and each vector level this processor runs.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "engine/picture_kernels.h"
#include "engine/slice_context.h"
#include "engine/video_stream.h"
#include "recon/full/chroma_mc.h"
#include "recon/full/luma_mc.h"
#include "recon/full/mc_kernels.h"

namespace {

using orv::McKernelTable;

// Tables 0 and 1 come from references and are never null. The last comes as a pointer that may be
// null, so both benchmarks test the result and skip the run.
const McKernelTable* TableAt(int64_t i) {
  switch (i) {
    case 0:
      return &orv::McKernelsPortable();
    case 1:
      return &orv::McKernelsSse2();
    default:
      return orv::McKernelsAvx2();
  }
}

// --- Column kernels: one 16 x 16 luma block (or 8 x 16 CbCr pairs) --------------------

void BM_McColumn(benchmark::State& state) {
  const McKernelTable* t = TableAt(state.range(0));
  if (t == nullptr) {
    state.SkipWithError("instruction set not available");
    return;
  }
  const int layout = static_cast<int>(state.range(1));
  const int caseA = static_cast<int>(state.range(2)), caseB = static_cast<int>(state.range(3));  // caseB -1: put
  constexpr ptrdiff_t kStride = 256;
  std::mt19937 rng(1);
  std::uniform_int_distribution<int> byte(0, 255), res(-40, 40), pos(0, 63);
  std::vector<uint8_t> a(kStride * 40), b(kStride * 40), d(kStride * 16);
  std::vector<int16_t> residual(256);
  for (auto& v : a) v = static_cast<uint8_t>(byte(rng));
  for (auto& v : b) v = static_cast<uint8_t>(byte(rng));
  for (auto& v : residual) v = static_cast<int16_t>(res(rng));
  std::vector<int> offsets(64);
  // The furthest start is row 15, column 189. A 16 x 16 block from there ends at row 30, column
  // 204, inside the 40 rows of 256 bytes, with spare rows and columns for interpolation. The
  // offsets are drawn ahead so that the generator is not timed.
  for (auto& o : offsets) o = pos(rng) * 3 + (pos(rng) % 16) * static_cast<int>(kStride);
  size_t i = 0;
  for (auto _ : state) {
    const int o = offsets[i++ & 63];
    // A negative caseB means a single prediction. Otherwise a second one is read from b, whose
    // start moves in steps of 5 bytes from 0 to 75; i has already advanced by then.
    if (caseB < 0) {
      t->put[layout][caseA](a.data() + o, kStride, d.data(), kStride, residual.data(), residual.data() + 128, 8, 16);
    } else {
      orv::PutBidirColumn(*t, layout, a.data() + o, kStride, caseA, b.data() + 5 * (i & 15), kStride, caseB, d.data(),
                          kStride, residual.data(), residual.data() + 128, 8, 16);
    }
    benchmark::DoNotOptimize(d.data());
  }
  state.SetLabel(t->name);
}

void ColumnArgs(benchmark::internal::Benchmark* b) {
  // Four single predictions and three bidirectional pairs, which over three tables and two layouts
  // make 42 runs.
  const int pairs[][2] = {{0, -1}, {1, -1}, {2, -1}, {3, -1}, {0, 0}, {3, 1}, {3, 3}};
  for (int table = 0; table < 3; ++table)
    for (int layout = 0; layout < 2; ++layout)
      for (const auto& p : pairs) b->Args({table, layout, p[0], p[1]});
}
BENCHMARK(BM_McColumn)->Apply(ColumnArgs)->ArgNames({"table", "layout", "caseA", "caseB"});

// --- Whole macroblocks through the wrappers, on a 1920 x 1088 4:2:0 picture ----------

struct Picture {
  static constexpr int kWidth = 1920, kHeight = 1088;
  std::unique_ptr<VideoFrame> frame = std::make_unique<VideoFrame>();
  // These vectors own the samples; the planes in frame only point at them, so neither vector may
  // be resized after construction.
  std::vector<uint8_t> luma, chroma;
  explicit Picture(std::mt19937& rng) : luma(kWidth * kHeight), chroma(kWidth * kHeight / 2) {
    std::uniform_int_distribution<int> byte(0, 255);
    for (auto& v : luma) v = static_cast<uint8_t>(byte(rng));
    for (auto& v : chroma) v = static_cast<uint8_t>(byte(rng));
    frame->chromaFormat = 1;
    frame->luma = VideoPlane{kWidth, kHeight, kWidth, kWidth * kHeight, luma.data()};
    // Cb and Cr are interleaved in one plane, so a chroma row is as many bytes wide as a luma row,
    // and only the number of rows is halved.
    frame->chroma = VideoPlane{kWidth, kHeight / 2, kWidth, kWidth * kHeight / 2, chroma.data()};
  }
};

// The values are benchmark arguments, and MacroblockArgs loops from the first to the last, so a
// kind added after kNearEdge would not be run. kNearEdge calls the same functions as kFrameFwd and
// differs only in its positions and vectors.
enum WrapperKind { kFrameFwd, kFrameBidir, kFrameFieldBidir, kNearEdge };

void BM_McMacroblock(benchmark::State& state) {
  const McKernelTable* t = TableAt(state.range(0));
  if (t == nullptr) {
    state.SkipWithError("instruction set not available");
    return;
  }
  const auto kind = static_cast<WrapperKind>(state.range(1));
  std::mt19937 rng(2);
  Picture fwd(rng), bwd(rng), cur(rng);
  auto stream = std::make_unique<VideoStream>();
  auto ctx = std::make_unique<orv::SliceContext>();
  stream->forwardReference = fwd.frame.get();
  stream->backwardReference = bwd.frame.get();
  stream->currentFrame = cur.frame.get();
  ctx->stream = stream.get();
  ctx->fieldParity = 2;
  // The residual is read from the context's own coefficient blocks, which are filled below.
  ctx->residual = &ctx->macroblock.coefficients[0][0];
  std::uniform_int_distribution<int> res(-30, 30);
  for (auto& block : ctx->macroblock.coefficients)
    for (auto& v : block) v = static_cast<int16_t>(res(rng));

  // Macroblocks in raster order with vectors of up to +-24 samples that stay
  // inside the picture (kNearEdge: the left column, vectors leaving it).
  struct Mb {
    int32_t lumaDst, chromaDst, lumaRef[4], chromaRef[4], lumaFine[8], chromaFine[8];
  };
  std::vector<Mb> mbs;
  std::uniform_int_distribution<int> vec(-48, 48);
  const int S = Picture::kWidth, C = Picture::kWidth;
  // The picture is 120 x 68 macroblocks. Leaving out two on each side gives a margin of 32 luma
  // samples, more than the 24 a luma vector can reach. The loops yield 64 * 116 = 7424 entries.
  for (int y = 2; y < 66; ++y) {
    for (int x = 2; x < 118; ++x) {
      Mb m{};
      const int mx = kind == kNearEdge ? 0 : x;
      m.lumaDst = 16 * y * S + 16 * mx;
      m.chromaDst = 8 * y * C + 16 * mx;
      for (int i = 0; i < 4; ++i) {
        int dx = vec(rng), dy = vec(rng) / 2;
        // The result lies between -50 and -2, so from column 0 the vector always points left of
        // the picture.
        if (kind == kNearEdge) dx = -std::abs(dx) - 2;
        const bool frameVector = kind != kFrameFieldBidir;
        // Vectors count half samples. The shift gives whole steps of 8 samples and the mask the
        // rest, rounding down for negative values: dx = -5 becomes one step left and a fine
        // position of 11, since -16 + 11 = -5. Field vectors split vertically at 8 instead of 16,
        // so dy = 13 becomes one step and 5.
        m.lumaRef[i] = 8 * (S * (2 * y + (frameVector ? dy >> 4 : dy >> 3)) + 2 * mx + (dx >> 4));
        m.lumaFine[2 * i] = dx & 15;
        m.lumaFine[2 * i + 1] = frameVector ? dy & 15 : dy & 7;
        const int cx = dx / 2, cy = frameVector ? dy / 2 : dy;
        // The horizontal step is doubled because a CbCr pair takes two bytes: cx = 20 moves 16
        // bytes, or 8 pairs, and leaves a fine position of 4.
        m.chromaRef[i] = 8 * (C * (y + (frameVector ? cy >> 4 : cy >> 3)) + 2 * mx + 2 * (cx >> 4));
        m.chromaFine[2 * i] = cx & 15;
        m.chromaFine[2 * i + 1] = frameVector ? cy & 15 : cy & 7;
      }
      mbs.push_back(m);
    }
  }
  // The override is set before the context chooses its kernels, so that the choice is made with
  // the table under test in place.
  orv::OverrideMcKernels(t);
  orv::ChoosePictureKernels(ctx.get());  // as the dispatch does per picture
  size_t i = 0;
  for (auto _ : state) {
    const Mb& m = mbs[i];
    // The list length is not a power of two, so the index wraps by comparison.
    if (++i == mbs.size()) i = 0;
    switch (kind) {
      case kFrameFwd:
      case kNearEdge:
        // The forward functions take a single reference offset, the bidirectional ones the whole
        // array. Each iteration predicts luma and chroma of one macroblock, so the reported time
        // is per macroblock.
        orv::PredictLumaFrameFwd_Full(ctx.get(), m.lumaRef[0], m.lumaDst, m.lumaFine);
        orv::PredictChroma420FrameFwd_Full(ctx.get(), m.chromaRef[0], m.chromaDst, m.chromaFine);
        break;
      case kFrameBidir:
        orv::PredictLumaFrameBidir_Full(ctx.get(), m.lumaRef, m.lumaDst, m.lumaFine);
        orv::PredictChroma420FrameBidir_Full(ctx.get(), m.chromaRef, m.chromaDst, m.chromaFine);
        break;
      case kFrameFieldBidir:
        orv::PredictLumaFrameFieldBidir_Full(ctx.get(), m.lumaRef, m.lumaDst, m.lumaFine);
        orv::PredictChroma420FrameFieldBidir_Full(ctx.get(), m.chromaRef, m.chromaDst, m.chromaFine);
        break;
    }
    benchmark::ClobberMemory();
  }
  // The override is not tied to this context and would otherwise carry over into later runs.
  orv::OverrideMcKernels(nullptr);
  state.SetLabel(t->name);
}

void MacroblockArgs(benchmark::internal::Benchmark* b) {
  for (int table = 0; table < 3; ++table)
    for (int kind = kFrameFwd; kind <= kNearEdge; ++kind) b->Args({table, kind});
}
BENCHMARK(BM_McMacroblock)->Apply(MacroblockArgs)->ArgNames({"table", "kind"});

}  // namespace

BENCHMARK_MAIN();
