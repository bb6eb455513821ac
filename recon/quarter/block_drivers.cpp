// Quarter-scale intra and inter-residual drivers.
#include "recon/quarter/block_drivers.h"

#include <cstdint>
#include <cstring>

#include "block/block_order.h"
#include "engine/slice_context.h"
#include "engine/video_stream.h"
#include "recon/block_count.h"
#include "recon/clear_residual.h"
#include "recon/quarter/quarter_dc_value.h"
#include "recon/quarter/quarter_idct.h"
#include "recon/reduced_put_blocks.h"
#include "recon/reduced_residual_blocks.h"

namespace orv {
namespace {

// True when `rows` plane rows from `row` and `bytes` bytes from `column` lie
// inside the plane.
bool AreaInside(const VideoPlane& p, int64_t row, int rows, int64_t column, int bytes) {
  if (p.data == nullptr || p.stride <= 0 || row < 0 || column < 0) return false;
  // (row + rows) x stride <= size is row + rows <= size / stride, without
  // the division (a row past the size is out already, so the product stays small).
  if (row > p.size) return false;
  return (row + rows) * int64_t{p.stride} <= p.size && column + bytes <= p.stride;
}

// The value of a DC-only block, and its clamped sample, as the DC kernels
// store them.
int32_t QuarterDcValueOf(const int16_t* coefficients) { return QuarterDcValue(coefficients); }
uint8_t QuarterDcSample(const int16_t* coefficients) { return IdctClamp255(QuarterDcValue(coefficients)); }

}  // namespace

void ReconstructIntraMb_Quarter(SliceContext* c) {
  const VideoStream& s = *c->stream;
  const VideoFrame& f = *s.currentFrame;
  const MacroblockRecord& mb = c->macroblock;
  const bool field = s.pictureStructure == 1 || s.pictureStructure == 2;
  const int parity = s.pictureStructure == 2 ? 1 : 0;
  const bool fieldDct = !field && mb.dctType == 1;
  const int chromaFormat = s.chromaFormat;
  const bool callback = s.userCallback != nullptr;

  const int64_t lumaX = c->lumaX, lumaY = c->lumaY;
  const int64_t ls = f.luma.stride, cs = f.chroma.stride;
  const int64_t cx = chromaFormat == 3 ? 4 * lumaX : 2 * lumaX;
  const int64_t cy = chromaFormat == 1 ? lumaY : 2 * lumaY;
  // The whole area the macroblock may touch; field pictures span twice the
  // rows (one field's rows of them).
  const int lumaRows = field ? 8 : 4;
  const int chromaRows = chromaFormat == 1 ? lumaRows / 2 : lumaRows;
  const int chromaBytes = chromaFormat == 3 ? 8 : 4;
  if (!AreaInside(f.luma, 2 * lumaY, lumaRows, 2 * lumaX, 4) ||
      !AreaInside(f.chroma, cy, chromaRows, cx, chromaBytes))
    return;

  const int n = BlockCount(s);
  if (!callback) {
    const bool lumaFieldRows = field || fieldDct;
    const bool chromaFieldRows = field || (fieldDct && chromaFormat != 1);
    // Field pictures: one field's lines, the lower blocks 4 of them down;
    // field rows of a frame picture: the lower blocks start one line down.
    const ReducedIntraPlane luma{f.luma.data + (2 * lumaY + parity) * ls + 2 * lumaX,
                                 (field ? 4 : lumaFieldRows ? 1 : 2) * ls,
                                 static_cast<int>(lumaFieldRows ? 2 * ls : ls), lumaFieldRows};
    const ReducedIntraPlane chroma{f.chroma.data + (cy + parity) * cs + cx,
                                   (field ? 4 : chromaFieldRows ? 1 : 2) * cs,
                                   static_cast<int>(chromaFieldRows ? 2 * cs : cs), chromaFieldRows};
    PutReducedIntraBlocks<2, QuarterDcSample>(*ProcessorQuarterIdctKernels, mb.coefficients, c->dcOnlyMask,
                                              mb.lowFrequencyMask, n, luma, chroma);
    return;
  }
  for (int k = 0; k < n; ++k) {
    const bool chroma = k >= 4;
    const int j = k - 4;
    const int h = chroma ? (j >> 1) & 1 : k >> 1;
    const bool fieldRows = field || (fieldDct && (!chroma || chromaFormat != 1));
    const int64_t stride = chroma ? cs : ls;
    const int64_t base = chroma ? cy : 2 * lumaY;
    const int64_t x = chroma ? cx + 4 * (j >> 2) + (j & 1) : 2 * lumaX + 2 * (k & 1);
    int64_t row;
    int64_t pitch = 2 * stride;
    if (field) {
      row = base + 4 * h + parity;
    } else if (fieldRows) {
      row = base + h;
    } else {
      row = base + 2 * h;
      pitch = stride;
    }
    uint8_t* dst = (chroma ? f.chroma.data : f.luma.data) + row * stride + x;
    const int p = static_cast<int>(pitch);
    QuarterIntraKernelsTrue[(fieldRows ? 1 : 0) + (chroma ? 2 : 0)](c->callbackEvent.blockCoefficients[k], dst, p);
  }
}

void ComputeInterResidual_Quarter(SliceContext* c) {
  const VideoStream& s = *c->stream;
  MacroblockRecord& mb = c->macroblock;
  const int n = BlockCount(s);
  const bool field = s.pictureStructure == 1 || s.pictureStructure == 2;
  const bool fieldDct = !field && mb.dctType == 1;
  const bool callback = s.userCallback != nullptr;
  const uint8_t* order = s.blockOrderTable != nullptr ? s.blockOrderTable
                                                      : BlockOrderRow(s.pictureStructure, s.chromaFormat);
  if (fieldDct) order += n;
  int16_t* area = &mb.coefficients[0][0];
  // No coded block (the commonest inter macroblock): the blocks' places
  // together are the n slots of four values, all zero.
  if ((mb.codedBlockMask & static_cast<uint32_t>(~uint64_t{0} << (32 - n))) == 0) {
    ClearResidualSlots<4>(c->reducedResidual, n);
    return;
  }

  // The stream's own order row (always, for a consistent stream): the
  // blocks' places tile the n slots, so they are cleared together and only
  // the coded blocks visited, their places inside the areas by construction.
  if (OrderRowTiles(s, n)) {
    ClearResidualSlots<4>(c->reducedResidual, n);
    const uint32_t left = mb.codedBlockMask & static_cast<uint32_t>(~uint64_t{0} << (32 - n));
    // Chroma of 4:2:0 (6 blocks) is always frame-coded.
    if (!callback) {
      ReducedResidualCodedBlocks<4, 2, 2, QuarterDcValueOf>(*ProcessorQuarterIdctKernels, area, c->reducedResidual,
                                                            order, left, c->dcOnlyMask, mb.lowFrequencyMask, field,
                                                            fieldDct, fieldDct && n > 6);
      return;
    }
    for (uint32_t rest = left; rest != 0;) {
      const int k = __builtin_clz(rest);
      rest &= ~(0x80000000u >> k);
      const uint8_t t = order[k];
      const bool interleave = fieldDct && (k < 4 || n > 6);
      const unsigned slot = static_cast<unsigned>(BlockOrderSlot(t));
      const unsigned odd = static_cast<unsigned>(BlockOrderOdd(t));
      IdctResidualTrue_Quarter(c->callbackEvent.blockCoefficients[k], field || interleave,
                               c->reducedResidual + (4u * slot + 2u * odd), interleave ? 4 : 2);
    }
    return;
  }

  for (int k = 0; k < n; ++k) {
    const bool chroma = k >= 4;
    const uint8_t t = order[k];
    // Chroma of 4:2:0 (6 blocks) is always frame-coded.
    const bool interleave = fieldDct && (!chroma || n > 6);
    const bool fieldRows = field || (fieldDct && (!chroma || n > 6));
    // Slots stay inside the 12-slot areas whatever the order row holds.
    const int slot = BlockOrderSlot(t) < kMaxBlocksPerMacroblock ? BlockOrderSlot(t) : kMaxBlocksPerMacroblock - 1;
    const int odd = BlockOrderOdd(t);
    int16_t* residual = c->reducedResidual + 4 * slot + 2 * odd;
    // An interleaved column reaches 6 values past its start (rows 4 apart).
    if (interleave && 4 * slot + 2 * odd + 6 > 4 * kMaxBlocksPerMacroblock)
      residual = c->reducedResidual + 4 * kMaxBlocksPerMacroblock - 6;
    const int rowPitch = interleave ? 4 : 2;

    if (!BlockFlag(mb.codedBlockMask, k)) {
      residual[0] = residual[1] = 0;
      residual[rowPitch] = residual[rowPitch + 1] = 0;
      continue;
    }
    if (callback) {
      IdctResidualTrue_Quarter(c->callbackEvent.blockCoefficients[k], fieldRows, residual, rowPitch);
      continue;
    }
    unsigned place = 64u * static_cast<unsigned>(slot) + (odd ? 8u : 0u);
    const unsigned span = interleave ? 120u : 64u;
    if (place + span > 64u * kMaxBlocksPerMacroblock) place = 64u * kMaxBlocksPerMacroblock - span;
    const uintptr_t address = reinterpret_cast<uintptr_t>(area + place) | (interleave ? 1u : 0u);
    const QuarterIdctKernels& kernels = *ProcessorQuarterIdctKernels;
    if (BlockFlag(c->dcOnlyMask, k)) {
      kernels.residualDc(address, residual);
    } else {
      kernels.residual[(BlockFlag(mb.lowFrequencyMask, k) ? 1 : 0) + (fieldRows ? 2 : 0)](address, residual);
    }
  }
}

}  // namespace orv
