// The eighth-scale writers: one template over output format, chroma format
// and picture structure (the geometry is in writer_eighth.h).
#include "output/writer_eighth.h"

#include <cstddef>
#include <cstdint>

#include "engine/slice_context.h"
#include "engine/video_stream.h"
#include "output/writer_layout.h"
#include "output/writer_rows_portable.h"

namespace orv {
namespace {

// Clips the macroblock's rows to the lent picture, then copies luma and chroma in the layout
// chosen by Mode. The format branches are resolved at compile time, so an instance holds only its
// own path.
template <int Mode, int ChromaFormat, bool Field>
void WriteEighth(SliceContext* context) {
  const VideoStream* stream = context->stream;
  const VideoFrame* frame = stream != nullptr ? stream->currentFrame : nullptr;
  if (frame == nullptr) return;
  // Rows of the lent picture; macroblocks of a 32-line grid may reach below.
  const ptrdiff_t outRows = DirectOutputRows(frame->luma.height);
  // The output pitches are all derived from this one: 2P for packed pixels, P for planar luma, P /
  // 2 for YV12 chroma and P / 4 for YVU9 chroma.
  const ptrdiff_t pitch = context->lumaPitch;  // P
  const ptrdiff_t chromaPitch = context->chromaPitch;
  const ptrdiff_t x0 = context->lumaX;
  const ptrdiff_t y0 = context->lumaY;
  constexpr ptrdiff_t kRows = Field ? 4 : 2;
  // A field macroblock that starts two rows above the end of the lent picture writes 2 of its 4
  // rows. One that starts at or below the end gives zero or less and returns before any pointer is
  // formed.
  ptrdiff_t rows = outRows - y0;
  if (rows > kRows) rows = kRows;
  if (rows <= 0 || x0 < 0 || x0 + 2 > pitch) return;

  const uint8_t* luma = context->currentLuma + y0 * pitch + x0;
  const uint8_t* chroma = context->currentChroma + ptrdiff_t{context->chromaY} * chromaPitch + context->chromaX;

  if constexpr (Mode == DirectOutputYuy2 || Mode == DirectOutputUyvy) {
    constexpr bool chromaFirst = Mode == DirectOutputUyvy;
    // Two packed pixels share one CbCr pair. 4:2:0 and 4:2:2 already store one pair for them,
    // while 4:4:4 stores two that must be reduced to one.
    constexpr PackChroma kind = ChromaFormat != 3          ? PackChroma::Pairs
                                : Mode == DirectOutputYuy2 ? PackChroma::Average444
                                                           : PackChroma::First444;
    const ptrdiff_t outPitch = 2 * pitch;
    // A packed pixel takes two bytes, so both the pitch and the column double. With P = 64, the
    // macroblock at x0 = 6, y0 = 2 starts at byte 2 * 128 + 12 = 268.
    uint8_t* out = context->outputPlane[0] + y0 * outPitch + 2 * x0;
    for (ptrdiff_t i = 0; i < rows; ++i) {
      // In 4:2:0, the four rows of a field macroblock use chroma rows 0, 0, 1, 1; the other
      // formats have a chroma row for each luma row.
      const ptrdiff_t chromaRow = ChromaFormat == 1 ? (i >> 1) : i;
      PortableWriterRows::Pack<2, chromaFirst, kind>(out + i * outPitch, luma + i * pitch,
                                                     chroma + chromaRow * chromaPitch);
    }
  } else {
    uint8_t* outLuma = context->outputPlane[0] + y0 * pitch + x0;
    for (ptrdiff_t i = 0; i < rows; ++i) PortableWriterRows::CopyLuma<2>(outLuma + i * pitch, luma + i * pitch);

    if constexpr (Mode == DirectOutputYv12) {
      // One sample per 2 x 2: output row y0 / 2 + k from chroma row k
      // (4:2:0) or 2k of the macroblock, its first pair.
      constexpr ptrdiff_t rowStep = ChromaFormat == 1 ? 1 : 2;
      const ptrdiff_t outChromaPitch = pitch / 2;
      const ptrdiff_t oy0 = y0 / 2;
      // Chroma is clipped separately because its plane has half as many rows. A field macroblock
      // writes up to two chroma rows, taken from source rows 0 and 1 in 4:2:0 and from 0 and 2
      // otherwise; a frame macroblock writes one.
      ptrdiff_t chromaRows = outRows / 2 - oy0;
      if (chromaRows > kRows / 2) chromaRows = kRows / 2;
      const ptrdiff_t outOffset = oy0 * outChromaPitch + x0 / 2;
      for (ptrdiff_t k = 0; k < chromaRows; ++k) {
        const uint8_t* pair = chroma + k * rowStep * chromaPitch;
        context->outputPlane[1][outOffset + k * outChromaPitch] = pair[0];
        context->outputPlane[2][outOffset + k * outChromaPitch] = pair[1];
      }
    } else {
      // One sample per 4 x 4, shared: only the group's last macroblock in
      // decoding order writes it.
      const ptrdiff_t column = x0 / 2;
      const ptrdiff_t lastColumn = stream->mbGridWidth / 2 - 1;
      // Macroblocks are two samples wide, so column counts macroblocks. With mbGridWidth = 10 the
      // columns are 0 to 4: 1 and 3 write for their pairs, and 4 writes because it has no right
      // neighbour. The others return here with their luma already copied.
      if ((column & 1) == 0 && column < lastColumn) return;
      // A field macroblock is four rows high and covers the group's full height, so its column
      // alone decides. A frame macroblock covers half of it and must also be in an odd row or the
      // last one.
      if constexpr (!Field) {
        const ptrdiff_t row = y0 / 2;
        const ptrdiff_t lastRow = stream->mbGridHeight / 2 - 1;
        if ((row & 1) == 0 && row < lastRow) return;
      }
      // The division leads each member of a group to the same sample. In a frame picture, the
      // macroblock at x0 = 6, y0 = 6 writes column 1 of chroma row 1, for the group that starts at
      // (4, 4).
      const ptrdiff_t oy = y0 / 4;
      if (oy >= outRows / 4) return;
      const ptrdiff_t at = oy * (pitch / 4) + x0 / 4;
      context->outputPlane[1][at] = chroma[0];
      context->outputPlane[2][at] = chroma[1];
    }
  }
}

}  // namespace

// These named functions give the table in the header something to point to, since the template
// itself is local to this file.
void WriteMbYuy2Frame420_Eighth(SliceContext* context) { WriteEighth<DirectOutputYuy2, 1, false>(context); }
void WriteMbYuy2Frame422_Eighth(SliceContext* context) { WriteEighth<DirectOutputYuy2, 2, false>(context); }
void WriteMbYuy2Frame444_Eighth(SliceContext* context) { WriteEighth<DirectOutputYuy2, 3, false>(context); }
void WriteMbYuy2Field420_Eighth(SliceContext* context) { WriteEighth<DirectOutputYuy2, 1, true>(context); }
void WriteMbYuy2Field422_Eighth(SliceContext* context) { WriteEighth<DirectOutputYuy2, 2, true>(context); }
void WriteMbYuy2Field444_Eighth(SliceContext* context) { WriteEighth<DirectOutputYuy2, 3, true>(context); }
void WriteMbUyvyFrame420_Eighth(SliceContext* context) { WriteEighth<DirectOutputUyvy, 1, false>(context); }
void WriteMbUyvyFrame422_Eighth(SliceContext* context) { WriteEighth<DirectOutputUyvy, 2, false>(context); }
void WriteMbUyvyField420_Eighth(SliceContext* context) { WriteEighth<DirectOutputUyvy, 1, true>(context); }
void WriteMbUyvyField422_Eighth(SliceContext* context) { WriteEighth<DirectOutputUyvy, 2, true>(context); }
void WriteMbYv12Frame420_Eighth(SliceContext* context) { WriteEighth<DirectOutputYv12, 1, false>(context); }
// The 4:2:2 and 4:4:4 instances of YV12 do the same work, because both step two chroma rows and
// read the first pair.
void WriteMbYv12Frame422_Eighth(SliceContext* context) { WriteEighth<DirectOutputYv12, 2, false>(context); }
void WriteMbYv12Frame444_Eighth(SliceContext* context) { WriteEighth<DirectOutputYv12, 3, false>(context); }
void WriteMbYv12Field420_Eighth(SliceContext* context) { WriteEighth<DirectOutputYv12, 1, true>(context); }
void WriteMbYv12Field422_Eighth(SliceContext* context) { WriteEighth<DirectOutputYv12, 2, true>(context); }
void WriteMbYv12Field444_Eighth(SliceContext* context) { WriteEighth<DirectOutputYv12, 3, true>(context); }
// The chroma format changes nothing in the YVU9 instances: they read only the first pair of the
// macroblock's first chroma row. The separate names keep the six layouts of the table uniform.
void WriteMbYvu9Frame420_Eighth(SliceContext* context) { WriteEighth<DirectOutputYvu9, 1, false>(context); }
void WriteMbYvu9Frame422_Eighth(SliceContext* context) { WriteEighth<DirectOutputYvu9, 2, false>(context); }
void WriteMbYvu9Frame444_Eighth(SliceContext* context) { WriteEighth<DirectOutputYvu9, 3, false>(context); }
void WriteMbYvu9Field420_Eighth(SliceContext* context) { WriteEighth<DirectOutputYvu9, 1, true>(context); }
void WriteMbYvu9Field422_Eighth(SliceContext* context) { WriteEighth<DirectOutputYvu9, 2, true>(context); }
void WriteMbYvu9Field444_Eighth(SliceContext* context) { WriteEighth<DirectOutputYvu9, 3, true>(context); }

}  // namespace orv
