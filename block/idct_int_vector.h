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

// K names the kernels of one instruction set: putLuma<kind>, putChroma<kind>
// and residual<kind> for every IdctInput it takes, bytes<kind> for the two
// prescaled kinds, and prescaleResidual.
template <class K>
void FillIdctIntVector(IdctFunctions& table) {
  table.putLuma = K::template putLuma<IdctInput::Prescaled>;
  table.putLumaLow = K::template putLuma<IdctInput::PrescaledLow>;
  table.putChroma = K::template putChroma<IdctInput::Prescaled>;
  table.putChromaLow = K::template putChroma<IdctInput::PrescaledLow>;
  table.residual = K::template residual<IdctInput::Prescaled>;
  table.residualLow = K::template residual<IdctInput::PrescaledLow>;
  table.putLumaDc = PutLumaDcOnly;
  table.residualDc = ResidualDcOnly;
  table.putChromaPair =
      PutChromaPair<K::template bytes<IdctInput::Prescaled>, K::template bytes<IdctInput::PrescaledLow>>;
  table.prescalePutLuma = K::template putLuma<IdctInput::True>;
  table.prescalePutChroma = K::template putChroma<IdctInput::True>;
  table.prescaleResidual = K::prescaleResidual;
}

}  // namespace
}  // namespace orv
