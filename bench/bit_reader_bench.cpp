// Bit reader throughput: fixed- and mixed-width reads and macroblock-layer
// code lookups over one chunk of random bytes.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "engine/bit_reader.h"
#include "engine/vlc_tables.h"

namespace {

// The generator has a fixed seed, so the bytes are the same in every run and timings stay
// comparable. reader holds a raw pointer into bytes, so a Chunk must not be copied, and bytes must
// not be resized once the constructor has set that pointer.
struct Chunk {
  Chunk() {
    std::mt19937 rng(7);
    bytes.resize(1 << 20);
    for (auto& b : bytes) b = uint8_t(rng());
    reader = orv::BitReader{};
    reader.data = bytes.data();
    reader.dataBytes = bytes.size();
  }
  std::vector<uint8_t> bytes;
  orv::BitReader reader;
};

void BM_GetBitsFixed(benchmark::State& state) {
  Chunk c;
  const int n = int(state.range(0));
  uint32_t sum = 0;
  for (auto _ : state) {
    // Each pass rewinds, so the reads stay inside the chunk: even at 32 bits, 100000 reads take
    // 400000 of its 1048576 bytes.
    orv::SetByteOffset(&c.reader, 0);
    for (int i = 0; i < 100000; ++i) sum += orv::GetBits(&c.reader, n);
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_GetBitsFixed)->Arg(1)->Arg(8)->Arg(32);

void BM_GetBitsMixed(benchmark::State& state) {
  Chunk c;
  std::vector<int> widths(4096);
  std::mt19937 rng(3);
  // The remainder runs from 0 to 32, so zero-width reads are part of the mix. Having 4096 widths
  // lets the timed loop wrap with a mask.
  for (auto& w : widths) w = int(rng() % 33);
  uint32_t sum = 0;
  for (auto _ : state) {
    orv::SetByteOffset(&c.reader, 0);
    for (int i = 0; i < 100000; ++i) sum += orv::GetBits(&c.reader, widths[i & 4095]);
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_GetBitsMixed);

void BM_ReadCodedBlockPattern(benchmark::State& state) {
  Chunk c;
  int sum = 0;
  for (auto _ : state) {
    orv::SetByteOffset(&c.reader, 0);
    for (int i = 0; i < 100000; ++i) sum += orv::ReadVlcNoJump(&c.reader, orv::CodedBlockPatternVlc);
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_ReadCodedBlockPattern);

}  // namespace

BENCHMARK_MAIN();
