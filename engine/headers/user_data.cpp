// User data units and the per-picture user-data store.
#include <cstdint>
#include <cstring>

#include "engine/bit_reader.h"
#include "engine/headers/header_events.h"
#include "engine/headers/headers.h"

namespace orv {

namespace {

constexpr uint8_t kUserDataSeparator[4] = {0x00, 0x00, 0x01, 0xB2};

// Length of the unit starting at byte `begin`: up to the next start-code
// prefix 00 00 01, or up to the end of the chunk's bytes when none follows.
uint64_t UserDataLength(const BitReader* reader, uint64_t begin) {
  const uint64_t end = reader->dataBytes;
  if (reader->data == nullptr || begin >= end) return 0;
  const uint8_t* p = reader->data;
  for (uint64_t i = begin; i + 2 < end; ++i) {
    if (p[i + 2] > 1) {  // no prefix can end at i + 2: skip ahead
      i += 2;
      continue;
    }
    if (p[i] == 0 && p[i + 1] == 0 && p[i + 2] == 1) return i - begin;
  }
  return end - begin;
}

}  // namespace

void ParseUserData(VideoStream* stream) {
  BitReader* reader = stream->reader;
  AlignToByte(reader);
  const uint64_t begin = GetByteOffset(reader);
  const uint64_t length = UserDataLength(reader, begin);
  const uint8_t* bytes = length > 0 ? reader->data + begin : nullptr;
  SetByteOffset(reader, begin + length);

  // The event sees the unit where it lies in the chunk, for the length of the call.
  if (UserCallbackEvent* event = HeaderEventRecord(stream)) {
    stream->userData.bytes = bytes;
    stream->userData.length = uint32_t(length);
    event->userData = &stream->userData;
    event->eventCode = EventUserData;
    stream->userCallback(event);
    event->userData = nullptr;
    stream->userData = UserDataUnit{};
  }

  // User data after a picture header goes with the picture's frame.
  if (stream->userDataKind != 3) return;
  const uint64_t have = uint64_t(stream->userDataStoreLength);
  const uint64_t separator = have > 0 ? sizeof kUserDataSeparator : 0;
  if (have + separator + length >= uint64_t(kUserDataStoreSize)) return;  // left out; the event had it
  uint8_t* store = stream->userDataStore + have;
  std::memcpy(store, kUserDataSeparator, separator);
  if (length > 0) std::memcpy(store + separator, bytes, length);  // an empty unit has no bytes
  stream->userDataStoreLength = int32_t(have + separator + length);
}

}  // namespace orv
