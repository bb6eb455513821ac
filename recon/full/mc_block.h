// The common body of the full-scale prediction wrappers.
//
// A wrapper knows which reference each of its predictions comes from and
// where it lands; everything after that is the same for luma and chroma, for
// every prediction kind and chroma format: make each prediction's source
// offset and half-sample case from its reference offset and fine pair, fetch
// the reference area (in place, or edge-extended when the vector leaves the
// plane), and run the column kernels over the block with the residual
// arranged as the block's shape says.
#pragma once

#include <cstddef>
#include <cstdint>

#include "recon/full/mc_kernels.h"
#include "recon/mc_planes.h"
#include "recon/mc_source.h"

namespace orv {

// One prediction: the reference plane, the byte offset of the block's first
// sample in it and the half-sample case.
struct McPred {
  McPlane plane;
  int64_t offset;
  int halfCase;
};

// The shape of a block and where its residual lies. Row r (0..rows-1), 16-byte
// column j (0..columns-1) takes its residual from
//   residual + resA + j * resColumnStep + R(r)   (first 8 values of the column)
//   residual + resB + j * resColumnStep + R(r)   (second 8 values; Cr for chroma)
// with R(r) = r * resRowStep, except that a block whose lower half lives in
// other residual blocks (bitstream order of field pictures) has
// R(r) = lowerHalfJump + (r - rows / 2) * resRowStep for r >= rows / 2.
struct McShape {
  int layout;  // kMcLumaLayout or kMcChromaLayout
  int rows;
  int columns;  // 16-byte columns: 1, or 2 for a 4:4:4 chroma macroblock
  int resA, resB, resColumnStep, resRowStep;
  int lowerHalfJump;  // 0: rows continue in the same blocks
};

// A prediction whose rows are lines of the reference (frame prediction in
// frame pictures). unit: bytes per sample (1 luma, 2 interleaved CbCr).
inline McPred FrameLinePred(const McPlane& plane, int32_t referenceOffset, const int32_t* fine, int unit) {
  const int32_t fx = fine[0], fy = fine[1];
  return McPred{plane, int64_t{referenceOffset} + int64_t{fx >> 1} * unit + int64_t{fy >> 1} * plane.stride,
                2 * (fx & 1) + (fy & 1)};
}

// A prediction whose rows are the rows of the reference field of the given
// parity (every prediction of field pictures, field prediction and dual-prime
// in frame pictures): fy >> 1 field rows are (fy AND NOT 1) lines.
inline McPred FieldRowPred(const McPlane& plane, int32_t referenceOffset, const int32_t* fine, int parity, int unit) {
  const int32_t fx = fine[0], fy = fine[1];
  return McPred{plane, int64_t{referenceOffset} + int64_t{fx >> 1} * unit + (int64_t{fy & ~1} + parity) * plane.stride,
                2 * (fx & 1) + (fy & 1)};
}

// Predicts rows [rowBegin, rowEnd) of the block from `a` (put) or from `a`
// and `b` (bidirectional, single rounding; b may be NULL), adds the residual
// and stores. The predictions' offsets address row 0 of the block; fieldRows
// tells whether the block's rows are field rows of the reference.
void PredictMcRows(const McKernelTable& k, const McShape& shape, const McPred& a, const McPred* b, bool fieldRows,
                   int rowBegin, int rowEnd, const McTarget& target, const int16_t* residual);

// Whole block with a zero vector from `source` at the destination's offset:
// clamp(reference + residual). Reads in place (same position as the write).
void AddZeroMvRows(const McKernelTable& k, const McShape& shape, const uint8_t* source, ptrdiff_t sourceStep,
                   const McTarget& target, const int16_t* residual);

}  // namespace orv
