// The on-the-fly index of the decode loops.
#include "engine/decode_loop_index.h"

#include <cstring>

#include "engine/bit_reader.h"
#include "engine/source_adapter.h"
#include "platform/allocation.h"

namespace orv {

namespace {

// Also the smallest capacity a running build can have: the arrays only double from here, and a
// capacity of 0 means that no arrays have been made.
constexpr int32_t kInitialCapacity = 1000;

bool Building(const VideoStream* s) {
  const IndexTable& t = s->index;
  return t.indexed == 0 && t.prescan == 1 && t.capacity > 0 && t.firstFrame != nullptr;
}

// All three words zero stand for "not recorded", the state that zeroed arrays give every new slot.
bool IsEmpty(const StreamPosition& p) { return p.words[0] == 0 && p.words[1] == 0 && p.words[2] == 0; }

uint32_t ByteOf(const StreamPosition& p) { return p.words[1] + p.words[2]; }

// The source position of the start code the walk handed out last.
StreamPosition LastStartCodePosition(VideoStream* s) {
  // Stays all zero, and so counts as not recorded, when the cursor has no start code behind it.
  StreamPosition position{};
  const ChunkBuffer* chunk = s->reader->chunk;
  // The cursor already stands past the start code handed out, so that code's entry is one before
  // it.
  const int32_t entry = chunk->cursor - 1;
  if (entry < 0 || entry >= chunk->count) return position;
  // The offset is unsigned but passed as an int, so larger values are held at 0x7FFFFFFF instead
  // of turning negative.
  CallSourceGetPosition(s->source, s->decoderId, int(chunk->offsets[entry] > 0x7FFFFFFFu ? 0x7FFFFFFF : chunk->offsets[entry]),
                        &position);
  return position;
}

template <class T>
bool Grow(T** array, int32_t oldCount, int32_t newCount) {
  auto* grown = static_cast<T*>(ResizeMemory(*array, size_t(newCount) * sizeof(T)));
  if (grown == nullptr) return false;
  // The new tail must be zero, because a firstFrame of 0 marks an entry whose number is still open
  // and a zero position one not recorded.
  std::memset(static_cast<void*>(grown + oldCount), 0, size_t(newCount - oldCount) * sizeof(T));
  *array = grown;
  return true;
}

// Leaves the pointers as they were, so the caller must reset the table straight afterwards.
void FreeArrays(IndexTable* t) {
  FreeMemory(t->firstFrame);
  FreeMemory(t->decodeNumber);
  FreeMemory(t->time);
  FreeMemory(t->seqHeaderPos);
  FreeMemory(t->quantMatrixPos);
  FreeMemory(t->picturePos);
  FreeMemory(t->gopPos);
  FreeMemory(t->editPictureType);
  FreeMemory(t->editDisplayOrder);
  FreeMemory(t->editRestartPicture);
}

// An entry always has room: the arrays double when the count reaches the
// capacity. A failed growth stops the build (prescan off, table dropped).
void StopBuild(VideoStream* s) {
  // The frame rate is saved because freeing the table clears every field.
  const float frameRate = s->index.frameRate;
  FreeIndexTable(&s->index);
  s->index.frameRate = frameRate;
}

}  // namespace

void FreeIndexTable(IndexTable* table) {
  FreeArrays(table);
  *table = IndexTable{};
}

bool StartOnTheFlyIndex(VideoStream* s) {
  IndexTable& t = s->index;
  // True here means only that there is nothing to make; it does not tell that a build is running.
  if (t.indexed != 0 || t.prescan != 1 || t.capacity != 0) return true;
  const float frameRate = t.frameRate;
  FreeArrays(&t);
  t = IndexTable{};
  t.prescan = 1;
  t.frameRate = frameRate;
  const size_t n = kInitialCapacity;
  t.firstFrame = static_cast<int32_t*>(AllocZeroed(n, sizeof(int32_t)));
  t.decodeNumber = static_cast<int32_t*>(AllocZeroed(n, sizeof(int32_t)));
  t.time = static_cast<double*>(AllocZeroed(n, sizeof(double)));
  t.seqHeaderPos = static_cast<StreamPosition*>(AllocZeroed(n, sizeof(StreamPosition)));
  t.quantMatrixPos = static_cast<StreamPosition*>(AllocZeroed(n, sizeof(StreamPosition)));
  t.picturePos = static_cast<StreamPosition*>(AllocZeroed(n, sizeof(StreamPosition)));
  t.gopPos = static_cast<StreamPosition*>(AllocZeroed(n, sizeof(StreamPosition)));
  if (t.firstFrame == nullptr || t.decodeNumber == nullptr || t.time == nullptr || t.seqHeaderPos == nullptr ||
      t.quantMatrixPos == nullptr || t.picturePos == nullptr || t.gopPos == nullptr) {
    FreeArrays(&t);
    t = IndexTable{};
    t.prescan = 1;  // the setting stays; a later call tries again
    t.frameRate = frameRate;
    return false;
  }
  // Set only once all seven arrays exist, since Building takes a capacity above 0 as leave to
  // write to them.
  t.capacity = kInitialCapacity;
  return true;
}

void IndexSequenceHeader(VideoStream* s) {
  if (!Building(s)) return;
  IndexTable& t = s->index;
  t.seqHeaderPos[t.entryCount] = LastStartCodePosition(s);
  // A sequence header sets the matrices anew, so an extension recorded before it no longer
  // applies.
  t.quantMatrixPos[t.entryCount] = StreamPosition{};
}

void IndexGopHeader(VideoStream* s) {
  if (!Building(s)) return;
  s->index.gopPos[s->index.entryCount] = LastStartCodePosition(s);
}

void IndexExtension(VideoStream* s) {
  if (!Building(s)) return;
  // The identifier is read without consuming it; the parser reads it again.
  if (PeekBits(s->reader, 4) == 3) s->index.quantMatrixPos[s->index.entryCount] = LastStartCodePosition(s);
}

void IndexPictureStartCode(VideoStream* s) {
  if (!Building(s) || s->secondField) return;
  // Held in the stream because the picture type, which decides whether an entry is made, is known
  // only after the header is parsed.
  s->indexPicturePosition = LastStartCodePosition(s);
}

void IndexPictureHeader(VideoStream* s) {
  if (!Building(s) || s->secondField) return;
  IndexTable& t = s->index;
  const int type = s->pictureCodingType;
  if (s->pictureCorrupt || (type != 1 && type != 2)) return;
  const int32_t c = s->pictureCount + 1;  // the decode number the picture will get
  if (t.entryCount > 0 && t.firstFrame[t.entryCount - 1] == 0) t.firstFrame[t.entryCount - 1] = c - 1;
  if (type != 1) return;

  const int32_t e = t.entryCount;
  t.picturePos[e] = s->indexPicturePosition;
  t.decodeNumber[e] = c;
  t.time[e] = s->currentTime;
  if (e > 0) {
    if (IsEmpty(t.seqHeaderPos[e])) t.seqHeaderPos[e] = t.seqHeaderPos[e - 1];
    if (IsEmpty(t.gopPos[e])) t.gopPos[e] = t.gopPos[e - 1];
  }
  if (ByteOf(t.quantMatrixPos[e]) < ByteOf(t.seqHeaderPos[e])) t.quantMatrixPos[e] = StreamPosition{};
  ++t.entryCount;
  // Growing as soon as the table is full keeps the slot at entryCount writable for the next
  // headers: the 1000th entry makes room for 2000.
  if (t.entryCount < t.capacity) return;
  const int32_t old = t.capacity;
  // 0x3FFFFFFF is the largest capacity whose double still fits in int32_t.
  if (old > 0x3FFFFFFF) {
    StopBuild(s);
    return;
  }
  const int32_t grown = old * 2;
  // If one array fails, those before it are already larger while capacity keeps its old value; the
  // whole table is then dropped.
  if (!Grow(&t.firstFrame, old, grown) || !Grow(&t.decodeNumber, old, grown) || !Grow(&t.time, old, grown) ||
      !Grow(&t.seqHeaderPos, old, grown) || !Grow(&t.quantMatrixPos, old, grown) || !Grow(&t.picturePos, old, grown) ||
      !Grow(&t.gopPos, old, grown)) {
    StopBuild(s);
    return;
  }
  t.capacity = grown;
}

void FinishOnTheFlyIndex(VideoStream* s) {
  if (!Building(s)) return;
  IndexTable& t = s->index;
  if (t.entryCount > 0 && t.firstFrame[t.entryCount - 1] == 0) t.firstFrame[t.entryCount - 1] = s->pictureCount;
  t.indexed = 1;
  t.frameCount = s->pictureCount;
  t.streamType = s->streamType;
  t.width = s->storeWidth;
  t.height = s->storeHeight;
  t.chromaFormat = s->chromaFormat >= 1 && s->chromaFormat <= 3 ? s->chromaFormat : 0;
  // The time reached after the last picture, as the full index scan enters it
  // (display order keeps no running time: there the pictures give it).
  t.duration = float(s->pictureCount * s->framePeriod);
  t.bitRate = int32_t(s->bitRate);
  // With fewer than two entries there is no gap to measure, so the whole length stands. Otherwise
  // the widest gap counts: first frames 1, 13 and 28 give 15.
  int32_t spacing = t.frameCount;
  if (t.entryCount >= 2) {
    spacing = 0;
    for (int32_t i = 1; i < t.entryCount; ++i) {
      const int32_t d = t.firstFrame[i] - t.firstFrame[i - 1];
      if (d > spacing) spacing = d;
    }
  }
  t.maxEntrySpacing = spacing;
  t.prescan = 0;
}

}  // namespace orv
