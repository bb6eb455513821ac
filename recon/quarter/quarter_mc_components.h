// The blocks of a quarter-scale macroblock, luma and the three chroma
// formats: their sizes and where their residual values lie.
//
// Internal to recon/quarter/ (the prediction wrappers and the direct
// frame-picture path).
#pragma once

#include "recon/quarter/quarter_mc_kernels.h"

namespace orv::qmc {

// The blocks of one component of a quarter-scale macroblock.
struct Component {
  bool chroma;
  int cols;       // samples of one component per row (4 or 2)
  int frameRows;  // rows in frame pictures (4, or 2 for 4:2:0 chroma)
  int fieldRows;  // field rows in field pictures (likewise)
  int resBase;    // the component's first residual value
  ResidualMap frame;       // frame prediction in frame pictures
  ResidualMap frameField;  // one field of a frame macroblock
  ResidualMap field;       // field pictures (bitstream block order)
};

// Residual maps: q x comp + (c >> 1) x colPair + (r >> 1) x rowPair + (r & 1) x rowOdd + (c & 1)
// Luma: frame pictures in column order (blocks 0-1 left, 2-3 right, 2 values
// per row); one field of a frame macroblock is rows 0, 2 or 1, 3 of it;
// field pictures in bitstream order (0 1 / 2 3).
inline constexpr Component kLuma = {false, 4, 4, 4, 0, {0, 8, 4, 2}, {0, 8, 0, 4}, {0, 4, 8, 2}};

// Chroma from value 16. Frame pictures: each component one or two columns of
// 2 values per row (4:4:4 Cb 4-5 left, 6-7 right, Cr 8-11; 4:2:2 Cb 4-5,
// Cr 6-7; 4:2:0 Cb 4, Cr 5). Field pictures: bitstream order, Cb and Cr of a
// quadrant one block apart (4:4:4 blocks 4/5 top left, 6/7 bottom left,
// 8/9 top right, 10/11 bottom right; 4:2:2 4/5 over 6/7; 4:2:0 4/5).
inline constexpr Component kChroma444 = {true, 4, 4, 4, 16, {16, 8, 4, 2}, {16, 8, 0, 4}, {4, 16, 8, 2}};
inline constexpr Component kChroma422 = {true, 2, 4, 4, 16, {8, 0, 4, 2}, {8, 0, 0, 4}, {4, 0, 8, 2}};
inline constexpr Component kChroma420 = {true, 2, 2, 2, 16, {4, 0, 0, 2}, {4, 0, 0, 0}, {4, 0, 0, 2}};

template <int Format>
constexpr const Component& ChromaOf() {
  if constexpr (Format == 3) return kChroma444;
  if constexpr (Format == 2) return kChroma422;
  return kChroma420;
}

}  // namespace orv::qmc
