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

// The kept values of one block: D is the DC predictor (intra) or the value
// at scan position 0, A the value at the A position; A only with kTwo.
template <bool kTwo>
ORV_COEFF_INLINE void DequantizeIntra(const coeff::BlockParams& p, bool luma, int32_t d, int32_t a, int16_t* v) {
  // The predictor is kept as its low 16 bits; in range it is 0..2047.
  v[0] = Saturate(int64_t{static_cast<int16_t>(d)} * (int64_t{1} << (3 - p.dcPrecision)));
  if constexpr (kTwo) {
    const uint8_t* w = luma ? p.intraMatrix.raw : p.chromaIntraMatrix.raw;
    v[1] = Saturate((int64_t{a} * p.qs * w[1]) >> 4);
  }
}

template <bool kTwo>
ORV_COEFF_INLINE void DequantizeNonIntra(const coeff::BlockParams& p, bool luma, int32_t d, int32_t a, int16_t* v) {
  const uint8_t* w = luma ? p.nonIntraMatrix.raw : p.chromaNonIntraMatrix.raw;
  v[0] = Saturate(NonIntra(d, p.qs, w[0]));
  if constexpr (kTwo) v[1] = Saturate(NonIntra(a, p.qs, w[1]));
}

template <bool kTwo>
void DequantizeKept(SliceContext* ctx) {
  const coeff::BlockParams p = coeff::LoadBlockParams(ctx);
  constexpr int kPer = kTwo ? 2 : 1;
  int16_t* kept = &ctx->macroblock.coefficients[0][0];
  for (int k = 0; k < p.blocks; ++k) {
    int16_t* v = kept + kPer * k;
    if (p.intra) DequantizeIntra<kTwo>(p, k < 4, v[0], kTwo ? v[1] : 0, v);
    else DequantizeNonIntra<kTwo>(p, k < 4, v[0], kTwo ? v[1] : 0, v);
  }
}

// The blocks of one macroblock with one (frame DCT in a frame picture) or
// two kept values per block, `coded` (block 0 in the top bit) the coded
// blocks of a non-intra macroblock, never empty. Kept out of line, so that
// a macroblock without coded blocks leaves before the block loop's
// registers are saved.
template <bool kTwo>
__attribute__((noinline)) int ParseKept(SliceContext* ctx, uint32_t coded) {
  constexpr int kPer = kTwo ? 2 : 1;
  int16_t* kept = &ctx->macroblock.coefficients[0][0];
  const coeff::BlockParams p = coeff::LoadBlockParams(ctx);
  coeff::BitCursor bc = coeff::CursorFromReader(ctx->reader);
  // A is the coefficient of transposed index 1 (vertical frequency 1), which
  // both scans put at position 1 or 2; with any other scan row it is never
  // met and stays zero. The codes go through the one-lookup entries of the
  // full scale's parsers, each level stored at its scan position (modulo 64)
  // in `levels`; the last one met at positions 0 and A is what a block keeps.
  // Each block is dequantised as soon as it is read (also the one a bad code
  // ends), so the blocks not reached keep zeros.
  const unsigned aPosition = p.scan[1] == 1 ? 1u : (p.scan[2] == 1 ? 2u : 0u);
  const bool keepsA = kTwo && aPosition != 0;
  int16_t levels[64];
  coeff::SaturationState unused{0};

  int result = 0;
  if (p.intra) {
    for (int k = 0; k < p.blocks; ++k) {
      if (keepsA) levels[aPosition] = 0;
      const bool luma = k < 4;
      const int c = luma ? 0 : 1 + (k & 1);
      const int32_t diff = luma ? coeff::ReadDcDifferentialFast(bc, p.dcLumaDifferentials, p.dcLumaSizes, 9)
                                : coeff::ReadDcDifferentialFast(bc, p.dcChromaDifferentials, p.dcChromaSizes, 10);
      // Predictors wrap like the 32-bit registers they model.
      const uint32_t pred = static_cast<uint32_t>(ctx->dcDctPred[c]) + static_cast<uint32_t>(diff);
      ctx->dcDctPred[c] = static_cast<int32_t>(pred);
      uint64_t pos = 0;
      const int r = coeff::ReadAcCoefficients<coeff::ScanLevelForm, true, false>(
          bc, p.intraTable, p.intraFast, p.intraFast, p.intraLong, p.mpeg2, p.scan, p.intraMatrix.raw, 0, levels,
          false, unused, pos);
      DequantizeIntra<kTwo>(p, luma, static_cast<int32_t>(pred), keepsA ? levels[aPosition] : 0, kept + kPer * k);
      if (r != 0) {
        result = -1;
        break;
      }
    }
  } else {
    // The coded blocks only, lowest k first (block 0 in the top bit).
    while (coded != 0) {
      const int k = __builtin_clz(coded);
      coded &= ~(0x80000000u >> k);
      levels[0] = 0;
      if (keepsA) levels[aPosition] = 0;
      uint64_t pos = ~uint64_t{0};
      const int r = coeff::ReadAcCoefficients<coeff::ScanLevelForm, false, false>(
          bc, p.nonIntraTable, p.nonIntraFirstFast, p.nonIntraFast, p.nonIntraLong, p.mpeg2, p.scan,
          p.nonIntraMatrix.raw, 0, levels, false, unused, pos);
      DequantizeNonIntra<kTwo>(p, k < 4, levels[0], keepsA ? levels[aPosition] : 0, kept + kPer * k);
      if (r != 0) {
        result = -1;
        break;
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
  return result;
}

}  // namespace

void DequantizeKeptDc_Eighth(SliceContext* context) { DequantizeKept<false>(context); }
void DequantizeKeptDcAc_Eighth(SliceContext* context) { DequantizeKept<true>(context); }

int ParseBlocks_Eighth(SliceContext* ctx) {
  const MacroblockRecord& mb = ctx->macroblock;
  const bool two = KeepsTwo(ctx);
  // The values of all twelve possible blocks are cleared (the reconstructor
  // reads those of the macroblock's blocks only).
  int16_t* kept = &ctx->macroblock.coefficients[0][0];
  if (two) std::memset(kept, 0, sizeof(int16_t) * 2 * kMaxBlocksPerMacroblock);
  else std::memset(kept, 0, sizeof(int16_t) * kMaxBlocksPerMacroblock);
  const int n = ctx->stream->blocksPerMacroblock;
  const int blocks = n < 0 ? 0 : (n > kMaxBlocksPerMacroblock ? kMaxBlocksPerMacroblock : n);
  // A non-intra macroblock without coded blocks reads nothing: zeros.
  const uint32_t coded = mb.codedBlockMask & coeff::FirstBlocksMask(blocks);
  if (mb.macroblockIntra == 0 && coded == 0) return 0;
  return two ? ParseKept<true>(ctx, coded) : ParseKept<false>(ctx, coded);
}

}  // namespace orv
