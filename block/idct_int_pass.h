// The two passes of the portable integer transforms, one lane at a time,
// shared by the full-scale kernels and the reduced ones of the half and
// quarter scales, which differ only in what they keep of each pass.
// Internal linkage only (see block/idct_flow.h).
#pragma once

#include <cstdint>

#include "block/idct_flow.h"
#include "block/idct_tables.h"

namespace orv {
namespace {

// Horizontal (and vertical) frequencies a transform of `kind` reads.
template <IdctInput kind>
inline constexpr int kIdctInputSize = kind == IdctInput::PrescaledLow ? 4 : 8;

// First pass, vertical: one flow per horizontal frequency u over its
// vertical frequencies, group u starting at u x groupStride;
// keep(u, x) receives the eight lines of frequency u.
template <IdctInput kind, class Keep>
ORV_IDCT_INLINE void IntFirstPass(const int16_t* in, int groupStride, Keep&& keep) {
  constexpr int size = kIdctInputSize<kind>;
  ORV_IDCT_UNROLL
  for (int u = 0; u < size; ++u) {
    uint32_t x[8] = {};
    ORV_IDCT_UNROLL
    for (int v = 0; v < size; ++v) {
      const uint32_t c = static_cast<uint32_t>(static_cast<int32_t>(in[u * groupStride + v]));
      if constexpr (kind == IdctInput::True) {
        x[v] = RoundShift<12, uint32_t, int32_t>(c * static_cast<uint32_t>(IdctAanScale[8 * u + v]));
      } else {
        x[v] = c * 2u;
      }
    }
    IntFlowFor<kind == IdctInput::PrescaledLow, uint32_t, int32_t, PlainMultiply>(x);
    keep(u, x);
  }
}

// Second pass, horizontal, over one row of the first pass's output: x holds
// its eight positions on return.
template <IdctInput kind>
ORV_IDCT_INLINE void IntSecondPass(const uint32_t (&row)[8], uint32_t (&x)[8]) {
  constexpr int size = kIdctInputSize<kind>;
  ORV_IDCT_UNROLL
  for (int u = 0; u < 8; ++u) x[u] = u < size ? row[u] : 0u;
  IntFlowFor<kind == IdctInput::PrescaledLow, uint32_t, int32_t, PlainMultiply>(x);
}

}  // namespace
}  // namespace orv
