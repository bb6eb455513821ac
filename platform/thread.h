// Kernel threads for the workers.
#pragma once

namespace orv {

struct Thread;

using ThreadProc = int (*)(void* argument);

// Starts a thread running proc(argument) at once, with the default stack
// size; NULL when no thread can be made.
Thread* StartThread(ThreadProc proc, void* argument);

// Waits until every thread has ended (no time limit). NULL entries are skipped.
void JoinThreads(Thread* const* threads, int count);

// Releases the handle; waits for the thread first if it has not been joined,
// so a thread never outlives the memory it works on. NULL is ignored.
void CloseThread(Thread* thread);

}  // namespace orv
