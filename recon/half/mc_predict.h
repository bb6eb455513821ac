// The common body of the half-scale prediction functions.
//
// An entry point knows which reference each of its predictions reads and
// where the result lands; the rest is shared by luma and chroma and by every
// prediction kind: turn the caller's source offset and fine vector parts into
// a prediction (whole samples and rows folded into the byte offset, the
// fractions kept), fetch the reference area that the prediction's kernels
// will read (in place, or an edge-extended copy when a damaged stream's
// vector leaves the plane; recon/mc_source.h), and run the row kernels
// (recon/half/mc_kernels.h) over the pieces of the block.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "engine/slice_context.h"
#include "engine/video_stream.h"
#include "recon/half/mc_fetch.h"
#include "recon/half/mc_kernels.h"
#include "recon/mc_planes.h"
#include "recon/mc_references.h"
#include "recon/mc_wrapper_family.h"

namespace orv {
namespace halfmc {

// One kernel call's piece of a block: `rows` output rows (field rows; line
// pairs for frame-phase prediction) from block row `row`, 8 bytes from byte
// `column`, residual from value `residual` of the macroblock's residual.
struct Strip {
  int row;
  int column;
  int rows;
  int residual;
};

// The pieces of one prediction of a block and how their residual is laid
// out (HalfFieldRowFn: row step and split in values).
struct StripSet {
  int count;
  Strip strip[4];
  int resRowStep;
  int split;
};

// One prediction. `offset` is the byte offset in `plane` of the first sample
// that block row 0 reads (the field select's line included); block rows lie
// rowLines lines apart (2 for field rows; 1 for lines). Frame-phase
// predictions carry the vertical phase 0..7 in fy and read lines.
struct HalfPred {
  McPlane plane;
  int64_t offset;
  int rowLines;
  int fx, fy;
  bool framePhase;
};

inline McPlane PlaneOf(const VideoFrame* f, bool chroma) { return chroma ? ChromaPlaneOf(f) : LumaPlaneOf(f); }

// A field-row prediction from the reference field `select` (0 top, 1 bottom):
// fine = {x, y} in quarter samples and quarter field rows of the reduced
// plane; x >> 2 whole samples (pairs), y >> 2 whole field rows.
inline HalfPred FieldPred(const VideoFrame* ref, bool chroma, int32_t sourceOffset, const int32_t* fine, int select) {
  const McPlane plane = PlaneOf(ref, chroma);
  const int64_t unit = chroma ? 2 : 1;
  const int32_t x = fine[0], y = fine[1];
  const int64_t offset = int64_t{sourceOffset} + unit * (x >> 2) + (2 * int64_t{y >> 2} + (select & 1)) * plane.stride;
  return HalfPred{plane, offset, 2, x & 3, y & 3, false};
}

// A frame-phase prediction (frame prediction in frame pictures): y >> 3
// whole line pairs, phase y & 7.
inline HalfPred FramePred(const VideoFrame* ref, bool chroma, int32_t sourceOffset, const int32_t* fine) {
  const McPlane plane = PlaneOf(ref, chroma);
  const int64_t unit = chroma ? 2 : 1;
  const int32_t x = fine[0], y = fine[1];
  const int64_t offset = int64_t{sourceOffset} + unit * (x >> 2) + 2 * int64_t{y >> 3} * plane.stride;
  return HalfPred{plane, offset, 1, x & 3, y & 7, true};
}

// The co-located samples of `ref` (zero vector), rows rowLines lines apart.
inline HalfPred ZeroPred(const VideoFrame* ref, bool chroma, int32_t offset, int rowLines) {
  return HalfPred{PlaneOf(ref, chroma), offset, rowLines, 0, 0, false};
}

// Where a block lands in the current picture: rows rowLines lines apart,
// starting lineOffset lines below destinationOffset.
inline McTarget TargetOf(const SliceContext* c, bool chroma, int32_t destinationOffset, int rowLines,
                         int lineOffset = 0) {
  const VideoFrame* f = c->stream->currentFrame;
  return MakeMcTarget(chroma ? f->chroma : f->luma, destinationOffset, rowLines, lineOffset);
}

// Runs one kind of kernel (HalfMcKind) of the picture's table `k` for
// prediction p over the pieces of `set`; the destination is not touched by
// accumulate. Inline: every caller names its kind, component and strip set,
// so the pieces' bounds and the kernel row fold to constants at each call.
inline __attribute__((always_inline)) void RunStrips(const HalfMcKernelTable& k, int kind, bool chroma,
                                                     const HalfPred& p, const StripSet& set, const McTarget& target,
                                                     int16_t* residual) {
  const int layout = chroma ? kHalfChromaRows : kHalfLumaRows;
  const int unit = chroma ? 2 : 1;

  // The block rows and bytes the pieces cover (every set has one to four
  // pieces; written out, so that a set named at run time costs a few
  // compares rather than a vector loop).
  int rowBegin = set.strip[0].row, rowEnd = set.strip[0].row + set.strip[0].rows, width = set.strip[0].column + 8;
  for (int i = 1; i < 4; ++i) {
    if (i >= set.count) break;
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


// --- The kernels under their raw-pointer names ---------------------------------

// A field-row kernel addressed as the named kernels are: source on a
// top-field row, caseIndex = fx + 4 x field select + 8 x fy (> 31: nothing).
inline void NamedFieldRows(int kind, bool chroma, const uint8_t* source, uint8_t* destination,
                           const int16_t* residual, int64_t pitch, uint32_t caseIndex, int rows, int resRowStep,
                           int split) {
  if (caseIndex > 31 || rows <= 0) return;
  const int fx = static_cast<int>(caseIndex & 3), select = static_cast<int>((caseIndex >> 2) & 1);
  const int fy = static_cast<int>(caseIndex >> 3);
  // The put and average kernels only read the residual.
  ActiveHalfMcKernels().fieldRow[kind][chroma ? kHalfChromaRows : kHalfLumaRows][fx + 4 * fy](
      source + select * pitch, static_cast<ptrdiff_t>(2 * pitch), destination, static_cast<ptrdiff_t>(2 * pitch),
      const_cast<int16_t*>(residual), resRowStep, split, rows);
}

// A frame-phase kernel: caseIndex = fx + 4 x phase (> 31: nothing).
inline void NamedFramePhase(int kind, bool chroma, const uint8_t* source, uint8_t* destination,
                            const int16_t* residual, int64_t pitch, uint32_t caseIndex, int pairs, int resRowStep,
                            int split) {
  if (caseIndex > 31) return;
  ActiveHalfMcKernels().framePhase[kind][chroma ? kHalfChromaRows : kHalfLumaRows][caseIndex](
      source, static_cast<ptrdiff_t>(pitch), destination, static_cast<ptrdiff_t>(pitch),
      const_cast<int16_t*>(residual), resRowStep, split, pairs);
}

// --- The passes of one component, for recon/mc_wrapper_family.h -------------

// The pieces and residual layout of one component of a macroblock.
struct HalfLayout {
  StripSet frame;          // frame prediction
  StripSet frameField[2];  // one field of a frame macroblock: its field rows
  StripSet frameZero;      // zero vector in frame pictures
  StripSet field;          // field pictures: every strip
  StripSet fieldHalf[2];   // 16x8: the strips of the upper and lower vector
  int copyRows;            // skipped copies: rows of 8 bytes
};

// The strip sets stand for the rows: the family's field rows are counted
// here in 16x8 halves (2 for the whole block). One vector puts; two
// accumulate the first and average in the second.
template <const HalfLayout& L, bool kChroma>
struct Scale {
  struct Target {
    int32_t dst;
  };
  static constexpr int kFieldRows = 2;
  static Target FieldTarget(SliceContext*, int32_t dst) { return Target{dst}; }
  static Target FrameTarget(SliceContext*, int32_t dst) { return Target{dst}; }
  static bool Valid(const Target&) { return true; }

  static inline __attribute__((always_inline)) void Run(SliceContext* c, const HalfPred& a, const HalfPred* b,
                                                        const StripSet& set, const McTarget& t) {
    if (b == nullptr) {
      RunStrips(*c->halfMcKernels, kHalfPut, kChroma, a, set, t, c->residual);
      return;
    }
    RunStrips(*c->halfMcKernels, kHalfAccumulate, kChroma, a, set, t, c->residual);
    RunStrips(*c->halfMcKernels, kHalfAverage, kChroma, *b, set, t, c->residual);
  }
  static inline __attribute__((always_inline)) HalfPred Pred(const mcfamily::McVector& v) {
    return FieldPred(v.ref, kChroma, v.offset, v.fine, v.select);
  }
  static inline __attribute__((always_inline)) void Field(SliceContext* c, const Target& t,
                                                          const mcfamily::McVector& a, const mcfamily::McVector* b,
                                                          int rowBegin, int rows) {
    const StripSet& set = rows == kFieldRows ? L.field : L.fieldHalf[rowBegin];
    const HalfPred pa = Pred(a);
    HalfPred pb{};
    if (b != nullptr) pb = Pred(*b);
    Run(c, pa, b != nullptr ? &pb : nullptr, set, TargetOf(c, kChroma, t.dst, 2));
  }
  static inline __attribute__((always_inline)) void FrameField(SliceContext* c, const Target& t, int outputField,
                                                               const mcfamily::McVector& a,
                                                               const mcfamily::McVector* b) {
    const HalfPred pa = Pred(a);
    HalfPred pb{};
    if (b != nullptr) pb = Pred(*b);
    Run(c, pa, b != nullptr ? &pb : nullptr, L.frameField[outputField], TargetOf(c, kChroma, t.dst, 2, outputField));
  }
  static inline __attribute__((always_inline)) void Frame(SliceContext* c, const Target& t,
                                                          const mcfamily::McVector& a, const mcfamily::McVector* b) {
    const HalfPred pa = FramePred(a.ref, kChroma, a.offset, a.fine);
    HalfPred pb{};
    if (b != nullptr) pb = FramePred(b->ref, kChroma, b->offset, b->fine);
    Run(c, pa, b != nullptr ? &pb : nullptr, L.frame, TargetOf(c, kChroma, t.dst, 1));
  }
};

// The skipped-macroblock calls of one component, for the named entry points
// (recon/mc_entry_points.h): the co-located rows of the forward reference,
// and its prediction plus the residual.
template <const HalfLayout& L, bool kChroma>
struct Skipped {
  static void CopySkippedFrame(SliceContext* c, int32_t d) { CopyColocatedRows(c, kChroma, d, 1, 8, L.copyRows); }
  static void CopySkippedField(SliceContext* c, int32_t d) { CopyColocatedRows(c, kChroma, d, 2, 8, L.copyRows); }
  static void AddZeroMvFrame(SliceContext* c, int32_t d) {
    RunStrips(*c->halfMcKernels, kHalfPut, kChroma, ZeroPred(Forward(c), kChroma, d, 1), L.frameZero,
              TargetOf(c, kChroma, d, 1), c->residual);
  }
  static void AddZeroMvField(SliceContext* c, int32_t d) {
    RunStrips(*c->halfMcKernels, kHalfPut, kChroma, ZeroPred(Forward(c), kChroma, d, 2), L.field,
              TargetOf(c, kChroma, d, 2), c->residual);
  }
};

}  // namespace halfmc
}  // namespace orv
