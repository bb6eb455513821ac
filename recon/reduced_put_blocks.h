// The intra blocks of one reduced-scale macroblock (half and quarter scale)
// through a scale's kernel table, for the prescaled coefficients the parser
// leaves in the macroblock record.
//
// Everything a block needs is settled once per macroblock: the kernels of
// each plane (full, low-frequency, DC-only) for its line pairing, the block
// places and the masks, all held in locals, so that the indirect calls
// between the blocks leave nothing to reload from the context. Each block
// then only takes its kind from the parser's masks and makes at most one call.
#pragma once

#include <cstdint>
#include <cstring>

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

// Stores `kSide` rows of `bytes` (kSide or 2 x kSide) samples, rows `pitch`
// bytes apart.
template <int kSide, int kBytes>
inline void StoreSampleRows(uint8_t* destination, int32_t pitch, const uint8_t (&row)[kBytes]) {
  for (int r = 0; r < kSide; ++r) std::memcpy(destination + static_cast<intptr_t>(r) * pitch, row, kBytes);
}

// Blocks 0..3 (luma: left/right `kSide` bytes apart, upper/lower) and 4..n-1
// (chroma, one component of the interleaved CbCr plane: Cb/Cr one byte
// apart, upper/lower, left/right 2 x kSide bytes apart for 4:4:4), n <= 12.
// A block of side kSide. DC-only blocks are written here, without a call:
// DcSample(coefficients) is the clamped sample such a block gives at every
// position, as the scale's putDc kernels store it; a Cb/Cr pair of DC-only
// blocks fills its rows whole, both components at once.
template <int kSide, uint8_t (*DcSample)(const int16_t*), class PutFn, class ResidualFn>
inline void PutReducedIntraBlocks(const ReducedIdctKernels<PutFn, ResidualFn>& kernels,
                                  const int16_t (*coefficients)[64], uint32_t dcOnly, uint32_t low, int n,
                                  const ReducedIntraPlane& luma, const ReducedIntraPlane& chroma) {
  {
    const int base = luma.fieldRows ? 2 : 0;
    const PutFn full = kernels.put[base], lowFrequency = kernels.put[base + 1];
    uint8_t* const origin = luma.origin;
    const int64_t lower = luma.lower;
    const int32_t pitch = luma.pitch;
    const int count = n < 4 ? n : 4;
    for (int k = 0; k < count; ++k) {
      const uint32_t bit = 0x80000000u >> k;
      uint8_t* const destination = origin + kSide * (k & 1) + lower * (k >> 1);
      if ((dcOnly & bit) != 0) {
        uint8_t row[kSide];
        std::memset(row, DcSample(coefficients[k]), kSide);
        StoreSampleRows<kSide>(destination, pitch, row);
      } else {
        ((low & bit) != 0 ? lowFrequency : full)(coefficients[k], destination, pitch);
      }
    }
  }
  const int base = 4 + (chroma.fieldRows ? 2 : 0);
  const PutFn put[3] = {kernels.put[base], kernels.put[base + 1], kernels.putDc[1]};
  uint8_t* const origin = chroma.origin;
  const int64_t lower = chroma.lower;
  const int32_t pitch = chroma.pitch;
  for (int k = 4; k < n; k += 2) {
    const int j = k - 4;
    uint8_t* const destination = origin + 2 * kSide * (j >> 2) + lower * ((j >> 1) & 1);
    const uint32_t pair = 0xC0000000u >> k;
    if (k + 1 < n && (dcOnly & pair) == pair) {
      const uint8_t cb = DcSample(coefficients[k]), cr = DcSample(coefficients[k + 1]);
      uint8_t row[2 * kSide];
      for (int i = 0; i < kSide; ++i) {
        row[2 * i] = cb;
        row[2 * i + 1] = cr;
      }
      StoreSampleRows<kSide>(destination, pitch, row);
      continue;
    }
    for (int i = 0; i < 2 && k + i < n; ++i) {
      const uint32_t bit = 0x80000000u >> (k + i);
      const int kind = (dcOnly & bit) != 0 ? 2 : ((low & bit) != 0 ? 1 : 0);
      put[kind](coefficients[k + i], destination + i, pitch);
    }
  }
}

}  // namespace orv
