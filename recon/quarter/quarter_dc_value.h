// The value a DC-only block gives at every position of the quarter scale
// (before the clamp of a put or the cut of a residual): the mean of four
// equal values of the half-size flow, rnd(2 x DC, 5), in the flows' wrapping
// 32-bit arithmetic.
//
// Internal linkage only (see block/idct_flow.h).
#pragma once

#include <cstdint>

#include "block/idct_flow.h"

namespace orv {
namespace {

ORV_IDCT_INLINE int32_t QuarterDcValue(const int16_t* coefficients) {
  const uint32_t dc = static_cast<uint32_t>(int32_t{coefficients[0]}) * 8u;
  return static_cast<int32_t>(RoundShift<5, uint32_t, int32_t>(dc) + 2u) >> 2;
}

}  // namespace
}  // namespace orv
