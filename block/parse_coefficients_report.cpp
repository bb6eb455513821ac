// Callback-path coefficient parser: reports the true coefficients of every
// macroblock, and where each coded block starts in the stream, to the host.
#include <cstring>

#include "block/coefficients_parse.h"
#include "block/parse_coefficients.h"
#include "engine/source_adapter.h"

namespace orv {

namespace {

void RaiseEvent(SliceContext* ctx, uint32_t code) {
  const UserCallback callback = ctx->stream->userCallback;
  if (callback == nullptr) return;
  ctx->callbackEvent.eventCode = code;
  callback(&ctx->callbackEvent);
}

int ParseReported(SliceContext* ctx) {
  const coeff::BlockParams p = coeff::LoadBlockParams(ctx);
  coeff::BitCursor bc = coeff::CursorFromReader(ctx->reader);
  UserCallbackEvent& ev = ctx->callbackEvent;
  // Every position is rewritten for this macroblock, so blocks that are not
  // coded, or that an invalid code kept from being read, report 0 rather than
  // a position left from an earlier macroblock.
  std::memset(ev.blockBitPosition, 0, sizeof ev.blockBitPosition);
  const int result = coeff::ParseMacroblock<coeff::RawForm>(
      p, bc, ctx->dcDctPred, ev.blockCoefficients, nullptr, nullptr, [&](int k) {
        coeff::CursorToReader(bc, ctx->reader);
        uint32_t high = 0, low = 0;
        GetBitPositionForCallback(&ctx->reader, &high, &low);
        ev.blockBitPosition[k] = (uint64_t{high} << 32) | low;
      });
  coeff::CursorToReader(bc, ctx->reader);
  if (result != 0) RaiseEvent(ctx, EventBadCode);
  return result;
}

}  // namespace

int ParseBlocksWithCallback(SliceContext* ctx) {
  if (!ctx->macroblock.macroblockIntra) return ParseInterBlocksWithCallback(ctx);
  return ParseReported(ctx);
}

int ParseInterBlocksWithCallback(SliceContext* ctx) { return ParseReported(ctx); }

int ParseBlocksAndReport(SliceContext* ctx) {
  ParseBlocksWithCallback(ctx);
  if (ctx->stream->userCallback != nullptr) {
    ctx->callbackEvent.blockCount = ctx->stream->blocksPerMacroblock;
    RaiseEvent(ctx, EventBlocks);
  }
  return 0;
}

}  // namespace orv
