// Integer-path coefficient parser: dequantisation and the first scaling step
// of the fixed-point transforms in one multiplication per coefficient.
#include "block/coefficients_parse.h"
#include "block/parse_coefficients.h"

namespace orv {

int ParseBlocks(SliceContext* ctx) {
  const coeff::BlockParams p = coeff::LoadBlockParams(ctx);
  coeff::BitCursor bc = coeff::CursorFromReader(ctx->reader);
  MacroblockRecord& mb = ctx->macroblock;
  const int result = coeff::ParseMacroblock<coeff::PrescaledForm>(
      p, bc, ctx->dcDctPred, mb.coefficients, &mb.lowFrequencyMask, &ctx->dirtyCoefficientSlots, [](int) {});
  coeff::CursorToReader(bc, ctx->reader);
  return result;
}

}  // namespace orv
