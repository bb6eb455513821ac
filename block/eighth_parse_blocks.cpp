// The eighth-scale coefficient parser: the shared code-reading core, keeping
// two values per block.
#include "block/eighth_parse_blocks.h"

#include <cstring>

#include "block/coefficients_core.h"
#include "block/coefficients_params.h"

namespace orv {
namespace {

// Two values are kept when a block's lines are of one field.
bool KeepsTwo(const SliceContext* ctx) {
  const VideoStream& s = *ctx->stream;
  return s.pictureStructure != 3 || ctx->macroblock.dctType == 1;
}

inline int16_t Saturate(int64_t v) { return static_cast<int16_t>(v < -2048 ? -2048 : (v > 2047 ? 2047 : v)); }

inline int64_t NonIntra(int64_t level, int64_t qs, int64_t w) {
  return ((2 * level + (level > 0) - (level < 0)) * qs * w) >> 5;
}

void Dequantize(SliceContext* ctx, bool two) {
  const coeff::BlockParams p = coeff::LoadBlockParams(ctx);
  int16_t* kept = &ctx->macroblock.coefficients[0][0];
  const int per = two ? 2 : 1;
  for (int k = 0; k < p.blocks; ++k) {
    const bool luma = k < 4;
    int16_t* v = kept + per * k;
    if (p.intra) {
      const uint8_t* w = luma ? p.intraMatrix.raw : p.chromaIntraMatrix.raw;
      // The predictor is kept as its low 16 bits; in range it is 0..2047.
      v[0] = Saturate(int64_t{v[0]} * (int64_t{1} << (3 - p.dcPrecision)));
      if (two) v[1] = Saturate((int64_t{v[1]} * p.qs * w[1]) >> 4);
    } else {
      const uint8_t* w = luma ? p.nonIntraMatrix.raw : p.chromaNonIntraMatrix.raw;
      v[0] = Saturate(NonIntra(v[0], p.qs, w[0]));
      if (two) v[1] = Saturate(NonIntra(v[1], p.qs, w[1]));
    }
  }
}

}  // namespace

void DequantizeKeptDc_Eighth(SliceContext* context) { Dequantize(context, false); }
void DequantizeKeptDcAc_Eighth(SliceContext* context) { Dequantize(context, true); }

int ParseBlocks_Eighth(SliceContext* ctx) {
  const coeff::BlockParams p = coeff::LoadBlockParams(ctx);
  coeff::BitCursor bc = coeff::CursorFromReader(ctx->reader);
  const bool two = KeepsTwo(ctx);
  const int per = two ? 2 : 1;
  int16_t* kept = &ctx->macroblock.coefficients[0][0];
  std::memset(kept, 0, sizeof(int16_t) * static_cast<size_t>(per * p.blocks));
  // A is the coefficient of transposed index 1 (vertical frequency 1), which
  // both scans put at position 1 or 2.
  const int aPosition = p.scan[1] == 1 ? 1 : (p.scan[2] == 1 ? 2 : -1);

  int result = 0;
  for (int k = 0; k < p.blocks && result == 0; ++k) {
    if (!p.intra && !(p.codedBlockMask & (0x80000000u >> k))) continue;
    const bool luma = k < 4;
    int16_t* v = kept + per * k;
    int pos;
    decltype(p.intraTable) table;
    if (p.intra) {
      const int c = luma ? 0 : 1 + (k & 1);
      const int32_t diff = luma ? coeff::ReadDcDifferential(bc, p.dcLumaTable, 9)
                                : coeff::ReadDcDifferential(bc, p.dcChromaTable, 10);
      // Predictors wrap like the 32-bit registers they model.
      const uint32_t pred = static_cast<uint32_t>(ctx->dcDctPred[c]) + static_cast<uint32_t>(diff);
      ctx->dcDctPred[c] = static_cast<int32_t>(pred);
      v[0] = static_cast<int16_t>(pred);
      pos = 0;
      table = p.intraTable;
    } else {
      pos = -1;
      table = p.nonIntraTable;
      // First coefficient: the short form "1s" (run 0, level +-1).
      const uint32_t w = bc.Peek32();
      if (w & 0x80000000u) {
        bc.Skip(2);
        v[0] = static_cast<int16_t>((w & 0x40000000u) ? -1 : 1);
        pos = 0;
      }
    }
    for (;;) {
      int run, level;
      const int r = coeff::ReadRunLevel(bc, table, p.mpeg2, run, level);
      if (r != 1) {
        if (r != coeff::kEndOfBlock) result = -1;
        break;
      }
      pos = (pos + run + 1) & 63;
      if (pos == 0 && !p.intra) {
        v[0] = static_cast<int16_t>(level);
      } else if (two && pos == aPosition) {
        v[1] = static_cast<int16_t>(level);
      }
    }
  }
  coeff::CursorToReader(bc, ctx->reader);

  if (result != 0) {
    const UserCallback callback = ctx->stream->userCallback;
    if (callback != nullptr) {
      ctx->callbackEvent.eventCode = EventBadCode;
      callback(&ctx->callbackEvent);
    }
  }
  // Also after a bad code: the values kept so far are made coefficients, so
  // the hooks never take raw levels for dequantised values.
  Dequantize(ctx, two);
  return result;
}

}  // namespace orv
