// Twin check of the reduced-scale inverse transforms: a level's kernel
// table against the portable one, on random blocks across the whole 16-bit
// range (extremes included, where the flows wrap), low-frequency blocks for
// the low kernels and DC-only blocks for the DC kernels (which must also
// equal every general kernel on such a block). Puts write into random
// picture bytes, so a kernel that touches a byte not its own differs too;
// residuals run plain and on an interleaved field-DCT pair.
//
// `Kernels` is a scale's table: put[8] (bit 0 low, bit 1 field rows, bit 2
// chroma), residual[4], putDc[2] (luma, chroma), residualDc.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include "block/idct_functions.h"

namespace orvtest {

inline int16_t TwinValue(std::mt19937& rng) {
  switch (rng() % 6) {
    case 0: return 32767;
    case 1: return -32768;
    case 2: return static_cast<int16_t>(rng());
    case 3: return 0;
    default: return static_cast<int16_t>(static_cast<int>(rng() % 4001) - 2000);
  }
}

template <class Put>
std::vector<uint8_t> TwinPut(Put kernel, const int16_t* block, const std::vector<uint8_t>& start) {
  std::vector<uint8_t> picture = start;  // 16 x 16, the put at row 1, byte 2
  kernel(block, picture.data() + 16 + 2, 16);
  return picture;
}

template <class Residual>
std::vector<int16_t> TwinResidual(Residual kernel, int16_t* block, bool interleave) {
  std::vector<int16_t> residual(40, 0x5555);
  kernel(orv::IdctBlockAddress(block, interleave), residual.data() + 4);
  return residual;
}

template <class Kernels>
void ExpectReducedIdctTwins(const Kernels& a, const Kernels& b, unsigned seed, int trials = 3000) {
  std::mt19937 rng(seed);
  for (int trial = 0; trial < trials; ++trial) {
    const int shape = trial % 3;  // 0 any, 1 low only, 2 DC only
    alignas(16) int16_t pair[128];
    for (auto& v : pair) v = TwinValue(rng);
    for (int u = 0; u < 8; ++u) {
      for (int v = 0; v < 8; ++v) {
        const bool zero = (shape == 1 && (u >= 4 || v >= 4)) || (shape == 2 && u + v > 0);
        if (zero) pair[16 * u + v] = 0;
      }
    }
    alignas(16) int16_t block[64];
    for (int u = 0; u < 8; ++u) std::memcpy(block + 8 * u, pair + 16 * u, 8 * sizeof(int16_t));
    std::vector<uint8_t> start(16 * 16);
    for (auto& v : start) v = static_cast<uint8_t>(rng());

    for (int i = 0; i < 8; ++i) {
      if ((i & 1) != 0 && shape == 0) continue;  // the low kernels read only the top-left 4 x 4
      const std::vector<uint8_t> expected = TwinPut(a.put[i], block, start);
      ASSERT_EQ(TwinPut(b.put[i], block, start), expected) << "put " << i << " trial " << trial;
      if (shape == 2) {
        const int chroma = (i & 4) != 0 ? 1 : 0;
        ASSERT_EQ(TwinPut(a.putDc[chroma], block, start), expected) << "put " << i << " trial " << trial;
        ASSERT_EQ(TwinPut(b.putDc[chroma], block, start), expected) << "put " << i << " trial " << trial;
      }
    }
    for (int i = 0; i < 4; ++i) {
      if ((i & 1) != 0 && shape == 0) continue;
      for (const bool interleave : {false, true}) {
        int16_t* in = interleave ? pair : block;
        const std::vector<int16_t> expected = TwinResidual(a.residual[i], in, interleave);
        ASSERT_EQ(TwinResidual(b.residual[i], in, interleave), expected) << "residual " << i << " trial " << trial;
        if (shape == 2) {
          ASSERT_EQ(TwinResidual(a.residualDc, in, interleave), expected) << "residual " << i << " trial " << trial;
          ASSERT_EQ(TwinResidual(b.residualDc, in, interleave), expected) << "residual " << i << " trial " << trial;
        }
      }
    }
  }
}

// The chroma puts of a table write the samples of one component into an
// interleaved CbCr plane: they may touch only the bytes of their own pairs,
// since the byte after their last sample belongs to the next pair, which may
// be another macroblock's and be written by another worker at that moment.
// Each put here writes a Cr block (odd bytes) whose last sample is the last
// byte before a page that may not be touched: a read or write of the byte
// after it ends the test.
template <class Kernels>
void ExpectChromaPutsStayInTheirPairs(const Kernels& kernels, int rows, int lastSample) {
  const long page = sysconf(_SC_PAGESIZE);
  void* area = mmap(nullptr, size_t(2 * page), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(area, MAP_FAILED);
  uint8_t* guard = static_cast<uint8_t*>(area) + page;
  ASSERT_EQ(mprotect(guard, size_t(page), PROT_NONE), 0);
  constexpr int pitch = 32;
  uint8_t* destination = guard - 1 - lastSample - (rows - 1) * pitch;  // odd: the Cr bytes
  alignas(16) int16_t block[64] = {};
  for (int i = 0; i < 64; ++i) block[i] = static_cast<int16_t>((i * 37) % 200 - 100);
  for (int i = 4; i < 8; ++i) kernels.put[i](block, destination, pitch);
  kernels.putDc[1](block, destination, pitch);
  munmap(area, size_t(2 * page));
}

}  // namespace orvtest
