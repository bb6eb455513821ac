// What the full-scale prediction wrappers read of the picture being decoded.
#pragma once

#include "engine/slice_context.h"
#include "engine/video_stream.h"

namespace orv {

inline constexpr int kPictureTypeP = 2;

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
  return IsPPicture(c) && InSecondField(c) && select != CurrentFieldParity(c);
}

}  // namespace orv
