// Reduced inverse DCTs of the quarter scale: one 8x8 block becomes 2x2.
//
// Each kernel runs the fixed-point AAN transform of the half scale in two
// passes and folds the reduction into them: the vertical pass keeps two
// means of four lines per horizontal frequency, the horizontal pass sums
// four outputs, descales once (rnd(s, 5)) and averages ((v + 2) >> 2).
// Only the final sample is clamped (put kernels) or cut to 16 bits
// (residual kernels).
//
// Row grouping, because the quarter picture keeps the field structure:
//   frame rows  the even lines and the odd lines of the block (the two
//               fields of a frame-DCT block of a frame picture)
//   field rows  lines 0-3 and lines 4-7 (a block whose lines are all of one
//               field: field DCT, or any block of a field picture)
// Columns are always 0-3 and 4-7.
//
// Input is prescaled (2 x F x a(u) x a(v), transposed, as ParseBlocks leaves
// it); the low kernels read only the top-left 4x4 values. The "True" entry
// points take true coefficients F (the callback path, where the reporting
// parser leaves F in the event record) and prescale them first, as the
// full-scale prescaling transforms do.
#pragma once

#include <cstdint>

#include "recon/reduced_idct_kernels.h"

namespace orv {

// Put kernels: two rows of two samples, `pitch` bytes apart. Luma samples go
// to bytes 0 and 1, chroma samples to bytes 0 and 2 (one component of the
// interleaved plane; bytes 1 and 3 are not touched).
using QuarterPutFn = void (*)(const int16_t* coefficients, uint8_t* destination, int pitch);
// Residual kernels: the block address with the field-DCT interleave flag in
// bit 0 (groups 16 values apart instead of 8); two rows of two values, the
// second row 2 values after the first, or 4 with the flag.
using QuarterResidualFn = void (*)(uintptr_t coefficients, int16_t* residual);

void IdctPutLumaFrameRows_Quarter(const int16_t* coefficients, uint8_t* destination, int pitch);
void IdctPutLumaLowFrameRows_Quarter(const int16_t* coefficients, uint8_t* destination, int pitch);
void IdctPutLumaFieldRows_Quarter(const int16_t* coefficients, uint8_t* destination, int pitch);
void IdctPutLumaLowFieldRows_Quarter(const int16_t* coefficients, uint8_t* destination, int pitch);
void IdctPutChromaFrameRows_Quarter(const int16_t* coefficients, uint8_t* destination, int pitch);
void IdctPutChromaLowFrameRows_Quarter(const int16_t* coefficients, uint8_t* destination, int pitch);
void IdctPutChromaFieldRows_Quarter(const int16_t* coefficients, uint8_t* destination, int pitch);
void IdctPutChromaLowFieldRows_Quarter(const int16_t* coefficients, uint8_t* destination, int pitch);

void IdctResidualFrameRows_Quarter(uintptr_t coefficients, int16_t* residual);
void IdctResidualLowFrameRows_Quarter(uintptr_t coefficients, int16_t* residual);
void IdctResidualFieldRows_Quarter(uintptr_t coefficients, int16_t* residual);
void IdctResidualLowFieldRows_Quarter(uintptr_t coefficients, int16_t* residual);

// Index: low + 2 x fieldRows (+ 4 x chroma for the put table).
extern const QuarterPutFn QuarterIntraKernels[8];
extern const QuarterResidualFn QuarterInterKernels[4];

// A block that holds only its DC value gives 2 x DC on every line of the
// vertical pass and on every output of the horizontal one, whatever the row
// grouping, so each sample is (rnd(8 x DC, 5) + 2) >> 2: these kernels store
// that value (clamped for the puts) and read nothing but the DC, which is
// only right when every other value is 0.
void IdctPutLumaDc_Quarter(const int16_t* coefficients, uint8_t* destination, int pitch);
void IdctPutChromaDc_Quarter(const int16_t* coefficients, uint8_t* destination, int pitch);
void IdctResidualDc_Quarter(uintptr_t coefficients, int16_t* residual);

// The kernels of one instruction-set level, indexed as the tables above.
using QuarterIdctKernels = ReducedIdctKernels<QuarterPutFn, QuarterResidualFn>;

const QuarterIdctKernels& QuarterIdctKernelsPortable();
const QuarterIdctKernels& QuarterIdctKernelsSse2();
const QuarterIdctKernels& QuarterIdctKernelsAvx2();  // only where the processor has AVX2
// The best table this processor runs, chosen when the library loads.
extern const QuarterIdctKernels* const ProcessorQuarterIdctKernels;

// True-coefficient forms (block in plain order, groups 8 values apart).
// Index: fieldRows + 2 x chroma for the put table, fieldRows for the other.
// The residual form writes rows `residualPitch` values apart.
extern const QuarterPutFn QuarterIntraKernelsTrue[4];
void IdctResidualTrue_Quarter(const int16_t* coefficients, bool fieldRows, int16_t* residual, int residualPitch);

}  // namespace orv
