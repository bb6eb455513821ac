// The residual of the skipped macroblocks of B pictures at the scales that
// never write their residual area in place (full and eighth).
#pragma once

#include <cstdint>

namespace orv {

// 12 blocks of 64 zero values, shared and only read.
alignas(32) inline const int16_t ZeroResidualBlock[12 * 64] = {};

}  // namespace orv
