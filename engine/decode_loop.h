// The decode loops: from start code to start code until a frame is handed out.
//
// Three loops share one walk over the chunk's start codes. Header units go to
// the parsers; a picture start code reads the picture's chunk, prepares the
// working frames and parses the picture header; the first slice decides,
// rotates the references and dispatches the picture to the workers. The loops
// differ in which pictures they decode and which frame they hand out:
//
//   GetNextFrame             display order, one frame per call, every picture
//                            whose type is among the frame types to process;
//   GetNextFrameStreamOrder  decoding order: each decoded picture is handed
//                            out as soon as it is complete;
//   DecodeToFrame            display order up to a target display number,
//                            decoding only references and the target itself.
//
// The frame handed out is VideoStream.outputFrame (state 1), stamped with its
// time and its relative source position. Results: 0 with a frame;
// ErrEndOfData when the source's data ended (the stream stays resumable: the
// next call starts with a fresh chunk; a call that again finds no data ends
// the stream and hands out what is held); ErrNoFrame once the stream has ended
// and every held frame is out; ErrThreadConflict after a worker failed (on
// every later call too); ErrNoMemory when the working frames cannot be made.
//
// The caller (engine/frame_fetch.cpp, the navigation) marks the stream
// StreamStateDecoding around the call unless it is ended.
#pragma once

#include "engine/video_stream.h"

namespace orv {

// Work mode 0 fetch hooks (VideoStream.fetchFrame / fetchFrameStreamOrder).
// `frame`, when not NULL, receives VideoStream.outputFrame on success.
int GetNextFrame(VideoStream* stream, VideoFrame** frame);
int GetNextFrameStreamOrder(VideoStream* stream, VideoFrame** frame);

// Decodes until a frame numbered at least `target` (display order) was handed
// out. ErrFrameOutOfRange, with nothing decoded, when the frame handed out
// last already carries a number above `target`; ErrNoFrame when the stream
// ends without such a frame. Its frames are dated as the fetch that goes on
// after a jump dates them: by display-order times (chunk times, else display
// numbers), in work mode 1 by the per-picture clock.
int DecodeToFrame(VideoStream* stream, int target);

// The loop variants behind every frame fetch. The three above, and:
//   kSpeed         adjustable speed (work mode 1): display order, deciding
//                  by the speed ladder (engine/speed_control.h) which
//                  pictures to decode and hand out; times run per picture;
//   kEdit          display order, building the Edit records with the index
//                  while prescan is on (engine/edit_index.h);
//   kEditToTarget  DecodeToFrame with the Edit resumption.
// The Edit variants resume after the end of the source's data at the next
// picture or header: a picture cut off by it is given up.
enum class LoopOrder { kDisplay, kStream, kToTarget, kSpeed, kEdit, kEditToTarget };
int RunDecodeLoop(VideoStream* stream, LoopOrder order, int32_t target);

// One step of the stepping loop `order` (kDisplay, kStream, kSpeed, kEdit):
// `frame`, when not NULL, receives VideoStream.outputFrame on success and
// NULL on failure.
int StepDecodeLoop(VideoStream* stream, LoopOrder order, VideoFrame** frame);

// The to-target loop `order` (kToTarget, kEditToTarget), refused with
// ErrFrameOutOfRange when the frame handed out last carries a number above
// `target`.
int DecodeLoopToTarget(VideoStream* stream, LoopOrder order, int32_t target);

}  // namespace orv
