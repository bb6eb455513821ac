// What the SSE2 and AVX2 integer kernels share around their transforms: the
// Cb/Cr pair kernel and the table fill, each over the kernels of one
// instruction set. Internal linkage only (see block/idct_flow.h): the AVX2
// file compiles its own copy for its target.
#pragma once

#include <emmintrin.h>

#include <cstdint>

#include "block/idct_flow.h"
#include "block/idct_functions.h"
#include "block/idct_sse2.h"

namespace orv {
namespace {

// The put output of one block of a pair in the row-pair layout (bytes[h]:
// rows 2h and 2h + 1), by its IdctBlockKind. Out of line, so that the pair
// kernel holds each transform once.
using IdctBytesFn = void (*)(const int16_t* in, __m128i (&bytes)[4]);
template <IdctBytesFn full, IdctBytesFn low>
__attribute__((noinline)) void BlockBytes(const int16_t* in, unsigned kind, __m128i (&bytes)[4]) {
  if (kind == kIdctDcOnly) {
    DcOnlyBytes(in, bytes);
  } else if (kind == kIdctLow) {
    low(in, bytes);
  } else {
    full(in, bytes);
  }
}

template <IdctBytesFn full, IdctBytesFn low>
void PutChromaPair(const int16_t* cb, const int16_t* cr, uint8_t* destination, int pitch, unsigned kinds) {
  __m128i cbBytes[4], crBytes[4];
  BlockBytes<full, low>(cb, kinds & 3, cbBytes);
  BlockBytes<full, low>(cr, (kinds >> 2) & 3, crBytes);
  StoreChromaPairRows(cbBytes, crBytes, destination, pitch);
}

// K holds the kernels of one instruction set: PutLuma<kind>, PutChroma<kind>
// and Residual<kind> for every IdctInput they take, TransformBytes<kind>
// (the layout of BlockBytes) for the two prescaled kinds, and
// PrescaleResidual.
template <class K>
void FillIdctIntVector(IdctFunctions& table) {
  table.putLuma = K::template PutLuma<IdctInput::Prescaled>;
  table.putLumaLow = K::template PutLuma<IdctInput::PrescaledLow>;
  table.putChroma = K::template PutChroma<IdctInput::Prescaled>;
  table.putChromaLow = K::template PutChroma<IdctInput::PrescaledLow>;
  table.residual = K::template Residual<IdctInput::Prescaled>;
  table.residualLow = K::template Residual<IdctInput::PrescaledLow>;
  table.putLumaDc = PutLumaDcOnly;
  table.residualDc = ResidualDcOnly;
  table.putChromaPair = PutChromaPair<K::template TransformBytes<IdctInput::Prescaled>,
                                      K::template TransformBytes<IdctInput::PrescaledLow>>;
  table.prescalePutLuma = K::template PutLuma<IdctInput::True>;
  table.prescalePutChroma = K::template PutChroma<IdctInput::True>;
  table.prescaleResidual = K::PrescaleResidual;
}

}  // namespace
}  // namespace orv
