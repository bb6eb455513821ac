// The working pictures and the macroblock grid.
#pragma once

#include "engine/video_stream.h"

namespace orv {

// At every picture start code, before the picture header is parsed: makes
// the three working frames anew when the coded size, the chroma format or
// the reduce coefficient differs from what they were made for (the memory
// manager hears of it with kind 0, the slot pool is reset and the reference
// pointers start empty), recomputes the macroblock grid and brings the slot
// pool to the memory manager's count.
//
// 0 when the frames are usable. ErrNoSequenceHeader while no valid size is
// known, ErrNoMemory (or the frame maker's code) when a frame cannot be made:
// then no working frame exists (all three are NULL, as are the reference
// pointers), so nothing can be decoded into a missing or half-made store.
int PrepareFrameStore(VideoStream* stream);

// True when working frames exist and the next PrepareFrameStore would make
// them anew (the sequence now has another size, chroma format or reduce
// coefficient).
bool FrameStoreWillBeRemade(const VideoStream* stream);

// Frees the working frames and clears every pointer to them.
void FreeFrameStore(VideoStream* stream);

// No reference, current or output frame, and no field pair under way.
void ClearReferences(VideoStream* stream);

// True when all three working frames exist.
bool FrameStoreReady(const VideoStream* stream);

}  // namespace orv
