// Integer-path coefficient parser: dequantisation and the first scaling step
// of the fixed-point transforms in one multiplication per coefficient.
#include "block/coefficients_parse.h"
#include "block/parse_coefficients.h"

namespace orv {

namespace {

// Kept out of line, so that a macroblock without coded blocks leaves
// before the block loop's registers are saved.
__attribute__((noinline)) int ParseCodedBlocks(SliceContext* ctx) {
  MacroblockRecord& mb = ctx->macroblock;
  const coeff::BlockParams p = coeff::LoadBlockParams(ctx);
  coeff::BitCursor bc = coeff::CursorFromReader(ctx->reader);
  const int result = coeff::ParseMacroblock<coeff::PrescaledForm>(
      p, bc, ctx->dcDctPred, mb.coefficients, &mb.lowFrequencyMask, &ctx->dirtyCoefficientSlots, [](int) {},
      &ctx->dcOnlyMask);
  coeff::CursorToReader(bc, ctx->reader);
  return result;
}

}  // namespace

int ParseBlocks(SliceContext* ctx) {
  MacroblockRecord& mb = ctx->macroblock;
  if (coeff::ClearUncodedMacroblock(ctx, mb.coefficients, &ctx->dirtyCoefficientSlots)) {
    mb.lowFrequencyMask = 0;
    ctx->dcOnlyMask = 0;
    return 0;
  }
  return ParseCodedBlocks(ctx);
}

}  // namespace orv
