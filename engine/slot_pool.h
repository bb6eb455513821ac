// Output slots of direct output into host buffers.
//
// With a memory manager installed, every frame picture (or field pair) takes
// one slot before its slices are decoded; the host lends the buffer of that
// slot and gives the slot back later with orvSetMemoryAvailable, which the
// host may call from any thread, also from inside the memory-manager callback
// and while the stream decodes. Every operation therefore runs under the
// pool's own lock word; the decoding thread and the host never see a half
// updated pool.
#pragma once

#include <cstdint>

namespace orv {

inline constexpr int32_t kSlotPoolCapacity = 256;

struct SlotPool {
  uint32_t busy[kSlotPoolCapacity];  // 1 while the host holds the slot's buffer
  int32_t reserved;  // the slot given back last, skipped by the next search; -1 none
  int32_t next;      // where the next search starts
  int32_t count;     // slots in use (the memory manager's count, 4..256)
  uint32_t lock;     // 0 free, 1 held; only touched through the functions below
};

// count slots (clamped to 0..256), all free, none reserved, search from 0.
void InitSlotPool(SlotPool* pool, int32_t count);
// All free, none reserved, search from 0; the count stays.
void ResetSlotPool(SlotPool* pool);
// reserved, next and count 0 (the engine is going away).
void ClearSlotPool(SlotPool* pool);
// The next free slot that is not the one given back last, searching from
// `next` round the pool; -1 when there is none (also for an empty pool).
int32_t AcquireSlot(SlotPool* pool);
// Gives a slot back: free, and reserved until another slot is given back.
// ErrInvalidArgument for a slot outside 0..count-1, else 0.
int ReleaseSlot(SlotPool* pool, int32_t slot);

}  // namespace orv
