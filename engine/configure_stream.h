// Turning a stream's settings into the functions the engine calls.
//
// ConfigureStream (declared with the other entry points in
// interface/entry_points.h) runs at creation and after every setter that
// changes decoding. It installs
//   - the frame-fetch hooks by work mode (fetchFrame; in work mode 0 also
//     fetchFrameStreamOrder, fetchFrameEdit and fetchFrameBin, which keep
//     their values in the other modes);
//   - the block-layer hooks by reduce coefficient and precision (parseBlocks,
//     reconstructIntra, computeInterResidual), with the reporting parser in
//     place of parseBlocks while a user callback is installed;
//   - reconstructMacroblock = NULL: the decode loop chooses it per P or B
//     picture.
// and resets the slot pool when a memory manager is installed.
//
// A hook whose function is not part of the library yet is left NULL; the
// engine skips a NULL stage. A reduce coefficient whose block hooks are not
// all there is refused by its setter (IsReduceCoefficientBuilt), so a stream
// never runs with a scale half wired.
//
// Reduce coefficient 8 and a user callback exclude each other. The conflict
// is reported (ErrScaleWithCallback) by the call that creates it, the
// coefficient setter or the callback setter, and the setting it made stays;
// ConfigureStream itself answers 0 then, so that every later unrelated
// setter does not go on failing for a conflict it did not cause.
#pragma once

#include "engine/video_stream.h"

namespace orv {

struct BlockHooks {
  ParseBlocksFn parseBlocks;
  MacroblockHookFn reconstructIntra;
  MacroblockHookFn computeInterResidual;
};

// The block hooks of a reduce coefficient (1, 2, 4, 8) and precision (1
// floating point, anything else integer) without a callback; all NULL for
// any other coefficient.
BlockHooks BlockHooksFor(int reduceCoefficient, int precision);

// True when the scale's block hooks all exist at integer precision.
bool IsReduceCoefficientBuilt(int reduceCoefficient);

// True while a user callback is installed at reduce coefficient 8.
bool ScaleConflictsWithCallback(const VideoStream* stream);

}  // namespace orv
