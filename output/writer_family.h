// The macroblock output writer family: one template over the row kernels,
// output format, scale, chroma format and picture structure.
//
// Geometry (B = 8 / reduce coefficient, n = 2B the macroblock's size at the
// scale; f the field parity and s = 2 in field pictures, f = 0 and s = 1 in
// frame pictures):
//   - the macroblock's luma starts at column lumaX x B, row lumaY x B + f of
//     the working frame, its chroma at byte column chromaX x B, row
//     chromaY x B + f of the CbCr plane; rows are walked s apart;
//   - the luma rows go to the same rows and columns of the output;
//   - packed output row i takes chroma row i (i / 2 for 4:2:0); 4:4:4 pixel
//     pairs take the first sample (UYVY) or the truncating average (YUY2);
//   - planar chroma lands at column x0 / d and the chroma row of the
//     macroblock's first luma row (d = 2 for YV12, 4 for YVU9; computed
//     within the field for field pictures, field chroma row r being output
//     row 2r + f), taking chroma rows and pairs thinned as the format needs.
//
// The eighth scale keeps both fields on the same rows and shares YVU9
// chroma samples between macroblocks, so it has its own writers and is not
// an instantiation of this template.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/slice_context.h"
#include "engine/video_stream.h"
#include "output/writer_layout.h"
#include "output/writer_rows_portable.h"

namespace orv {

template <class Rows, int Mode, int Reduce, int ChromaFormat, bool Field>
void WriteMacroblockOutput(SliceContext* context) {
  static_assert(Mode >= DirectOutputYuy2 && Mode <= DirectOutputYvu9);
  static_assert(Reduce == 1 || Reduce == 2 || Reduce == 4, "the eighth scale has its own writers");
  static_assert(ChromaFormat >= 1 && ChromaFormat <= 3);

  constexpr int B = 8 / Reduce;
  constexpr int n = 2 * B;
  constexpr ptrdiff_t s = Field ? 2 : 1;

  const VideoFrame* frame = context->stream != nullptr ? context->stream->currentFrame : nullptr;
  if (frame == nullptr) return;
  // Rows of the lent picture; macroblocks of a 32-line grid may reach below.
  const ptrdiff_t outRows = DirectOutputRows(frame->luma.height);

  const ptrdiff_t f = Field ? (context->fieldParity & 1) : 0;
  const ptrdiff_t pitch = context->lumaPitch;  // P
  const ptrdiff_t chromaPitch = context->chromaPitch;
  const ptrdiff_t x0 = ptrdiff_t{context->lumaX} * B;
  const ptrdiff_t top = ptrdiff_t{context->lumaY} * B;  // frame row of the first row, parity aside
  const ptrdiff_t y0 = top + f;
  const ptrdiff_t cx0 = ptrdiff_t{context->chromaX} * B;
  const ptrdiff_t cy0 = ptrdiff_t{context->chromaY} * B + f;

  // Luma rows inside the output: i with y0 + s i < outRows.
  ptrdiff_t rows = y0 < outRows ? (outRows - y0 + s - 1) / s : 0;
  if (rows > n) rows = n;
  if (rows <= 0) return;

  const uint8_t* luma = context->currentLuma + y0 * context->lumaPitch + x0;
  const uint8_t* chroma = context->currentChroma + cy0 * chromaPitch + cx0;

  if constexpr (Mode == DirectOutputYuy2 || Mode == DirectOutputUyvy) {
    constexpr bool chromaFirst = Mode == DirectOutputUyvy;
    constexpr PackChroma kind = ChromaFormat != 3        ? PackChroma::Pairs
                                : Mode == DirectOutputYuy2 ? PackChroma::Average444
                                                           : PackChroma::First444;
    const ptrdiff_t outPitch = 2 * pitch;
    uint8_t* out = context->outputPlane[0] + y0 * outPitch + 2 * x0;
    for (ptrdiff_t i = 0; i < rows; ++i) {
      const ptrdiff_t chromaRow = ChromaFormat == 1 ? (i >> 1) : i;
      Rows::template Pack<n, chromaFirst, kind>(out + i * s * outPitch, luma + i * s * context->lumaPitch,
                                                chroma + chromaRow * s * chromaPitch);
    }
  } else {
    uint8_t* outLuma = context->outputPlane[0] + y0 * pitch + x0;
    for (ptrdiff_t i = 0; i < rows; ++i) {
      Rows::template CopyLuma<n>(outLuma + i * s * pitch, luma + i * s * context->lumaPitch);
    }

    constexpr int d = Mode == DirectOutputYv12 ? 2 : 4;  // luma samples per chroma sample, each way
    constexpr int count = n / d;                          // chroma samples per row and rows per plane
    // Chroma rows per output row and CbCr pairs per output sample.
    constexpr int rowStep = (ChromaFormat == 1 ? 1 : 2) * (d / 2);
    constexpr int pairStep = (ChromaFormat == 3 ? 2 : 1) * (d / 2);
    static_assert(count >= 1);

    const ptrdiff_t outChromaPitch = pitch / d;
    const ptrdiff_t outChromaRows = outRows / d;
    const ptrdiff_t oy0 = Field ? 2 * ((top / 2) / d) + f : top / d;
    ptrdiff_t chromaRows = oy0 < outChromaRows ? (outChromaRows - oy0 + s - 1) / s : 0;
    if (chromaRows > count) chromaRows = count;
    if (chromaRows <= 0) return;

    const ptrdiff_t outOffset = oy0 * outChromaPitch + x0 / d;
    uint8_t* outCb = context->outputPlane[1] + outOffset;
    uint8_t* outCr = context->outputPlane[2] + outOffset;
    for (ptrdiff_t k = 0; k < chromaRows; ++k) {
      Rows::template Split<count, pairStep>(outCb + k * s * outChromaPitch, outCr + k * s * outChromaPitch,
                                            chroma + k * rowStep * s * chromaPitch);
    }
  }
}

}  // namespace orv
