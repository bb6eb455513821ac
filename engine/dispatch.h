// Decoding one picture with all workers.
//
// The decode loops call DecodePicture once per wanted picture (or field),
// after the frame store is prepared and the picture header parsed; the
// stream's reader stands in the chunk that holds the picture's slices.
#pragma once

#include "orvvid.h"

namespace orv {

// Decodes the slices of the current chunk's picture into
// VideoStream.currentFrame: worker k of n takes slices k, k + n, k + 2n, ...,
// except that slices which could reach the same macroblocks go together to
// one worker, in stream order (engine/slice_plan.h); worker 0 is the calling
// thread. Runs the memory-manager protocol (kinds 2 and 3) and lends the
// host's output planes to the workers for the picture. Macroblocks that no
// slice decoded, and those that would predict from a missing reference,
// take defined content (engine/undecoded_fill.h); no worker reads the
// picture it writes. Leaves the chunk's cursor after the picture's slices.
//
// Returns 0, or ErrThreadConflict when a worker has failed, now or on an
// earlier picture: then this and every later picture of the stream are not
// decoded (the flag is never cleared). A picture without a current frame,
// or with header values that cannot be decoded, is skipped with 0.
int DecodePicture(VideoStream* stream);

}  // namespace orv
