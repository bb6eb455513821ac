// The coded blocks of one inter macroblock of a reduced scale (half and
// quarter scale) through a scale's kernel table, for a stream whose order
// row tiles the residual slots (see OrderRowTiles): only the coded blocks
// are visited, their places inside the areas by construction.
//
// As for the intra blocks (recon/reduced_put_blocks.h), each plane's kernels
// (full, low-frequency) and the masks are settled once per macroblock and
// held in locals, so a block costs its kind, its places and at most one
// indirect call.
#pragma once

#include <cstdint>
#include <cstring>

#include "block/block_order.h"
#include "recon/reduced_idct_kernels.h"

namespace orv {

// `coded` holds the coded blocks among the macroblock's (at least one);
// block k's coefficients lie at area + 64 x slot + 8 x odd and its output at
// reduced + kSlotValues x slot + kOddValues x odd, for the slot and odd of
// order[k]. Luma (blocks 0..3) and chroma blocks of an interleaved field-DCT
// pair are marked so; fieldPicture makes every block one of field rows.
// A block of side kSide. DC-only blocks are written here, without a call:
// DcValue(coefficients) is the value such a block gives at every position,
// cut to 16 bits as the scale's residualDc kernel stores it.
template <int kSlotValues, int kOddValues, int kSide, int32_t (*DcValue)(const int16_t*), class PutFn,
          class ResidualFn>
inline void ReducedResidualCodedBlocks(const ReducedIdctKernels<PutFn, ResidualFn>& kernels, int16_t* area,
                                       int16_t* reduced, const uint8_t* order, uint32_t coded, uint32_t dcOnly,
                                       uint32_t low, bool fieldPicture, bool lumaInterleave, bool chromaInterleave) {
  const int lumaBase = fieldPicture || lumaInterleave ? 2 : 0;
  const int chromaBase = fieldPicture || chromaInterleave ? 2 : 0;
  const ResidualFn luma[2] = {kernels.residual[lumaBase], kernels.residual[lumaBase + 1]};
  const ResidualFn chroma[2] = {kernels.residual[chromaBase], kernels.residual[chromaBase + 1]};
  const uintptr_t lumaTag = lumaInterleave ? 1u : 0u, chromaTag = chromaInterleave ? 1u : 0u;
  do {
    const int k = __builtin_clz(coded);
    const uint32_t bit = 0x80000000u >> k;
    coded &= ~bit;
    const uint8_t t = order[k];
    const unsigned slot = static_cast<unsigned>(BlockOrderSlot(t));
    const unsigned odd = static_cast<unsigned>(BlockOrderOdd(t));
    const bool isChroma = k >= 4;
    const uintptr_t tag = isChroma ? chromaTag : lumaTag;
    int16_t* const coefficients = area + (64u * slot + 8u * odd);
    int16_t* const residual = reduced + (unsigned{kSlotValues} * slot + unsigned{kOddValues} * odd);
    if ((dcOnly & bit) != 0) {
      const int16_t v = static_cast<int16_t>(DcValue(coefficients));
      int16_t row[kSide];
      for (int i = 0; i < kSide; ++i) row[i] = v;
      const intptr_t stride = static_cast<intptr_t>(kSide) << tag;
      for (int r = 0; r < kSide; ++r) std::memcpy(residual + r * stride, row, sizeof row);
      continue;
    }
    (isChroma ? chroma : luma)[(low & bit) != 0 ? 1 : 0](reinterpret_cast<uintptr_t>(coefficients) | tag, residual);
  } while (coded != 0);
}

}  // namespace orv
