// Full-scale intra and inter-residual hooks: one template over the transform
// family (integer or floating point); the four named hooks instantiate it.
#include "recon/full/block_hooks.h"

#include <cstdint>
#include <cstring>

#include "block/block_order.h"
#include "block/idct_functions.h"
#include "engine/slice_context.h"
#include "engine/video_stream.h"
#include "recon/block_count.h"

namespace orv {
namespace {

bool IsFieldPicture(int pictureStructure) { return pictureStructure == 1 || pictureStructure == 2; }

// True when `rows` rows of `width` bytes, `pitch` apart, starting at `start`,
// lie inside a plane of `size` bytes. A macroblock whose position lies
// outside the working frame (only a damaged stream can put it there) is not
// written at all.
bool FootprintInside(int64_t start, int64_t pitch, int rows, int width, int64_t size) {
  return start >= 0 && start + (rows - 1) * pitch + width <= size;
}

// Asks for the next 64 bytes of every line of the footprint, for writing: a
// cache line holds the rows of four macroblocks, and the ones to the right
// then find their lines present instead of waiting for them all at once.
// A prefetch never faults.
void PrefetchNextLines(const uint8_t* first, int64_t pitch, int lines) {
  for (int r = 0; r < lines; ++r) __builtin_prefetch(first + r * pitch + 64, 1);
}

struct IntTransforms {
  static constexpr bool kFloat = false;
};
struct FloatTransforms {
  static constexpr bool kFloat = true;
};

template <class T>
void ReconstructIntra(SliceContext* c) {
  const VideoStream& s = *c->stream;
  const VideoFrame& f = *s.currentFrame;
  const MacroblockRecord& mb = c->macroblock;
  const IdctFunctions& idct = GetIdctFunctions();
  const bool field = IsFieldPicture(s.pictureStructure);
  const bool fieldDct = !field && mb.dctType == 1;
  const int parity = field ? (c->fieldParity & 1) : 0;
  const int chromaFormat = s.chromaFormat;
  const bool callback = s.userCallback != nullptr;

  const int64_t ls = f.luma.stride;
  const int64_t cs = f.chroma.stride;
  const int64_t lumaX = c->lumaX, lumaY = c->lumaY;

  // Macroblock offsets for the output writers (the field's parity line
  // included in field pictures).
  const int64_t lumaOffset = (int64_t{c->lumaY} * ls + c->lumaX) * 8 + (field ? ls * parity : 0);
  const int64_t chromaOffset = (int64_t{c->chromaY} * cs + c->chromaX) * 8 + (field ? cs * parity : 0);
  c->lumaOffset = static_cast<int32_t>(lumaOffset);
  c->chromaOffset = static_cast<int32_t>(chromaOffset);

  // The macroblock's whole footprint: 16 columns of luma over 16 frame
  // lines (32 in field pictures, one field's lines of them); chroma 16 or 32
  // bytes wide over the format's line count.
  const int frameLines = field ? 32 : 16;
  const int64_t cx = chromaFormat == 3 ? 16 * lumaX : 8 * lumaX;
  const int64_t cy = chromaFormat == 1 ? 4 * lumaY : 8 * lumaY;
  const int chromaLines = chromaFormat == 1 ? frameLines / 2 : frameLines;
  const int chromaBytes = chromaFormat == 3 ? 32 : 16;
  if (!FootprintInside(8 * lumaY * ls + 8 * lumaX, ls, frameLines, 16, f.luma.size) ||
      !FootprintInside(cy * cs + cx, cs, chromaLines, chromaBytes, f.chroma.size) ||
      8 * lumaX + 16 > ls || cx + chromaBytes > cs)
    return;

  PrefetchNextLines(f.luma.data + 8 * lumaY * ls + 8 * lumaX, ls, frameLines);
  PrefetchNextLines(f.chroma.data + cy * cs + cx, cs, chromaLines);

  const int n = BlockCount(s);
  for (int k = 0; k < n; ++k) {
    const int16_t* source = callback ? c->callbackEvent.blockCoefficients[k] : mb.coefficients[k];
    const bool low = BlockFlag(mb.lowFrequencyMask, k);
    if (k < 4) {
      const int64_t x = 8 * lumaX + 8 * (k & 1);
      int64_t row;
      int64_t pitch = 2 * ls;
      if (field) {
        row = 8 * lumaY + 16 * (k >> 1) + parity;
      } else if (fieldDct) {
        row = 8 * lumaY + (k >> 1);
      } else {
        row = 8 * lumaY + 8 * (k >> 1);
        pitch = ls;
      }
      uint8_t* dst = f.luma.data + row * ls + x;
      const int p = static_cast<int>(pitch);
      if constexpr (T::kFloat) {
        idct.floatPutLuma(source, dst, p);
      } else if (callback) {
        idct.prescalePutLuma(source, dst, p);
      } else {
        (low ? idct.putLumaLow : idct.putLuma)(source, dst, p);
      }
    } else {
      const int j = k - 4;
      const int64_t x = cx + 16 * (j >> 2) + (j & 1);
      const int v = (j >> 1) & 1;
      int64_t row;
      int64_t pitch = 2 * cs;
      if (field) {
        row = cy + 16 * v + parity;
      } else if (fieldDct && chromaFormat != 1) {
        row = 8 * lumaY + v;
      } else {
        row = cy + 8 * v;
        pitch = cs;
      }
      uint8_t* dst = f.chroma.data + row * cs + x;
      const int p = static_cast<int>(pitch);
      if constexpr (T::kFloat) {
        idct.floatPutChroma(source, dst, p);
      } else if (callback) {
        idct.prescalePutChroma(source, dst, p);
      } else {
        (low ? idct.putChromaLow : idct.putChroma)(source, dst, p);
      }
    }
  }
}

template <class T>
void ComputeInterResidual(SliceContext* c) {
  const VideoStream& s = *c->stream;
  MacroblockRecord& mb = c->macroblock;
  const IdctFunctions& idct = GetIdctFunctions();
  const int n = BlockCount(s);
  const bool fieldDct = s.pictureStructure == 3 && mb.dctType == 1;
  const bool callback = s.userCallback != nullptr;
  const uint8_t* row = s.blockOrderTable != nullptr ? s.blockOrderTable
                                                    : BlockOrderRow(s.pictureStructure, s.chromaFormat);
  if (fieldDct) row += n;
  int16_t* area = &mb.coefficients[0][0];

  for (int k = 0; k < n; ++k) {
    const uint8_t t = row[k];
    const bool interleave = fieldDct && (k < 4 || n > 6);
    // The same place the parser used, kept inside the 12-slot area whatever
    // the order row holds (an interleaved block reaches 120 values).
    unsigned base = 64u * BlockOrderSlot(t) + (BlockOrderOdd(t) ? 8u : 0u);
    const unsigned span = interleave ? 120u : 64u;
    if (base + span > 64u * kMaxBlocksPerMacroblock) base = 64u * kMaxBlocksPerMacroblock - span;
    int16_t* place = area + base;
    const bool coded = BlockFlag(mb.codedBlockMask, k);

    if (!callback) {
      if (!coded) continue;  // the parser has cleared it
      const uintptr_t address = IdctBlockAddress(place, interleave);
      if constexpr (T::kFloat) {
        idct.floatInPlace(address);
      } else {
        (BlockFlag(mb.lowFrequencyMask, k) ? idct.residualLow : idct.residual)(address);
      }
      continue;
    }

    const int pitch = interleave ? 16 : 8;
    if (coded) {
      const int16_t* source = c->callbackEvent.blockCoefficients[k];
      if constexpr (T::kFloat) {
        idct.floatToResidual(source, place, pitch);
      } else {
        idct.prescaleResidual(source, place, pitch);
      }
    } else {
      for (int r = 0; r < 8; ++r) std::memset(place + r * pitch, 0, 8 * sizeof(int16_t));
    }
  }
}

}  // namespace

void ReconstructIntraMb_Full(SliceContext* context) { ReconstructIntra<IntTransforms>(context); }
void ReconstructIntraMbFloat_Full(SliceContext* context) { ReconstructIntra<FloatTransforms>(context); }
void ComputeInterResidual_Full(SliceContext* context) { ComputeInterResidual<IntTransforms>(context); }
void ComputeInterResidualFloat_Full(SliceContext* context) { ComputeInterResidual<FloatTransforms>(context); }

}  // namespace orv
