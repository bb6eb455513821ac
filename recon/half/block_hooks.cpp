// Half-scale intra and inter-residual hooks.
#include "recon/half/block_hooks.h"

#include <cstdint>
#include <cstring>

#include "block/block_order.h"
#include "block/idct_flow.h"
#include "block/idct_functions.h"
#include "engine/slice_context.h"
#include "engine/video_stream.h"
#include "recon/block_count.h"
#include "recon/clear_residual.h"
#include "recon/half/idct_half.h"
#include "recon/reduced_put_blocks.h"
#include "recon/reduced_residual_blocks.h"

namespace orv {
namespace {

// True when `rows` rows of `width` bytes starting at (row, column), rows
// `rowStep` lines apart, lie inside a plane. A macroblock whose position lies
// outside the working frame (only a damaged stream puts it there) is not
// written at all.
bool AreaInside(const VideoPlane& plane, int64_t row, int64_t column, int rows, int rowStep, int width) {
  const int64_t stride = plane.stride;
  if (row < 0 || column < 0 || column + width > stride) return false;
  const int64_t last = row + int64_t{rows - 1} * rowStep;
  return last * stride + column + width <= plane.size;
}

// The value of a DC-only block, and its clamped sample, as the DC kernels
// store them.
int32_t HalfDcValue(const int16_t* coefficients) { return IdctDcOnlyValue(coefficients); }
uint8_t HalfDcSample(const int16_t* coefficients) { return IdctClamp255(IdctDcOnlyValue(coefficients)); }

}  // namespace

void ReconstructIntraMb_Half(SliceContext* c) {
  const VideoStream& s = *c->stream;
  const VideoFrame& f = *s.currentFrame;
  const MacroblockRecord& mb = c->macroblock;
  const bool fieldPicture = s.pictureStructure != 3;
  const int parity = s.pictureStructure == 2 ? 1 : 0;
  const int format = s.chromaFormat;
  const bool callback = s.userCallback != nullptr;
  const int64_t lumaX = c->lumaX, lumaY = c->lumaY;

  // Offsets of the macroblock for the output writers, stored first.
  c->lumaOffset = static_cast<int32_t>(4 * (int64_t{c->lumaPitch} * c->lumaY + c->lumaX));
  c->chromaOffset = static_cast<int32_t>(4 * (int64_t{c->chromaPitch} * c->chromaY + c->chromaX));

  const int64_t chromaColumn = (format == 3 ? 8 : 4) * lumaX;
  const int64_t chromaBase = (format == 1 ? 2 : 4) * lumaY;
  const int chromaWidth = format == 3 ? 16 : 8;
  const int chromaRows = format == 1 ? 4 : 8;
  const int rowStep = fieldPicture ? 2 : 1;
  const int firstRow = fieldPicture ? parity : 0;
  if (!AreaInside(f.luma, 4 * lumaY + firstRow, 4 * lumaX, 8, rowStep, 8) ||
      !AreaInside(f.chroma, chromaBase + firstRow, chromaColumn, chromaRows, rowStep, chromaWidth))
    return;

  const int n = BlockCount(s);
  if (!callback) {
    const int64_t lumaStride = f.luma.stride, chromaStride = f.chroma.stride;
    const bool lumaFieldRows = fieldPicture || mb.dctType == 1;
    const bool chromaFieldRows = fieldPicture || (mb.dctType == 1 && format != 1);
    // Field pictures: one field's lines, the lower blocks 8 of them down;
    // field rows of a frame picture: the lower blocks start one line down.
    const ReducedIntraPlane luma{f.luma.data + (4 * lumaY + firstRow) * lumaStride + 4 * lumaX,
                                 (fieldPicture ? 8 : lumaFieldRows ? 1 : 4) * lumaStride,
                                 static_cast<int32_t>(lumaFieldRows ? 2 * lumaStride : lumaStride), lumaFieldRows};
    const ReducedIntraPlane chroma{f.chroma.data + (chromaBase + firstRow) * chromaStride + chromaColumn,
                                   (fieldPicture ? 8 : chromaFieldRows ? 1 : 4) * chromaStride,
                                   static_cast<int32_t>(chromaFieldRows ? 2 * chromaStride : chromaStride),
                                   chromaFieldRows};
    PutReducedIntraBlocks<4, HalfDcSample>(*ProcessorHalfIdctKernels, mb.coefficients, c->dcOnlyMask,
                                           mb.lowFrequencyMask, n, luma, chroma);
    return;
  }
  for (int k = 0; k < n; ++k) {
    const bool chroma = k >= 4;
    const VideoPlane& plane = chroma ? f.chroma : f.luma;
    const int64_t stride = plane.stride;
    int64_t column, base;
    int h;
    if (!chroma) {
      h = k >> 1;
      column = 4 * lumaX + 4 * (k & 1);
      base = 4 * lumaY;
    } else {
      const int j = k - 4;
      h = (j >> 1) & 1;
      column = chromaColumn + 8 * (j >> 2) + (j & 1);
      base = chromaBase;
    }
    const bool fieldRows = fieldPicture || (mb.dctType == 1 && (!chroma || format != 1));
    int64_t row, pitch = 2 * stride;
    if (fieldPicture) {
      row = base + 8 * h + parity;
    } else if (fieldRows) {
      row = base + h;
    } else {
      row = base + 4 * h;
      pitch = stride;
    }
    uint8_t* destination = plane.data + row * stride + column;
    const int32_t p = static_cast<int32_t>(pitch);
    IdctPrescalePut_Half(c->callbackEvent.blockCoefficients[k], destination, p, fieldRows, chroma);
  }
}

void ComputeInterResidual_Half(SliceContext* c) {
  const VideoStream& s = *c->stream;
  MacroblockRecord& mb = c->macroblock;
  // Everything the block loop reads, in locals: the loop's stores could
  // otherwise alias the stream and the record and force reloads per block.
  const int n = BlockCount(s);
  const bool fieldPicture = s.pictureStructure != 3;
  const bool frameDct = !fieldPicture && mb.dctType == 1;
  const bool chromaInterleaves = s.chromaFormat != 1;  // 4:2:0 chroma is always frame-coded
  const bool callback = s.userCallback != nullptr;
  const uint8_t* order =
      s.blockOrderTable != nullptr ? s.blockOrderTable : BlockOrderRow(s.pictureStructure, s.chromaFormat);
  if (frameDct) order += n;
  const uint32_t coded = mb.codedBlockMask, low = mb.lowFrequencyMask, dcOnly = c->dcOnlyMask;
  const HalfIdctKernels& kernels = *ProcessorHalfIdctKernels;
  int16_t* const area = &mb.coefficients[0][0];
  int16_t* const reduced = c->reducedResidual;
  // No coded block (the commonest inter macroblock): the blocks' places
  // together are the n slots, all zero.
  if ((coded & static_cast<uint32_t>(~uint64_t{0} << (32 - n))) == 0) {
    ClearResidualSlots<16>(reduced, n);
    return;
  }

  // The stream's own order row (always, for a consistent stream): the
  // blocks' places tile the n slots, so they are cleared together and only
  // the coded blocks visited, their places inside the areas by construction.
  if (OrderRowTiles(s, n)) {
    ClearResidualSlots<16>(reduced, n);
    const uint32_t left = coded & static_cast<uint32_t>(~uint64_t{0} << (32 - n));
    if (!callback) {
      ReducedResidualCodedBlocks<16, 4, 4, HalfDcValue>(kernels, area, reduced, order, left, dcOnly, low,
                                                        fieldPicture, frameDct, frameDct && chromaInterleaves);
      return;
    }
    for (uint32_t rest = left; rest != 0;) {
      const int k = __builtin_clz(rest);
      rest &= ~(0x80000000u >> k);
      const uint8_t t = order[k];
      const bool interleave = frameDct && (k < 4 || chromaInterleaves);
      const unsigned slot = static_cast<unsigned>(BlockOrderSlot(t));
      const unsigned odd = static_cast<unsigned>(BlockOrderOdd(t));
      IdctPrescaleResidual_Half(c->callbackEvent.blockCoefficients[k], reduced + (16u * slot + 4u * odd),
                                interleave ? 8 : 4, fieldPicture || interleave);
    }
    return;
  }

  for (int k = 0; k < n; ++k) {
    const uint8_t t = order[k];
    const bool interleave = frameDct && (k < 4 || chromaInterleaves);
    const bool fieldRows = fieldPicture || interleave;
    const unsigned slot = static_cast<unsigned>(BlockOrderSlot(t));
    const unsigned odd = static_cast<unsigned>(BlockOrderOdd(t));
    // The places the order row names, kept inside the areas whatever it holds.
    const unsigned residualSpan = interleave ? 28u : 16u;
    unsigned residualBase = 16u * slot + 4u * odd;
    if (residualBase + residualSpan > unsigned{kReducedResidualValues})
      residualBase = unsigned{kReducedResidualValues} - residualSpan;
    int16_t* residual = reduced + residualBase;
    const int rowStride = interleave ? 8 : 4;
    if (!BlockFlag(coded, k)) {
      for (int r = 0; r < 4; ++r) std::memset(residual + r * rowStride, 0, 4 * sizeof(int16_t));
      continue;
    }
    if (callback) {
      IdctPrescaleResidual_Half(c->callbackEvent.blockCoefficients[k], residual, rowStride, fieldRows);
      continue;
    }
    const unsigned coefficientSpan = interleave ? 120u : 64u;
    unsigned coefficientBase = 64u * slot + 8u * odd;
    if (coefficientBase + coefficientSpan > 64u * kMaxBlocksPerMacroblock)
      coefficientBase = 64u * kMaxBlocksPerMacroblock - coefficientSpan;
    const uintptr_t block = IdctBlockAddress(area + coefficientBase, interleave);
    if (BlockFlag(dcOnly, k)) {
      kernels.residualDc(block, residual);
    } else {
      kernels.residual[(BlockFlag(low, k) ? 1 : 0) + (fieldRows ? 2 : 0)](block, residual);
    }
  }
}

}  // namespace orv
