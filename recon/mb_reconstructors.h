// The table of per-macroblock reconstructors of P and B pictures: 4 scales
// (reduce coefficient 1, 2, 4, 8) x 14 picture kinds.
//
// Within a scale's 14 entries: 0 MPEG-1 P, 1 MPEG-1 B, then for MPEG-2
// 2 + 4 x (chroma_format - 1) + 2 x (B picture) + (field picture). Entries of
// scales that are not built are NULL.
#pragma once

#include "engine/video_stream.h"

namespace orv {

inline constexpr int kMbReconstructorsPerScale = 14;
inline constexpr int kMbReconstructorCount = 4 * kMbReconstructorsPerScale;

extern const ReconstructMacroblockFn MbReconstructors[kMbReconstructorCount];

// The entry index for a picture; scale 0..3 from the reduce coefficient
// (anything other than 2, 4, 8 counts as 1). A chroma format outside 1..3 is
// treated as 4:2:0 so that it never leaves the table.
inline int MbReconstructorIndex(int reduceCoefficient, int streamType, int chromaFormat, bool bPicture,
                                bool fieldPicture) {
  const int scale = reduceCoefficient == 2 ? 1 : reduceCoefficient == 4 ? 2 : reduceCoefficient == 8 ? 3 : 0;
  int kind;
  if (streamType != 2) {
    kind = bPicture ? 1 : 0;
  } else {
    const int format = chromaFormat >= 1 && chromaFormat <= 3 ? chromaFormat : 1;
    kind = 2 + 4 * (format - 1) + (bPicture ? 2 : 0) + (fieldPicture ? 1 : 0);
  }
  return kMbReconstructorsPerScale * scale + kind;
}

}  // namespace orv
