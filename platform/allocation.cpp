/*
 * Wraps the C allocator so that each allocating call first asks TakeInjectedFailure whether to
 * fail; both counters are process-wide atomics, set together by SetAllocationFailure.
 */
#include "platform/allocation.h"

#include <atomic>
#include <cstdlib>

namespace orv {
namespace {

std::atomic<int> failCountdown{0};
std::atomic<int> allocationCount{0};

}  // namespace

// True when this allocation is the one a test asked to fail.
bool TakeInjectedFailure() {
  allocationCount.fetch_add(1, std::memory_order_relaxed);
  int n = failCountdown.load(std::memory_order_relaxed);
  if (n <= 0) return false;
  // fetch_sub returns the value before the decrement, so with a countdown of 3 the third call sees
  // 1 and fails.
  if (failCountdown.fetch_sub(1, std::memory_order_relaxed) == 1) return true;
  return false;
}

void* AllocMemory(size_t size) {
  if (TakeInjectedFailure()) return nullptr;
  return std::malloc(size == 0 ? 1 : size);
}

void* AllocZeroed(size_t count, size_t size) {
  if (TakeInjectedFailure()) return nullptr;
  // A one-byte block keeps null meaning failure even for an empty request.
  if (count == 0 || size == 0) return std::calloc(1, 1);
  return std::calloc(count, size);  // calloc tests count * size for overflow
}

void* ResizeMemory(void* block, size_t size) {
  if (TakeInjectedFailure()) return nullptr;
  // Size 0 becomes 1 because realloc to zero may free the block.
  return std::realloc(block, size == 0 ? 1 : size);
}

void FreeMemory(void* block) { std::free(block); }

void SetAllocationFailure(int countdown) {
  allocationCount.store(0, std::memory_order_relaxed);
  failCountdown.store(countdown, std::memory_order_relaxed);
}

int AllocationsSinceFailureSet() { return allocationCount.load(std::memory_order_relaxed); }

}  // namespace orv
