// The references of a prediction, as every scale's wrappers choose them:
// forward, backward, the picture being decoded, the field select of a
// vector, and the rule of the second field of a P field picture.
#pragma once

#include "engine/slice_context.h"
#include "engine/video_stream.h"

namespace orv {

inline constexpr int kPictureTypeP = 2;

inline const VideoFrame* Forward(const SliceContext* c) { return c->stream->forwardReference; }
inline const VideoFrame* Backward(const SliceContext* c) { return c->stream->backwardReference; }
inline const VideoFrame* Current(const SliceContext* c) { return c->stream->currentFrame; }

// The reference field (0 top, 1 bottom) of vector r in direction s.
inline int Select(const SliceContext* c, int r, int s) { return c->macroblock.motionVerticalFieldSelect[r][s] & 1; }

// Parity of the field being decoded (0 top, 1 bottom); frame pictures use 2.
inline int CurrentFieldParity(const SliceContext* c) { return c->fieldParity; }

inline bool InSecondField(const SliceContext* c) { return c->stream->secondField != 0; }

// The picture being decoded, not its frame: the second field of a frame
// whose first field was an I picture is a P picture in an I frame.
inline bool IsPPicture(const SliceContext* c) { return c->stream->pictureCodingType == kPictureTypeP; }

// In the second field of a P field picture, a vector whose field select names
// the other parity predicts from the picture being decoded, which already
// holds the first field.
inline bool UsesCurrentFrame(const SliceContext* c, int select) {
  return IsPPicture(c) && InSecondField(c) && (select & 1) != CurrentFieldParity(c);
}

// The reference of a forward field vector by that rule. `firstField` is
// where the scale keeps the first field of the picture being decoded (the
// picture itself, or a copy of it).
inline const VideoFrame* ForwardFieldReference(const SliceContext* c, int select, const VideoFrame* firstField) {
  return UsesCurrentFrame(c, select) ? firstField : Forward(c);
}
inline const VideoFrame* ForwardFieldReference(const SliceContext* c, int select) {
  return ForwardFieldReference(c, select, Current(c));
}

// The opposite-parity reference of a dual-prime field prediction: the first
// field of the picture being decoded in the second field of a frame (kept
// at `firstField`, as above), else the forward reference.
inline const VideoFrame* DualPrimeOppositeReference(const SliceContext* c, const VideoFrame* firstField) {
  return InSecondField(c) ? firstField : Forward(c);
}
inline const VideoFrame* DualPrimeOppositeReference(const SliceContext* c) {
  return DualPrimeOppositeReference(c, Current(c));
}

}  // namespace orv
