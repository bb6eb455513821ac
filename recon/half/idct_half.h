// Reduced inverse DCTs of the half scale: one 8x8 coefficient block in, one
// 4x4 block of the half-size picture (or of its residual) out.
//
// All kernels are the integer AAN flow of the full scale (block/idct_flow.h)
// with the reduction folded in: the vertical pass keeps four of its eight
// lines, each the rounded mean of two lines of one field, and the horizontal
// pass runs four times and pairs neighbouring columns. How the lines are
// paired depends on what the block holds:
//
//   frame rows  a frame-DCT block of a frame picture: lines 0/2, 1/3, 4/6,
//               5/7 (each pair from one field, so the reduced block keeps
//               the interlaced line order)
//   field rows  a block holding the lines of one field (field DCT, and every
//               block of a field picture): lines 0/1, 2/3, 4/5, 6/7
//
// Input is the parser's prescaled form (2 x F x a(u) x a(v), transposed:
// index 8u + v). The low-frequency kernels read only u, v < 4, with the
// four-input flow of the full scale, and are used when the parser says the
// block has nothing else.
//
// Column pairing: the horizontal pass yields d0..d7, and output column c is
// made from (d0, d1), (d3, d2), (d4, d5), (d7, d6) in that order as (first,
// second): put kernels store clamp((clamp(first) + second + 1) >> 1), the
// residual kernels (int16(first) + second + 1) >> 1 as int16. All sums wrap
// in 32 bits, as the fixed-point flow does.
#pragma once

#include <cstdint>

#include "recon/reduced_idct_kernels.h"

namespace orv {

// Put kernels: 4 rows of 4 samples, rows `pitch` bytes apart. Luma kernels
// write bytes 0..3 of a row, chroma kernels bytes 0, 2, 4, 6 (one component
// of the interleaved CbCr plane) and leave the odd bytes alone. Return 0.
using HalfPutKernelFn = int (*)(const int16_t* coefficients, uint8_t* destination, int32_t pitch);

// Residual kernels: `block` is the coefficient address with bit 0 set for a
// block of an interleaved field-DCT pair (see IdctBlockAddress): groups 16
// values apart and the four output rows 8 values apart instead of 8 and 4.
using HalfResidualKernelFn = void (*)(uintptr_t block, int16_t* residual);

int IdctPutLumaFrameRows_Half(const int16_t* coefficients, uint8_t* destination, int32_t pitch);
int IdctPutLumaLowFrameRows_Half(const int16_t* coefficients, uint8_t* destination, int32_t pitch);
int IdctPutLumaFieldRows_Half(const int16_t* coefficients, uint8_t* destination, int32_t pitch);
int IdctPutLumaLowFieldRows_Half(const int16_t* coefficients, uint8_t* destination, int32_t pitch);
int IdctPutChromaFrameRows_Half(const int16_t* coefficients, uint8_t* destination, int32_t pitch);
int IdctPutChromaLowFrameRows_Half(const int16_t* coefficients, uint8_t* destination, int32_t pitch);
int IdctPutChromaFieldRows_Half(const int16_t* coefficients, uint8_t* destination, int32_t pitch);
int IdctPutChromaLowFieldRows_Half(const int16_t* coefficients, uint8_t* destination, int32_t pitch);

void IdctResidualFrameRows_Half(uintptr_t block, int16_t* residual);
void IdctResidualLowFrameRows_Half(uintptr_t block, int16_t* residual);
void IdctResidualFieldRows_Half(uintptr_t block, int16_t* residual);
void IdctResidualLowFieldRows_Half(uintptr_t block, int16_t* residual);

// Index: bit 0 low-frequency block, bit 1 field rows, bit 2 (put only) chroma.
extern const HalfPutKernelFn HalfIntraKernels[8];
extern const HalfResidualKernelFn HalfInterKernels[4];

// A block that holds only its DC value gives rnd(2 x DC, 5) at every
// position of both passes, whatever the line pairing (every product is a
// product of zero, every mean that of two equal values), and the column
// pairs keep it: these kernels store that value (clamped for the puts) and
// read nothing but the DC, which is only right when every other value is 0.
int IdctPutLumaDc_Half(const int16_t* coefficients, uint8_t* destination, int32_t pitch);
int IdctPutChromaDc_Half(const int16_t* coefficients, uint8_t* destination, int32_t pitch);
void IdctResidualDc_Half(uintptr_t block, int16_t* residual);

// The kernels of one instruction-set level, indexed as the tables above.
using HalfIdctKernels = ReducedIdctKernels<HalfPutKernelFn, HalfResidualKernelFn>;

const HalfIdctKernels& HalfIdctKernelsPortable();
const HalfIdctKernels& HalfIdctKernelsSse2();
const HalfIdctKernels& HalfIdctKernelsAvx2();  // only where the processor has AVX2
// The best table this processor runs, chosen when the library loads.
extern const HalfIdctKernels* const ProcessorHalfIdctKernels;

// The same transforms over true coefficients F (the form the block layer
// leaves in the callback record while a user callback is installed), scaled
// on the way in exactly as the full scale's prescaling transforms do.
// Coefficient groups are 8 values apart.
void IdctPrescalePut_Half(const int16_t* coefficients, uint8_t* destination, int32_t pitch, bool fieldRows,
                          bool chroma);
// Output rows `rowStride` values apart.
void IdctPrescaleResidual_Half(const int16_t* coefficients, int16_t* residual, int rowStride, bool fieldRows);

}  // namespace orv
