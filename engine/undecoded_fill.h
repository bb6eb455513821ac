// Content for the macroblocks of a picture that no slice decoded.
//
// A picture cut short (truncation, lost slices) or one that cannot predict
// (a P or B picture without a usable reference) would otherwise show
// whatever its reused frame held, an older picture. Such macroblocks take
// the co-located samples of a source picture instead: the forward reference
// of a P or B picture (a B picture without one takes its backward
// reference), for an I picture the most recent reference picture before it
// (the forward reference once the references have moved on); black when
// there is none. The samples are those the picture's macroblocks cover at
// the stream's scale and picture structure: one field's lines in a field
// picture, and at the eighth scale, where both fields of a frame share the
// rows, the rows of the first field only (the second field's undecoded
// macroblocks keep the first field's samples).
#pragma once

#include <cstdint>

#include "orvvid.h"

namespace orv {

// A reference the current picture may read: present, not the picture being
// decoded, and of the same layout.
bool ReferenceUsable(const VideoStream* stream, const VideoFrame* reference);

// The source of the fill (NULL: black).
const VideoFrame* UndecodedFillSource(const VideoStream* stream);

// Gives every macroblock of the current picture whose byte in `decoded` is
// 0 (every macroblock when `decoded` is NULL) the samples of `source`, or
// black when `source` is NULL. `count` is the picture's macroblock count.
void FillUndecodedMacroblocks(VideoStream* stream, const uint8_t* decoded, int32_t count, const VideoFrame* source);

}  // namespace orv
