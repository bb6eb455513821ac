// Skipped-macroblock chroma copies of 16 bytes x 8 rows.
#include "recon/full/copy_skipped_chroma_block.h"

#include <cstring>

#include "engine/video_stream.h"

namespace orv {
namespace {

// Copies 16 bytes x 8 rows of chroma from the forward reference to the same offset in the current
// frame; the current plane's stride steps both pointers, so the two planes must share one stride.
inline void CopyBlock(SliceContext* context, int32_t destinationOffset, int stepLines) {
  const VideoPlane& from = context->stream->forwardReference->chroma;
  const VideoPlane& to = context->stream->currentFrame->chroma;
  const ptrdiff_t step = ptrdiff_t{stepLines} * to.stride;
  const uint8_t* s = from.data + destinationOffset;
  uint8_t* d = to.data + destinationOffset;
  for (int r = 0; r < 8; ++r) {
    std::memcpy(d, s, 16);
    s += step;
    d += step;
  }
}

}  // namespace

// The offset must already include the parity line; stepping two lines then stays in that field.
void CopySkippedChromaBlockField(SliceContext* context, int32_t destinationOffset) {
  CopyBlock(context, destinationOffset, 2);
}

void CopySkippedChromaBlockFrame(SliceContext* context, int32_t destinationOffset) {
  CopyBlock(context, destinationOffset, 1);
}

}  // namespace orv
