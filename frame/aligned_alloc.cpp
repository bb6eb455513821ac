#include "frame/aligned_alloc.h"

#include <cstdint>
#include <cstring>

#include "platform/allocation.h"

namespace orv {
namespace {

// Room taken from the runtime allocator beyond the block: the block starts at
// raw + kSlack rounded down to 512, so at least kSlack - 511 bytes lie in
// front of it. The raw address and the size are stored at fixed distances
// before the block, in slots wide enough for 64-bit values so that they
// never overlap.
constexpr size_t kSlack = 2048;
constexpr size_t kRawSlot = 1024;   // raw address, 8 bytes at block - 1024
constexpr size_t kSizeSlot = 1016;  // requested size, 8 bytes at block - 1016

}  // namespace

void* AllocAligned(size_t size, size_t alignment) {
  if ((alignment & (alignment - 1)) != 0 || alignment > kBlockAlignment) return nullptr;
  if (size > SIZE_MAX - kSlack) return nullptr;
  void* raw = AllocMemory(size + kSlack);
  if (raw == nullptr) return nullptr;
  uintptr_t start = (reinterpret_cast<uintptr_t>(raw) + kSlack) & ~uintptr_t(kBlockAlignment - 1);
  unsigned char* block = static_cast<unsigned char*>(raw) + (start - reinterpret_cast<uintptr_t>(raw));
  std::memcpy(block - kRawSlot, &raw, sizeof raw);
  uint64_t stored = size;
  std::memcpy(block - kSizeSlot, &stored, sizeof stored);
  return block;
}

void FreeAligned(void* block) {
  if (block == nullptr) return;
  void* raw;
  std::memcpy(&raw, static_cast<unsigned char*>(block) - kRawSlot, sizeof raw);
  FreeMemory(raw);
}

size_t AlignedBlockSize(const void* block) {
  uint64_t stored;
  std::memcpy(&stored, static_cast<const unsigned char*>(block) - kSizeSlot, sizeof stored);
  return static_cast<size_t>(stored);
}

}  // namespace orv
