// What the direct frame-picture prediction paths of every scale check before
// they take a macroblock: a frame picture, frame or field motion, and
// references whose planes have the current picture's geometry. Anything
// else goes to the general path.
#pragma once

#include <cstdint>

#include "engine/slice_context.h"
#include "engine/video_stream.h"
#include "recon/predict_family.h"
#include "recon/reconstruct_positions.h"

namespace orv::direct {

// The geometry all planes of one component share.
struct Geometry {
  int64_t stride, size;
};

__attribute__((always_inline)) inline bool SameGeometry(const VideoPlane& p, const Geometry& g) {
  return p.stride == g.stride && p.size == g.size;
}

// The references of a macroblock predicted in direction `Dir`, in the
// handler's order (forward, then backward), with the two geometries.
template <int Dir>
struct FrameReferences {
  static constexpr int kCount = Dir == family::kBidir ? 2 : 1;
  const VideoFrame* refs[kCount];
  Geometry luma, chroma;
  bool fieldParts;  // field motion: two field parts, else one frame part
};

// Answers false when the macroblock must take the general path.
template <int Dir>
__attribute__((always_inline)) inline bool PrepareFrameReferences(const SliceContext* c, FrameReferences<Dir>* r) {
  const int type = c->macroblock.frameMotionType;
  if (type != 1 && type != 2) return false;
  r->fieldParts = type == 1;
  const VideoStream& s = *c->stream;
  if (IsFieldStructure(s.pictureStructure)) return false;
  const VideoFrame* cur = s.currentFrame;
  r->luma = Geometry{cur->luma.stride, cur->luma.size};
  r->chroma = Geometry{cur->chroma.stride, cur->chroma.size};
  if constexpr (Dir == family::kBwd) {
    r->refs[0] = s.backwardReference;
  } else {
    r->refs[0] = s.forwardReference;
    if constexpr (FrameReferences<Dir>::kCount == 2) r->refs[1] = s.backwardReference;
  }
  for (const VideoFrame* ref : r->refs) {
    if (!SameGeometry(ref->luma, r->luma) || !SameGeometry(ref->chroma, r->chroma)) return false;
  }
  return true;
}

}  // namespace orv::direct
