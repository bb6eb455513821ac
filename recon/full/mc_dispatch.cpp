// Choice of the column kernels for this processor, made once.
#include <atomic>

#include "recon/full/mc_kernels.h"

namespace orv {
namespace {

const McKernelTable* BestForProcessor() {
  if (const McKernelTable* avx2 = McKernelsAvx2()) return avx2;
  return &McKernelsSse2();
}

}  // namespace

const McKernelTable* McKernelsAvx2() {
  if (!__builtin_cpu_supports("avx2")) return nullptr;
  return &kMcKernelsAvx2;
}

namespace mc_detail {

constinit std::atomic<const McKernelTable*> activeKernels{nullptr};

// Racing first uses all store the same table.
const McKernelTable& ChooseActiveKernels() {
  const McKernelTable* best = BestForProcessor();
  activeKernels.store(best, std::memory_order_relaxed);
  return *best;
}

}  // namespace mc_detail

void OverrideMcKernels(const McKernelTable* table) {
  mc_detail::activeKernels.store(table != nullptr ? table : BestForProcessor(), std::memory_order_relaxed);
}

}  // namespace orv
