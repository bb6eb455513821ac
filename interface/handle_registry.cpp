/*
 * Keeps the addresses of live streams in one mutex-guarded set and answers the handle checks from
 * it. Registering and unregistering change the set, while the three public checks share one
 * routine that looks the address up before it reads a field of the stream. Each function takes the
 * lock itself and the mutex is not recursive, so none of them may be called by code that already
 * holds it.
 */
#include "interface/handle_registry.h"

#include <mutex>
#include <unordered_set>

#include "engine/video_stream.h"

namespace orv {
namespace {

struct Registry {
  std::mutex mutex;
  std::unordered_set<const VideoStream*> live;
};

// Never destroyed: exports may run during static destruction of the host.
Registry& TheRegistry() {
  // The language runs this initialisation once, even when two threads make the first call
  // together.
  static Registry* registry = new Registry;
  return *registry;
}

enum class Test { Live, Readable, Writable };

// The tests build on each other: Live stops after the lookup, Readable adds the magic, Writable
// adds the state. A registered stream with the right magic that is decoding gets 0 from the first
// two and ErrBusy from the third.
int Check(const VideoStream* stream, Test test) {
  if (stream == nullptr) return ErrInvalidArgument;
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  if (r.live.find(stream) == r.live.end()) return ErrBadHandle;
  if (test == Test::Live) return 0;
  if (stream->magic != kStreamMagic) return ErrBadHandle;
  if (test == Test::Writable && stream->state == StreamStateDecoding) return ErrBusy;
  return 0;
}

}  // namespace

bool RegisterStream(const VideoStream* stream) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  // The insert may allocate. If it throws, the set is unchanged and the caller gets false; adding
  // an address that is already present changes nothing and returns true.
  try {
    r.live.insert(stream);
  } catch (...) {
    return false;
  }
  return true;
}

void UnregisterStream(const VideoStream* stream) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  // Erasing an address that is not in the set does nothing, so a repeated call is harmless.
  r.live.erase(stream);
}

int CheckStreamHandleReadable(const VideoStream* stream) { return Check(stream, Test::Readable); }
int CheckStreamHandleWritable(const VideoStream* stream) { return Check(stream, Test::Writable); }
int CheckStreamHandleLive(const VideoStream* stream) { return Check(stream, Test::Live); }

size_t LiveStreamCount() {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  return r.live.size();
}

}  // namespace orv
