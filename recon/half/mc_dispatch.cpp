// Choice of the half-scale row kernels. SSE2 is part of every x86-64
// processor, so there is nothing to detect; tests pin the portable twin.
#include <atomic>

#include "recon/half/mc_kernels.h"

namespace orv {
namespace {

std::atomic<const HalfMcKernelTable*>& Pinned() {
  static std::atomic<const HalfMcKernelTable*> pinned{nullptr};
  return pinned;
}

}  // namespace

const HalfMcKernelTable& ActiveHalfMcKernels() {
  const HalfMcKernelTable* pinned = Pinned().load(std::memory_order_relaxed);
  return pinned ? *pinned : HalfMcKernelsSse2();
}

void OverrideHalfMcKernels(const HalfMcKernelTable* table) { Pinned().store(table, std::memory_order_relaxed); }

}  // namespace orv
