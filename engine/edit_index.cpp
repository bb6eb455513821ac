// The Edit records: the record rule, growth, finishing and on-the-fly building.
#include "engine/edit_index.h"

#include <cstring>

#include "platform/allocation.h"

namespace orv {

namespace {

bool HasEditArrays(const IndexTable* table) {
  return table->editCapacity > 0 && table->editPictureType != nullptr && table->editDisplayOrder != nullptr &&
         table->editRestartPicture != nullptr;
}

// Grows one array from oldCount to newCount elements, zeroing the new part.
// NULL (the old block kept) on failure.
int32_t* GrowEditArray(int32_t* block, int32_t oldCount, int32_t newCount) {
  auto* grown = static_cast<int32_t*>(ResizeMemory(block, size_t(newCount) * sizeof(int32_t)));
  if (grown == nullptr) return nullptr;
  std::memset(grown + oldCount, 0, size_t(newCount - oldCount) * sizeof(int32_t));
  return grown;
}

// Room for index `needed` + 1 in all three arrays.
bool EnsureEditRoom(IndexTable* table, int32_t needed) {
  int32_t capacity = table->editCapacity;
  while (needed + 1 >= capacity) {
    if (capacity > INT32_MAX / 2) return false;
    capacity *= 2;
  }
  if (capacity == table->editCapacity) return true;
  const int32_t old = table->editCapacity;
  // Each array is replaced as soon as it has grown, so a failure part-way
  // leaves some arrays larger than editCapacity, which is harmless.
  int32_t* type = GrowEditArray(table->editPictureType, old, capacity);
  if (type == nullptr) return false;
  table->editPictureType = type;
  int32_t* order = GrowEditArray(table->editDisplayOrder, old, capacity);
  if (order == nullptr) return false;
  table->editDisplayOrder = order;
  int32_t* restart = GrowEditArray(table->editRestartPicture, old, capacity);
  if (restart == nullptr) return false;
  table->editRestartPicture = restart;
  table->editCapacity = capacity;
  return true;
}

// Fills the next display place with `decodeNumber`.
void TakeDisplayPlace(IndexTable* table, int32_t decodeNumber) {
  const int32_t place = table->editFrameCount + 1;
  // Places never outnumber the pictures recorded, so the room for the
  // decode number holds the place as well.
  if (place <= 0 || place >= table->editCapacity) return;
  table->editDisplayOrder[place] = decodeNumber;
  table->editFrameCount = place;
}

}  // namespace

int StartEditArrays(IndexTable* table) {
  ReleaseEditArrays(table);
  table->editPictureType = static_cast<int32_t*>(AllocZeroed(size_t(kEditInitialCapacity), sizeof(int32_t)));
  table->editDisplayOrder = static_cast<int32_t*>(AllocZeroed(size_t(kEditInitialCapacity), sizeof(int32_t)));
  table->editRestartPicture = static_cast<int32_t*>(AllocZeroed(size_t(kEditInitialCapacity), sizeof(int32_t)));
  if (table->editPictureType == nullptr || table->editDisplayOrder == nullptr ||
      table->editRestartPicture == nullptr) {
    ReleaseEditArrays(table);
    return ErrNoMemory;
  }
  table->editCapacity = kEditInitialCapacity;
  return 0;
}

int RecordEditPicture(IndexTable* table, int32_t decodeNumber, int codingType, bool closedGop) {
  if (!HasEditArrays(table) || decodeNumber < 1) return 0;
  if (!EnsureEditRoom(table, decodeNumber)) {
    // Records with a gap would send jumps to wrong pictures: without room
    // the Edit part is dropped whole, and Edit jumps answer ErrNotIndexed.
    ReleaseEditArrays(table);
    return ErrNoMemory;
  }
  const int32_t d = decodeNumber;
  // A B picture is shown right after it is decoded; an I or P picture only
  // when the next I or P picture arrives.
  if (codingType == 1 || codingType == 2) {
    if (d > 1 && table->pendingAnchor > 0) TakeDisplayPlace(table, table->pendingAnchor);
    table->pendingAnchor = d;
  } else if (codingType == 3) {
    TakeDisplayPlace(table, d);
  }
  table->editPictureType[d] = codingType;
  switch (codingType) {
    case 1:
      table->previousIntra = table->latestIntra;
      table->latestIntra = d;
      // The I picture of an open GOP is restarted from the I picture before,
      // so that the leading B pictures in front of it come out right too.
      table->editRestartPicture[d] = closedGop ? d : table->previousIntra;
      break;
    case 2:
      table->previousIntra = table->latestIntra;
      table->editRestartPicture[d] = table->latestIntra;
      break;
    case 3:
      // The leading B pictures of an open GOP need the previous GOP's pictures.
      table->editRestartPicture[d] = closedGop ? table->latestIntra : table->previousIntra;
      break;
    default:
      break;
  }
  if (d > table->binFrameCount) table->binFrameCount = d;
  return 0;
}

void FinishEditRecords(IndexTable* table) {
  if (!HasEditArrays(table) || table->pendingAnchor <= 0) return;
  TakeDisplayPlace(table, table->pendingAnchor);
  table->pendingAnchor = 0;
}

// --- On the fly -----------------------------------------------------------------------

void StartEditPrescan(VideoStream* stream) {
  IndexTable* table = &stream->index;
  const bool fresh = table->indexed == 0 && table->prescan == 1 && table->capacity == 0;
  if (!fresh) return;
  if (StartPrescanIndex(stream, kIndexEditInitialCapacity) != 0) return;
  // A stopped Edit scan cannot go on in a table built anew.
  FreeEditScanState(stream);
  if (StartEditArrays(table) != 0) return;  // the plain entries are still built
}

void RecordEditPrescanPicture(VideoStream* stream) {
  // Right after the plain recording: only a picture it has just recorded
  // (the frontier), and only once.
  if (!PrescanAtFrontier(stream) || !stream->index.pictureFresh || stream->index.binFrameCount >= stream->pictureCount) {
    return;
  }
  RecordEditPicture(&stream->index, stream->pictureCount, stream->pictureCodingType,
                    stream->groupOfPictures.closedGop != 0);
}

void FinishEditPrescan(VideoStream* stream) {
  if (!PrescanAtFrontier(stream) || stream->pictureCount <= 0) return;
  FinishEditRecords(&stream->index);
}

}  // namespace orv
