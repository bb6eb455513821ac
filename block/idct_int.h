// Full-scale integer inverse DCTs (the default precision).
//
// A fixed-point AAN flow: the coefficient parser has already multiplied the
// AAN scale factors into the coefficients (2 x F x a(u) x a(v)), so the
// transform only adds, subtracts and multiplies by five constants, with every
// product rounded half away from zero. Coefficients are 64 int16 in transposed
// order (index 8u + v, u horizontal, v vertical frequency). A block whose only
// coefficient is the DC value F gives F / 8 everywhere.
//
// The transform is deliberately kept exactly as defined: no saturation of the
// 32-bit intermediates (extreme inputs wrap), no mismatch control.
//
// The entry points below call the kernels of GetIdctFunctions(); the
// orv::portable versions are the reference twins of the vector kernels.
#pragma once

#include <cstdint>

#include "block/idct_functions.h"

namespace orv {

// Put: prescaled input, 8 x 8 bytes clamped to 0..255, rows `pitch` bytes apart.
void IdctPutLuma_Full(const int16_t* coefficients, uint8_t* destination, int pitch);
// As above, reading only the top-left 4 x 4 coefficients (others count as zero).
void IdctPutLumaLow_Full(const int16_t* coefficients, uint8_t* destination, int pitch);
// As IdctPutLuma_Full over true coefficients F.
void IdctPrescalePutLuma_Full(const int16_t* coefficients, uint8_t* destination, int pitch);
// Chroma puts: sample x of a row goes to byte 2x (one component of the
// interleaved CbCr plane); the bytes in between keep their values.
void IdctPutChroma_Full(const int16_t* coefficients, uint8_t* destination, int pitch);
void IdctPutChromaLow_Full(const int16_t* coefficients, uint8_t* destination, int pitch);
void IdctPrescalePutChroma_Full(const int16_t* coefficients, uint8_t* destination, int pitch);
// In place, residual out (int16, unclamped); `block` from IdctBlockAddress.
void IdctResidual_Full(uintptr_t block);
void IdctResidualLow_Full(uintptr_t block);
// True coefficients (64 consecutive values) to a residual `pitch` values apart.
void IdctPrescaleResidual_Full(const int16_t* coefficients, int16_t* destination, int pitch);

namespace portable {
void IdctPutLuma_Full(const int16_t* coefficients, uint8_t* destination, int pitch);
void IdctPutLumaLow_Full(const int16_t* coefficients, uint8_t* destination, int pitch);
void IdctPrescalePutLuma_Full(const int16_t* coefficients, uint8_t* destination, int pitch);
void IdctPutChroma_Full(const int16_t* coefficients, uint8_t* destination, int pitch);
void IdctPutChromaLow_Full(const int16_t* coefficients, uint8_t* destination, int pitch);
void IdctPrescalePutChroma_Full(const int16_t* coefficients, uint8_t* destination, int pitch);
void IdctResidual_Full(uintptr_t block);
void IdctResidualLow_Full(uintptr_t block);
void IdctPrescaleResidual_Full(const int16_t* coefficients, int16_t* destination, int pitch);
void IdctPutLumaDcOnly_Full(const int16_t* coefficients, uint8_t* destination, int pitch);
void IdctResidualDcOnly_Full(uintptr_t block);
void IdctPutChromaPair_Full(const int16_t* cb, const int16_t* cr, uint8_t* destination, int pitch, unsigned kinds);
}  // namespace portable

}  // namespace orv
