// Nanoseconds per 8 x 8 block of every full-scale inverse transform, for the
// portable kernels and for each vector level this processor runs.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "block/idct_functions.h"

namespace {

using orv::IdctFunctions;
using orv::IdctIsa;

constexpr int kBlocks = 256;  // a working set that stays in the first-level cache

// Typical dequantised blocks: a DC value and a handful of low and middle
// frequencies, prescaled magnitudes.
std::vector<int16_t> MakeBlocks(bool lowFrequency) {
  std::mt19937 rng(42);
  std::uniform_int_distribution<int> dc(-2000, 2000), ac(-300, 300), where(0, lowFrequency ? 15 : 63);
  std::vector<int16_t> blocks(64 * kBlocks, 0);
  for (int b = 0; b < kBlocks; ++b) {
    int16_t* block = blocks.data() + 64 * b;
    block[0] = static_cast<int16_t>(dc(rng));
    for (int i = 0; i < 8; ++i) {
      const int w = where(rng);
      const int index = lowFrequency ? 8 * (w >> 2) + (w & 3) : w;
      block[index] = static_cast<int16_t>(ac(rng));
    }
  }
  return blocks;
}

enum class Kernel { PutLuma, PutLumaLow, PutChroma, Residual, ResidualLow, PrescalePutLuma, FloatPutLuma, FloatInPlace };

void BM_Idct(benchmark::State& state) {
  const auto isa = static_cast<IdctIsa>(state.range(0));
  const auto kernel = static_cast<Kernel>(state.range(1));
  if (isa > orv::BestIdctIsa()) {
    state.SkipWithError("instruction set not available");
    return;
  }
  const IdctFunctions table = orv::MakeIdctFunctions(isa);
  const bool low = kernel == Kernel::PutLumaLow || kernel == Kernel::ResidualLow;
  const std::vector<int16_t> blocks = MakeBlocks(low);
  // The in-place kernels transform a fresh copy of each block; their figures
  // include that 128-byte copy.
  alignas(32) int16_t work[64];
  alignas(32) uint8_t picture[16 * 64];
  const bool inPlace = kernel == Kernel::Residual || kernel == Kernel::ResidualLow || kernel == Kernel::FloatInPlace;
  for (auto _ : state) {
    for (int b = 0; b < kBlocks; ++b) {
      if (inPlace) std::memcpy(work, blocks.data() + 64 * b, sizeof work);
      const int16_t* in = blocks.data() + 64 * b;
      uint8_t* out = picture + 8 * (b & 1);
      switch (kernel) {
        case Kernel::PutLuma: table.putLuma(in, out, 16); break;
        case Kernel::PutLumaLow: table.putLumaLow(in, out, 16); break;
        case Kernel::PutChroma: table.putChroma(in, picture + (b & 1), 16); break;
        case Kernel::PrescalePutLuma: table.prescalePutLuma(in, out, 16); break;
        case Kernel::FloatPutLuma: table.floatPutLuma(in, out, 16); break;
        case Kernel::Residual: table.residual(orv::IdctBlockAddress(work, false)); break;
        case Kernel::ResidualLow: table.residualLow(orv::IdctBlockAddress(work, false)); break;
        case Kernel::FloatInPlace: table.floatInPlace(orv::IdctBlockAddress(work, false)); break;
      }
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBlocks);
  state.counters["ns/block"] = benchmark::Counter(static_cast<double>(state.iterations()) * kBlocks,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void Arguments(benchmark::internal::Benchmark* b) {
  b->ArgNames({"isa", "kernel"});
  for (int kernel = 0; kernel <= static_cast<int>(Kernel::FloatInPlace); ++kernel) {
    for (int isa = 0; isa <= static_cast<int>(IdctIsa::Avx2); ++isa) b->Args({isa, kernel});
  }
}

BENCHMARK(BM_Idct)->Apply(Arguments);

}  // namespace

BENCHMARK_MAIN();
