// Skipped-macroblock chroma copies of 16 bytes x 8 rows.
#include "recon/copy_skipped_chroma_block.h"

#include "engine/video_stream.h"
#include "recon/mc_planes.h"

namespace orv {
namespace {

inline void CopyBlock(SliceContext* context, int32_t destinationOffset, int stepLines) {
  const VideoPlane& from = context->stream->forwardReference->chroma;
  const VideoPlane& to = context->stream->currentFrame->chroma;
  CopyMcRows(from.data + destinationOffset, to.data + destinationOffset, ptrdiff_t{stepLines} * to.stride, 16, 8);
}

}  // namespace

void CopySkippedChromaBlockField(SliceContext* context, int32_t destinationOffset) {
  CopyBlock(context, destinationOffset, 2);
}

void CopySkippedChromaBlockFrame(SliceContext* context, int32_t destinationOffset) {
  CopyBlock(context, destinationOffset, 1);
}

}  // namespace orv
