// Raising the slice-layer and macroblock events of the user callback.
//
// Every event a worker raises while it decodes goes through that worker's
// own record (SliceContext.callbackEvent), so concurrent workers never write
// the same record. Without a user callback nothing is stored and nothing is
// called. Fields an event does not name keep what earlier events of the same
// record left. The header events are in engine/headers/header_events.h.
#pragma once

#include <cstdint>

#include "engine/slice_context.h"
#include "engine/video_stream.h"

namespace orv {

// EventSlice: after each slice header.
inline void RaiseSliceEvent(SliceContext* ctx) {
  const UserCallback callback = ctx->stream->userCallback;
  if (callback == nullptr) return;
  UserCallbackEvent& event = ctx->callbackEvent;
  event.slice = &ctx->slice;
  event.eventCode = EventSlice;
  callback(&event);
}

// EventMacroblockHeader: after each macroblock header, before the block layer.
inline void RaiseMacroblockHeaderEvent(SliceContext* ctx) {
  const UserCallback callback = ctx->stream->userCallback;
  if (callback == nullptr) return;
  UserCallbackEvent& event = ctx->callbackEvent;
  event.macroblock = &ctx->macroblock;
  event.eventCode = EventMacroblockHeader;
  callback(&event);
}

// EventMacroblockDone (14) and EventSkippedMacroblockB (15): a reconstructed
// macroblock, with the slice, the macroblock and the motion vectors.
inline void RaiseMacroblockEvent(SliceContext* ctx, uint32_t code) {
  const UserCallback callback = ctx->stream->userCallback;
  if (callback == nullptr) return;
  UserCallbackEvent& event = ctx->callbackEvent;
  event.slice = &ctx->slice;
  event.macroblock = &ctx->macroblock;
  event.motionVectors = &ctx->pmv[0][0][0];
  event.eventCode = code;
  callback(&event);
}

inline void RaiseMacroblockDoneEvent(SliceContext* ctx) { RaiseMacroblockEvent(ctx, EventMacroblockDone); }
inline void RaiseSkippedMacroblockBEvent(SliceContext* ctx) {
  RaiseMacroblockEvent(ctx, EventSkippedMacroblockB);
}

}  // namespace orv
