// Portable floating-point inverse DCT and the dispatching entry points.
#include "block/idct_float.h"

#include <cstring>

#include "block/idct_flow.h"
#include "block/idct_tables.h"

namespace orv {

namespace {

// y / 16 to the nearest integer: a tiny bias makes exact halves round upward,
// then adding 1.5 x 2^52 in double precision leaves the rounded integer in
// the low 32 bits of the sum.
inline int32_t RoundOutput(float y) {
  // The bias is for exact halves, which the addition would otherwise round to even: y = 40 gives
  // 2.5 and comes out as 3, y = -40 gives -2.5 and comes out as -2.
  const double w = static_cast<double>(y * 0.0625f) + 1e-7;
  // At this magnitude doubles are spaced 1 apart, so the addition itself rounds, given the default
  // round-to-nearest mode.
  const double sum = w + 6755399441055744.0;
  uint64_t bits;
  std::memcpy(&bits, &sum, sizeof bits);
  return static_cast<int32_t>(static_cast<uint32_t>(bits));
}

// Separable transform in two passes of FloatFlow, whose results still carry the factor 16 that
// RoundOutput removes. The input is transposed: group u is a horizontal frequency, v within it a
// vertical one; `out` is in ordinary row order.
void Transform(const int16_t* in, int groupStride, int32_t (&out)[64]) {
  float t[8][8];
  for (int u = 0; u < 8; ++u) {
    float x[8];
    for (int v = 0; v < 8; ++v) x[v] = static_cast<float>(in[u * groupStride + v]) * AanPrescaleTable[8 * u + v];
    FloatFlow<float>(x);
    for (int r = 0; r < 8; ++r) t[r][u] = x[r];
  }
  for (int r = 0; r < 8; ++r) {
    float x[8];
    for (int u = 0; u < 8; ++u) x[u] = t[r][u];
    FloatFlow<float>(x);
    for (int c = 0; c < 8; ++c) out[8 * r + c] = RoundOutput(x[c]);
  }
}

// A step of 2 writes every second byte of a row and leaves the bytes between untouched.
template <int step>
void Put(const int16_t* coefficients, uint8_t* destination, int pitch) {
  int32_t out[64];
  Transform(coefficients, 8, out);
  for (int r = 0; r < 8; ++r) {
    uint8_t* row = destination + static_cast<intptr_t>(r) * pitch;
    for (int c = 0; c < 8; ++c) {
      const int32_t v = out[8 * r + c];
      // Clamped before narrowing, since 300 would otherwise wrap to 44.
      row[step * c] = static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
    }
  }
}

}  // namespace

namespace portable {

void IdctFloatPutLuma(const int16_t* coefficients, uint8_t* destination, int pitch) {
  Put<1>(coefficients, destination, pitch);
}
void IdctFloatPutChroma(const int16_t* coefficients, uint8_t* destination, int pitch) {
  Put<2>(coefficients, destination, pitch);
}
void IdctFloatInPlace(uintptr_t block) {
  int16_t* p = IdctBlockCoefficients(block);
  // An interleaved block has its groups 16 values apart, and its result rows go back at the same
  // spacing, so the 8 values between them are preserved.
  const int stride = IdctBlockInterleaved(block) ? 16 : 8;
  int32_t out[64];
  Transform(p, stride, out);
  for (int r = 0; r < 8; ++r) {
    for (int c = 0; c < 8; ++c) p[r * stride + c] = static_cast<int16_t>(out[8 * r + c]);
  }
}
// `pitch` counts 16-bit values, not bytes. Results are not clamped to 0..255, so negative
// differences survive.
void IdctFloatToResidual(const int16_t* coefficients, int16_t* destination, int pitch) {
  int32_t out[64];
  Transform(coefficients, 8, out);
  for (int r = 0; r < 8; ++r) {
    for (int c = 0; c < 8; ++c) destination[static_cast<intptr_t>(r) * pitch + c] = static_cast<int16_t>(out[8 * r + c]);
  }
}

}  // namespace portable

void FillIdctFloatPortable(IdctFunctions& table) {
  // The qualifier matters: the dispatchers below share these names, and one of them stored here
  // would call itself without end.
  table.floatPutLuma = portable::IdctFloatPutLuma;
  table.floatPutChroma = portable::IdctFloatPutChroma;
  table.floatInPlace = portable::IdctFloatInPlace;
  table.floatToResidual = portable::IdctFloatToResidual;
}

void IdctFloatPutLuma(const int16_t* coefficients, uint8_t* destination, int pitch) {
  GetIdctFunctions().floatPutLuma(coefficients, destination, pitch);
}
void IdctFloatPutChroma(const int16_t* coefficients, uint8_t* destination, int pitch) {
  GetIdctFunctions().floatPutChroma(coefficients, destination, pitch);
}
void IdctFloatInPlace(uintptr_t block) { GetIdctFunctions().floatInPlace(block); }
void IdctFloatToResidual(const int16_t* coefficients, int16_t* destination, int pitch) {
  GetIdctFunctions().floatToResidual(coefficients, destination, pitch);
}

}  // namespace orv
