// Quarter-scale motion-compensation sample kernels, portable against SSE2:
// frame rows and field rows, put / accumulate / average, for the luma block
// and the 4:2:0 chroma block, at a fine position with every tap in use; the
// direct path's bidirectional blocks against the row kernels.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "recon/quarter/quarter_mc_kernels.h"
#include "recon/quarter/quarter_mc_kernels_sse2.h"

namespace {

using orv::qmc::Op;
using orv::qmc::ResidualMap;

constexpr ptrdiff_t kStep = 64;

// The fixed seed gives every benchmark the same samples and the same residual, with values from
// -100 to 99.
struct Buffers {
  std::vector<uint8_t> src = std::vector<uint8_t>(kStep * 16), dst = std::vector<uint8_t>(kStep * 8);
  int16_t residual[64] = {};
  Buffers() {
    std::mt19937 rng(1);
    for (auto& v : src) v = static_cast<uint8_t>(rng());
    for (auto& v : residual) v = static_cast<int16_t>(static_cast<int>(rng() % 200) - 100);
  }
};

// range(0): 0 portable, 1 SSE2; range(1): 0 frame rows, 1 field rows.
template <Op op, int kCols, int kUnit, int kComps>
void BM_QuarterMc(benchmark::State& state, const ResidualMap& map, int rows) {
  Buffers b;
  const bool sse2 = state.range(0) != 0;
  const bool fieldRows = state.range(1) != 0;
  // Accumulate has no picture output: its result stays in the residual, so it gets a null
  // destination.
  uint8_t* dst = op == Op::Accumulate ? nullptr : b.dst.data();
  constexpr int fx = 3, fy = 5;
  for (auto _ : state) {
    // Field rows lie two picture rows apart, hence the doubled steps. The field kernels take the
    // full row count and the frame kernels half of it: for luma, rows = 4 is passed as 4 or as 2.
    if (fieldRows) {
      if (sse2) {
        orv::qmc::FieldRowsKernelSse2<op, kCols, kUnit, kComps>(b.src.data(), 2 * kStep, dst, 2 * kStep, b.residual,
                                                               map, 0, rows, fx, fy);
      } else {
        orv::qmc::FieldRowsKernel<op, kCols, kUnit, kComps>(b.src.data(), 2 * kStep, dst, 2 * kStep, b.residual, map,
                                                           0, rows, fx, fy);
      }
    } else if (sse2) {
      orv::qmc::FrameRowsKernelSse2<op, kCols, kUnit, kComps>(b.src.data(), kStep, dst, kStep, b.residual, map,
                                                             rows / 2, fx, fy);
    } else {
      orv::qmc::FrameRowsKernel<op, kCols, kUnit, kComps>(b.src.data(), kStep, dst, kStep, b.residual, map, rows / 2,
                                                         fx, fy);
    }
    benchmark::DoNotOptimize(b.dst.data());
    // The residual has to be kept alive too, because it is the only output of Accumulate; without
    // this the compiler might drop work whose result is never read.
    benchmark::DoNotOptimize(b.residual);
    benchmark::ClobberMemory();
  }
}

void Arguments(benchmark::internal::Benchmark* b) {
  b->ArgNames({"sse2", "field"});
  // Four runs per benchmark: each instruction set with frame rows and with field rows.
  for (int isa = 0; isa < 2; ++isa)
    for (int field = 0; field < 2; ++field) b->Args({isa, field});
}

constexpr ResidualMap kLumaFrame{0, 8, 4, 2};
constexpr ResidualMap kChroma420Frame{4, 0, 0, 2};

// The template arguments after the operation are columns, bytes per column and components. Luma
// has 4 columns of one byte and chroma 2 columns of two, so both blocks are 4 bytes wide, but luma
// has 4 rows and chroma 2.
void BM_LumaPut(benchmark::State& s) { BM_QuarterMc<Op::Put, 4, 1, 1>(s, kLumaFrame, 4); }
void BM_LumaAccumulate(benchmark::State& s) { BM_QuarterMc<Op::Accumulate, 4, 1, 1>(s, kLumaFrame, 4); }
void BM_LumaAverage(benchmark::State& s) { BM_QuarterMc<Op::Average, 4, 1, 1>(s, kLumaFrame, 4); }
void BM_Chroma420Put(benchmark::State& s) { BM_QuarterMc<Op::Put, 2, 2, 2>(s, kChroma420Frame, 2); }
void BM_Chroma420Average(benchmark::State& s) { BM_QuarterMc<Op::Average, 2, 2, 2>(s, kChroma420Frame, 2); }

BENCHMARK(BM_LumaPut)->Apply(Arguments);
BENCHMARK(BM_LumaAccumulate)->Apply(Arguments);
BENCHMARK(BM_LumaAverage)->Apply(Arguments);
BENCHMARK(BM_Chroma420Put)->Apply(Arguments);
BENCHMARK(BM_Chroma420Average)->Apply(Arguments);

// The direct path's bidirectional blocks: one SSE2 call per block against
// the row kernels' accumulate, then average (range(0): 0 row kernels, 1 block).
template <int kCols, int kUnit>
void BM_BidirBlock(benchmark::State& state, const ResidualMap& map) {
  Buffers b;
  const bool block = state.range(0) != 0;
  // The second prediction starts three rows and five bytes further on and has its own fractions,
  // so the two share neither position nor weights.
  const uint8_t* src[2] = {b.src.data(), b.src.data() + 3 * kStep + 5};
  const int fx[2] = {3, 6}, fy[2] = {5, 2};
  // One byte per column means luma with 4 rows, two mean chroma with 2, as in the benchmarks
  // above. The kernels receive half of that, 2 or 1.
  constexpr int kRows = kUnit == 1 ? 4 : 2;
  for (auto _ : state) {
    if (block) {
      // One call takes both sources with their fractions and writes the picture directly, with no
      // intermediate pass through the residual between them.
      orv::qmc::FrameRowsBlockSse2<2, kCols, kUnit, kUnit, kRows / 2>(src, fx, fy, kStep, b.dst.data(), kStep, b.residual, map);
    } else {
      // The order of the two calls matters. The first has no destination and leaves its prediction
      // in the residual, where the second picks it up, averages it with its own and writes the
      // picture.
      orv::qmc::FrameRowsKernelSse2<Op::Accumulate, kCols, kUnit, kUnit>(src[0], kStep, nullptr, kStep, b.residual,
                                                                         map, kRows / 2, fx[0], fy[0]);
      orv::qmc::FrameRowsKernelSse2<Op::Average, kCols, kUnit, kUnit>(src[1], kStep, b.dst.data(), kStep, b.residual,
                                                                      map, kRows / 2, fx[1], fy[1]);
    }
    benchmark::DoNotOptimize(b.dst.data());
    benchmark::DoNotOptimize(b.residual);
    benchmark::ClobberMemory();
  }
  state.SetLabel(block ? "block" : "row kernels");
}
// Both wrappers reuse the frame maps of the row benchmarks. Argument 0 times the pair of row
// kernels and argument 1 the single call, so the two results of each benchmark compare directly.
void BM_LumaBidirBlock(benchmark::State& s) { BM_BidirBlock<4, 1>(s, kLumaFrame); }
void BM_Chroma420BidirBlock(benchmark::State& s) { BM_BidirBlock<2, 2>(s, kChroma420Frame); }
BENCHMARK(BM_LumaBidirBlock)->Arg(0)->Arg(1);
BENCHMARK(BM_Chroma420BidirBlock)->Arg(0)->Arg(1);


}  // namespace

BENCHMARK_MAIN();
