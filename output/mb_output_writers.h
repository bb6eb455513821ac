// Macroblock output writers: direct output into buffers the host lends.
//
// While the host lends a buffer for a picture (memory-manager kind 2), every
// finished macroblock is copied from the working frame into that buffer in
// the stream's output layout (YUY2, UYVY, YV12 or YVU9), so the host gets the
// picture in its own layout without a conversion pass. One writer exists per
// output format, scale, chroma format and picture structure; the table below
// holds them at fixed slots, so a caller settles all of that with one index
// and one indirect call per macroblock.
//
// Calling a writer:
//   - only while context->outputPlane[0] is not NULL (the dispatch sets the
//     three planes before the workers start and clears them afterwards);
//   - once per macroblock, after the macroblock is completely reconstructed
//     in the working frame, with the SliceContext of the worker that decoded
//     it (lumaX/lumaY/chromaX/chromaY naming that macroblock, fieldParity,
//     currentLuma/currentChroma and their pitches set for the picture);
//   - the writer reads context->stream->currentFrame->luma.height to keep
//     the rows it writes inside the lent extent (see writer_layout.h).
// A writer writes only its own macroblock's area of the buffer, so workers
// call writers concurrently without locks.
#pragma once

#include <array>

#include "engine/video_stream.h"  // OutputWriterFn, VideoStream

namespace orv {

struct SliceContext;

inline constexpr int kMbOutputWriterSlots = 192;

// Slot = mode * 48 + scale * 12 + layout * 2 + b:
//   mode   VideoStream.conversionMode: 0 YUY2, 1 UYVY, 2 YV12, 3 YVU9;
//   scale  0, 1, 2, 3 for reduce coefficient 1, 2, 4, 8;
//   layout chroma format - 1 for frame pictures, 3 + chroma format - 1 for
//          field pictures;
//   b      1 for B pictures, else 0 (both slots of a pair hold the same writer).
// Every slot of every scale holds a writer.
extern const std::array<OutputWriterFn, kMbOutputWriterSlots> MbOutputWriters;

constexpr int MbOutputWriterSlot(int mode, int scale, int layout, int b) {
  return mode * 48 + scale * 12 + layout * 2 + b;
}

// The writer for the given stream values, or NULL when a value is out of
// range (mode not 0..3, reduce coefficient not 1/2/4/8, chroma format not
// 1..3, picture structure not 1..3). Reserved
// header values therefore never become table indices.
//   pictureStructure: 1 top field, 2 bottom field, 3 frame picture;
//   pictureCodingType: 3 selects the B slot.
OutputWriterFn SelectMbOutputWriter(int conversionMode, int reduceCoefficient, int chromaFormat,
                                    int pictureStructure, int pictureCodingType);

// The same table built from the portable kernels only: the reference twin of
// the optimised writers (MbOutputWriters uses SSE2 where it pays).
extern const std::array<OutputWriterFn, kMbOutputWriterSlots> MbOutputWritersPortable;

// The full-scale writers (slot pairs 0..5 of each mode's scale 0).
void WriteMbYuy2Frame420_Full(SliceContext* context);
void WriteMbYuy2Frame422_Full(SliceContext* context);
void WriteMbYuy2Frame444_Full(SliceContext* context);
void WriteMbYuy2Field420_Full(SliceContext* context);
void WriteMbYuy2Field422_Full(SliceContext* context);
void WriteMbYuy2Field444_Full(SliceContext* context);
void WriteMbUyvyFrame420_Full(SliceContext* context);
void WriteMbUyvyFrame422_Full(SliceContext* context);
void WriteMbUyvyFrame444_Full(SliceContext* context);
void WriteMbUyvyField420_Full(SliceContext* context);
void WriteMbUyvyField422_Full(SliceContext* context);
void WriteMbUyvyField444_Full(SliceContext* context);
void WriteMbYv12Frame420_Full(SliceContext* context);
void WriteMbYv12Frame422_Full(SliceContext* context);
void WriteMbYv12Frame444_Full(SliceContext* context);
void WriteMbYv12Field420_Full(SliceContext* context);
void WriteMbYv12Field422_Full(SliceContext* context);
void WriteMbYv12Field444_Full(SliceContext* context);
void WriteMbYvu9Frame420_Full(SliceContext* context);
void WriteMbYvu9Frame422_Full(SliceContext* context);
void WriteMbYvu9Frame444_Full(SliceContext* context);
void WriteMbYvu9Field420_Full(SliceContext* context);
void WriteMbYvu9Field422_Full(SliceContext* context);
void WriteMbYvu9Field444_Full(SliceContext* context);

// The half-scale writers (slot pairs 0..5 of each mode's scale 1).
void WriteMbYuy2Frame420_Half(SliceContext* context);
void WriteMbYuy2Frame422_Half(SliceContext* context);
void WriteMbYuy2Frame444_Half(SliceContext* context);
void WriteMbYuy2Field420_Half(SliceContext* context);
void WriteMbYuy2Field422_Half(SliceContext* context);
void WriteMbYuy2Field444_Half(SliceContext* context);
void WriteMbUyvyFrame420_Half(SliceContext* context);
void WriteMbUyvyFrame422_Half(SliceContext* context);
void WriteMbUyvyFrame444_Half(SliceContext* context);
void WriteMbUyvyField420_Half(SliceContext* context);
void WriteMbUyvyField422_Half(SliceContext* context);
void WriteMbUyvyField444_Half(SliceContext* context);
void WriteMbYv12Frame420_Half(SliceContext* context);
void WriteMbYv12Frame422_Half(SliceContext* context);
void WriteMbYv12Frame444_Half(SliceContext* context);
void WriteMbYv12Field420_Half(SliceContext* context);
void WriteMbYv12Field422_Half(SliceContext* context);
void WriteMbYv12Field444_Half(SliceContext* context);
void WriteMbYvu9Frame420_Half(SliceContext* context);
void WriteMbYvu9Frame422_Half(SliceContext* context);
void WriteMbYvu9Frame444_Half(SliceContext* context);
void WriteMbYvu9Field420_Half(SliceContext* context);
void WriteMbYvu9Field422_Half(SliceContext* context);
void WriteMbYvu9Field444_Half(SliceContext* context);

}  // namespace orv
