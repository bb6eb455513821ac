// Auto-reset events for the worker threads.
//
// An event is either signalled or not. WaitEvent blocks until the event is
// signalled and then clears it (auto-reset), so each SetEvent releases exactly
// one wait. SetEvent on an event that is already signalled leaves it
// signalled: signals do not accumulate.
//
// The events order memory: everything a thread wrote before SetEvent is
// visible to the thread whose WaitEvent returns because of it.
#pragma once

namespace orv {

struct Event;

// A new auto-reset event, not signalled; NULL when it cannot be made.
Event* CreateEvent();
// NULL is ignored. No thread may be waiting on the event.
void DestroyEvent(Event* event);

void SetEvent(Event* event);
void WaitEvent(Event* event);
// Waits until every one of the events has been signalled (no time limit),
// consuming each signal. NULL entries are skipped.
void WaitAllEvents(Event* const* events, int count);

}  // namespace orv
