// The planes a prediction reads and writes, as every scale's prediction
// wrappers see them: a frame's luma or interleaved CbCr plane as a reference
// plane (recon/mc_source.h), the place in the current picture where a block
// is written, and the co-located copy of skipped blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/slice_context.h"
#include "orvvid.h"
#include "recon/mc_references.h"
#include "recon/mc_source.h"

namespace orv {

inline McPlane LumaPlaneOf(const VideoFrame* f) {
  return McPlane{f->luma.data, f->luma.stride, f->luma.stride > 0 ? f->luma.size / f->luma.stride : 0};
}
inline McPlane ChromaPlaneOf(const VideoFrame* f) {
  return McPlane{f->chroma.data, f->chroma.stride, f->chroma.stride > 0 ? f->chroma.size / f->chroma.stride : 0};
}

// Where a block is written: the first destination sample, its row step and
// the plane's stride with its reciprocal (for the footprint test; all working
// pictures share the stride).
struct McTarget {
  uint8_t* dst;
  ptrdiff_t step;
  int64_t stride;
  double inverseStride;
};

// The target of a block at destinationOffset (>= 0) in `plane`, whose rows lie
// rowLines lines apart, starting lineOffset lines below the offset.
inline McTarget MakeMcTarget(const VideoPlane& plane, int32_t destinationOffset, int rowLines, int lineOffset) {
  const int64_t stride = plane.stride;
  return McTarget{plane.data + destinationOffset + lineOffset * stride, static_cast<ptrdiff_t>(rowLines * stride),
                  stride, 1.0 / static_cast<double>(stride)};
}

// A skipped block: rows x width bytes of the luma or the CbCr plane, rows
// rowLines lines apart, copied from the forward reference to the current
// picture at the same offset (all working pictures share one geometry). In
// field pictures the offset already holds the field's parity line, so the
// copy takes the co-located rows of the same field. Inline, so that each
// caller's width (8, 16 or 32) becomes one or two moves per row rather than a
// library call.
inline void CopyColocatedRows(const SliceContext* c, bool chroma, int32_t offset, int rowLines, int width,
                              int rows) {
  const VideoPlane& from = chroma ? Forward(c)->chroma : Forward(c)->luma;
  const VideoPlane& to = chroma ? Current(c)->chroma : Current(c)->luma;
  const ptrdiff_t step = ptrdiff_t{rowLines} * to.stride;
  const uint8_t* s = from.data + offset;
  uint8_t* d = to.data + offset;
  for (int r = 0; r < rows; ++r) std::memcpy(d + r * step, s + r * step, static_cast<size_t>(width));
}

}  // namespace orv
