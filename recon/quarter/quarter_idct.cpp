// Quarter-scale reduced inverse DCTs: one template over the input form, the
// row grouping and the output.
#include "recon/quarter/quarter_idct.h"

#include "block/idct_flow.h"
#include "block/idct_int_pass.h"
#include "block/idct_functions.h"
#include "recon/quarter/quarter_dc_value.h"

namespace orv {
namespace {

// The arithmetic is 32-bit two's complement with wrapping sums and products
// (done unsigned); shifts look at the value as signed.
inline int32_t Signed(uint32_t v) { return static_cast<int32_t>(v); }
// The shift rounds toward minus infinity, so callers that add half the divisor first round ties
// upward: with 2 added and a shift of 2, -2 gives 0 and -3 gives -1.
inline uint32_t Sar(uint32_t v, int s) { return static_cast<uint32_t>(Signed(v) >> s); }

// out[r][c]: the reduced sample of row r, column c before the clamp or the
// 16-bit store. Group u of the block starts at u x groupStride values.
template <IdctInput kind, bool fieldRows>
inline void Transform(const int16_t* in, int groupStride, int32_t (&out)[2][2]) {
  // Zeroed so that a frequency the first pass delivers no group for enters the second pass as 0.
  uint32_t w[2][8] = {};
  // Pass 1, vertical: per horizontal frequency, the means of four lines.
  IntFirstPass<kind>(in, groupStride, [&](int u, const uint32_t (&x)[8]) {
    if constexpr (fieldRows) {
      w[0][u] = Sar(x[0] + x[1] + x[2] + x[3] + 2u, 2);
      w[1][u] = Sar(x[4] + x[5] + x[6] + x[7] + 2u, 2);
    } else {
      w[0][u] = Sar(x[0] + x[2] + x[4] + x[6] + 2u, 2);
      w[1][u] = Sar(x[1] + x[3] + x[5] + x[7] + 2u, 2);
    }
  });
  // Pass 2, horizontal: the sum of four outputs, descaled once, averaged.
  for (int r = 0; r < 2; ++r) {
    uint32_t x[8];
    IntSecondPass<kind>(w[r], x);
    // Outputs 0-3 make the left sample, 4-7 the right one.
    const uint32_t s0 = x[0] + x[1] + x[2] + x[3];
    const uint32_t s1 = x[4] + x[5] + x[6] + x[7];
    // Two roundings, not one shift by 7, and the results differ: a sum of 48 becomes 2 after the
    // first and 1 after the second, while 48 / 128 rounded once is 0.
    out[r][0] = Signed(Sar(RoundShift<5, uint32_t, int32_t>(s0) + 2u, 2));
    out[r][1] = Signed(Sar(RoundShift<5, uint32_t, int32_t>(s1) + 2u, 2));
  }
}

// step: bytes between the two samples of a row (1 luma, 2 chroma).
template <IdctInput kind, bool fieldRows, int step>
void Put(const int16_t* coefficients, uint8_t* destination, int pitch) {
  int32_t out[2][2];
  // Groups are always 8 apart because a put has no interleave flag; the caller places field lines
  // through `destination` and a doubled `pitch`.
  Transform<kind, fieldRows>(coefficients, 8, out);
  for (int r = 0; r < 2; ++r) {
    uint8_t* row = destination + static_cast<intptr_t>(r) * pitch;
    row[0] = IdctClamp255(out[r][0]);
    row[step] = IdctClamp255(out[r][1]);
  }
}

template <IdctInput kind, bool fieldRows>
void Residual(uintptr_t coefficients, int16_t* residual) {
  // Bit 0 of the address is a flag, not part of the pointer, so both values must come through
  // these helpers before anything is read.
  const int16_t* block = IdctBlockCoefficients(coefficients);
  const bool interleave = IdctBlockInterleaved(coefficients);
  int32_t out[2][2];
  Transform<kind, fieldRows>(block, interleave ? 16 : 8, out);
  // With the flag, two blocks share one column of the macroblock: one fills values 0-1 and 4-5,
  // its partner, starting 2 values on, fills 2-3 and 6-7.
  const int rowPitch = interleave ? 4 : 2;
  for (int r = 0; r < 2; ++r) {
    // No clamp to 0-255 here: a residual may be negative, and it still has to be added to the
    // prediction.
    residual[r * rowPitch] = static_cast<int16_t>(out[r][0]);
    residual[r * rowPitch + 1] = static_cast<int16_t>(out[r][1]);
  }
}

}  // namespace

// The named entry points only fix the template arguments. A Low form gives the right block only
// when every coefficient outside the top-left 4x4 is 0.
void IdctPutLumaFrameRows_Quarter(const int16_t* c, uint8_t* d, int p) { Put<IdctInput::Prescaled, false, 1>(c, d, p); }
void IdctPutLumaLowFrameRows_Quarter(const int16_t* c, uint8_t* d, int p) {
  Put<IdctInput::PrescaledLow, false, 1>(c, d, p);
}
void IdctPutLumaFieldRows_Quarter(const int16_t* c, uint8_t* d, int p) { Put<IdctInput::Prescaled, true, 1>(c, d, p); }
void IdctPutLumaLowFieldRows_Quarter(const int16_t* c, uint8_t* d, int p) {
  Put<IdctInput::PrescaledLow, true, 1>(c, d, p);
}
void IdctPutChromaFrameRows_Quarter(const int16_t* c, uint8_t* d, int p) {
  Put<IdctInput::Prescaled, false, 2>(c, d, p);
}
void IdctPutChromaLowFrameRows_Quarter(const int16_t* c, uint8_t* d, int p) {
  Put<IdctInput::PrescaledLow, false, 2>(c, d, p);
}
void IdctPutChromaFieldRows_Quarter(const int16_t* c, uint8_t* d, int p) {
  Put<IdctInput::Prescaled, true, 2>(c, d, p);
}
void IdctPutChromaLowFieldRows_Quarter(const int16_t* c, uint8_t* d, int p) {
  Put<IdctInput::PrescaledLow, true, 2>(c, d, p);
}

// Luma and chroma share these, since residual values of a row are adjacent for both.
void IdctResidualFrameRows_Quarter(uintptr_t c, int16_t* r) { Residual<IdctInput::Prescaled, false>(c, r); }
void IdctResidualLowFrameRows_Quarter(uintptr_t c, int16_t* r) { Residual<IdctInput::PrescaledLow, false>(c, r); }
void IdctResidualFieldRows_Quarter(uintptr_t c, int16_t* r) { Residual<IdctInput::Prescaled, true>(c, r); }
void IdctResidualLowFieldRows_Quarter(uintptr_t c, int16_t* r) { Residual<IdctInput::PrescaledLow, true>(c, r); }

// The order is the index: low chroma field rows is 1 + 2 + 4 = 7, the last entry.
const QuarterPutFn QuarterIntraKernels[8] = {
    IdctPutLumaFrameRows_Quarter,   IdctPutLumaLowFrameRows_Quarter,   IdctPutLumaFieldRows_Quarter,
    IdctPutLumaLowFieldRows_Quarter, IdctPutChromaFrameRows_Quarter,   IdctPutChromaLowFrameRows_Quarter,
    IdctPutChromaFieldRows_Quarter, IdctPutChromaLowFieldRows_Quarter,
};

const QuarterResidualFn QuarterInterKernels[4] = {
    IdctResidualFrameRows_Quarter,
    IdctResidualLowFrameRows_Quarter,
    IdctResidualFieldRows_Quarter,
    IdctResidualLowFieldRows_Quarter,
};

// Without low forms the index is packed differently from the table of eight: chroma frame rows is
// 2 here but 4 there.
const QuarterPutFn QuarterIntraKernelsTrue[4] = {
    Put<IdctInput::True, false, 1>,
    Put<IdctInput::True, true, 1>,
    Put<IdctInput::True, false, 2>,
    Put<IdctInput::True, true, 2>,
};

namespace {

int32_t DcValue(const int16_t* coefficients) { return QuarterDcValue(coefficients); }

// No row-grouping parameter is needed, as all four samples are equal; only `pitch` decides which
// lines they land on.
template <int step>
void PutDc(const int16_t* coefficients, uint8_t* destination, int pitch) {
  // Must match what Transform gives for the same block: DC 100 makes every output 200, a sum of
  // 800, then 25, then 27 >> 2 = 6.
  const uint8_t v = IdctClamp255(DcValue(coefficients));
  for (int r = 0; r < 2; ++r) {
    uint8_t* row = destination + static_cast<intptr_t>(r) * pitch;
    row[0] = v;
    row[step] = v;
  }
}

// The entries must keep the order of the two tables above, because the drivers compute one index
// for whichever level is active.
constexpr QuarterIdctKernels kPortable = {
    {IdctPutLumaFrameRows_Quarter, IdctPutLumaLowFrameRows_Quarter, IdctPutLumaFieldRows_Quarter,
     IdctPutLumaLowFieldRows_Quarter, IdctPutChromaFrameRows_Quarter, IdctPutChromaLowFrameRows_Quarter,
     IdctPutChromaFieldRows_Quarter, IdctPutChromaLowFieldRows_Quarter},
    {IdctResidualFrameRows_Quarter, IdctResidualLowFrameRows_Quarter, IdctResidualFieldRows_Quarter,
     IdctResidualLowFieldRows_Quarter},
    {IdctPutLumaDc_Quarter, IdctPutChromaDc_Quarter},
    IdctResidualDc_Quarter,
};

}  // namespace

void IdctPutLumaDc_Quarter(const int16_t* c, uint8_t* d, int p) { PutDc<1>(c, d, p); }
void IdctPutChromaDc_Quarter(const int16_t* c, uint8_t* d, int p) { PutDc<2>(c, d, p); }

void IdctResidualDc_Quarter(uintptr_t coefficients, int16_t* residual) {
  const int16_t* block = IdctBlockCoefficients(coefficients);
  // The flag affects only where the second row goes; group spacing is irrelevant when just the DC
  // is read.
  const int rowPitch = IdctBlockInterleaved(coefficients) ? 4 : 2;
  const int16_t v = static_cast<int16_t>(DcValue(block));
  residual[0] = residual[1] = v;
  residual[rowPitch] = residual[rowPitch + 1] = v;
}

const QuarterIdctKernels& QuarterIdctKernelsPortable() { return kPortable; }

// SSE2 is part of every x86-64 processor.
const QuarterIdctKernels* const ProcessorQuarterIdctKernels =
    BestIdctIsa() >= IdctIsa::Avx2 ? &QuarterIdctKernelsAvx2() : &QuarterIdctKernelsSse2();

// Grouping and pitch are separate arguments because they vary independently: a field picture needs
// field rows with pitch 2, a field-DCT block of a frame picture field rows with pitch 4.
void IdctResidualTrue_Quarter(const int16_t* coefficients, bool fieldRows, int16_t* residual, int residualPitch) {
  int32_t out[2][2];
  if (fieldRows) {
    Transform<IdctInput::True, true>(coefficients, 8, out);
  } else {
    Transform<IdctInput::True, false>(coefficients, 8, out);
  }
  for (int r = 0; r < 2; ++r) {
    residual[r * residualPitch] = static_cast<int16_t>(out[r][0]);
    residual[r * residualPitch + 1] = static_cast<int16_t>(out[r][1]);
  }
}

}  // namespace orv
