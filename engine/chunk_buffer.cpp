// Chunk reads: the read callback, buffer growth, chunk times and the checks
// of everything the source wrote.
#include "engine/chunk_buffer.h"

#include <cmath>
#include <cstdlib>

#include "engine/video_stream.h"
#include "platform/allocation.h"
#include "platform/recovery.h"

namespace orv {

namespace {

enum class TimeRule {
  kFirstThenPending,  // the decode loops' reads: a second time waits as the pending time
  kAlways,            // resynchronisation and coded-picture reads: the time is taken at once
};

// Outcomes of one chunk read besides a positive byte count.
constexpr int64_t kReadEnd = -1;     // the source reported the end of its data
constexpr int64_t kReadFailed = -2;  // no bytes, a broken contract, or no room

inline bool IsSliceCode(uint32_t code) { return code >= 0x101 && code <= 0x1AF; }

// Leaves the reader on an empty chunk: nothing of what the source wrote is
// reachable any more.
void EmptyChunk(BitReader* reader) {
  ChunkBuffer* chunk = reader->chunk;
  if (!reader->externalBuffer) {
    chunk->data = reader->ownData;
    chunk->capacity = reader->ownCapacity;
  }
  chunk->count = 0;
  chunk->cursor = 0;
  chunk->firstSlice = 0;
  chunk->lastSlice = -1;
  chunk->sliceCount = 0;
  chunk->filled = 0;
  reader->data = reader->externalBuffer ? nullptr : reader->ownData;
  reader->dataBytes = 0;
  SetByteOffset(reader, 0);
}

// Room the chunk record offers for this answer, or -1 when the source moved
// the data pointer or capacity of the reader's own buffer (or supplied no
// usable buffer of its own).
int64_t OfferedRoom(const BitReader* reader) {
  const ChunkBuffer* chunk = reader->chunk;
  if (!reader->externalBuffer) {
    if (chunk->data != reader->ownData || chunk->capacity != reader->ownCapacity) return -1;
    return reader->ownCapacity;
  }
  if (chunk->data == nullptr || chunk->capacity <= 0) return -1;
  return chunk->capacity;
}

void TakeChunkTime(BitReader* reader, TimeRule rule, double time) {
  // Exactly -1.0 means "no time"; a value that is not a number is no time either.
  if (time == -1.0 || !std::isfinite(time)) return;
  VideoStream* stream = reader->stream;
  if (stream == nullptr) return;
  if (rule == TimeRule::kAlways) {
    stream->currentTime = time;
  } else if (stream->chunkTimeTaken == 0) {
    stream->currentTime = time;
    stream->chunkTimeTaken = 1;
  } else {
    stream->pendingTimeValid = 1;
    stream->pendingTime = time;
  }
}

int64_t ReadChunk(BitReader* reader, TimeRule rule) {
  ChunkBuffer* chunk = reader->chunk;
  StreamSource* source = reader->source;
  if (source == nullptr || source->read == nullptr) {
    EmptyChunk(reader);
    return kReadFailed;
  }
  if (!reader->externalBuffer) {
    chunk->data = reader->ownData;
    chunk->capacity = reader->ownCapacity;
  }
  chunk->filled = 0;
  chunk->time = -1.0;

  int bytes = 0;
  int result = source->read(source, reader->decoderId, chunk, &bytes);
  if (bytes == -1) return kReadEnd;  // the list is left as it was: used up
  // The chunk's time is the one of the first answer; later answers of a
  // growth exchange only add bytes.
  const double time = chunk->time;

  int64_t total = 0;
  for (;;) {
    const int64_t room = OfferedRoom(reader);
    if (bytes < 0 || room < 0 || total + bytes > room) {
      EmptyChunk(reader);
      return kReadFailed;
    }
    total += bytes;
    if (result != ErrBufferTooSmall) break;
    // The chunk does not fit. Only an own buffer can grow, and only to 4 MiB.
    if (reader->externalBuffer || reader->ownCapacity >= kChunkMaxCapacity) {
      EmptyChunk(reader);
      return kReadFailed;
    }
    const int32_t capacity = reader->ownCapacity * 2;
    auto* grown = static_cast<uint8_t*>(ResizeMemory(reader->ownData, size_t(capacity)));
    if (grown == nullptr) {
      EmptyChunk(reader);  // the old buffer is still the reader's
      return kReadFailed;
    }
    reader->ownData = grown;
    reader->ownCapacity = capacity;
    chunk->data = grown;
    chunk->capacity = capacity;
    chunk->filled = int32_t(total);
    bytes = 0;
    result = source->read(source, reader->decoderId, chunk, &bytes);
  }
  chunk->filled = 0;

  if (total == 0 || !ChunkRecordIsValid(chunk, total, reader->externalBuffer ? nullptr : reader->ownData,
                                        reader->ownCapacity)) {
    EmptyChunk(reader);
    return kReadFailed;
  }
  chunk->time = time;
  TakeChunkTime(reader, rule, time);

  chunk->cursor = 0;
  reader->data = chunk->data;
  reader->dataBytes = uint64_t(total);
  SetByteOffset(reader, 0);
  return total;
}

}  // namespace

bool ChunkRecordIsValid(ChunkBuffer* chunk, int64_t bytes, const uint8_t* ownData, int32_t ownCapacity) {
  if (ownData != nullptr && (chunk->data != ownData || chunk->capacity != ownCapacity)) return false;
  if (chunk->data == nullptr || bytes <= 0 || bytes > chunk->capacity) return false;
  const int32_t count = chunk->count;
  if (count < 0 || count > ChunkMaxStartCodes) return false;
  for (int32_t i = 0; i < count; ++i) {
    if (int64_t(chunk->offsets[i]) >= bytes) return false;
    if (i > 0 && chunk->offsets[i] <= chunk->offsets[i - 1]) return false;
  }
  const int32_t slices = chunk->sliceCount;
  if (slices < 0) return false;
  if (slices == 0) {
    // No slice run: whatever the source left there, later steps that move the
    // cursor past the run must not move it anywhere.
    chunk->firstSlice = 0;
    chunk->lastSlice = -1;
    return true;
  }
  const int64_t first = chunk->firstSlice;
  if (first < 0 || first + slices > count || int64_t(chunk->lastSlice) != first + slices - 1) return false;
  for (int64_t i = first; i < first + slices; ++i)
    if (!IsSliceCode(chunk->codes[i])) return false;
  return true;
}

int RefillBitReader(BitReader* reader) {
  const int64_t r = ReadChunk(reader, TimeRule::kFirstThenPending);
  if (r == kReadEnd) return ErrEndOfData;
  if (r < 0) throw StreamJump{0};
  return int(r);
}

int RefillBitReaderNoJump(BitReader* reader) {
  const int64_t r = ReadChunk(reader, TimeRule::kAlways);
  return r < 0 ? -1 : int(r);
}

int RefillBitReaderBin(BitReader* reader) {
  const int64_t r = ReadChunk(reader, TimeRule::kAlways);
  if (r == kReadEnd) {
    // Nothing of the previous chunk may be handed out again.
    EmptyChunk(reader);
    return ErrEndOfData;
  }
  if (r < 0) throw StreamJump{0};
  return int(r);
}

}  // namespace orv
