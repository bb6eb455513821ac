// The eighth-scale macroblock output writers (reduce coefficient 8).
//
// The eighth-scale picture is progressive: a macroblock of a frame picture
// is 2 x 2 luma samples at (lumaX, lumaY), one of a field picture 2 x 4
// (rows lumaY .. lumaY + 3), and both fields of a pair are rebuilt onto the
// same rows. The writers therefore copy the macroblock's own rows to the
// same rows of the lent picture, in frame and field pictures alike; the
// second field's write replaces the first field's with the finished frame.
// Chroma per macroblock: one CbCr pair (4:2:0, 4:2:2) or two (4:4:4), by
// one row per two luma rows (4:2:0) or one per luma row.
//
//   YUY2, UYVY  pixel pair (lumaX, lumaX + 1) of each row, with the pair of
//               chroma row y / 2 (4:2:0) or y; 4:4:4: YUY2 the truncating
//               average of the two pairs, UYVY the first (so the UYVY 4:4:4
//               slots hold the 4:2:2 writers);
//   YV12        one chroma sample per 2 x 2 luma samples: the macroblock's
//               first pair of chroma row k (4:2:0) or 2k (4:2:2, 4:4:4);
//   YVU9        one chroma sample per 4 x 4 luma samples, shared by the 2 x 2
//               macroblocks of a frame picture or the 2 macroblocks side by
//               side of a field picture: it holds the first chroma pair of
//               the group's last macroblock in decoding order (the lower
//               right one, or the last one the picture has at its right or
//               bottom edge). Only that macroblock writes it, so the result
//               does not depend on which worker finishes first.
//
// Every write stays inside the lent extent (writer_layout.h): rows at or
// below the padded picture height are not written.
#pragma once

#include <array>

#include "engine/video_stream.h"

namespace orv {

struct SliceContext;

void WriteMbYuy2Frame420_Eighth(SliceContext* context);
void WriteMbYuy2Frame422_Eighth(SliceContext* context);
void WriteMbYuy2Frame444_Eighth(SliceContext* context);
void WriteMbYuy2Field420_Eighth(SliceContext* context);
void WriteMbYuy2Field422_Eighth(SliceContext* context);
void WriteMbYuy2Field444_Eighth(SliceContext* context);
void WriteMbUyvyFrame420_Eighth(SliceContext* context);
void WriteMbUyvyFrame422_Eighth(SliceContext* context);
void WriteMbUyvyField420_Eighth(SliceContext* context);
void WriteMbUyvyField422_Eighth(SliceContext* context);
void WriteMbYv12Frame420_Eighth(SliceContext* context);
void WriteMbYv12Frame422_Eighth(SliceContext* context);
void WriteMbYv12Frame444_Eighth(SliceContext* context);
void WriteMbYv12Field420_Eighth(SliceContext* context);
void WriteMbYv12Field422_Eighth(SliceContext* context);
void WriteMbYv12Field444_Eighth(SliceContext* context);
void WriteMbYvu9Frame420_Eighth(SliceContext* context);
void WriteMbYvu9Frame422_Eighth(SliceContext* context);
void WriteMbYvu9Frame444_Eighth(SliceContext* context);
void WriteMbYvu9Field420_Eighth(SliceContext* context);
void WriteMbYvu9Field422_Eighth(SliceContext* context);
void WriteMbYvu9Field444_Eighth(SliceContext* context);

// By conversion mode (YUY2, UYVY, YV12, YVU9), then layout (frame 4:2:0,
// 4:2:2, 4:4:4, field 4:2:0, 4:2:2, 4:4:4).
inline constexpr std::array<std::array<OutputWriterFn, 6>, 4> kEighthScaleWriters = {{
    {WriteMbYuy2Frame420_Eighth, WriteMbYuy2Frame422_Eighth, WriteMbYuy2Frame444_Eighth, WriteMbYuy2Field420_Eighth,
     WriteMbYuy2Field422_Eighth, WriteMbYuy2Field444_Eighth},
    {WriteMbUyvyFrame420_Eighth, WriteMbUyvyFrame422_Eighth, WriteMbUyvyFrame422_Eighth, WriteMbUyvyField420_Eighth,
     WriteMbUyvyField422_Eighth, WriteMbUyvyField422_Eighth},
    {WriteMbYv12Frame420_Eighth, WriteMbYv12Frame422_Eighth, WriteMbYv12Frame444_Eighth, WriteMbYv12Field420_Eighth,
     WriteMbYv12Field422_Eighth, WriteMbYv12Field444_Eighth},
    {WriteMbYvu9Frame420_Eighth, WriteMbYvu9Frame422_Eighth, WriteMbYvu9Frame444_Eighth, WriteMbYvu9Field420_Eighth,
     WriteMbYvu9Field422_Eighth, WriteMbYvu9Field444_Eighth},
}};

}  // namespace orv
