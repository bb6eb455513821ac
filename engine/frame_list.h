// Work mode 2: the frames of a list the host set (orvSetVideoSP_FrameList),
// one per forward step, in list order.
//
// With a complete index each list entry is reached by a jump, or by simply
// decoding on when the previous delivery restarted at the same index entry
// and the target still lies ahead. Without one the stream decodes forward
// to each target. In key-frame mode (stream flags bit 0) the step delivers
// the I picture of the entry found for the list entry instead (without an
// index: the next I picture) and passes every list entry that the same I
// picture stands for.
#pragma once

#include "engine/video_stream.h"

namespace orv {

// The fetch hook of work mode 2 (VideoStream.fetchFrame). ErrFrameListEnd
// once the list is used up; otherwise the result of the decode, and
// `frame`, when not NULL, receives VideoStream.outputFrame on success.
int GetNextFrameFromList(VideoStream* stream, VideoFrame** frame);

}  // namespace orv
