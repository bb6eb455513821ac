// Shared by the block layers of every scale: how many blocks a macroblock
// carries, and whether a block is coded.
#pragma once

#include <cstdint>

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

}  // namespace orv
