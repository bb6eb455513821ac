// The library's use of the runtime allocator.
//
// Every allocation the library makes for a stream or a frame goes through
// these functions, so that one place can refuse sizes that do not fit and so
// that tests can make the n-th allocation fail and prove that every failure
// path frees what it had and reports ErrNoMemory.
#pragma once

#include <cstddef>

namespace orv {

// malloc / calloc / realloc / free. Return NULL on failure (never throw).
void* AllocMemory(size_t size);
void* AllocZeroed(size_t count, size_t size);  // NULL when count * size overflows
void* ResizeMemory(void* block, size_t size);   // the block is kept on failure
void FreeMemory(void* block);

// Test hook: the allocation that comes `countdown` allocations from now
// (1 = the next one) fails, once. 0 switches the failure off. Returns the
// number of allocations made since the hook was last set, so a test can first
// count the allocations of an operation and then fail each of them in turn.
// Process-wide; meant for single-threaded tests.
void SetAllocationFailure(int countdown);
int AllocationsSinceFailureSet();

// For resources that do not come from these functions (events, threads):
// counts as one allocation and tells whether it is the one to fail.
bool TakeInjectedFailure();

}  // namespace orv
