// Bit reader lifetime, the slow cache top-up and the bad-code exit.
#include "engine/bit_reader.h"

#include <cstdlib>
#include <new>

#include "engine/slice_context.h"
#include "engine/video_stream.h"
#include "platform/allocation.h"
#include "platform/recovery.h"

namespace orv {

uint64_t CacheTailBytes(const uint8_t* data, uint64_t dataBytes, uint64_t pos, int32_t bits) {
  uint64_t merged = 0;
  for (; bits <= 56; bits += 8, ++pos) {
    const uint64_t byte = pos < dataBytes ? data[pos] : 0;
    merged |= byte << (56 - bits);
  }
  return merged;
}

void RefillCacheSlow(BitReader* reader) {
  // Byte by byte up to 57 valid bits; bytes beyond the chunk are zeros. The
  // loop also runs for a reader that has never been filled (no data at all).
  while (reader->cacheBits <= 56) {
    const uint64_t pos = reader->readPos;
    const uint64_t byte = pos < reader->dataBytes ? reader->data[pos] : 0;
    reader->cache |= byte << (56 - reader->cacheBits);
    reader->readPos = pos + 1;
    reader->cacheBits += 8;
  }
}

BitReader* CreateBitReader(VideoStream* stream, int externalBuffer) {
  auto* reader = static_cast<BitReader*>(AllocZeroed(1, sizeof(BitReader)));
  auto* chunk = static_cast<ChunkBuffer*>(AllocZeroed(1, sizeof(ChunkBuffer)));
  if (reader == nullptr || chunk == nullptr) {
    FreeMemory(reader);
    FreeMemory(chunk);
    return nullptr;
  }
  reader->chunk = chunk;
  reader->stream = stream;
  reader->externalBuffer = externalBuffer != 0;
  if (stream != nullptr) {
    reader->source = stream->source;
    reader->decoderId = stream->decoderId;
  }
  if (!reader->externalBuffer) {
    auto* data = static_cast<uint8_t*>(AllocZeroed(1, size_t(kChunkInitialCapacity)));
    if (data == nullptr) {
      FreeMemory(chunk);
      FreeMemory(reader);
      return nullptr;
    }
    reader->ownData = data;
    reader->ownCapacity = kChunkInitialCapacity;
    chunk->data = data;
    chunk->capacity = kChunkInitialCapacity;
  }
  chunk->time = -1.0;
  ResetBitReader(reader);
  return reader;
}

void DestroyBitReader(BitReader* reader) {
  if (reader == nullptr) return;
  FreeMemory(reader->ownData);
  FreeMemory(reader->chunk);
  FreeMemory(reader);
}

void ResetBitReader(BitReader* reader) {
  reader->data = reader->chunk->data;
  SetByteOffset(reader, 0);
}

void RaiseBadCode(BitReader* reader) { RaiseBadCodeFor(reader->stream, reader->eventRecord); }

void RaiseBadCodeFor(VideoStream* stream, UserCallbackEvent* eventRecord) {
  if (stream != nullptr && stream->userCallback != nullptr) {
    UserCallbackEvent* event = eventRecord;
    if (event == nullptr && stream->sliceContexts != nullptr && stream->sliceContexts[0] != nullptr)
      event = &stream->sliceContexts[0]->callbackEvent;
    if (event != nullptr) {
      event->eventCode = EventBadCode;
      stream->userCallback(event);  // host code: the jump is thrown only after it returned
    }
  }
  throw SliceJump{};
}

}  // namespace orv
