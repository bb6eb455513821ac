// The common body of the half-scale prediction functions.
#include "recon/half/mc_predict.h"

#include <algorithm>

#include "recon/half/mc_fetch.h"

namespace orv {
namespace halfmc {

void RunStrips(int kind, bool chroma, const HalfPred& p, const StripSet& set, const McTarget& target,
               int16_t* residual) {
  const HalfMcKernelTable& k = ActiveHalfMcKernels();
  const int layout = chroma ? kHalfChromaRows : kHalfLumaRows;
  const int unit = chroma ? 2 : 1;

  // The block rows and bytes the pieces cover.
  int rowBegin = set.strip[0].row, rowEnd = 0, width = 0;
  for (int i = 0; i < set.count; ++i) {
    const Strip& s = set.strip[i];
    rowBegin = std::min(rowBegin, s.row);
    rowEnd = std::max(rowEnd, s.row + s.rows);
    width = std::max(width, s.column + 8);
  }
  // Source rows (lines or field rows) the kernels read from the first.
  int sourceRow, sourceRows;
  if (p.framePhase) {
    sourceRow = 2 * rowBegin;
    sourceRows = 2 * (rowEnd - rowBegin) + HalfFramePhaseExtraLines(p.fy);
  } else {
    sourceRow = rowBegin;
    sourceRows = rowEnd - rowBegin + (p.fy != 0 ? 1 : 0);
  }
  const int64_t offset = p.offset + int64_t{sourceRow} * p.rowLines * p.plane.stride;
  const double inverse = p.plane.stride == target.stride ? target.inverseStride : 1.0 / p.plane.stride;
  alignas(16) uint8_t scratch[kHalfScratchBytes];
  const McSource s = FetchHalfSource(p.plane, inverse, offset, p.rowLines == 2,
                                     width + (p.fx != 0 ? unit : 0), sourceRows, unit, scratch);

  const int index = p.fx + 4 * p.fy;  // fy is the phase for frame-phase predictions
  for (int i = 0; i < set.count; ++i) {
    const Strip& st = set.strip[i];
    const int lines = p.framePhase ? 2 : 1;  // destination rows per strip row
    const uint8_t* src = s.p + ptrdiff_t{lines * (st.row - rowBegin)} * s.step + st.column;
    uint8_t* dst = kind == kHalfAccumulate ? nullptr : target.dst + ptrdiff_t{lines * st.row} * target.step + st.column;
    int16_t* res = residual + st.residual;
    if (p.framePhase) {
      k.framePhase[kind][layout][index](src, s.step, dst, target.step, res, set.resRowStep, set.split, st.rows);
    } else {
      k.fieldRow[kind][layout][index](src, s.step, dst, target.step, res, set.resRowStep, set.split, st.rows);
    }
  }
}

}  // namespace halfmc
}  // namespace orv
