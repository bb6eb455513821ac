// Choice of the column kernels for this processor, made once.
#include <atomic>

#include "recon/full/mc_kernels.h"

namespace orv {
namespace {

const McKernelTable* BestForProcessor() {
  if (const McKernelTable* avx2 = McKernelsAvx2()) return avx2;
  return &McKernelsSse2();
}

std::atomic<const McKernelTable*>& Pinned() {
  static std::atomic<const McKernelTable*> pinned{nullptr};
  return pinned;
}

}  // namespace

const McKernelTable& ActiveMcKernels() {
  static const McKernelTable* const best = BestForProcessor();
  const McKernelTable* pinned = Pinned().load(std::memory_order_relaxed);
  return pinned ? *pinned : *best;
}

void OverrideMcKernels(const McKernelTable* table) { Pinned().store(table, std::memory_order_relaxed); }

}  // namespace orv
