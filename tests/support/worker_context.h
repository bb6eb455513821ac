// A worker context for tests that call reconstructors, prediction handlers or
// wrappers directly: zeroed, with the kernel tables chosen as the dispatch
// chooses them for a picture. A table pinned before the call (the kernel
// overrides) is the one the context gets; a test that pins one afterwards
// chooses again (orv::ChoosePictureKernels) or sets the context's table.
#pragma once

#include <memory>

#include "engine/picture_kernels.h"
#include "engine/slice_context.h"

namespace orvtest {

inline std::unique_ptr<orv::SliceContext> MakeWorkerContext() {
  auto context = std::make_unique<orv::SliceContext>();
  orv::ChoosePictureKernels(context.get());
  return context;
}

}  // namespace orvtest
