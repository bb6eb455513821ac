// Raising the header events.
//
// Header events go through worker context 0's record: the parsers run on the
// caller's thread between pictures, when context 0 is not decoding. The
// record's header pointers stay set after the call, so later events of the
// same record still carry them.
#pragma once

#include "engine/slice_context.h"
#include "engine/video_stream.h"

namespace orv {

// The record to fill for a header event, or null when no callback is
// installed (then nothing is stored and nothing called).
inline UserCallbackEvent* HeaderEventRecord(VideoStream* stream) {
  if (stream->userCallback == nullptr || stream->sliceContexts == nullptr ||
      stream->sliceContexts[0] == nullptr)
    return nullptr;
  return &stream->sliceContexts[0]->callbackEvent;
}

// Stores `record` into the member `field` of context 0's event record and
// calls the host's callback with `code`.
template <typename Record>
inline void RaiseHeaderEvent(VideoStream* stream, uint32_t code, Record* UserCallbackEvent::*field,
                             Record* record) {
  UserCallbackEvent* event = HeaderEventRecord(stream);
  if (event == nullptr) return;
  event->*field = record;
  event->eventCode = code;
  stream->userCallback(event);
}

}  // namespace orv
