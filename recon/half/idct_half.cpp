// Reduced inverse DCTs of the half scale: one template over the input form,
// the line pairing and the output; the named kernels instantiate it.
#include "recon/half/idct_half.h"

#include "block/idct_flow.h"
#include "block/idct_int_pass.h"
#include "block/idct_functions.h"

namespace orv {
namespace {

enum class Output { LumaPut, ChromaPut, Residual };

// Rounded mean of two lines, in the flow's 32-bit wrapping arithmetic.
ORV_IDCT_INLINE uint32_t Mean(uint32_t a, uint32_t b) {
  // The sum is formed unsigned so that it may wrap, then made signed so that the shift keeps the
  // sign. Halves round upwards: -3 and 0 give -2 >> 1 = -1.
  return static_cast<uint32_t>(static_cast<int32_t>(a + b + 1u) >> 1);
}

// d[r][k]: rnd(x, 5) of reduced row r, horizontal position k (0..7), before
// the columns are paired.
template <IdctInput kind, bool fieldRows>
ORV_IDCT_INLINE void Transform(const int16_t* in, int groupStride, int32_t (&d)[4][8]) {
  // Starts at zero so that a column the vertical pass does not deliver counts as zero in the
  // horizontal pass.
  uint32_t w[4][8] = {};
  // Vertical pass: four of the eight lines of each flow kept.
  IntFirstPass<kind>(in, groupStride, [&](int u, const uint32_t (&x)[8]) {
    if constexpr (fieldRows) {
      // All eight lines belong to one field here, so direct neighbours can be averaged.
      w[0][u] = Mean(x[0], x[1]);
      w[1][u] = Mean(x[2], x[3]);
      w[2][u] = Mean(x[4], x[5]);
      w[3][u] = Mean(x[6], x[7]);
    } else {
      // Lines of equal parity are averaged, since neighbours belong to different fields. Even
      // lines feed rows 0 and 2, odd lines rows 1 and 3.
      w[0][u] = Mean(x[0], x[2]);
      w[1][u] = Mean(x[1], x[3]);
      w[2][u] = Mean(x[4], x[6]);
      w[3][u] = Mean(x[5], x[7]);
    }
  });
  // Horizontal pass on the four kept rows.
  ORV_IDCT_UNROLL
  for (int r = 0; r < 4; ++r) {
    uint32_t x[8];
    IntSecondPass<kind>(w[r], x);
    // The final rounding shift comes after the line means, so those are taken at the flow's full
    // working precision.
    for (int k = 0; k < 8; ++k) d[r][k] = static_cast<int32_t>(RoundShift<5, uint32_t, int32_t>(x[k]));
  }
}

// (first, second) positions of the four output columns.
constexpr int kFirst[4] = {0, 3, 4, 7};
// The order within a pair matters, because only the first value is clamped or narrowed before the
// mean. In columns 1 and 3 the first value is therefore the right-hand one.
constexpr int kSecond[4] = {1, 2, 5, 6};

ORV_IDCT_INLINE int32_t Halve(int32_t a, int32_t b) {
  // Unsigned addition avoids signed overflow; the cast binds before the shift, so the shift is
  // arithmetic.
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b) + 1u) >> 1;
}

template <IdctInput kind, bool fieldRows, Output out>
ORV_IDCT_INLINE void Put(const int16_t* in, int groupStride, uint8_t* destination, int32_t pitch) {
  int32_t d[4][8];
  Transform<kind, fieldRows>(in, groupStride, d);
  // Chroma samples of one component are two bytes apart; the caller's pointer selects Cb or Cr.
  constexpr int step = out == Output::ChromaPut ? 2 : 1;
  for (int r = 0; r < 4; ++r) {
    uint8_t* row = destination + static_cast<intptr_t>(r) * pitch;
    for (int c = 0; c < 4; ++c) {
      // Clamping before the mean changes the result: 300 and 100 give (255 + 100 + 1) >> 1 = 178,
      // where the unclamped mean would be 200.
      const int32_t q = IdctClamp255(d[r][kFirst[c]]);
      // The second value enters unclamped, so the mean can still leave the byte range: 255 and 400
      // give 328, stored as 255.
      row[step * c] = IdctClamp255(Halve(q, d[r][kSecond[c]]));
    }
  }
}

// Same path as Put, but signed values are kept unclamped because a prediction is still to be
// added.
template <IdctInput kind, bool fieldRows>
ORV_IDCT_INLINE void Residual(const int16_t* in, int groupStride, int16_t* residual, int rowStride) {
  int32_t d[4][8];
  Transform<kind, fieldRows>(in, groupStride, d);
  for (int r = 0; r < 4; ++r) {
    int16_t* row = residual + r * rowStride;
    for (int c = 0; c < 4; ++c) {
      // Narrowing wraps and does not saturate: 40000 becomes -25536 before it enters the mean.
      const int32_t q = static_cast<int16_t>(d[r][kFirst[c]]);
      row[c] = static_cast<int16_t>(Halve(q, d[r][kSecond[c]]));
    }
  }
}

template <IdctInput kind, bool fieldRows, Output out>
int PutKernel(const int16_t* coefficients, uint8_t* destination, int32_t pitch) {
  Put<kind, fieldRows, out>(coefficients, 8, destination, pitch);
  return 0;
}

// Bit 0 of the block address carries the pair flag, so the coefficients must be at an even
// address. For a pair, rows go to values 0, 8, 16 and 24, which leaves 4, 12, 20 and 28 for the
// partner block.
template <IdctInput kind, bool fieldRows>
void ResidualKernel(uintptr_t block, int16_t* residual) {
  const int16_t* in = IdctBlockCoefficients(block);
  const bool interleaved = IdctBlockInterleaved(block);
  Residual<kind, fieldRows>(in, interleaved ? 16 : 8, residual, interleaved ? 8 : 4);
}

}  // namespace

int IdctPutLumaFrameRows_Half(const int16_t* c, uint8_t* d, int32_t p) {
  return PutKernel<IdctInput::Prescaled, false, Output::LumaPut>(c, d, p);
}
int IdctPutLumaLowFrameRows_Half(const int16_t* c, uint8_t* d, int32_t p) {
  return PutKernel<IdctInput::PrescaledLow, false, Output::LumaPut>(c, d, p);
}
int IdctPutLumaFieldRows_Half(const int16_t* c, uint8_t* d, int32_t p) {
  return PutKernel<IdctInput::Prescaled, true, Output::LumaPut>(c, d, p);
}
int IdctPutLumaLowFieldRows_Half(const int16_t* c, uint8_t* d, int32_t p) {
  return PutKernel<IdctInput::PrescaledLow, true, Output::LumaPut>(c, d, p);
}
int IdctPutChromaFrameRows_Half(const int16_t* c, uint8_t* d, int32_t p) {
  return PutKernel<IdctInput::Prescaled, false, Output::ChromaPut>(c, d, p);
}
int IdctPutChromaLowFrameRows_Half(const int16_t* c, uint8_t* d, int32_t p) {
  return PutKernel<IdctInput::PrescaledLow, false, Output::ChromaPut>(c, d, p);
}
int IdctPutChromaFieldRows_Half(const int16_t* c, uint8_t* d, int32_t p) {
  return PutKernel<IdctInput::Prescaled, true, Output::ChromaPut>(c, d, p);
}
int IdctPutChromaLowFieldRows_Half(const int16_t* c, uint8_t* d, int32_t p) {
  return PutKernel<IdctInput::PrescaledLow, true, Output::ChromaPut>(c, d, p);
}

void IdctResidualFrameRows_Half(uintptr_t b, int16_t* r) { ResidualKernel<IdctInput::Prescaled, false>(b, r); }
void IdctResidualLowFrameRows_Half(uintptr_t b, int16_t* r) { ResidualKernel<IdctInput::PrescaledLow, false>(b, r); }
void IdctResidualFieldRows_Half(uintptr_t b, int16_t* r) { ResidualKernel<IdctInput::Prescaled, true>(b, r); }
void IdctResidualLowFieldRows_Half(uintptr_t b, int16_t* r) { ResidualKernel<IdctInput::PrescaledLow, true>(b, r); }

// The order is fixed by the index bits: a chroma block with field rows and high frequencies is 4 +
// 2 = 6, a low-frequency luma block with field rows 2 + 1 = 3.
const HalfPutKernelFn HalfIntraKernels[8] = {
    IdctPutLumaFrameRows_Half,   IdctPutLumaLowFrameRows_Half,   IdctPutLumaFieldRows_Half,
    IdctPutLumaLowFieldRows_Half, IdctPutChromaFrameRows_Half, IdctPutChromaLowFrameRows_Half,
    IdctPutChromaFieldRows_Half, IdctPutChromaLowFieldRows_Half,
};

// There is no chroma bit, because residual blocks keep their four values of a row together for
// luma and chroma alike.
const HalfResidualKernelFn HalfInterKernels[4] = {
    IdctResidualFrameRows_Half,
    IdctResidualLowFrameRows_Half,
    IdctResidualFieldRows_Half,
    IdctResidualLowFieldRows_Half,
};

namespace {

// Skips both passes: a DC of 100 gives 200 / 32, rounded to 6, at all 16 positions, and pairing
// would keep it, as (6 + 6 + 1) >> 1 = 6. A negative value is stored as 0.
template <int step>
int PutDc(const int16_t* coefficients, uint8_t* destination, int32_t pitch) {
  const uint8_t v = IdctClamp255(IdctDcOnlyValue(coefficients));
  for (int r = 0; r < 4; ++r) {
    uint8_t* row = destination + static_cast<intptr_t>(r) * pitch;
    for (int c = 0; c < 4; ++c) row[step * c] = v;
  }
  return 0;
}

// The entries must keep the order of the two index tables above, with luma before chroma in the DC
// pair. Being a compile-time constant, the table is ready before any load-time initialiser runs.
constexpr HalfIdctKernels kPortable = {
    {IdctPutLumaFrameRows_Half, IdctPutLumaLowFrameRows_Half, IdctPutLumaFieldRows_Half,
     IdctPutLumaLowFieldRows_Half, IdctPutChromaFrameRows_Half, IdctPutChromaLowFrameRows_Half,
     IdctPutChromaFieldRows_Half, IdctPutChromaLowFieldRows_Half},
    {IdctResidualFrameRows_Half, IdctResidualLowFrameRows_Half, IdctResidualFieldRows_Half,
     IdctResidualLowFieldRows_Half},
    {IdctPutLumaDc_Half, IdctPutChromaDc_Half},
    IdctResidualDc_Half,
};

}  // namespace

int IdctPutLumaDc_Half(const int16_t* c, uint8_t* d, int32_t p) { return PutDc<1>(c, d, p); }
int IdctPutChromaDc_Half(const int16_t* c, uint8_t* d, int32_t p) { return PutDc<2>(c, d, p); }

// The row distance follows the same address bit as in ResidualKernel, so a DC-only block can share
// a field pair with a fully coded one. The value keeps its sign and is not clamped.
void IdctResidualDc_Half(uintptr_t block, int16_t* residual) {
  const int16_t* in = IdctBlockCoefficients(block);
  const int rowStride = IdctBlockInterleaved(block) ? 8 : 4;
  const int16_t v = static_cast<int16_t>(IdctDcOnlyValue(in));
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) residual[r * rowStride + c] = v;
  }
}

const HalfIdctKernels& HalfIdctKernelsPortable() { return kPortable; }

// SSE2 is part of every x86-64 processor.
const HalfIdctKernels* const ProcessorHalfIdctKernels =
    BestIdctIsa() >= IdctIsa::Avx2 ? &HalfIdctKernelsAvx2() : &HalfIdctKernelsSse2();

// Turns the run-time flags into the matching template instance. Only the input form differs from
// the table kernels, so line pairing, clamping and column order stay the same.
void IdctPrescalePut_Half(const int16_t* coefficients, uint8_t* destination, int32_t pitch, bool fieldRows,
                          bool chroma) {
  if (fieldRows) {
    if (chroma) {
      Put<IdctInput::True, true, Output::ChromaPut>(coefficients, 8, destination, pitch);
    } else {
      Put<IdctInput::True, true, Output::LumaPut>(coefficients, 8, destination, pitch);
    }
  } else if (chroma) {
    Put<IdctInput::True, false, Output::ChromaPut>(coefficients, 8, destination, pitch);
  } else {
    Put<IdctInput::True, false, Output::LumaPut>(coefficients, 8, destination, pitch);
  }
}

// The address carries no pair flag here, so the caller gives the row distance itself: 8 for a
// block of a field pair in a frame picture, otherwise 4. The coefficient groups stay 8 apart in
// both cases.
void IdctPrescaleResidual_Half(const int16_t* coefficients, int16_t* residual, int rowStride, bool fieldRows) {
  if (fieldRows) {
    Residual<IdctInput::True, true>(coefficients, 8, residual, rowStride);
  } else {
    Residual<IdctInput::True, false>(coefficients, 8, residual, rowStride);
  }
}

}  // namespace orv
