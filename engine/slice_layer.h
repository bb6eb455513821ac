// The slice loop of one worker: slice header, then per macroblock the
// header, the block layer and the reconstruction hooks.
//
// Recovery: an invalid macroblock-layer code (after its bad-code event)
// abandons the rest of the slice; an exception out of the reconstruction
// stage of a macroblock ends the slice quietly. Macroblocks already
// reconstructed stay. A macroblock whose address lies outside the picture
// ends the slice before anything of it is used, so no hook ever sees a
// position outside the working frames.
#pragma once

#include <cstdint>

#include "engine/slice_context.h"
#include "engine/video_stream.h"

namespace orv {

// Decodes the slice whose start code the context's reader stands on.
void DecodeSlice(SliceContext* context);

// The I-picture macroblock position in 8-sample units of the full-size
// frame: by address (1) for the slice's first macroblock, else by stepping
// one macroblock. A position at or below the bottom of the grid leaves the
// four fields as they were.
void SetMacroblockPosition(SliceContext* context, int byAddress);

// Macroblocks of the current picture (frame or field) on the stream's grid.
int32_t PictureMacroblockCount(const VideoStream* stream);

}  // namespace orv
