#include "file_source/chunk_plan.h"

#include <algorithm>
#include <cstring>

namespace orv_tools {

namespace {

// The first contiguous run of slice entries of `list` (indices into `map`).
void FindSliceRun(const StartCodeMap& map, const std::vector<uint32_t>& list, size_t* first, size_t* count) {
  *first = 0;
  *count = 0;
  size_t i = 0;
  while (i < list.size() && !IsSliceCode(map.codes[list[i]])) ++i;
  if (i == list.size()) return;
  *first = i;
  while (i < list.size() && IsSliceCode(map.codes[list[i]])) ++i;
  *count = i - *first;
}

// Leaves entries out until `list` has at most maxEntries (see PlanChunk).
uint32_t CapEntries(const StartCodeMap& map, std::vector<uint32_t>& list, size_t maxEntries) {
  if (list.size() <= maxEntries) return 0;
  const size_t original = list.size();
  size_t runFirst, runCount;
  FindSliceRun(map, list, &runFirst, &runCount);
  std::vector<bool> keep(list.size(), true);
  size_t excess = list.size() - maxEntries;
  // 1. Slices outside the run, latest first.
  for (size_t i = list.size(); i-- > 0 && excess > 0;) {
    const bool inRun = i >= runFirst && i < runFirst + runCount;
    if (!inRun && IsSliceCode(map.codes[list[i]])) {
      keep[i] = false;
      --excess;
    }
  }
  // 2. The run's last slices, keeping its first.
  for (size_t i = runFirst + runCount; i-- > runFirst + 1 && excess > 0;) {
    keep[i] = false;
    --excess;
  }
  std::vector<uint32_t> kept;
  kept.reserve(maxEntries);
  for (size_t i = 0; i < list.size(); ++i)
    if (keep[i]) kept.push_back(list[i]);
  // 3. Still too many (a chunk of thousands of non-slice codes): the first
  // maxEntries - 1 and the last, which ends the chunk.
  if (kept.size() > maxEntries) {
    const uint32_t last = kept.back();
    kept.resize(maxEntries > 0 ? maxEntries - 1 : 0);
    if (maxEntries > 0) kept.push_back(last);
  }
  list.swap(kept);
  return static_cast<uint32_t>(original - list.size());
}

}  // namespace

ChunkPlan PlanChunk(const StartCodeMap& map, uint64_t streamSize, uint64_t begin, size_t maxEntries) {
  ChunkPlan plan;
  plan.begin = std::min(begin, streamSize);
  plan.end = streamSize;
  // Entries: every start code that lies wholly in [begin, end), up to and
  // including the first picture start code.
  for (size_t i = map.FirstAtOrAfter(plan.begin); i < map.size(); ++i) {
    if (uint64_t{map.offsets[i]} + 4 > streamSize) break;
    plan.entries.push_back(static_cast<uint32_t>(i));
    if (map.codes[i] == CodePicture) {
      plan.end = uint64_t{map.offsets[i]} + 4;
      plan.endsWithPicture = true;
      break;
    }
  }
  // A chunk that runs to the end of the stream and does not end with a whole
  // start code gets zero padding, so its last unit is terminated.
  const bool endsWithCode =
      !plan.entries.empty() && uint64_t{map.offsets[plan.entries.back()]} + 4 == plan.end;
  if (plan.end == streamSize && !endsWithCode && plan.end > plan.begin) plan.padding = kEndPadding;

  plan.droppedEntries = CapEntries(map, plan.entries, maxEntries);
  size_t runFirst, runCount;
  FindSliceRun(map, plan.entries, &runFirst, &runCount);
  if (runCount > 0) {
    plan.firstSlice = static_cast<int32_t>(runFirst);
    plan.sliceCount = static_cast<int32_t>(runCount);
    plan.lastSlice = static_cast<int32_t>(runFirst + runCount - 1);
  }
  return plan;
}

int FillChunk(const uint8_t* stream, const StartCodeMap& map, const ChunkPlan& plan, double time,
              ChunkBuffer* chunk, int* bytes) {
  if (chunk == nullptr || bytes == nullptr) return ErrInvalidArgument;
  *bytes = 0;
  const uint64_t total = plan.Bytes();
  const int32_t filled = chunk->filled;
  const int32_t capacity = chunk->capacity;
  if (filled < 0 || uint64_t(filled) > total || capacity < 0 || (capacity > 0 && chunk->data == nullptr))
    return ErrInvalidArgument;

  // Copy stream bytes [begin + filled, ...) and then the padding zeros, as
  // far as the buffer has room.
  const uint64_t room = capacity > filled ? uint64_t(capacity - filled) : 0;
  const uint64_t want = total - uint64_t(filled);
  const uint64_t give = std::min(room, want);
  const uint64_t streamBytes = plan.end - plan.begin;
  uint64_t at = uint64_t(filled);
  if (give > 0) {
    uint8_t* out = chunk->data + filled;
    const uint64_t fromStream = at < streamBytes ? std::min(give, streamBytes - at) : 0;
    if (fromStream > 0) std::memcpy(out, stream + plan.begin + at, fromStream);
    if (give > fromStream) std::memset(out + fromStream, 0, give - fromStream);
    at += give;
  }
  *bytes = static_cast<int>(give);

  if (at < total) {
    // Partial answer: the list comes with the chunk's last part.
    chunk->count = 0;
    chunk->firstSlice = 0;
    chunk->lastSlice = -1;
    chunk->sliceCount = 0;
    chunk->time = -1.0;
    return ErrBufferTooSmall;
  }

  const size_t n = std::min<size_t>(plan.entries.size(), ChunkMaxStartCodes);
  for (size_t i = 0; i < n; ++i) {
    const uint32_t index = plan.entries[i];
    chunk->codes[i] = 0x100u + map.codes[index];
    chunk->offsets[i] = static_cast<uint32_t>(uint64_t{map.offsets[index]} - plan.begin);
  }
  chunk->count = static_cast<int32_t>(n);
  chunk->firstSlice = plan.firstSlice;
  chunk->lastSlice = plan.lastSlice;
  chunk->sliceCount = plan.sliceCount;
  chunk->time = time;
  return 0;
}

}  // namespace orv_tools
