// Splitting an elementary stream into the chunks the decoder reads.
//
// The decoder asks its source for one chunk at a time. A chunk runs from a
// position in the stream (the byte after the previous picture start code, or
// the stream start, or a seek target) up to and including the next picture
// start code, which is the last entry of the chunk's start-code list. So the
// chunk that follows a picture start code holds that picture's header, its
// extensions and slices, and whatever headers come before the next picture;
// the decoder reads the picture header from bit 0 of that chunk. The chunk
// that reaches the end of the stream holds the rest (usually ending with the
// sequence end code).
//
// Planning a chunk is separate from copying it into the library's
// ChunkBuffer, so the same plan serves the first answer and the follow-up
// answers of the buffer-growth exchange.
#pragma once

#include <cstdint>
#include <vector>

#include "file_source/start_code_scan.h"
#include "orvvid.h"

namespace orv_tools {

// Zero bytes put after a chunk that ends at the end of the stream without a
// complete start code, so that the last slice is still followed by at least
// 23 zero bits (the decoder ends a slice there and checks no length).
constexpr uint32_t kEndPadding = 4;

struct ChunkPlan {
  uint64_t begin = 0;       // first stream byte of the chunk
  uint64_t end = 0;         // one past its last stream byte
  uint32_t padding = 0;     // zero bytes delivered after the stream bytes
  // Start codes listed, as indices into the StartCodeMap, in stream order;
  // never more than ChunkMaxStartCodes.
  std::vector<uint32_t> entries;
  // The slices of the chunk's picture: the first contiguous run of slice
  // entries, as indices into `entries`. No slices: first 0, last -1, count 0,
  // so that last == first + count - 1 always holds.
  int32_t firstSlice = 0;
  int32_t lastSlice = -1;
  int32_t sliceCount = 0;
  bool endsWithPicture = false;  // the last entry is a picture start code
  uint32_t droppedEntries = 0;   // start codes left out to keep the list within bounds

  uint64_t Bytes() const { return end - begin + padding; }
};

// The chunk that begins at stream byte `begin` (< streamSize). maxEntries is
// ChunkMaxStartCodes except in tests of the overflow rule.
//
// A chunk with more start codes than the list holds has no answer in the
// chunk contract (a legal MPEG-2 picture may have one slice per macroblock).
// The chunk keeps its bytes and its final picture start code, and entries
// are left out in this order until the list fits: slice entries outside the
// picture's slice run, then the run's last slices (its first is kept), then
// everything but the first maxEntries - 1 entries and the last one. A slice
// whose successor is left out still ends at that successor's start-code
// prefix, so the decoder reads no further; only the picture areas of the
// unlisted slices go undecoded.
ChunkPlan PlanChunk(const StartCodeMap& map, uint64_t streamSize, uint64_t begin,
                    size_t maxEntries = ChunkMaxStartCodes);

// Copies a planned chunk into the library's ChunkBuffer, keeping the
// buffer-growth exchange:
//   * chunk->filled bytes of this chunk are already in chunk->data (0 on an
//     ordinary read); the copy appends the next bytes after them;
//   * when the rest does not fit chunk->capacity, as much as fits is
//     appended, *bytes gets the appended count, the start-code list is left
//     empty and the result is ErrBufferTooSmall: the library enlarges the
//     buffer, sets filled to the bytes it holds and reads again;
//   * when the rest fits, it is appended, the full start-code list, the slice
//     run and `time` are written, *bytes gets the appended count and the
//     result is 0.
// Nothing is ever written beyond chunk->capacity, *bytes never exceeds the
// room offered, and every listed offset lies inside the finished chunk.
// A filled count outside 0..Bytes() or a data pointer missing for a non-zero
// capacity answers ErrInvalidArgument with *bytes 0 and nothing written.
int FillChunk(const uint8_t* stream, const StartCodeMap& map, const ChunkPlan& plan, double time,
              ChunkBuffer* chunk, int* bytes);

}  // namespace orv_tools
