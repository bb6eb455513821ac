// Bit reader over the source's chunks.
//
// All stream input goes through one BitReader per stream. The reader keeps
// the next unread bits left-aligned in a 64-bit cache that is topped up from
// the chunk bytes; a read is a shift of the cache and, at most once per seven
// bytes, one unaligned 8-byte load. The chunk bytes stay in stream order (no
// in-place conversion), so the coded-picture path copies them as they are.
//
// The record is plain and copyable: the picture dispatch copies the stream's
// reader into every worker's SliceContext, and each copy then reads the same
// chunk bytes through its own cache and position. Copies never refill.
//
// Safety: the fast load only touches the chunk's bytes; near and past their
// end the slow top-up reads byte by byte and yields zero bits for every byte
// beyond the chunk. A read can therefore never leave the buffer, however
// far a corrupt slice runs on, and the slice layer's "23 zero bits" end test
// is met at the end of the data.
//
// Failures leave through exceptions (platform/recovery.h): a refill that
// cannot be completed throws orv::StreamJump, an invalid variable-length code
// throws orv::SliceJump after the host's callback (if any) has returned.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/vlc_decode.h"
#include "engine/vlc_tables.h"
#include "orvvid.h"

namespace orv {

struct BitReader {
  // --- Reading state (hot) --------------------------------------------------
  uint64_t cache;        // next unread bits, most significant first; zero below cacheBits
  int32_t cacheBits;     // valid bits in cache, 0..64
  int32_t reserved0;
  const uint8_t* data;   // chunk bytes (ChunkBuffer.data as of the last refill)
  uint64_t readPos;      // index of the next byte to load into the cache; may pass dataBytes
  uint64_t dataBytes;    // bytes of the chunk in data; bytes at or after it read as 0

  // --- Source connection (cold) ---------------------------------------------
  ChunkBuffer* chunk;      // the chunk record, owned by the reader
  StreamSource* source;    // the host's callback table
  VideoStream* stream;     // owning stream: times, user callback
  // Event record for the bad-code event of this copy: the dispatch points
  // each worker's copy at its own SliceContext's record. Null: no event.
  UserCallbackEvent* eventRecord;
  uint8_t* ownData;        // the reader's own data buffer (null with an external one)
  int32_t ownCapacity;     // its size in bytes
  int32_t decoderId;       // passed to every source call
  int32_t externalBuffer;  // non-zero when the source supplies ChunkBuffer.data
  int32_t reserved1;
};

// Size of the own chunk buffer at creation and the largest it may grow to.
inline constexpr int32_t kChunkInitialCapacity = 1 << 20;
inline constexpr int32_t kChunkMaxCapacity = 4 << 20;

// ---------------------------------------------------------------------------
// Cache top-up.
// ---------------------------------------------------------------------------

inline uint64_t LoadBigEndian64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return __builtin_bswap64(v);
}

// Tops the cache up byte by byte near and past the end of the data.
void RefillCacheSlow(BitReader* reader);

// The bytes from `pos` on as cache bits placed below `bits` valid bits, for
// the (64 - bits) / 8 bytes that fit (zeros for bytes beyond the data): the
// top-up near the end of the data. It takes values, not the reader, so a
// reader copied into a local stays in registers.
uint64_t CacheTailBytes(const uint8_t* data, uint64_t dataBytes, uint64_t pos, int32_t bits);

// Ensures at least 57 valid bits in the cache.
inline void RefillCache(BitReader* reader) {
  if (reader->readPos + 8 <= reader->dataBytes) [[likely]] {
    const uint64_t word = LoadBigEndian64(reader->data + reader->readPos);
    reader->cache |= word >> reader->cacheBits;  // cacheBits < 64 here (callers need more bits)
    const int32_t bytes = (63 - reader->cacheBits) >> 3;
    reader->readPos += uint64_t(bytes);
    reader->cacheBits += bytes * 8;
  } else {
    // (64 - bits) / 8 bytes bring the count to 57..64, as the byte loop does.
    const int32_t bytes = (64 - reader->cacheBits) >> 3;
    reader->cache |= CacheTailBytes(reader->data, reader->dataBytes, reader->readPos, reader->cacheBits);
    reader->readPos += uint64_t(bytes);
    reader->cacheBits += bytes * 8;
  }
}

// ---------------------------------------------------------------------------
// Reads. n is at most 32 for every read.
// ---------------------------------------------------------------------------

// The next n bits (0..32), right-aligned and masked; n = 0 reads nothing.
inline uint32_t GetBits(BitReader* reader, int n) {
  if (reader->cacheBits < n) RefillCache(reader);
  // Two shifts so that n = 0 yields 0 without a branch (a shift by 64 is undefined).
  const uint32_t value = uint32_t(reader->cache >> (63 - n) >> 1);
  reader->cache <<= n;
  reader->cacheBits -= n;
  return value;
}

inline uint32_t GetBits32(BitReader* reader) { return GetBits(reader, 32); }

inline uint32_t GetBit(BitReader* reader) { return GetBits(reader, 1); }

// The next n bits (1..32) without consuming them.
inline uint32_t PeekBits(BitReader* reader, int n) {
  if (reader->cacheBits < n) RefillCache(reader);
  return uint32_t(reader->cache >> (64 - n));
}

// Consumes n bits (0..32), typically after a PeekBits.
inline void SkipBits(BitReader* reader, int n) {
  if (reader->cacheBits < n) RefillCache(reader);
  reader->cache <<= n;
  reader->cacheBits -= n;
}

// ---------------------------------------------------------------------------
// Positions. Offsets count from the first byte of the chunk.
// ---------------------------------------------------------------------------

// Bits consumed since the start of the chunk.
inline uint64_t GetBitCount(const BitReader* reader) {
  return reader->readPos * 8 - uint64_t(reader->cacheBits);
}

// Byte offset of the byte holding the next unread bit.
inline uint64_t GetByteOffset(const BitReader* reader) { return GetBitCount(reader) >> 3; }

// Positions the reader on the first bit of byte `offset`.
inline void SetByteOffset(BitReader* reader, uint64_t offset) {
  reader->readPos = offset;
  reader->cache = 0;
  reader->cacheBits = 0;
}

// Positions the reader on bit `bit` of the chunk.
inline void SetBitOffset(BitReader* reader, uint64_t bit) {
  SetByteOffset(reader, bit >> 3);
  SkipBits(reader, int(bit & 7));
}

// Skips to the next byte boundary (nothing when already aligned).
inline void AlignToByte(BitReader* reader) { SkipBits(reader, reader->cacheBits & 7); }

// True while the reader stands before the end of the chunk's bytes.
inline bool HasBytesLeft(const BitReader* reader) { return GetByteOffset(reader) < reader->dataBytes; }

// ---------------------------------------------------------------------------
// Lifetime and refills (bit_reader.cpp).
// ---------------------------------------------------------------------------

// New reader with a zeroed chunk record; without an external buffer it also
// owns a zeroed 1 MiB data buffer. Null on failure.
BitReader* CreateBitReader(VideoStream* stream, int externalBuffer);
void DestroyBitReader(BitReader* reader);

// Back to the start of the chunk data (after a source seek, which also sets
// the chunk's count to 0 so that the next start-code request refills).
void ResetBitReader(BitReader* reader);

// The refills and the start-code walk are in engine/chunk_buffer.h and
// engine/start_code.h.

// ---------------------------------------------------------------------------
// Variable-length codes.
// ---------------------------------------------------------------------------

// Raises EventBadCode through the reader's event record when a user callback
// is installed, then throws SliceJump.
[[noreturn]] void RaiseBadCode(BitReader* reader);
// The same from the reader's stream and event record (no pointer to the
// reader leaves the caller).
[[noreturn]] void RaiseBadCodeFor(VideoStream* stream, UserCallbackEvent* eventRecord);

// One value from a macroblock-layer table (engine/vlc_decode.h). An invalid
// code raises the bad-code event and throws SliceJump; the reader position
// is then undefined and the slice layer resumes at the next slice.
inline int ReadVlc(BitReader* reader, const VlcDecodeTable& table) {
  int length;
  const int value = DecodeVlc(table, PeekBits(reader, 32), &length);
  if (value == kVlcInvalid) [[unlikely]] RaiseBadCodeFor(reader->stream, reader->eventRecord);
  SkipBits(reader, length);
  return value;
}

// The same lookup returning kVlcInvalid (and consuming nothing) for an
// invalid code instead of leaving the slice.
inline int ReadVlcNoJump(BitReader* reader, const VlcDecodeTable& table) {
  int length;
  const int value = DecodeVlc(table, PeekBits(reader, 32), &length);
  if (value == kVlcInvalid) [[unlikely]] return kVlcInvalid;
  SkipBits(reader, length);
  return value;
}

// One entry per 11-bit window (the longest motion_code), made at compile
// time (engine/vlc_tables.h): value << 4 | length, or kMotionCodeSlow where
// the window starts no valid code.
inline constexpr int kMotionCodeFastBits = kMotionCodeWindowBits;
inline constexpr int16_t kMotionCodeSlow = 0;
inline const int16_t* MotionCodeFastEntries() { return MotionCodeWindowTable.data(); }

// motion_code, -16..16.
inline int ReadMotionCode(BitReader* reader) {
  if (reader->cacheBits < kMotionCodeFastBits) RefillCache(reader);
  const int16_t e = MotionCodeWindowTable[reader->cache >> (64 - kMotionCodeFastBits)];
  if (e != kMotionCodeSlow) [[likely]] {
    const int length = e & 15;
    reader->cache <<= length;
    reader->cacheBits -= length;
    return e >> 4;
  }
  // Every motion_code fits the window, so a window without an entry starts
  // no valid code.
  RaiseBadCodeFor(reader->stream, reader->eventRecord);
}

}  // namespace orv
