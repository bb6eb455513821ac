// The kernel tables of one picture's predictions.
//
// The motion-compensation wrappers run their rows through function tables
// (the column kernels of the full scale, the row kernels of the half scale)
// chosen for the processor, or pinned by a test or benchmark. The choice is
// made once per picture, when the dispatch prepares each worker's context,
// and every wrapper reads it from the context.
#pragma once

#include "engine/slice_context.h"
#include "recon/full/mc_kernels.h"
#include "recon/half/mc_kernels.h"

namespace orv {

inline void ChoosePictureKernels(SliceContext* context) {
  context->mcKernels = &ActiveMcKernels();
  context->halfMcKernels = &ActiveHalfMcKernels();
}

}  // namespace orv
