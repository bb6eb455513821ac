// Nanoseconds per block of the half- and quarter-scale inverse transforms,
// portable against SSE2 and AVX2: general, low-frequency and DC-only blocks, puts
// (luma and chroma) and residuals.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "block/idct_functions.h"
#include "recon/half/idct_half.h"
#include "recon/quarter/quarter_idct.h"

namespace {

constexpr int kBlocks = 256;  // a working set that stays in the first-level cache

// Typical prescaled blocks: a DC value and a few low and middle frequencies
// (shape 0), the top-left 4 x 4 only (1), or the DC alone (2).
std::vector<int16_t> MakeBlocks(int shape) {
  std::mt19937 rng(42);
  std::uniform_int_distribution<int> dc(-2000, 2000), ac(-300, 300), where(0, shape == 1 ? 15 : 63);
  std::vector<int16_t> blocks(64 * kBlocks, 0);
  for (int b = 0; b < kBlocks; ++b) {
    int16_t* block = blocks.data() + 64 * b;
    block[0] = static_cast<int16_t>(dc(rng));
    if (shape == 2) continue;
    for (int i = 0; i < 8; ++i) {
      const int w = where(rng);
      block[shape == 1 ? 8 * (w >> 2) + (w & 3) : w] = static_cast<int16_t>(ac(rng));
    }
  }
  return blocks;
}

enum Kernel { kPutLuma, kPutChroma, kResidual };

// range(0): 0 portable, 1 SSE2, 2 AVX2; range(1): Kernel; range(2): block
// shape; range(3): field rows.
template <class Kernels>
void Run(benchmark::State& state, const Kernels& portable, const Kernels& sse2, const Kernels* avx2) {
  if (state.range(0) == 2 && avx2 == nullptr) {
    state.SkipWithError("instruction set not available");
    return;
  }
  const Kernels& k = state.range(0) == 0 ? portable : (state.range(0) == 1 ? sse2 : *avx2);
  const auto kernel = static_cast<Kernel>(state.range(1));
  const int shape = static_cast<int>(state.range(2));
  const int field = static_cast<int>(state.range(3));
  const std::vector<int16_t> blocks = MakeBlocks(shape);
  const int low = shape == 1 ? 1 : 0;
  alignas(32) uint8_t picture[16 * 16];
  alignas(32) int16_t residual[64];
  for (auto _ : state) {
    for (int b = 0; b < kBlocks; ++b) {
      const int16_t* in = blocks.data() + 64 * b;
      if (kernel == kResidual) {
        const uintptr_t address = orv::IdctBlockAddress(const_cast<int16_t*>(in), false);
        if (shape == 2) {
          k.residualDc(address, residual);
        } else {
          k.residual[low + 2 * field](address, residual);
        }
      } else {
        const int chroma = kernel == kPutChroma ? 1 : 0;
        if (shape == 2) {
          k.putDc[chroma](in, picture, 16);
        } else {
          k.put[low + 2 * field + 4 * chroma](in, picture, 16);
        }
      }
    }
    benchmark::DoNotOptimize(picture);
    benchmark::DoNotOptimize(residual);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBlocks);
}

void BM_HalfIdct(benchmark::State& state) {
  const bool avx2 = orv::BestIdctIsa() >= orv::IdctIsa::Avx2;
  Run(state, orv::HalfIdctKernelsPortable(), orv::HalfIdctKernelsSse2(), avx2 ? &orv::HalfIdctKernelsAvx2() : nullptr);
}
void BM_QuarterIdct(benchmark::State& state) {
  const bool avx2 = orv::BestIdctIsa() >= orv::IdctIsa::Avx2;
  Run(state, orv::QuarterIdctKernelsPortable(), orv::QuarterIdctKernelsSse2(),
      avx2 ? &orv::QuarterIdctKernelsAvx2() : nullptr);
}

void Arguments(benchmark::internal::Benchmark* b) {
  b->ArgNames({"isa", "kernel", "shape", "field"});
  for (int isa = 0; isa < 3; ++isa)
    for (int kernel = 0; kernel < 3; ++kernel)
      for (int shape = 0; shape < 3; ++shape)
        for (int field = 0; field < 2; ++field) {
          if (shape == 2 && field == 1) continue;  // the DC kernels serve both pairings
          b->Args({isa, kernel, shape, field});
        }
}

BENCHMARK(BM_HalfIdct)->Apply(Arguments);
BENCHMARK(BM_QuarterIdct)->Apply(Arguments);

}  // namespace

BENCHMARK_MAIN();
