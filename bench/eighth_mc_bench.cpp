// Eighth-scale prediction kernels, portable against SSE2: the direct path's
// two-byte blocks (2 x 2 luma, the 4:2:0 CbCr pair) from one or two
// predictions, at fractions with every tap in use.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "recon/eighth/eighth_mc_components.h"
#include "recon/eighth/eighth_mc_kernels.h"
#include "recon/eighth/eighth_mc_kernels_sse2.h"

namespace {

// Distance in bytes between rows, for source and destination alike.
constexpr ptrdiff_t kStep = 64;

struct Buffers {
  std::vector<uint8_t> src = std::vector<uint8_t>(kStep * 8), dst = std::vector<uint8_t>(kStep * 4);
  int16_t residual[64] = {};
  Buffers() {
    std::mt19937 rng(1);
    for (auto& v : src) v = static_cast<uint8_t>(rng());
    // The remainder is cast to int before 100 is subtracted; in the generator's unsigned type the
    // subtraction would wrap instead of giving values from -100 to 99.
    for (auto& v : residual) v = static_cast<int16_t>(static_cast<int>(rng() % 200) - 100);
  }
};

// range(0): 0 portable, 1 SSE2.
template <int kTerms, bool kChroma>
void BM_TwoByteBlock(benchmark::State& state) {
  // The component is bound as a constant expression because its members serve as template
  // arguments below.
  constexpr const orv::emc::Component& K = kChroma ? orv::emc::kChroma420 : orv::emc::kLuma;
  constexpr int kUnit = kChroma ? 2 : 1;
  Buffers b;
  const bool sse2 = state.range(0) != 0;
  // The second prediction starts two rows and six bytes further on, so the two read different
  // samples. With one term only the first entry is used.
  const uint8_t* src[2] = {b.src.data(), b.src.data() + 2 * kStep + 6};
  const int fx[2] = {5, 11}, fy[2] = {3, 9};
  // The SSE2 kernel takes both fractions packed in one number, x + 16 * y, while the portable one
  // takes them apart in each Term. Here (5, 3) packs to 53 and (11, 9) to 155, so both kernels
  // work at the same positions.
  const int fractions[2] = {fx[0] + 16 * fy[0], fx[1] + 16 * fy[1]};
  orv::emc::Term terms[kTerms];
  for (int i = 0; i < kTerms; ++i) terms[i] = orv::emc::Term{src[i], kStep, fx[i], fy[i]};
  for (auto _ : state) {
    if (sse2) {
      orv::emc::PredictTwoByteRowsSse2<kTerms, kUnit, K.frameRows>(src, fractions, kStep, b.dst.data(), kStep,
                                                                   b.residual, K.frame);
    } else {
      orv::emc::PredictOneGroup<kTerms, K.cols, kUnit, kUnit, K.chroma, orv::emc::Rule::Replace>(
          terms, b.dst.data(), kStep, b.residual, K.frame, K.frameRows);
    }
    benchmark::DoNotOptimize(b.dst.data());
    benchmark::ClobberMemory();
  }
  state.SetLabel(sse2 ? "sse2" : "portable");
}

// These wrappers fix the number of predictions and the component, which gives each combination its
// own name in the results.
void BM_LumaOne(benchmark::State& s) { BM_TwoByteBlock<1, false>(s); }
void BM_LumaBidir(benchmark::State& s) { BM_TwoByteBlock<2, false>(s); }
void BM_Chroma420One(benchmark::State& s) { BM_TwoByteBlock<1, true>(s); }
void BM_Chroma420Bidir(benchmark::State& s) { BM_TwoByteBlock<2, true>(s); }

BENCHMARK(BM_LumaOne)->Arg(0)->Arg(1);
BENCHMARK(BM_LumaBidir)->Arg(0)->Arg(1);
BENCHMARK(BM_Chroma420One)->Arg(0)->Arg(1);
BENCHMARK(BM_Chroma420Bidir)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
