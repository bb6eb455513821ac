// Byte offsets of the macroblock at the context's position, shared by the
// full-scale reconstructors and prediction handlers.
//
// Positions are in units of 8 samples (lumaX, chromaX: 8 bytes of the
// interleaved CbCr plane) and 8 frame lines (lumaY, chromaY). Field pictures
// start one frame line lower in the bottom field; their rows lie two frame
// lines apart, which the motion-compensation callees handle.
#pragma once

#include <cstdint>

#include "engine/slice_context.h"
#include "engine/video_stream.h"

namespace orv {

inline bool IsFieldStructure(int pictureStructure) { return pictureStructure == 1 || pictureStructure == 2; }

// An int64 offset brought into the int32 range the motion-compensation
// functions take. Only a damaged vector gets near the limits, and the
// callees bound every read by the plane whatever the offset.
inline int32_t SaturateOffset(int64_t v) {
  return v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v));
}

struct MbDestination {
  int32_t luma;
  int32_t chroma;
};

inline MbDestination DestinationOf(const SliceContext* c) {
  const VideoStream& s = *c->stream;
  const int64_t ls = s.currentFrame->luma.stride;
  const int64_t cs = s.currentFrame->chroma.stride;
  if (IsFieldStructure(s.pictureStructure)) {
    const int64_t parity = s.pictureStructure - 1;
    return {SaturateOffset((8 * int64_t{c->lumaY} + parity) * ls + 8 * int64_t{c->lumaX}),
            SaturateOffset((8 * int64_t{c->chromaY} + parity) * cs + 8 * int64_t{c->chromaX})};
  }
  return {SaturateOffset(8 * (ls * c->lumaY + c->lumaX)), SaturateOffset(8 * (cs * c->chromaY + c->chromaX))};
}

}  // namespace orv
