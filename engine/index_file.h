// The index file: the plain index table on disk.
//
// Layout (little-endian, 72 + 64 N bytes for N entries):
//   0   16     "VIDX ver.0.1.03" and a zero byte
//   16  8      the source's PropSourceStamp answer (two 32-bit words)
//   24  8      the source's PropStreamSize answer (two 32-bit words, high first)
//   32  4 x 10 frameCount, N, streamType, width, height, chromaFormat,
//              frameRate (f32), duration (f32), bitRate, maxEntrySpacing
//   72         seqHeaderPos[N], quantMatrixPos[N], picturePos[N], gopPos[N]
//              (12 bytes each: three words), firstFrame[N], decodeNumber[N]
//              (i32), time[N] (f64)
// Every item is written and read on its own in this byte order, never as a
// memory image. The Edit records, prescan, indexed and capacity are not
// stored.
//
// A file is untrusted input: before anything is allocated, its length must
// be exactly 72 + 64 N for the N it states, and every summary value must lie
// in its range; the entries must be the rising sequence a scan makes. Any
// file that fails is refused with ErrIndexFileMismatch.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/index_table.h"

namespace orv {

inline constexpr char kIndexFileMagic[16] = "VIDX ver.0.1.03";
inline constexpr size_t kIndexFileHeaderBytes = 72;
inline constexpr size_t kIndexFileEntryBytes = 64;

// What identifies the stream a file belongs to, as the source answers it.
struct IndexFileIdentity {
  uint32_t stamp[2];
  uint32_t size[2];
};

// orvReadVideoIndexTable. ErrInvalidArgument (NULL or empty path), the
// source's code when it cannot answer PropStreamSize or PropSourceStamp,
// ErrIndexFileOpen, ErrIndexFileMismatch (another stream, or not a valid
// file: the table's entries are then released and it is not complete),
// ErrNoMemory (the table is unchanged). On success the table is complete,
// its Edit records (which described a numbering of their own) are dropped,
// and the stream takes its type, coded size and chroma format from it.
int ReadIndexFile(VideoStream* stream, const char* path);

// orvWriteVideoIndexTable. ErrInvalidArgument, ErrNotIndexed, the source's
// code, ErrIndexFileWrite (cannot create, short write or a failed close).
int WriteIndexFile(VideoStream* stream, const char* path);

// The file's bytes for a complete table (used by WriteIndexFile; tests pin
// the layout with it).
std::vector<uint8_t> EncodeIndexFile(const IndexTable& table, const IndexFileIdentity& identity);

// Checks and decodes a file's bytes into `out`, a new table that owns
// fresh arrays of N entries (capacity N, at least one element each) and
// holds the summary; its other fields are zero. 0, ErrIndexFileMismatch
// or ErrNoMemory (then `out` holds no arrays).
int DecodeIndexFile(const uint8_t* bytes, size_t length, const IndexFileIdentity& identity, IndexTable* out);

}  // namespace orv
