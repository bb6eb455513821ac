// Shared by the block layers of every scale: how many blocks a macroblock
// carries, and whether a block is coded.
#pragma once

#include <cstdint>

#include "block/block_order.h"
#include "engine/slice_context.h"
#include "engine/video_stream.h"

namespace orv {

// The stream's blocks per macroblock, kept within the coefficient area so that
// a damaged value never indexes past it.
inline int BlockCount(const VideoStream& s) {
  const int n = s.blocksPerMacroblock;
  return n < 0 ? 0 : (n > kMaxBlocksPerMacroblock ? kMaxBlocksPerMacroblock : n);
}

// Block k's bit of a coded-block mask (block 0 in the top bit).
inline bool BlockFlag(uint32_t mask, int k) { return (mask & (0x80000000u >> k)) != 0; }

// Whether the order row the stream uses (its own, or the one of its picture
// structure and chroma format) is the row of its chroma format with that
// format's number of blocks n. Every such row places the n blocks, frame or
// field DCT, so that together they fill the first n slots of an area
// exactly once (the half- and quarter-scale residual tests hold the hooks
// to the layout with every block coded or not, on both paths).
inline bool OrderRowTiles(const VideoStream& s, int n) {
  const int f = s.chromaFormat;
  if (f < 1 || f > 3 || n != 4 + (1 << f)) return false;
  return s.blockOrderTable == nullptr || s.blockOrderTable == BlockOrderRow(s.pictureStructure, f);
}

}  // namespace orv
