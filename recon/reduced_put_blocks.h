// The intra blocks of one reduced-scale macroblock (half and quarter scale)
// through a scale's kernel table, for the prescaled coefficients the parser
// leaves in the macroblock record.
//
// Everything a block needs is settled once per macroblock: the three kernels
// of each plane (full, low-frequency, DC-only) for its line pairing, the
// block places and the masks, all held in locals, so that the indirect calls
// between the blocks leave nothing to reload from the context. Each block
// then only takes its kind from the parser's masks and makes one call.
#pragma once

#include <cstdint>

#include "recon/reduced_idct_kernels.h"

namespace orv {

// The blocks of one plane of the macroblock: the first sample of its top-left
// block, the offset from the upper to the lower blocks, the distance of a
// block's rows and whether the blocks hold field rows.
struct ReducedIntraPlane {
  uint8_t* origin;
  int64_t lower;
  int32_t pitch;
  bool fieldRows;
};

// Blocks 0..3 (luma: left/right `kStep` bytes apart, upper/lower) and 4..n-1
// (chroma, one component of the interleaved CbCr plane: Cb/Cr one byte
// apart, upper/lower, left/right 2 x kStep bytes apart for 4:4:4), n <= 12.
template <int kStep, class PutFn, class ResidualFn>
inline void PutReducedIntraBlocks(const ReducedIdctKernels<PutFn, ResidualFn>& kernels,
                                  const int16_t (*coefficients)[64], uint32_t dcOnly, uint32_t low, int n,
                                  const ReducedIntraPlane& luma, const ReducedIntraPlane& chroma) {
  {
    const int base = luma.fieldRows ? 2 : 0;
    const PutFn put[3] = {kernels.put[base], kernels.put[base + 1], kernels.putDc[0]};
    uint8_t* const origin = luma.origin;
    const int64_t lower = luma.lower;
    const int32_t pitch = luma.pitch;
    const int count = n < 4 ? n : 4;
    for (int k = 0; k < count; ++k) {
      const uint32_t bit = 0x80000000u >> k;
      const int kind = (dcOnly & bit) != 0 ? 2 : ((low & bit) != 0 ? 1 : 0);
      put[kind](coefficients[k], origin + kStep * (k & 1) + lower * (k >> 1), pitch);
    }
  }
  const int base = 4 + (chroma.fieldRows ? 2 : 0);
  const PutFn put[3] = {kernels.put[base], kernels.put[base + 1], kernels.putDc[1]};
  uint8_t* const origin = chroma.origin;
  const int64_t lower = chroma.lower;
  const int32_t pitch = chroma.pitch;
  for (int k = 4; k < n; ++k) {
    const int j = k - 4;
    const uint32_t bit = 0x80000000u >> k;
    const int kind = (dcOnly & bit) != 0 ? 2 : ((low & bit) != 0 ? 1 : 0);
    put[kind](coefficients[k], origin + (j & 1) + 2 * kStep * (j >> 2) + lower * ((j >> 1) & 1), pitch);
  }
}

}  // namespace orv
