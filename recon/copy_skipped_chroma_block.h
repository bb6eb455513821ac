// Skipped-macroblock chroma copies of 16 bytes x 8 rows, shared between
// scales: the 4:2:0 chroma macroblock at full scale has this size, and so has
// the 4:4:4 chroma macroblock at half scale.
#pragma once

#include <cstdint>

#include "engine/slice_context.h"

namespace orv {

// 8 rows of 16 bytes, 2 x stride apart (the rows of one field), from the
// forward reference's CbCr plane at destinationOffset to the current
// picture's at the same offset. destinationOffset already includes the
// field's parity line, so the copy takes the co-located rows of the same
// field and leaves the other field's lines untouched.
void CopySkippedChromaBlockField(SliceContext* context, int32_t destinationOffset);

// 8 rows of 16 bytes, one stride apart (4:2:0 frame pictures and MPEG-1 P
// pictures at full scale; 4:4:4 frame P pictures at half scale).
void CopySkippedChromaBlockFrame(SliceContext* context, int32_t destinationOffset);

}  // namespace orv
