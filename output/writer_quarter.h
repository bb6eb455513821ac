// The quarter-scale macroblock output writers (reduce coefficient 4): the
// writer family of writer_family.h at 4 x 4 luma samples per macroblock
// (YV12 2 x 2 chroma samples per plane, YVU9 one). Field pictures keep the
// field structure at this scale, so the field writers walk the rows of
// their own field as at full scale.
//
// At this size the rows are a few bytes and the family's kernels are the
// portable ones, so the optimised table and its portable twin hold the same
// writers.
#pragma once

#include <array>

#include "engine/video_stream.h"

namespace orv {

struct SliceContext;

void WriteMbYuy2Frame420_Quarter(SliceContext* context);
void WriteMbYuy2Frame422_Quarter(SliceContext* context);
void WriteMbYuy2Frame444_Quarter(SliceContext* context);
void WriteMbYuy2Field420_Quarter(SliceContext* context);
void WriteMbYuy2Field422_Quarter(SliceContext* context);
void WriteMbYuy2Field444_Quarter(SliceContext* context);
void WriteMbUyvyFrame420_Quarter(SliceContext* context);
void WriteMbUyvyFrame422_Quarter(SliceContext* context);
void WriteMbUyvyFrame444_Quarter(SliceContext* context);
void WriteMbUyvyField420_Quarter(SliceContext* context);
void WriteMbUyvyField422_Quarter(SliceContext* context);
void WriteMbUyvyField444_Quarter(SliceContext* context);
void WriteMbYv12Frame420_Quarter(SliceContext* context);
void WriteMbYv12Frame422_Quarter(SliceContext* context);
void WriteMbYv12Frame444_Quarter(SliceContext* context);
void WriteMbYv12Field420_Quarter(SliceContext* context);
void WriteMbYv12Field422_Quarter(SliceContext* context);
void WriteMbYv12Field444_Quarter(SliceContext* context);
void WriteMbYvu9Frame420_Quarter(SliceContext* context);
void WriteMbYvu9Frame422_Quarter(SliceContext* context);
void WriteMbYvu9Frame444_Quarter(SliceContext* context);
void WriteMbYvu9Field420_Quarter(SliceContext* context);
void WriteMbYvu9Field422_Quarter(SliceContext* context);
void WriteMbYvu9Field444_Quarter(SliceContext* context);

// By conversion mode (YUY2, UYVY, YV12, YVU9), then layout (frame 4:2:0,
// 4:2:2, 4:4:4, field 4:2:0, 4:2:2, 4:4:4).
inline constexpr std::array<std::array<OutputWriterFn, 6>, 4> kQuarterScaleWriters = {{
    {WriteMbYuy2Frame420_Quarter, WriteMbYuy2Frame422_Quarter, WriteMbYuy2Frame444_Quarter, WriteMbYuy2Field420_Quarter,
     WriteMbYuy2Field422_Quarter, WriteMbYuy2Field444_Quarter},
    {WriteMbUyvyFrame420_Quarter, WriteMbUyvyFrame422_Quarter, WriteMbUyvyFrame444_Quarter, WriteMbUyvyField420_Quarter,
     WriteMbUyvyField422_Quarter, WriteMbUyvyField444_Quarter},
    {WriteMbYv12Frame420_Quarter, WriteMbYv12Frame422_Quarter, WriteMbYv12Frame444_Quarter, WriteMbYv12Field420_Quarter,
     WriteMbYv12Field422_Quarter, WriteMbYv12Field444_Quarter},
    {WriteMbYvu9Frame420_Quarter, WriteMbYvu9Frame422_Quarter, WriteMbYvu9Frame444_Quarter, WriteMbYvu9Field420_Quarter,
     WriteMbYvu9Field422_Quarter, WriteMbYvu9Field444_Quarter},
}};

}  // namespace orv
