// Aligned blocks for frame planes, frame headers and worker contexts.
//
// Every block is 512-byte aligned, whatever alignment was asked for, so that
// planes can be read and written with any vector width. In front of the
// block the allocator keeps the address the runtime allocator returned and
// the requested size.
#pragma once

#include <cstddef>

namespace orv {

inline constexpr size_t kBlockAlignment = 512;

// A block of at least `size` bytes at a multiple of 512, or NULL. An
// alignment that is not a power of two (0 passes) or is above 512 gives NULL.
void* AllocAligned(size_t size, size_t alignment);

// Frees a block of AllocAligned; NULL is allowed.
void FreeAligned(void* block);

// The size that was asked for when the block was made.
size_t AlignedBlockSize(const void* block);

}  // namespace orv
