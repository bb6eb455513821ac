// The blocks of an eighth-scale macroblock, luma and the three chroma
// formats: their sizes and where their residual values lie.
//
// Internal to recon/eighth/ (the prediction wrappers and the direct
// frame-picture path).
#pragma once

#include "recon/eighth/eighth_mc_kernels.h"

namespace orv::emc {

// One component of an eighth-scale macroblock.
struct Component {
  bool chroma;
  int cols;       // samples (luma) or CbCr pairs across: 2, or 1
  int frameRows;  // rows in frame pictures
  int fieldRows;  // rows in field pictures
  ResidualMap frame;
  ResidualMap field;
};

// Residual maps: base + q x comp + j x col + (r >> 1) x rowPair + (r & 1) x rowOdd
// Luma: frame pictures value 2r + c (blocks 0 1 / 2 3); field pictures the
// upper halves of blocks 0, 1 (row 0), their lower halves at 32 + (row 1),
// then blocks 2, 3 likewise (rows 2, 3).
inline constexpr Component kLuma = {false, 2, 2, 4, {0, 0, 1, 0, 2}, {0, 0, 1, 2, 32}};

// Chroma from value 4, Cr one value after Cb. 4:4:4 frame: Cb 4 8 over 6 10;
// field: the same blocks, their lower halves 32 further (rows 1 and 3).
// 4:2:2: Cb 4 over 6. 4:2:0: Cb 4 (field pictures: lower half at 36).
inline constexpr Component kChroma444 = {true, 2, 2, 4, {4, 1, 4, 0, 2}, {4, 1, 4, 2, 32}};
inline constexpr Component kChroma422 = {true, 1, 2, 4, {4, 1, 0, 0, 2}, {4, 1, 0, 2, 32}};
inline constexpr Component kChroma420 = {true, 1, 1, 2, {4, 1, 0, 0, 0}, {4, 1, 0, 0, 32}};

template <int Format>
constexpr const Component& ChromaOf() {
  if constexpr (Format == 3) return kChroma444;
  if constexpr (Format == 2) return kChroma422;
  return kChroma420;
}

}  // namespace orv::emc
