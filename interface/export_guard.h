// The shape every export follows.
//
// A stream export runs its handle check, then its kind test, then its target,
// and returns the target's result. Nothing escapes an export: an exception
// that reaches this level (an allocation that threw, a recovery point that
// no loop caught) becomes a return code, and a writable call that left its
// stream marked as decoding puts it back to idle, so the stream stays usable.
#pragma once

#include "orvvid.h"

namespace orv {

enum class HandleCheck { W, R, L };

int RunHandleCheck(HandleCheck check, const VideoStream* stream);
bool IsMpegStreamKind(const VideoStream* stream);

// Called inside a catch block: the code for the exception in flight, with the
// stream put back to idle when a writable call left it decoding.
int RecoverFromEscapedException(VideoStream* stream, HandleCheck check) noexcept;
int CodeForEscapedException() noexcept;

template <class Body>
int RunStreamExport(VideoStream* stream, HandleCheck check, int kindTest, Body&& body) noexcept {
  try {
    const int result = RunHandleCheck(check, stream);
    if (result != 0) return result;
    if (kindTest != 0 && !IsMpegStreamKind(stream)) return kindTest;
    return body();
  } catch (...) {
    return RecoverFromEscapedException(stream, check);
  }
}

template <class Body>
int RunPlainExport(Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    return CodeForEscapedException();
  }
}

}  // namespace orv
