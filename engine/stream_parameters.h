// The stream parameters: the setters and getters behind the orvSetVideoSP_
// and orvGetVideoSP_ exports, the work mode, the memory manager, the
// conversion type and the user callback. The entry points themselves are
// declared in interface/entry_points.h; this header holds what the rest of
// the engine needs besides.
//
// Every setter refuses a value outside its set with ErrInvalidArgument and
// leaves the setting as it was; every getter answers ErrInvalidArgument for
// a NULL out-pointer. Values and their rules:
//   flags              bit 0 key frames only, bit 1 reset on seek (others ignored)
//   threads            1..kMaxThreadCount
//   frame list         strictly ascending numbers >= 1; the stream keeps its
//                      own copy, so the host's array may go away
//   reduce coefficient 1; 2, 4, 8 only at precision 2 and once the scale is
//                      part of the library
//   frame types        1 I, 2 I and P, 3 all
//   prescan            0, 1 (switching off drops a table still being built)
//   precision          1 float, 2 integer; only at reduce coefficient 1
//   work mode          0 normal, 1 adjustable speed, 2 frame list
//   memory manager     callback with 4..256 slots; NULL with 0 removes it
//   conversion type    YUY2, UYVY, YV12, YVU9 in either case
#pragma once

#include "engine/video_stream.h"

namespace orv {

inline constexpr int kMaxThreadCount = 64;

// Frees what the parameters own (the copy of the frame list). Called when
// the engine is destroyed; safe on a record that never had a list.
void ReleaseStreamParameters(VideoStream* stream);

}  // namespace orv
