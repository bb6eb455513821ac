// The eighth-scale coefficient parser: the shared code-reading core, keeping
// two values per block.
#include "block/eighth_parse_blocks.h"

#include <cstring>

#include "block/coefficients_core.h"
#include "block/coefficients_params.h"
#include "block/coefficients_parse.h"

namespace orv {
namespace {

// Two values are kept when a block's lines are of one field.
bool KeepsTwo(const SliceContext* ctx) {
  const VideoStream& s = *ctx->stream;
  return s.pictureStructure != 3 || ctx->macroblock.dctType == 1;
}

inline int16_t Saturate(int64_t v) { return static_cast<int16_t>(v < -2048 ? -2048 : (v > 2047 ? 2047 : v)); }

// `twice` is 2 x level + sign(level), as the parser keeps it.
inline int64_t NonIntra(int64_t twice, int64_t qs, int64_t w) { return (twice * qs * w) >> 5; }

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
  // both scans put at position 1 or 2; with any other scan row it is never
  // met and stays zero. The codes go through the one-lookup entries of the
  // full scale's parsers, each level stored at its scan position (modulo 64)
  // in `levels`; the last one met at positions 0 and A is what a block keeps.
  const unsigned aPosition = p.scan[1] == 1 ? 1u : (p.scan[2] == 1 ? 2u : 0u);
  int16_t levels[64];
  coeff::SaturationState unused{0};

  int result = 0;
  for (int k = 0; k < p.blocks; ++k) {
    int16_t* v = kept + per * k;
    levels[aPosition] = 0;
    uint64_t pos;
    int r;
    if (p.intra) {
      const bool luma = k < 4;
      const int c = luma ? 0 : 1 + (k & 1);
      const int32_t diff = luma ? coeff::ReadDcDifferentialFast(bc, p.dcLumaSizes, 9)
                                : coeff::ReadDcDifferentialFast(bc, p.dcChromaSizes, 10);
      // Predictors wrap like the 32-bit registers they model.
      const uint32_t pred = static_cast<uint32_t>(ctx->dcDctPred[c]) + static_cast<uint32_t>(diff);
      ctx->dcDctPred[c] = static_cast<int32_t>(pred);
      v[0] = static_cast<int16_t>(pred);
      pos = 0;
      r = coeff::ReadAcCoefficients<coeff::ScanLevelForm, true, false>(
          bc, p.intraTable, p.intraFast, p.intraFast, p.intraLong, p.mpeg2, p.scan, p.intraMatrix.raw, 0, levels,
          false, unused, pos);
    } else {
      if (!(p.codedBlockMask & (0x80000000u >> k))) continue;
      levels[0] = 0;
      pos = ~uint64_t{0};
      r = coeff::ReadAcCoefficients<coeff::ScanLevelForm, false, false>(
          bc, p.nonIntraTable, p.nonIntraFirstFast, p.nonIntraFast, p.nonIntraLong, p.mpeg2, p.scan,
          p.nonIntraMatrix.raw, 0, levels, false, unused, pos);
      v[0] = levels[0];
    }
    if (two && aPosition != 0) v[1] = levels[aPosition];
    if (r != 0) {
      result = -1;
      break;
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
