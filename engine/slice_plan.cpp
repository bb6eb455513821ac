#include "engine/slice_plan.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/bit_reader.h"
#include "engine/slice_header.h"
#include "engine/slice_layer.h"
#include "engine/video_stream.h"
#include "engine/vlc_tables.h"
#include "frame/aligned_alloc.h"

namespace orv {
namespace {

constexpr int32_t kNoSlice = -1;
constexpr int kMacroblockEscape = -1;

// The address of the slice's first macroblock as the slice layer will read
// it (stuffing, escapes), or -1 when the slice ends before one: at its end
// code, an invalid increment or an address outside the picture.
int32_t FirstMacroblockAddress(SliceContext* c, bool mpeg1, int32_t count) {
  BitReader* r = &c->reader;
  if (PeekBits(r, 23) == 0) return -1;
  if (mpeg1) {
    while (PeekBits(r, kMacroblockStuffingLength) == kMacroblockStuffingCode) SkipBits(r, kMacroblockStuffingLength);
  }
  int64_t increment = 0;
  for (;;) {
    const int value = ReadVlcNoJump(r, MacroblockAddressIncrementVlc);
    if (value == kVlcInvalid) return -1;
    if (value != kMacroblockEscape) {
      increment += value;
      break;
    }
    increment += 33;
    if (increment > count) return -1;
  }
  const int64_t address = int64_t(c->macroblock.previousMacroblockAddress) + increment;
  return address >= 0 && address < count ? int32_t(address) : -1;
}

// The span of slice i: its row (MPEG-2), or its first macroblock with the
// end left open (MPEG-1, closed by SpanMpeg1Ends).
void SpanOfSlice(VideoStream* stream, SlicePlan* plan, int32_t i, int32_t count, int32_t perRow) {
  SliceContext* c = &plan->scratch;
  plan->firstAddress[i] = 0;
  plan->lastAddress[i] = -1;
  if (!ParseSliceHeader(c)) return;
  if (stream->streamType == 2) {
    const int64_t first = int64_t(c->macroblock.previousMacroblockAddress) + 1;
    if (first < 0 || first >= count) return;
    plan->firstAddress[i] = int32_t(first);
    plan->lastAddress[i] = int32_t(std::min<int64_t>(first + perRow - 1, count - 1));
    return;
  }
  const int32_t first = FirstMacroblockAddress(c, true, count);
  if (first < 0) return;
  plan->firstAddress[i] = first;
  plan->lastAddress[i] = count - 1;
}

// MPEG-1: a slice ends before the first macroblock of the next slice that
// has one, when that lies after its own first; otherwise (slices out of
// order) its end stays open and the grouping orders it with the others.
void SpanMpeg1Ends(SlicePlan* plan, int32_t slices) {
  int32_t nextFirst = -1;
  for (int32_t i = slices - 1; i >= 0; --i) {
    if (plan->lastAddress[i] < plan->firstAddress[i]) continue;
    if (nextFirst > plan->firstAddress[i]) plan->lastAddress[i] = nextFirst - 1;
    nextFirst = plan->firstAddress[i];
  }
}

// Groups the slices with overlapping spans and hands each group to the
// worker of its first slice; slices that write nothing keep their own.
void AssignWorkers(SlicePlan* plan, int32_t slices, int32_t workers) {
  int32_t used = 0;
  bool sorted = true;
  for (int32_t i = 0; i < slices; ++i) {
    plan->group[i] = kNoSlice;
    if (plan->lastAddress[i] < plan->firstAddress[i]) continue;
    if (used > 0 && plan->firstAddress[plan->order[used - 1]] > plan->firstAddress[i]) sorted = false;
    plan->order[used++] = i;
  }
  if (!sorted) {
    std::stable_sort(plan->order, plan->order + used,
                     [plan](int32_t a, int32_t b) { return plan->firstAddress[a] < plan->firstAddress[b]; });
  }
  int32_t groups = 0;
  int32_t groupEnd = -1;
  for (int32_t k = 0; k < used; ++k) {
    const int32_t i = plan->order[k];
    if (groups == 0 || plan->firstAddress[i] > groupEnd) {
      plan->groupFirstSlice[groups++] = i;
      groupEnd = plan->lastAddress[i];
    } else {
      groupEnd = std::max(groupEnd, plan->lastAddress[i]);
      plan->groupFirstSlice[groups - 1] = std::min(plan->groupFirstSlice[groups - 1], i);
    }
    plan->group[i] = groups - 1;
  }

  for (int32_t k = 0; k < workers; ++k) plan->headOfWorker[k] = kNoSlice;
  for (int32_t i = slices - 1; i >= 0; --i) {
    const int32_t leader = plan->group[i] == kNoSlice ? i : plan->groupFirstSlice[plan->group[i]];
    const int32_t worker = leader % workers;
    plan->nextOfWorker[i] = plan->headOfWorker[worker];
    plan->headOfWorker[worker] = i;
  }
}

}  // namespace

SlicePlan* CreateSlicePlan() {
  auto* plan = static_cast<SlicePlan*>(AllocAligned(sizeof(SlicePlan), alignof(SlicePlan)));
  if (plan == nullptr) return nullptr;
  std::memset(static_cast<void*>(plan), 0, sizeof(SlicePlan));
  return plan;
}

void FreeSlicePlan(SlicePlan* plan) {
  if (plan == nullptr) return;
  std::free(plan->decodedMap);
  FreeAligned(plan);
}

void PlanPictureSlices(VideoStream* stream, const BitReader& reader, int32_t sliceCount, int32_t workers,
                       SlicePlan* plan) {
  const ChunkBuffer* chunk = reader.chunk;
  const int32_t slices = std::clamp<int32_t>(sliceCount, 0, ChunkMaxStartCodes);
  const int32_t count = PictureMacroblockCount(stream);
  const int32_t perRow = stream->mbGridWidth / 2;
  SliceContext* c = &plan->scratch;
  c->stream = stream;
  for (int32_t i = 0; i < slices; ++i) {
    c->reader = reader;
    c->reader.eventRecord = nullptr;
    SetByteOffset(&c->reader, chunk->offsets[chunk->firstSlice + i]);
    SpanOfSlice(stream, plan, i, count, perRow);
  }
  if (stream->streamType != 2) SpanMpeg1Ends(plan, slices);
  AssignWorkers(plan, slices, std::clamp<int32_t>(workers, 1, kMaxPlanWorkers));
}

uint8_t* ClearedDecodedMap(SlicePlan* plan, int32_t count) {
  if (count <= 0) return nullptr;
  if (count > plan->decodedCapacity) {
    auto* grown = static_cast<uint8_t*>(std::realloc(plan->decodedMap, size_t(count)));
    if (grown == nullptr) return nullptr;
    plan->decodedMap = grown;
    plan->decodedCapacity = count;
  }
  std::memset(plan->decodedMap, 0, size_t(count));
  return plan->decodedMap;
}

}  // namespace orv
