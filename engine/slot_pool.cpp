#include "engine/slot_pool.h"

#include <atomic>

#include "orvvid.h"

namespace orv {
namespace {

// The pool's lock: the critical sections are a few stores or one search of
// at most 256 flags, so a spin with a yield hint is enough.
class PoolLock {
 public:
  explicit PoolLock(SlotPool* pool) : word_(pool->lock) {
    while (word_.exchange(1, std::memory_order_acquire) != 0) {
      while (word_.load(std::memory_order_relaxed) != 0) __builtin_ia32_pause();
    }
  }
  ~PoolLock() { word_.store(0, std::memory_order_release); }
  PoolLock(const PoolLock&) = delete;
  PoolLock& operator=(const PoolLock&) = delete;

 private:
  std::atomic_ref<uint32_t> word_;
};

void FreeAll(SlotPool* pool) {
  for (uint32_t& flag : pool->busy) flag = 0;
  pool->reserved = -1;
  pool->next = 0;
}

}  // namespace

void InitSlotPool(SlotPool* pool, int32_t count) {
  PoolLock lock(pool);
  pool->count = count < 0 ? 0 : (count > kSlotPoolCapacity ? kSlotPoolCapacity : count);
  FreeAll(pool);
}

void ResetSlotPool(SlotPool* pool) {
  PoolLock lock(pool);
  FreeAll(pool);
}

void ClearSlotPool(SlotPool* pool) {
  PoolLock lock(pool);
  pool->reserved = 0;
  pool->next = 0;
  pool->count = 0;
}

int32_t AcquireSlot(SlotPool* pool) {
  PoolLock lock(pool);
  const int32_t count = pool->count;
  if (count <= 0 || count > kSlotPoolCapacity) return -1;
  // next may be stale after the count shrank; start the search inside the pool.
  const int32_t start = pool->next >= 0 && pool->next < count ? pool->next : 0;
  int32_t slot = start;
  while (pool->busy[slot] != 0 || slot == pool->reserved) {
    slot = (slot + 1) % count;
    if (slot == start) {
      pool->next = start;
      return -1;
    }
  }
  pool->busy[slot] = 1;
  pool->next = (slot + 1) % count;
  return slot;
}

int ReleaseSlot(SlotPool* pool, int32_t slot) {
  PoolLock lock(pool);
  if (slot < 0 || slot >= pool->count || slot >= kSlotPoolCapacity) return ErrInvalidArgument;
  pool->busy[slot] = 0;
  pool->reserved = slot;
  return 0;
}

}  // namespace orv
