// Which worker decodes which slice of a picture, and the macroblocks each
// slice may write.
//
// Slices of one picture are decoded in parallel and write into the same
// picture, so two slices on different workers must never reach the same
// macroblock, whatever the stream holds. Before the workers start, every
// slice gets its span of addresses:
//   - MPEG-2: the macroblock row its start code names (a slice never leaves
//     its row; an address past the row ends it);
//   - MPEG-1, whose slices may run over several rows: from its first
//     macroblock up to the first macroblock of the next slice (a sound
//     stream's slices follow each other in address order).
// Slices whose spans overlap (a damaged start code naming another slice's
// row, several slices in one row, slices out of order) form one group that
// a single worker decodes in stream order; separate groups go to the
// workers as worker k of n takes slices k, k + n, ..., by the group's first
// slice. The picture is then the same at every thread count: each
// macroblock is written only by the slices of one group, in stream order,
// as one worker would write it.
//
// The plan also holds the map of decoded macroblocks that the slice layer
// fills (SliceContext.decodedMap), from which the dispatch gives undecoded
// macroblocks their content (engine/undecoded_fill.h).
#pragma once

#include <cstdint>

#include "engine/slice_context.h"
#include "orvvid.h"

namespace orv {

inline constexpr int32_t kMaxPlanWorkers = 64;

struct alignas(32) SlicePlan {
  // Per slice of the chunk (index i from the chunk's first slice): the
  // addresses it may write (last < first: none) and the next slice of the
  // same worker (-1: none).
  int32_t firstAddress[ChunkMaxStartCodes];
  int32_t lastAddress[ChunkMaxStartCodes];
  int32_t nextOfWorker[ChunkMaxStartCodes];
  int32_t headOfWorker[kMaxPlanWorkers];  // first slice of each worker, -1: none
  // Working rows of the grouping.
  int32_t order[ChunkMaxStartCodes];
  int32_t group[ChunkMaxStartCodes];
  int32_t groupFirstSlice[ChunkMaxStartCodes];
  // Map of decoded macroblocks, grown with the picture (never per picture).
  uint8_t* decodedMap;
  int32_t decodedCapacity;
  // A context in which the slice headers are read ahead; never a worker's.
  SliceContext scratch;
};

// Makes an empty plan; NULL when out of memory. FreeSlicePlan takes NULL.
SlicePlan* CreateSlicePlan();
void FreeSlicePlan(SlicePlan* plan);

// Plans the `sliceCount` slices of the chunk of `reader` (the run checked by
// the dispatch) for `workers` workers, reading their headers with the
// stream's current picture parameters.
void PlanPictureSlices(VideoStream* stream, const BitReader& reader, int32_t sliceCount, int32_t workers,
                       SlicePlan* plan);

// A zeroed map of `count` macroblocks, or NULL when it cannot be had.
uint8_t* ClearedDecodedMap(SlicePlan* plan, int32_t count);

}  // namespace orv
