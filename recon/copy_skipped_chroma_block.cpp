// Skipped-macroblock chroma copies of 16 bytes x 8 rows.
#include "recon/copy_skipped_chroma_block.h"

#include "recon/mc_planes.h"

namespace orv {

void CopySkippedChromaBlockField(SliceContext* context, int32_t destinationOffset) {
  CopyColocatedRows(context, true, destinationOffset, 2, 16, 8);
}

void CopySkippedChromaBlockFrame(SliceContext* context, int32_t destinationOffset) {
  CopyColocatedRows(context, true, destinationOffset, 1, 16, 8);
}

}  // namespace orv
