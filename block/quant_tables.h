// Quantiser scale: quantiser_scale_code to the scale qs.
//
// Indexed [q_scale_type][quantiser_scale_code]. Row 0 is the linear scale
// 2 x code; row 1 the non-linear scale of MPEG-2. MPEG-1 streams always use
// row 0, which makes the MPEG-2 dequantisation formulas give MPEG-1 values.
#pragma once

#include <cstdint>

namespace orv {

extern const uint8_t QuantiserScaleTable[2][32];

}  // namespace orv
