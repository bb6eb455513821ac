// Portable integer inverse DCTs and the dispatching entry points.
#include "block/idct_int.h"

#include "block/idct_flow.h"
#include "block/idct_int_pass.h"

namespace orv {

namespace {

// The whole two-dimensional transform, before the store: out[8r + c] is
// rnd(y, 5) of row r, column c. Group u of the input starts at u x groupStride.
template <IdctInput kind>
void Transform(const int16_t* in, int groupStride, int32_t (&out)[64]) {
  // Zeroed up front, so a column u that the first pass never hands to the callback enters the
  // second pass as zeros rather than stack contents.
  uint32_t t[8][8] = {};
  IntFirstPass<kind>(in, groupStride, [&](int u, const uint32_t (&x)[8]) {
    // Storing group u as column u transposes the intermediate result: row t[r] then holds the
    // eight horizontal frequencies of output row r side by side, the layout the second pass is
    // given.
    for (int r = 0; r < 8; ++r) t[r][u] = x[r];
  });
  for (int r = 0; r < 8; ++r) {
    uint32_t x[8];
    IntSecondPass<kind>(t[r], x);
    // The shift by 5 rounds halves away from zero: 48 gives (48 + 16) >> 5 = 2, and -48 gives (-48
    // + 16 - 1) >> 5 = -2.
    for (int c = 0; c < 8; ++c) out[8 * r + c] = static_cast<int32_t>(RoundShift<5, uint32_t, int32_t>(x[c]));
  }
}

// `step` is the byte distance between samples: 1 fills a luma row, 2 writes bytes 0, 2, ..., 14
// and leaves the odd ones to the other chroma component.
template <IdctInput kind, int step>
void Put(const int16_t* coefficients, uint8_t* destination, int pitch) {
  int32_t out[64];
  Transform<kind>(coefficients, 8, out);
  for (int r = 0; r < 8; ++r) {
    // Widened before the multiplication so that the row offset is computed at pointer width, not
    // in int.
    uint8_t* row = destination + static_cast<intptr_t>(r) * pitch;
    for (int c = 0; c < 8; ++c) row[step * c] = IdctClamp255(out[8 * r + c]);
  }
}

template <IdctInput kind>
void InPlace(uintptr_t block) {
  int16_t* p = IdctBlockCoefficients(block);
  const int stride = IdctBlockInterleaved(block) ? 16 : 8;
  int32_t out[64];
  // Input and output share memory, so the whole result must be in `out` before the first store;
  // writing rows as they are finished would destroy coefficients still to be read.
  Transform<kind>(p, stride, out);
  for (int r = 0; r < 8; ++r) {
    // Keeps the low 16 bits without saturating, so 40000 would be stored as -25536. With stride 16
    // the eight values between rows are not touched.
    for (int c = 0; c < 8; ++c) p[r * stride + c] = static_cast<int16_t>(out[8 * r + c]);
  }
}

template <int step>
void PutDcOnly(const int16_t* coefficients, uint8_t* destination, int pitch) {
  // One value serves all 64 samples. A coefficient of 100 gives (200 + 16) >> 5 = 6; -100 gives
  // -6, which the clamp turns into 0.
  const uint8_t value = IdctClamp255(IdctDcOnlyValue(coefficients));
  for (int r = 0; r < 8; ++r) {
    uint8_t* row = destination + static_cast<intptr_t>(r) * pitch;
    for (int c = 0; c < 8; ++c) row[step * c] = value;
  }
}

// Any kind other than DC-only or low, including the unused value 3, takes the full transform,
// which is right for every block. Labelling a block with too small a kind would silently drop
// coefficients.
void PutChromaOfKind(const int16_t* coefficients, uint8_t* destination, int pitch, unsigned kind) {
  if (kind == kIdctDcOnly) {
    PutDcOnly<2>(coefficients, destination, pitch);
  } else if (kind == kIdctLow) {
    Put<IdctInput::PrescaledLow, 2>(coefficients, destination, pitch);
  } else {
    Put<IdctInput::Prescaled, 2>(coefficients, destination, pitch);
  }
}

}  // namespace

namespace portable {

void IdctPutLuma_Full(const int16_t* coefficients, uint8_t* destination, int pitch) {
  Put<IdctInput::Prescaled, 1>(coefficients, destination, pitch);
}
void IdctPutLumaLow_Full(const int16_t* coefficients, uint8_t* destination, int pitch) {
  Put<IdctInput::PrescaledLow, 1>(coefficients, destination, pitch);
}
void IdctPrescalePutLuma_Full(const int16_t* coefficients, uint8_t* destination, int pitch) {
  Put<IdctInput::True, 1>(coefficients, destination, pitch);
}
void IdctPutChroma_Full(const int16_t* coefficients, uint8_t* destination, int pitch) {
  Put<IdctInput::Prescaled, 2>(coefficients, destination, pitch);
}
void IdctPutChromaLow_Full(const int16_t* coefficients, uint8_t* destination, int pitch) {
  Put<IdctInput::PrescaledLow, 2>(coefficients, destination, pitch);
}
void IdctPrescalePutChroma_Full(const int16_t* coefficients, uint8_t* destination, int pitch) {
  Put<IdctInput::True, 2>(coefficients, destination, pitch);
}
void IdctResidual_Full(uintptr_t block) { InPlace<IdctInput::Prescaled>(block); }
void IdctResidualLow_Full(uintptr_t block) { InPlace<IdctInput::PrescaledLow>(block); }
void IdctPutLumaDcOnly_Full(const int16_t* coefficients, uint8_t* destination, int pitch) {
  PutDcOnly<1>(coefficients, destination, pitch);
}
void IdctResidualDcOnly_Full(uintptr_t block) {
  int16_t* p = IdctBlockCoefficients(block);
  const int stride = IdctBlockInterleaved(block) ? 16 : 8;
  // Computed before the loop because the first store overwrites the DC in p[0]. There is no clamp,
  // so negative residuals survive.
  const int16_t value = static_cast<int16_t>(IdctDcOnlyValue(p));
  for (int r = 0; r < 8; ++r) {
    for (int c = 0; c < 8; ++c) p[r * stride + c] = value;
  }
}
// With `kinds` = 9 (binary 1001) Cb has kind 1, low, and Cr has kind 2, DC only. Starting Cr one
// byte later puts it at bytes 1, 3, ..., 15, so neither put disturbs the other's samples.
void IdctPutChromaPair_Full(const int16_t* cb, const int16_t* cr, uint8_t* destination, int pitch, unsigned kinds) {
  PutChromaOfKind(cb, destination, pitch, kinds & 3);
  PutChromaOfKind(cr, destination + 1, pitch, (kinds >> 2) & 3);
}
void IdctPrescaleResidual_Full(const int16_t* coefficients, int16_t* destination, int pitch) {
  int32_t out[64];
  Transform<IdctInput::True>(coefficients, 8, out);
  for (int r = 0; r < 8; ++r) {
    // `pitch` counts int16 values, not bytes, and values are truncated to 16 bits as in the
    // in-place kernels.
    for (int c = 0; c < 8; ++c) destination[static_cast<intptr_t>(r) * pitch + c] = static_cast<int16_t>(out[8 * r + c]);
  }
}

}  // namespace portable

// Sets every integer slot, so it has to run before the vector fillers, which replace entries. The
// portable:: qualifier matters: for names that also exist in orv, the unqualified one is the
// dispatcher, which would call itself through its own slot.
void FillIdctIntPortable(IdctFunctions& table) {
  table.putLuma = portable::IdctPutLuma_Full;
  table.putLumaLow = portable::IdctPutLumaLow_Full;
  table.putChroma = portable::IdctPutChroma_Full;
  table.putChromaLow = portable::IdctPutChromaLow_Full;
  table.residual = portable::IdctResidual_Full;
  table.residualLow = portable::IdctResidualLow_Full;
  table.putLumaDc = portable::IdctPutLumaDcOnly_Full;
  table.residualDc = portable::IdctResidualDcOnly_Full;
  table.putChromaPair = portable::IdctPutChromaPair_Full;
  table.prescalePutLuma = portable::IdctPrescalePutLuma_Full;
  table.prescalePutChroma = portable::IdctPrescalePutChroma_Full;
  table.prescaleResidual = portable::IdctPrescaleResidual_Full;
}

// The dispatchers from here on read a table that is filled during static initialisation, so they
// must not be called from an initialiser that may run before it.
void IdctPutLuma_Full(const int16_t* coefficients, uint8_t* destination, int pitch) {
  GetIdctFunctions().putLuma(coefficients, destination, pitch);
}
void IdctPutLumaLow_Full(const int16_t* coefficients, uint8_t* destination, int pitch) {
  GetIdctFunctions().putLumaLow(coefficients, destination, pitch);
}
void IdctPrescalePutLuma_Full(const int16_t* coefficients, uint8_t* destination, int pitch) {
  GetIdctFunctions().prescalePutLuma(coefficients, destination, pitch);
}
void IdctPutChroma_Full(const int16_t* coefficients, uint8_t* destination, int pitch) {
  GetIdctFunctions().putChroma(coefficients, destination, pitch);
}
void IdctPutChromaLow_Full(const int16_t* coefficients, uint8_t* destination, int pitch) {
  GetIdctFunctions().putChromaLow(coefficients, destination, pitch);
}
void IdctPrescalePutChroma_Full(const int16_t* coefficients, uint8_t* destination, int pitch) {
  GetIdctFunctions().prescalePutChroma(coefficients, destination, pitch);
}
// The tagged address is passed on unchanged; the kernel itself separates the interleave bit from
// the pointer.
void IdctResidual_Full(uintptr_t block) { GetIdctFunctions().residual(block); }
void IdctResidualLow_Full(uintptr_t block) { GetIdctFunctions().residualLow(block); }
void IdctPrescaleResidual_Full(const int16_t* coefficients, int16_t* destination, int pitch) {
  GetIdctFunctions().prescaleResidual(coefficients, destination, pitch);
}

}  // namespace orv
