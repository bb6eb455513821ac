// Full-scale floating-point inverse DCT (precision 1).
//
// The AAN flow in single precision over true dequantised coefficients F
// (64 int16 in transposed order, index 8u + v): each input is multiplied by
// its prescale factor, two passes of the flow follow, and the result is
// scaled by 1/16 and rounded to the nearest integer (exact halves upward).
// A block whose only coefficient is the DC value F gives F / 8 everywhere.
// Built without floating-point contraction, so results do not depend on the
// compiler or on the kernel version.
#pragma once

#include <cstdint>

#include "block/idct_functions.h"

namespace orv {

// 8 x 8 bytes clamped to 0..255, rows `pitch` bytes apart.
void IdctFloatPutLuma(const int16_t* coefficients, uint8_t* destination, int pitch);
// As above, sample x of a row at byte 2x; the bytes in between keep their values.
void IdctFloatPutChroma(const int16_t* coefficients, uint8_t* destination, int pitch);
// In place, int16 residual out; `block` from IdctBlockAddress.
void IdctFloatInPlace(uintptr_t block);
// 64 consecutive coefficients to a residual `pitch` values apart.
void IdctFloatToResidual(const int16_t* coefficients, int16_t* destination, int pitch);

namespace portable {
void IdctFloatPutLuma(const int16_t* coefficients, uint8_t* destination, int pitch);
void IdctFloatPutChroma(const int16_t* coefficients, uint8_t* destination, int pitch);
void IdctFloatInPlace(uintptr_t block);
void IdctFloatToResidual(const int16_t* coefficients, int16_t* destination, int pitch);
}  // namespace portable

}  // namespace orv
