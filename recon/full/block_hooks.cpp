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
  const uint8_t* line = first + 64;
#pragma GCC unroll 8
  for (int r = 0; r < lines; ++r, line += pitch) __builtin_prefetch(line, 1);
}

// The blocks of the first `n` (0..12) of a coded-block mask (block 0 in the
// top bit).
uint32_t FirstBlocks(int n) { return static_cast<uint32_t>(~uint64_t{0} << (32 - n)); }

struct IntTransforms {
  static constexpr bool kFloat = false;
};
struct FloatTransforms {
  static constexpr bool kFloat = true;
};

// The put kernels of one macroblock: full and low-frequency variants per
// plane (the same kernel twice where the input form has no low variant).
struct IntraPuts {
  IdctPutFn luma, lumaLow, chroma, chromaLow;
};

template <class T>
IntraPuts ChooseIntraPuts(const IdctFunctions& idct, bool callback) {
  if constexpr (T::kFloat) {
    return {idct.floatPutLuma, idct.floatPutLuma, idct.floatPutChroma, idct.floatPutChroma};
  } else if (callback) {
    return {idct.prescalePutLuma, idct.prescalePutLuma, idct.prescalePutChroma, idct.prescalePutChroma};
  } else {
    return {idct.putLuma, idct.putLumaLow, idct.putChroma, idct.putChromaLow};
  }
}

// Block k's IdctBlockKind from the parser's masks.
unsigned KindOf(const SliceContext* c, int k) {
  return BlockFlag(c->dcOnlyMask, k) ? kIdctDcOnly : (BlockFlag(c->macroblock.lowFrequencyMask, k) ? kIdctLow : kIdctFull);
}

// The intra blocks of the prescaled path, each by the kernel of its kind;
// the Cb and Cr blocks of one place go together, as whole 16-byte rows.
void PutPrescaledIntra(const IdctFunctions& idct, const SliceContext* c, int n, uint8_t* lumaBase,
                       int64_t lumaPitch, int64_t lumaRowStep, uint8_t* chromaBase, int64_t chromaPitch,
                       int64_t chromaRowStep) {
  const int16_t(*source)[64] = c->macroblock.coefficients;
  const IdctPutFn lumaPuts[3] = {idct.putLuma, idct.putLumaLow, idct.putLumaDc};
  for (int k = 0; k < 4 && k < n; ++k) {
    uint8_t* dst = lumaBase + 8 * (k & 1) + (k >> 1) * lumaRowStep;
    lumaPuts[KindOf(c, k)](source[k], dst, static_cast<int>(lumaPitch));
  }
  int j = 0;
  for (; j + 5 < n; j += 2) {
    uint8_t* dst = chromaBase + 16 * (j >> 2) + ((j >> 1) & 1) * chromaRowStep;
    idct.putChromaPair(source[4 + j], source[5 + j], dst, static_cast<int>(chromaPitch),
                       KindOf(c, 4 + j) | KindOf(c, 5 + j) << 2);
  }
  if (j + 4 < n) {  // a lone Cb block: no format has one, but the count comes from the stream
    uint8_t* dst = chromaBase + 16 * (j >> 2) + ((j >> 1) & 1) * chromaRowStep;
    (BlockFlag(c->macroblock.lowFrequencyMask, 4 + j) ? idct.putChromaLow : idct.putChroma)(
        source[4 + j], dst, static_cast<int>(chromaPitch));
  }
}

template <class T>
void ReconstructIntra(SliceContext* c) {
  const VideoStream& s = *c->stream;
  const VideoFrame& f = *s.currentFrame;
  const MacroblockRecord& mb = c->macroblock;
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

  uint8_t* const lumaCorner = f.luma.data + 8 * lumaY * ls + 8 * lumaX;
  uint8_t* const chromaCorner = f.chroma.data + cy * cs + cx;
  PrefetchNextLines(lumaCorner, ls, frameLines);
  PrefetchNextLines(chromaCorner, cs, chromaLines);

  // Where the blocks go. Luma block k: column 8 (k & 1), block row k >> 1;
  // chroma block 4 + j: column pair j >> 2, component j & 1 (the interleaved
  // CbCr plane), block row (j >> 1) & 1. A field picture writes its own
  // field's lines (every other line, from its parity line); field DCT
  // interleaves the two block rows line by line (4:2:0 chroma stays frame
  // DCT).
  const bool chromaFieldDct = fieldDct && chromaFormat != 1;
  uint8_t* const lumaBase = lumaCorner + (field ? parity * ls : 0);
  const int64_t lumaPitch = (field || fieldDct) ? 2 * ls : ls;
  const int64_t lumaRowStep = field ? 16 * ls : (fieldDct ? ls : 8 * ls);
  uint8_t* const chromaBase = chromaCorner + (field ? parity * cs : 0);
  const int64_t chromaPitch = (field || chromaFieldDct) ? 2 * cs : cs;
  const int64_t chromaRowStep = field ? 16 * cs : (chromaFieldDct ? cs : 8 * cs);

  const int n = BlockCount(s);
  if (!T::kFloat && !callback) {
    PutPrescaledIntra(GetIdctFunctions(), c, n, lumaBase, lumaPitch, lumaRowStep, chromaBase, chromaPitch,
                      chromaRowStep);
    return;
  }
  const IntraPuts puts = ChooseIntraPuts<T>(GetIdctFunctions(), callback);
  const int16_t(*source)[64] = callback ? c->callbackEvent.blockCoefficients : mb.coefficients;
  const uint32_t low = mb.lowFrequencyMask;
  for (int k = 0; k < n; ++k) {
    const bool lowBlock = BlockFlag(low, k);
    if (k < 4) {
      uint8_t* dst = lumaBase + 8 * (k & 1) + (k >> 1) * lumaRowStep;
      (lowBlock ? puts.lumaLow : puts.luma)(source[k], dst, static_cast<int>(lumaPitch));
    } else {
      const int j = k - 4;
      uint8_t* dst = chromaBase + 16 * (j >> 2) + (j & 1) + ((j >> 1) & 1) * chromaRowStep;
      (lowBlock ? puts.chromaLow : puts.chroma)(source[k], dst, static_cast<int>(chromaPitch));
    }
  }
}

// The callback path: every block's residual is made from the true
// coefficients the host saw, and uncoded blocks are zeroed here (the
// reporting parser writes the host's record, not the coefficient area).
template <class T>
void ComputeReportedResidual(SliceContext* c, const uint8_t* row, int n, bool fieldDct) {
  const IdctFunctions& idct = GetIdctFunctions();
  MacroblockRecord& mb = c->macroblock;
  int16_t* area = &mb.coefficients[0][0];
  // The parser has not seen this area: any slot may now hold values.
  c->dirtyCoefficientSlots = (1u << kMaxBlocksPerMacroblock) - 1;
  for (int k = 0; k < n; ++k) {
    const BlockPlace place = PlaceBlock(row, k, n, fieldDct);
    int16_t* out = area + place.start;
    const int pitch = place.interleave ? 16 : 8;
    if (BlockFlag(mb.codedBlockMask, k)) {
      const int16_t* source = c->callbackEvent.blockCoefficients[k];
      if constexpr (T::kFloat) {
        idct.floatToResidual(source, out, pitch);
      } else {
        idct.prescaleResidual(source, out, pitch);
      }
    } else {
      for (int r = 0; r < 8; ++r) std::memset(out + r * pitch, 0, 8 * sizeof(int16_t));
    }
  }
}

template <class T>
void ComputeInterResidual(SliceContext* c) {
  const VideoStream& s = *c->stream;
  MacroblockRecord& mb = c->macroblock;
  const int n = BlockCount(s);
  const bool fieldDct = s.pictureStructure == 3 && mb.dctType == 1;
  const uint8_t* row = s.blockOrderTable != nullptr ? s.blockOrderTable
                                                    : BlockOrderRow(s.pictureStructure, s.chromaFormat);
  if (fieldDct) row += n;
  if (s.userCallback != nullptr) {
    ComputeReportedResidual<T>(c, row, n, fieldDct);
    return;
  }

  // In place, coded blocks only: the parser has cleared the others. Blocks
  // go in bitstream order, lowest k first.
  const IdctFunctions& idct = GetIdctFunctions();
  int16_t* area = &mb.coefficients[0][0];
  const uint32_t low = mb.lowFrequencyMask;
  const uint32_t dcOnly = c->dcOnlyMask;
  const IdctInPlaceFn residuals[3] = {idct.residual, idct.residualLow, idct.residualDc};
  uint32_t coded = mb.codedBlockMask & FirstBlocks(n);
  while (coded != 0) {
    const int k = __builtin_clz(coded);
    coded &= ~(0x80000000u >> k);
    const BlockPlace place = PlaceBlock(row, k, n, fieldDct);
    const uintptr_t address = IdctBlockAddress(area + place.start, place.interleave);
    if constexpr (T::kFloat) {
      idct.floatInPlace(address);
    } else {
      residuals[BlockFlag(dcOnly, k) ? kIdctDcOnly : (BlockFlag(low, k) ? kIdctLow : kIdctFull)](address);
    }
  }
}

}  // namespace

void ReconstructIntraMb_Full(SliceContext* context) { ReconstructIntra<IntTransforms>(context); }
void ReconstructIntraMbFloat_Full(SliceContext* context) { ReconstructIntra<FloatTransforms>(context); }
void ComputeInterResidual_Full(SliceContext* context) { ComputeInterResidual<IntTransforms>(context); }
void ComputeInterResidualFloat_Full(SliceContext* context) { ComputeInterResidual<FloatTransforms>(context); }

}  // namespace orv
