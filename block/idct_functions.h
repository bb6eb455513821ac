// The table of full-scale inverse-transform kernels, chosen once per process.
//
// Every kernel has a portable implementation and may have vector versions;
// the table holds the best one the processor supports. All versions of a
// kernel give byte-identical results, so the choice never changes a picture.
#pragma once

#include <cstdint>

namespace orv {

// Put kernels: 64 coefficients in, 8 x 8 bytes out, rows `pitch` bytes apart.
// Chroma kernels write sample x of a row at byte 2x.
using IdctPutFn = void (*)(const int16_t* coefficients, uint8_t* destination, int pitch);
// In-place residual kernels: a tagged block address (see IdctBlockAddress).
using IdctInPlaceFn = void (*)(uintptr_t block);
// Residual into another buffer: rows `pitch` int16 values apart.
using IdctToResidualFn = void (*)(const int16_t* coefficients, int16_t* destination, int pitch);
// What a block holds, as far as the prescaled kernels need to know: any
// coefficients, only the top-left 4 x 4, or only the DC (every other value
// zero). A block of a lesser kind may always go to a kernel of a greater one.
enum IdctBlockKind : unsigned { kIdctFull = 0, kIdctLow = 1, kIdctDcOnly = 2 };
// The Cb and Cr blocks at the same place of the interleaved CbCr plane in
// one go: 8 rows of 16 bytes, Cb at the even bytes, Cr at the odd ones.
// `kinds` is the Cb block's IdctBlockKind | the Cr block's << 2.
using IdctPutPairFn = void (*)(const int16_t* cb, const int16_t* cr, uint8_t* destination, int pitch,
                               unsigned kinds);

// The address of a block for the in-place residual kernels: bit 0 set means
// the field-DCT interleave (groups and output rows 16 values apart instead
// of 8). Blocks are 2-byte aligned, so bit 0 is free.
inline uintptr_t IdctBlockAddress(int16_t* block, bool interleave) {
  return reinterpret_cast<uintptr_t>(block) | (interleave ? 1u : 0u);
}
// The two halves of such an address, for the kernels.
[[gnu::always_inline]] inline int16_t* IdctBlockCoefficients(uintptr_t block) {
  return reinterpret_cast<int16_t*>(block & ~uintptr_t{1});
}
[[gnu::always_inline]] inline bool IdctBlockInterleaved(uintptr_t block) { return (block & 1) != 0; }

struct IdctFunctions {
  // Integer transforms over prescaled input (2 x F x a(u) x a(v)).
  IdctPutFn putLuma;
  IdctPutFn putLumaLow;  // only the top-left 4 x 4 coefficients are read
  IdctPutFn putChroma;
  IdctPutFn putChromaLow;
  IdctInPlaceFn residual;
  IdctInPlaceFn residualLow;
  IdctPutFn putLumaDc;  // only the DC is read; every other value must be zero
  IdctInPlaceFn residualDc;
  IdctPutPairFn putChromaPair;
  // Integer transforms over true coefficients F.
  IdctPutFn prescalePutLuma;
  IdctPutFn prescalePutChroma;
  IdctToResidualFn prescaleResidual;
  // Floating-point transforms over true coefficients F.
  IdctPutFn floatPutLuma;
  IdctPutFn floatPutChroma;
  IdctInPlaceFn floatInPlace;
  IdctToResidualFn floatToResidual;
};

// Instruction-set levels of the kernels, in increasing order.
enum class IdctIsa { Portable = 0, Sse2 = 1, Avx2 = 2 };

// The most capable level this processor runs.
IdctIsa BestIdctIsa();
// A table filled with the kernels of `isa` (falling back to lower levels for
// kernels that have no version at that level). `isa` must be supported.
IdctFunctions MakeIdctFunctions(IdctIsa isa);
// The table of the best level, built when the library loads, so that the
// per-macroblock hooks read it without a first-use check.
extern const IdctFunctions ProcessorIdctFunctions;
inline const IdctFunctions& GetIdctFunctions() { return ProcessorIdctFunctions; }

// Per-family, per-level fillers (each overwrites the kernels it has).
void FillIdctIntPortable(IdctFunctions& table);
void FillIdctFloatPortable(IdctFunctions& table);
void FillIdctIntSse2(IdctFunctions& table);
void FillIdctFloatSse2(IdctFunctions& table);
void FillIdctIntAvx2(IdctFunctions& table);

}  // namespace orv
