// The coded blocks of one inter macroblock of a reduced scale (half and
// quarter scale) through a scale's kernel table, for a stream whose order
// row tiles the residual slots (see OrderRowTiles): only the coded blocks
// are visited, their places inside the areas by construction.
//
// As for the intra blocks (recon/reduced_put_blocks.h), each plane's three
// kernels (full, low-frequency, DC-only) and the masks are settled once per
// macroblock and held in locals, so a block costs its kind, its places and
// one indirect call.
#pragma once

#include <cstdint>

#include "block/block_order.h"
#include "recon/reduced_idct_kernels.h"

namespace orv {

// `coded` holds the coded blocks among the macroblock's (at least one);
// block k's coefficients lie at area + 64 x slot + 8 x odd and its output at
// reduced + kSlotValues x slot + kOddValues x odd, for the slot and odd of
// order[k]. Luma (blocks 0..3) and chroma blocks of an interleaved field-DCT
// pair are marked so; fieldPicture makes every block one of field rows.
template <int kSlotValues, int kOddValues, class PutFn, class ResidualFn>
inline void ReducedResidualCodedBlocks(const ReducedIdctKernels<PutFn, ResidualFn>& kernels, int16_t* area,
                                       int16_t* reduced, const uint8_t* order, uint32_t coded, uint32_t dcOnly,
                                       uint32_t low, bool fieldPicture, bool lumaInterleave, bool chromaInterleave) {
  const int lumaBase = fieldPicture || lumaInterleave ? 2 : 0;
  const int chromaBase = fieldPicture || chromaInterleave ? 2 : 0;
  const ResidualFn luma[3] = {kernels.residual[lumaBase], kernels.residual[lumaBase + 1], kernels.residualDc};
  const ResidualFn chroma[3] = {kernels.residual[chromaBase], kernels.residual[chromaBase + 1], kernels.residualDc};
  const uintptr_t lumaTag = lumaInterleave ? 1u : 0u, chromaTag = chromaInterleave ? 1u : 0u;
  do {
    const int k = __builtin_clz(coded);
    const uint32_t bit = 0x80000000u >> k;
    coded &= ~bit;
    const uint8_t t = order[k];
    const unsigned slot = static_cast<unsigned>(BlockOrderSlot(t));
    const unsigned odd = static_cast<unsigned>(BlockOrderOdd(t));
    const int kind = (dcOnly & bit) != 0 ? 2 : ((low & bit) != 0 ? 1 : 0);
    const bool isChroma = k >= 4;
    const uintptr_t block =
        reinterpret_cast<uintptr_t>(area + (64u * slot + 8u * odd)) | (isChroma ? chromaTag : lumaTag);
    (isChroma ? chroma : luma)[kind](block, reduced + (unsigned{kSlotValues} * slot + unsigned{kOddValues} * odd));
  } while (coded != 0);
}

}  // namespace orv
