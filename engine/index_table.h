// The index table: one entry per I picture with the source positions needed
// to restart decoding there, a summary of the stream, and the per-picture
// Edit records.
//
// This header holds the record, the array management, the recording rule
// that every builder shares (the scan of engine/index_scan.h and the decode
// loops while prescan is on), the finishing step and the lookups that the
// navigation uses. The index file lives in engine/index_file.h.
//
// Positions are the source's opaque 12-byte values; the table orders two of
// them only by the sum of their words 1 and 2, taken as a 64-bit sum so that
// streams beyond 4 GiB still order correctly. An all-zero position means
// "none recorded".
#pragma once

#include <cstdint>

#include "orvvid.h"

namespace orv {

struct IndexTable {
  int32_t prescan;            // 1 while the decode loops build the table on the fly
  int32_t indexed;            // 1 when the table is complete
  int32_t streamType;         // at the end of the scan: 1 MPEG-1, 2 MPEG-2
  int32_t width;              // coded size, extensions included
  int32_t height;
  int32_t chromaFormat;       // 1 4:2:0, 2 4:2:2, 3 4:4:4, 0 anything else
  int32_t frameCount;         // frame pictures plus field pairs
  float frameRate;            // current frame rate; 30.0 until a picture header sets it
  float duration;             // stream time at the end of the scan
  int32_t bitRate;
  int32_t maxEntrySpacing;    // largest firstFrame step between entries; frameCount below 2 entries
  int32_t capacity;           // room of the seven entry arrays
  int32_t entryCount;
  int32_t* firstFrame;        // display number of each entry's I picture
  int32_t* decodeNumber;      // decode number (stream order from 1) of each entry's I picture
  double* time;
  StreamPosition* seqHeaderPos;
  // The quantiser-matrix extension in force at the entry: the first one met
  // since the entry before was counted (or since the sequence header), else
  // the entry before's. A restart applies it with every later one up to the entry's
  // picture, and those of earlier entries whose matrices are still in force.
  StreamPosition* quantMatrixPos;
  StreamPosition* picturePos;
  StreamPosition* gopPos;
  int32_t* editPictureType;   // by decode number
  int32_t* editDisplayOrder;  // by display place from 1
  int32_t* editRestartPicture;
  int32_t editCapacity;
  int32_t binFrameCount;
  int32_t pendingAnchor;
  int32_t editFrameCount;
  int32_t previousIntra;
  int32_t latestIntra;
  // Builder state, not part of the table's content: the position of the
  // picture start code met last, waiting for the picture to be counted.
  StreamPosition pendingPicturePos;
  // The on-the-fly build's clock, kept as the scan keeps its own: the
  // picture's chunk time when the source gives one, else one frame period
  // per frame picture or field pair and the extra time of repeated fields;
  // and the clock at the picture start code met last.
  double prescanClock;
  double pendingPictureTime;
  // Pictures the on-the-fly build has recorded (1..recordedPictures, in
  // stream order). It records only while the decoding stands right after
  // them: pictures decoded again after a jump back, and everything after a
  // stretch decoded without recording, are not recorded twice or with a gap.
  int32_t recordedPictures;
  // One past the byte position (word sum) of the last unit recorded, 0 when
  // none: a unit at or before it was recorded already. And whether the last
  // picture start code and the last extension met were new to the build.
  uint64_t frontierEnd;
  int32_t pictureFresh;
  int32_t unitFresh;
};

inline constexpr int32_t kIndexInitialCapacity = 1000;      // the plain scan and prescan
inline constexpr int32_t kIndexEditInitialCapacity = 2000;  // the Edit builders

// --- Positions ----------------------------------------------------------------

// Words 1 + 2 as a 64-bit sum: the byte position the table orders by.
inline uint64_t PositionSum(const StreamPosition& position) {
  return uint64_t(position.words[1]) + uint64_t(position.words[2]);
}
inline bool PositionIsZero(const StreamPosition& position) {
  return (position.words[0] | position.words[1] | position.words[2]) == 0;
}

// --- Arrays -----------------------------------------------------------------------

// Makes the seven entry arrays room for newCount entries: fresh arrays when
// oldCount is 0 (any arrays held are released first), else grown keeping
// the first oldCount entries; entries from oldCount on are zero. Sets
// capacity = newCount. ErrInvalidArgument for counts out of order;
// ErrNoMemory when an array cannot be made: a grown table keeps its old
// entries and capacity, a fresh one is left without arrays. 0 otherwise.
int ResizeIndexArrays(IndexTable* table, int32_t oldCount, int32_t newCount);

// Frees the seven entry arrays; capacity and entryCount become 0.
void ReleaseIndexArrays(IndexTable* table);

// Frees the three Edit arrays and zeroes every Edit field.
void ReleaseEditArrays(IndexTable* table);

// Frees every array and zeroes the whole table (stream destruction).
void FreeIndexTable(IndexTable* table);

// Drops a table that prescan was still building: every array is freed and
// the table zeroed, which also switches prescan off. The frame rate, a
// running value that every picture header refreshes, is kept.
void DiscardPartialIndexTable(IndexTable* table);

// --- The recording rule --------------------------------------------------------------
//
// A walk over the start codes calls these for the table it builds; `parser`
// is the stream context whose reader stands just after the start code and
// whose headers are being parsed (the scan's private copy, or the decoding
// stream itself).

// The source's position of the start code the parser's reader has just
// passed (all zero when the source has none).
StreamPosition StartCodePosition(VideoStream* parser);

// For a sequence header, an extension, a GOP header or a picture start
// code, right after NextStartCode handed it out and before the unit is
// parsed (for a picture start code: before the refill that reads the
// picture's chunk). Records the unit's position into slot entryCount: the
// sequence header (and an all-zero quantiser-matrix position), the first
// quantiser matrix extension since then or since the last entry (the 4-bit
// identifier is peeked, nothing is consumed),
// the GOP header; a picture start code's position is kept as pending until
// RecordIndexPicture. Other codes are ignored. The reader is left as it was.
void RecordIndexUnit(IndexTable* table, VideoStream* parser, int code);

// Once per counted picture (a frame picture or the first field of a pair,
// never a second field), with its decode number, coding type and the time
// the builder holds for it. An I or P picture gives the previous entry's I
// picture its display number (decodeNumber - 1) when it has none yet; an I
// picture completes entry entryCount at the pending picture position
// (carrying the sequence header, the GOP header and the quantiser-matrix
// extension in force from the entry before when it met none of its own) and
// grows the arrays (doubling) when they are full. 0, or ErrNoMemory when
// growing failed (the entry is then recorded and the table keeps its room,
// so the next I picture retries).
int RecordIndexPicture(IndexTable* table, int32_t decodeNumber, int codingType, double time);

// At the end of the stream, when at least one picture was counted: the last
// entry's display number, the summary from the parser's stream state, the
// largest entry spacing, indexed = 1. `duration` is the builder's clock.
// The owning stream's streamType takes the table's value.
void FinishIndexTable(IndexTable* table, const VideoStream* parser, int32_t pictureCount, double duration,
                      VideoStream* owner);

// --- On-the-fly building (prescan) ---------------------------------------------------
//
// Call-site contract for a decode loop that records (display order, stream
// order, to-target):
//   1. On entry: StartPrescanIndex(stream, kIndexInitialCapacity). It starts
//      the table when prescan is on, the table is incomplete and not yet
//      started (capacity 0); otherwise it does nothing.
//   2. Right after NextStartCode handed out a sequence header, extension,
//      GOP header or picture start code, before the unit is parsed (for the
//      picture start code before its refill): PrescanRecordUnit(stream, code).
//   3. Right after the refill that read a picture's chunk (every picture
//      start code, second fields too): PrescanPictureStart(stream), which
//      takes the chunk's time, when it has one, as the clock.
//   4. For an extension that repeats a field or frame:
//      PrescanRepeatedField(stream, halves), the extra time in half periods.
//   5. Once per counted picture, where the loop counts it (after
//      AdvanceReferenceFrames, for a frame picture or the first field of a
//      pair): PrescanRecordPicture(stream), which records the clock held at
//      the picture's start code. Once per frame picture and once per second
//      field that completes a pair, decoded or not: PrescanFrameDone(stream).
//   6. When the stream ends (sequence end code, failed refill, or the
//      source's end of data that ends the stream): PrescanFinish(stream).
// The clock is the scan's, whatever times the loop hands out with its
// frames, so that both builders make the same table, times included.
// Each call records only while prescan is 1 and the table is incomplete, and
// only while the stream's picture count equals the pictures recorded and
// the units lie beyond the last one recorded (the decoding stands at the
// build's frontier), so the loops may call them unconditionally, after
// jumps too. The table is finished only when it holds every picture of the
// stream.
bool PrescanAtFrontier(const VideoStream* stream);
bool PrescanRecording(const VideoStream* stream);
int StartPrescanIndex(VideoStream* stream, int32_t capacity);
void PrescanRecordUnit(VideoStream* stream, int code);
void PrescanPictureStart(VideoStream* stream);
void PrescanRepeatedField(VideoStream* stream, int32_t halves);
int PrescanRecordPicture(VideoStream* stream);
void PrescanFrameDone(VideoStream* stream);
void PrescanFinish(VideoStream* stream);

// --- Lookups (navigation) ------------------------------------------------------------------

// The last entry whose I picture is displayed at or before `frameNumber`,
// scanning from the first; -1 when the table has no entries or the first
// entry's I picture comes later (the jump then decodes from the stream start).
int32_t FindIndexEntry(const IndexTable* table, int32_t frameNumber);

// The entry whose I picture has decode number `decodeNumber`, or the last
// entry before it; -1 when there is none.
int32_t FindIndexEntryByDecodeNumber(const IndexTable* table, int32_t decodeNumber);

// What a restart at an entry needs. Valid only for 0 <= entry < entryCount.
struct IndexRestartPoint {
  StreamPosition sequenceHeader;
  StreamPosition quantMatrix;   // all zero: none in force
  StreamPosition picture;
  StreamPosition gop;
  int32_t firstFrame;
  int32_t decodeNumber;
  double time;
};
// false (and nothing written) for an entry outside 0..entryCount-1.
bool GetIndexRestartPoint(const IndexTable* table, int32_t entry, IndexRestartPoint* out);

// orvIsVideoStreamIndexed: 0 for a complete table, else ErrNotIndexed.
int IsStreamIndexed(VideoStream* stream);

}  // namespace orv
