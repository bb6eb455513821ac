// Start-code walk and coded-picture byte copies.
#include "engine/start_code.h"

#include <cstring>

#include "engine/chunk_buffer.h"
#include "orvvid.h"
#include "platform/recovery.h"

namespace orv {

namespace {

// A source that keeps answering chunks without a single listed start code
// would keep the walk reading for ever; after this many in a row the walk
// treats the source as broken.
constexpr int kMaxEmptyChunks = 1 << 16;

using RefillFn = int (*)(BitReader*);

// Refills until the list has an entry to hand out. ErrEndOfData or 0.
int EnsureListEntry(BitReader* reader, RefillFn refill) {
  ChunkBuffer* chunk = reader->chunk;
  if (chunk->cursor < 0) chunk->cursor = 0;
  int empty = 0;
  while (chunk->cursor >= chunk->count) {
    if (refill(reader) == ErrEndOfData) return ErrEndOfData;
    if (chunk->count == 0 && ++empty >= kMaxEmptyChunks) throw StreamJump{0};
  }
  return 0;
}

int HandOut(BitReader* reader) {
  ChunkBuffer* chunk = reader->chunk;
  const int32_t i = chunk->cursor++;
  SetByteOffset(reader, uint64_t(chunk->offsets[i]) + 4);
  const uint32_t code = chunk->codes[i];
  return code >= 0x100 && code <= 0x1FF ? int(code) : 0;
}

// Refills (Bin) when the list is used up; ErrEndOfData or 0.
int EnsureBinChunk(BitReader* reader) {
  ChunkBuffer* chunk = reader->chunk;
  if (chunk->cursor < 0) chunk->cursor = 0;
  if (chunk->cursor >= chunk->count) return RefillBitReaderBin(reader) == ErrEndOfData ? ErrEndOfData : 0;
  return 0;
}

int64_t CopyRange(BitReader* reader, uint64_t begin, uint64_t end, uint8_t* destination,
                  size_t destinationSize) {
  const uint64_t length = end - begin;
  if (length > destinationSize) return -1;
  if (length > 0) std::memcpy(destination, reader->data + begin, size_t(length));
  SetByteOffset(reader, end);
  return int64_t(length);
}

}  // namespace

int NextStartCode(BitReader* reader) {
  if (EnsureListEntry(reader, RefillBitReader) == ErrEndOfData) return ErrEndOfData;
  return HandOut(reader);
}

int NextStartCodeBin(BitReader* reader) {
  if (EnsureListEntry(reader, RefillBitReaderBin) == ErrEndOfData) return ErrEndOfData;
  return HandOut(reader);
}

int64_t CopyUnitBytes(BitReader* reader, uint8_t* destination, size_t destinationSize) {
  if (EnsureBinChunk(reader) == ErrEndOfData) return ErrEndOfData;
  const ChunkBuffer* chunk = reader->chunk;
  const int32_t cursor = chunk->cursor;
  // Offsets were checked ascending and inside the chunk at the refill.
  const uint64_t begin = cursor > 0 ? chunk->offsets[cursor - 1] : 0;
  const uint64_t end = cursor < chunk->count ? chunk->offsets[cursor] : reader->dataBytes;
  return CopyRange(reader, begin, end, destination, destinationSize);
}

int64_t CopyPictureUnitBytes(BitReader* reader, uint8_t* destination, size_t destinationSize) {
  if (EnsureBinChunk(reader) == ErrEndOfData) return ErrEndOfData;
  ChunkBuffer* chunk = reader->chunk;
  const int32_t count = chunk->count;
  if (count == 0) return CopyRange(reader, 0, reader->dataBytes, destination, destinationSize);
  int32_t i = count - 1;
  for (int32_t k = 1; k < count; ++k) {
    const uint32_t code = chunk->codes[k];
    if (code == kPictureStartCode || code == kGroupStartCode || code == kSequenceHeaderCode) {
      i = k;
      break;
    }
  }
  if (i == chunk->cursor - 1) return 0;
  const int64_t copied = CopyRange(reader, 0, chunk->offsets[i], destination, destinationSize);
  if (copied >= 0) chunk->cursor = i;
  return copied;
}

int64_t PutPictureStartCode(uint8_t* destination, size_t destinationSize) {
  if (destinationSize < 4) return -1;
  static constexpr uint8_t kCode[4] = {0x00, 0x00, 0x01, 0x00};
  std::memcpy(destination, kCode, 4);
  return 4;
}

}  // namespace orv
