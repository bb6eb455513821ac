// Floating-point-path coefficient parser: the standard's dequantised values
// for the floating-point transform.
#include "block/coefficients_parse.h"
#include "block/parse_coefficients.h"

namespace orv {

int ParseBlocksFloat(SliceContext* ctx) {
  if (coeff::ClearUncodedMacroblock(ctx, ctx->macroblock.coefficients, &ctx->dirtyCoefficientSlots)) return 0;
  const coeff::BlockParams p = coeff::LoadBlockParams(ctx);
  coeff::BitCursor bc = coeff::CursorFromReader(ctx->reader);
  // Null stands where the integer path passes its low-frequency mask; the empty lambda, where the
  // callback path records block positions.
  const int result = coeff::ParseMacroblock<coeff::SaturatedForm>(
      p, bc, ctx->dcDctPred, ctx->macroblock.coefficients, nullptr, &ctx->dirtyCoefficientSlots, [](int) {});
  // Needed after a -1 too: the slice goes on reading from ctx->reader, not from the local cursor.
  coeff::CursorToReader(bc, ctx->reader);
  return result;
}

}  // namespace orv
