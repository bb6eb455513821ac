// The three working pictures as reference and output frames.
//
// frames[0] and frames[1] alternate as the reference pictures (the older one
// is the forward, the newer one the backward reference); frames[2] takes
// every B (and D) picture. Once per frame picture or field pair the rotation
// below decides which frame the picture is decoded into and which frame is
// next in display order, and numbers both.
#pragma once

#include "engine/video_stream.h"

namespace orv {

// Once per frame picture or field pair, before its first field is decoded:
// counts the picture, rotates the references, makes the current frame and
// the output frame, numbers them, and gives the current frame the picture's
// flags and user data (the store is emptied). Display numbers: the frame
// handed out at an I or P picture is the previous reference, displayed after
// every picture decoded so far but the new one; a B picture is displayed
// right after the pictures decoded before it, the newest reference excepted.
// The output frame is dropped (NULL) when its coding type is not among the
// frame types to process.
void AdvanceReferenceFrames(VideoStream* stream);

// The MbReconstructors entry of a P or B picture (recon/mb_reconstructors.h:
// group by reduce coefficient, then MPEG-1 P/B, or MPEG-2 by chroma format,
// P/B and frame/field picture) goes to VideoStream.reconstructMacroblock; I
// and D pictures leave it as it was.
void SelectMacroblockDecoder(VideoStream* stream);

}  // namespace orv
