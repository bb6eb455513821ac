// Index table arrays, the recording rule, finishing and lookups.
#include "engine/index_table.h"

#include <cmath>
#include <cstring>

#include "engine/bit_reader.h"
#include "engine/headers/headers.h"
#include "engine/source_adapter.h"
#include "engine/start_code.h"
#include "engine/video_stream.h"
#include "platform/allocation.h"

namespace orv {

namespace {

// Grows (or makes) one array to newCount elements, zeroing from oldCount.
// The old block stays valid when the allocation fails.
template <class T>
T* GrowArray(T* block, int32_t oldCount, int32_t newCount) {
  const size_t bytes = size_t(newCount) * sizeof(T);
  T* grown = static_cast<T*>(oldCount == 0 ? AllocZeroed(size_t(newCount), sizeof(T)) : ResizeMemory(block, bytes));
  if (grown == nullptr) return nullptr;
  if (oldCount != 0) std::memset(grown + oldCount, 0, size_t(newCount - oldCount) * sizeof(T));
  return grown;
}

}  // namespace

// Records the position of the start code the reader has just passed.
StreamPosition StartCodePosition(VideoStream* parser) {
  StreamPosition position{};
  const BitReader* reader = parser->reader;
  if (reader == nullptr) return position;
  const uint64_t offset = GetByteOffset(reader);
  const int at = offset >= 4 ? int(offset - 4 > uint64_t(INT32_MAX) ? INT32_MAX : offset - 4) : 0;
  if (CallSourceGetPosition(parser->source, parser->decoderId, at, &position) != 0) position = StreamPosition{};
  return position;
}

// --- Arrays -------------------------------------------------------------------------

void ReleaseIndexArrays(IndexTable* table) {
  FreeMemory(table->firstFrame);
  FreeMemory(table->decodeNumber);
  FreeMemory(table->time);
  FreeMemory(table->seqHeaderPos);
  FreeMemory(table->quantMatrixPos);
  FreeMemory(table->picturePos);
  FreeMemory(table->gopPos);
  table->firstFrame = nullptr;
  table->decodeNumber = nullptr;
  table->time = nullptr;
  table->seqHeaderPos = nullptr;
  table->quantMatrixPos = nullptr;
  table->picturePos = nullptr;
  table->gopPos = nullptr;
  table->capacity = 0;
  table->entryCount = 0;
}

void ReleaseEditArrays(IndexTable* table) {
  FreeMemory(table->editPictureType);
  FreeMemory(table->editDisplayOrder);
  FreeMemory(table->editRestartPicture);
  table->editPictureType = nullptr;
  table->editDisplayOrder = nullptr;
  table->editRestartPicture = nullptr;
  table->editCapacity = 0;
  table->binFrameCount = 0;
  table->pendingAnchor = 0;
  table->editFrameCount = 0;
  table->previousIntra = 0;
  table->latestIntra = 0;
}

void FreeIndexTable(IndexTable* table) {
  ReleaseIndexArrays(table);
  ReleaseEditArrays(table);
  *table = IndexTable{};
}

void DiscardPartialIndexTable(IndexTable* table) {
  const float frameRate = table->frameRate;
  FreeIndexTable(table);
  table->frameRate = frameRate;
}

int ResizeIndexArrays(IndexTable* table, int32_t oldCount, int32_t newCount) {
  if (oldCount < 0 || newCount < oldCount || newCount <= 0) return ErrInvalidArgument;
  if (oldCount == 0) ReleaseIndexArrays(table);
  // Every array is grown before any is replaced, so a failure leaves the
  // table exactly as it was.
  int32_t* firstFrame = GrowArray(oldCount ? table->firstFrame : nullptr, oldCount, newCount);
  if (firstFrame == nullptr) return ErrNoMemory;
  table->firstFrame = firstFrame;
  int32_t* decodeNumber = GrowArray(oldCount ? table->decodeNumber : nullptr, oldCount, newCount);
  double* time = decodeNumber ? GrowArray(oldCount ? table->time : nullptr, oldCount, newCount) : nullptr;
  if (decodeNumber) table->decodeNumber = decodeNumber;
  if (time) table->time = time;
  StreamPosition* seq = time ? GrowArray(oldCount ? table->seqHeaderPos : nullptr, oldCount, newCount) : nullptr;
  if (seq) table->seqHeaderPos = seq;
  StreamPosition* quant = seq ? GrowArray(oldCount ? table->quantMatrixPos : nullptr, oldCount, newCount) : nullptr;
  if (quant) table->quantMatrixPos = quant;
  StreamPosition* picture = quant ? GrowArray(oldCount ? table->picturePos : nullptr, oldCount, newCount) : nullptr;
  if (picture) table->picturePos = picture;
  StreamPosition* gop = picture ? GrowArray(oldCount ? table->gopPos : nullptr, oldCount, newCount) : nullptr;
  if (gop) table->gopPos = gop;
  if (gop == nullptr) {
    // Some arrays are larger now (harmless: only `capacity` entries are
    // used) or, for fresh arrays, some are missing: drop them all then.
    if (oldCount == 0) ReleaseIndexArrays(table);
    return ErrNoMemory;
  }
  table->capacity = newCount;
  return 0;
}

// --- Recording ---------------------------------------------------------------------------

namespace {

void RecordIndexUnitAt(IndexTable* table, VideoStream* parser, int code, const StreamPosition& position) {
  const int32_t n = table->entryCount;
  const bool slot = n >= 0 && n < table->capacity && table->seqHeaderPos != nullptr;
  switch (code) {
    case kSequenceHeaderCode:
      if (!slot) return;
      table->seqHeaderPos[n] = position;
      table->quantMatrixPos[n] = StreamPosition{};
      return;
    case kExtensionStartCode:
      if (!slot || parser->reader == nullptr) return;
      // The first extension since the last entry (or the sequence header)
      // is kept: a restart walks from it and meets the later ones too, so
      // that a partial extension after a full one finds both in force.
      if (int(PeekBits(parser->reader, 4)) == kQuantMatrixExtensionId && PositionIsZero(table->quantMatrixPos[n])) {
        table->quantMatrixPos[n] = position;
      }
      return;
    case kGroupStartCode:
      if (!slot) return;
      table->gopPos[n] = position;
      return;
    case kPictureStartCode:
      table->pendingPicturePos = position;
      return;
    default:
      return;
  }
}

}  // namespace

void RecordIndexUnit(IndexTable* table, VideoStream* parser, int code) {
  switch (code) {
    case kSequenceHeaderCode:
    case kExtensionStartCode:
    case kGroupStartCode:
    case kPictureStartCode:
      RecordIndexUnitAt(table, parser, code, StartCodePosition(parser));
      return;
    default:
      return;
  }
}

int RecordIndexPicture(IndexTable* table, int32_t decodeNumber, int codingType, double time) {
  int32_t n = table->entryCount;
  if (table->firstFrame == nullptr || n < 0 || n >= table->capacity) return 0;
  if ((codingType == 1 || codingType == 2) && n >= 1 && table->firstFrame[n - 1] == 0) {
    // The previous entry's I picture is displayed right before this one.
    table->firstFrame[n - 1] = decodeNumber - 1;
  }
  if (codingType != 1) return 0;

  table->picturePos[n] = table->pendingPicturePos;
  table->decodeNumber[n] = decodeNumber;
  table->time[n] = time;
  if (n >= 1 && PositionIsZero(table->seqHeaderPos[n])) table->seqHeaderPos[n] = table->seqHeaderPos[n - 1];
  // Matrices stay in force until the next sequence header: an entry without
  // an extension of its own carries the one of the entry before.
  if (n >= 1 && PositionIsZero(table->quantMatrixPos[n])) table->quantMatrixPos[n] = table->quantMatrixPos[n - 1];
  // An extension that came before the sequence header in force was reset by it.
  if (PositionSum(table->quantMatrixPos[n]) < PositionSum(table->seqHeaderPos[n])) {
    table->quantMatrixPos[n] = StreamPosition{};
  }
  if (n >= 1 && PositionIsZero(table->gopPos[n])) table->gopPos[n] = table->gopPos[n - 1];
  table->entryCount = ++n;
  if (n < table->capacity) return 0;
  if (table->capacity > INT32_MAX / 2) return ErrNoMemory;
  // Full: double. On failure the entry stays, entryCount == capacity, and
  // later recordings are ignored until a grow succeeds.
  if (ResizeIndexArrays(table, table->capacity, table->capacity * 2) != 0) return ErrNoMemory;
  return 0;
}

void FinishIndexTable(IndexTable* table, const VideoStream* parser, int32_t pictureCount, double duration,
                      VideoStream* owner) {
  const int32_t n = table->entryCount;
  if (n > 0 && table->firstFrame != nullptr && table->firstFrame[n - 1] == 0) {
    // The last I or P picture is displayed last.
    table->firstFrame[n - 1] = pictureCount;
  }
  table->indexed = 1;
  table->frameCount = pictureCount;
  table->streamType = parser->streamType;
  table->width = int32_t(parser->horizontalSize);
  table->height = int32_t(parser->verticalSize);
  table->chromaFormat = parser->chromaFormat >= 1 && parser->chromaFormat <= 3 ? parser->chromaFormat : 0;
  table->frameRate = parser->index.frameRate;
  table->bitRate = int32_t(parser->bitRate);
  table->duration = float(duration);
  if (n < 2 || table->firstFrame == nullptr) {
    table->maxEntrySpacing = pictureCount;
  } else {
    int64_t spacing = 0;
    for (int32_t i = 1; i < n; ++i) {
      const int64_t step = int64_t(table->firstFrame[i]) - table->firstFrame[i - 1];
      if (step > spacing) spacing = step;
    }
    table->maxEntrySpacing = int32_t(spacing);
  }
  if (owner != nullptr) owner->streamType = table->streamType;
}

// --- On the fly ------------------------------------------------------------------------------

bool PrescanRecording(const VideoStream* stream) {
  return stream != nullptr && stream->index.prescan == 1 && stream->index.indexed == 0 && stream->index.capacity > 0;
}

int StartPrescanIndex(VideoStream* stream, int32_t capacity) {
  IndexTable* table = &stream->index;
  if (table->indexed != 0 || table->prescan != 1 || table->capacity != 0) return 0;
  DiscardPartialIndexTable(table);  // keeps the frame rate
  table->prescan = 1;
  return ResizeIndexArrays(table, 0, capacity);
}

bool PrescanAtFrontier(const VideoStream* stream) {
  return PrescanRecording(stream) && stream->pictureCount == stream->index.recordedPictures;
}

void PrescanRecordUnit(VideoStream* stream, int code) {
  IndexTable& table = stream->index;
  bool fresh = false;
  if (PrescanAtFrontier(stream)) {
    const StreamPosition position = StartCodePosition(stream);
    const uint64_t at = PositionSum(position);
    // A source without positions leaves only the count to go by.
    fresh = PositionIsZero(position) || at >= table.frontierEnd;
    if (fresh) {
      if (!PositionIsZero(position)) table.frontierEnd = at + 1;
      RecordIndexUnitAt(&table, stream, code, position);
    }
  }
  if (code == kPictureStartCode) table.pictureFresh = fresh;
  table.unitFresh = fresh;
}

void PrescanPictureStart(VideoStream* stream) {
  if (!PrescanAtFrontier(stream) || !stream->index.pictureFresh || stream->reader == nullptr ||
      stream->reader->chunk == nullptr) {
    return;
  }
  IndexTable& table = stream->index;
  // Exactly -1.0, or no number, is no time (as the refill takes it).
  const double time = stream->reader->chunk->time;
  if (time != -1.0 && std::isfinite(time)) table.prescanClock = time;
  table.pendingPictureTime = table.prescanClock;
}

void PrescanRepeatedField(VideoStream* stream, int32_t halves) {
  if (PrescanAtFrontier(stream) && stream->index.unitFresh) {
    stream->index.prescanClock += double(halves) * stream->framePeriod * 0.5;
  }
}

int PrescanRecordPicture(VideoStream* stream) {
  // Called once the picture is counted: it is the next one to record when
  // the count before it was the frontier.
  IndexTable& table = stream->index;
  if (!PrescanRecording(stream) || !table.pictureFresh || stream->pictureCount != table.recordedPictures + 1) {
    return 0;
  }
  table.recordedPictures = stream->pictureCount;
  return RecordIndexPicture(&table, stream->pictureCount, stream->pictureCodingType, table.pendingPictureTime);
}

void PrescanFrameDone(VideoStream* stream) {
  if (PrescanAtFrontier(stream) && stream->index.pictureFresh) stream->index.prescanClock += stream->framePeriod;
}

void PrescanFinish(VideoStream* stream) {
  // A build that missed pictures (decoded past without recording) is not
  // complete: it stays partial, prescan on.
  if (!PrescanAtFrontier(stream) || stream->pictureCount <= 0) return;
  FinishIndexTable(&stream->index, stream, stream->pictureCount, stream->index.prescanClock, stream);
  stream->index.prescan = 0;
}

// --- Lookups -------------------------------------------------------------------------------------

int32_t FindIndexEntry(const IndexTable* table, int32_t frameNumber) {
  if (table->firstFrame == nullptr) return -1;
  int32_t found = -1;
  for (int32_t i = 0; i < table->entryCount && i < table->capacity; ++i) {
    if (table->firstFrame[i] > frameNumber) break;
    found = i;
  }
  return found;
}

int32_t FindIndexEntryByDecodeNumber(const IndexTable* table, int32_t decodeNumber) {
  if (table->decodeNumber == nullptr) return -1;
  int32_t found = -1;
  for (int32_t i = 0; i < table->entryCount && i < table->capacity; ++i) {
    if (table->decodeNumber[i] > decodeNumber) break;
    found = i;
  }
  return found;
}

bool GetIndexRestartPoint(const IndexTable* table, int32_t entry, IndexRestartPoint* out) {
  if (out == nullptr || entry < 0 || entry >= table->entryCount || entry >= table->capacity ||
      table->firstFrame == nullptr) {
    return false;
  }
  out->sequenceHeader = table->seqHeaderPos[entry];
  out->quantMatrix = table->quantMatrixPos[entry];
  out->picture = table->picturePos[entry];
  out->gop = table->gopPos[entry];
  out->firstFrame = table->firstFrame[entry];
  out->decodeNumber = table->decodeNumber[entry];
  out->time = table->time[entry];
  return true;
}

int IsStreamIndexed(VideoStream* stream) { return stream->index.indexed == 1 ? 0 : ErrNotIndexed; }

}  // namespace orv
