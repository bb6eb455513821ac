// Half-scale chroma motion compensation: the named entry points
// (recon/mc_entry_points.h) instantiate the wrapper family
// (recon/mc_wrapper_family.h) with the passes of the chroma format's layout
// and its skipped calls; the named kernels.
#include "recon/half/chroma_mc.h"

#include "recon/half/mc_predict.h"

namespace orv {
namespace {

using namespace halfmc;

// The `chroma` argument of the shared helpers.
constexpr bool kChroma = true;

// Frame pictures: column order, Cr D values after Cb (D = 16, 32, 64), rows
// in plane order, so one field's rows are 8 values apart.
constexpr HalfLayout k420{
    {1, {{0, 0, 2, 64}}, 4, 16},
    {{1, {{0, 0, 2, 64}}, 8, 16}, {1, {{0, 0, 2, 68}}, 8, 16}},
    {1, {{0, 0, 4, 64}}, 4, 16},
    {1, {{0, 0, 4, 64}}, 4, 16},
    {{1, {{0, 0, 2, 64}}, 4, 16}, {1, {{2, 0, 2, 72}}, 4, 16}},
    4,
};
// In frame pictures the eight Cb rows lie in one run (64 to 95), so one pass of eight rows serves
// with Cr 32 values on. Field pictures keep bitstream order, where the upper Cr block sits at 80
// between the two Cb blocks, so the rows split into an upper pass at 64 and a lower one at 96,
// each with Cr 16 on. Row 5 of Cb is at 64 + 20 = 84 in a frame picture but at 96 + 4 = 100 in a
// field picture.
constexpr HalfLayout k422{
    {1, {{0, 0, 4, 64}}, 4, 32},
    {{1, {{0, 0, 4, 64}}, 8, 32}, {1, {{0, 0, 4, 68}}, 8, 32}},
    {1, {{0, 0, 8, 64}}, 4, 32},
    {2, {{0, 0, 4, 64}, {4, 0, 4, 96}}, 4, 16},
    {{1, {{0, 0, 4, 64}}, 4, 16}, {1, {{4, 0, 4, 96}}, 4, 16}},
    8,
};
// A pass covers four pairs, so the right half of the macroblock needs its own pass, starting 8
// bytes further on in the plane. Its Cb values start at 96 in frame pictures but at 128 in field
// pictures, where 96 is the bottom-left block. The field passes must stay in the order top-left,
// top-right, bottom-left, bottom-right in step with the two 16x8 halves below them, which take the
// first two and the last two.
constexpr HalfLayout k444{
    {2, {{0, 0, 4, 64}, {0, 8, 4, 96}}, 4, 64},
    {{2, {{0, 0, 4, 64}, {0, 8, 4, 96}}, 8, 64}, {2, {{0, 0, 4, 68}, {0, 8, 4, 100}}, 8, 64}},
    {2, {{0, 0, 8, 64}, {0, 8, 8, 96}}, 4, 64},
    {4, {{0, 0, 4, 64}, {0, 8, 4, 128}, {4, 0, 4, 96}, {4, 8, 4, 160}}, 4, 16},
    {{2, {{0, 0, 4, 64}, {0, 8, 4, 128}}, 4, 16}, {2, {{4, 0, 4, 96}, {4, 8, 4, 160}}, 4, 16}},
    8,
};

using S420 = Scale<k420, kChroma>;
using S422 = Scale<k422, kChroma>;
using S444 = Scale<k444, kChroma>;
using Skipped420 = Skipped<k420, kChroma>;
using Skipped422 = Skipped<k422, kChroma>;
using Skipped444 = Skipped<k444, kChroma>;

}  // namespace

// The 4:4:4 skipped copies are the shared block copies.
ORV_MC_DEFINE_ENTRY_POINTS(Chroma420, Half, Own, S420, Skipped420)
ORV_MC_DEFINE_ENTRY_POINTS(Chroma422, Half, Own, S422, Skipped422)
ORV_MC_DEFINE_ENTRY_POINTS(Chroma444, Half, Shared, S444, Skipped444)

// --- Kernels ------------------------------------------------------------------------

#define ORV_DEFINE_KERNELS(F, D)                                                                                    \
  void PutChroma##F##FramePrediction_Half(const uint8_t* s, uint8_t* d, const int16_t* r, uint32_t p, uint32_t k) { \
    NamedFramePhase(kHalfPut, kChroma, s, d, r, p, k, 2, 4, D);                                                     \
  }                                                                                                                 \
  void AccumulateChroma##F##FramePrediction_Half(const uint8_t* s, int16_t* r, uint32_t p, uint32_t k) {            \
    NamedFramePhase(kHalfAccumulate, kChroma, s, nullptr, r, p, k, 2, 4, D);                                        \
  }                                                                                                                 \
  void AverageChroma##F##FramePrediction_Half(const uint8_t* s, uint8_t* d, const int16_t* a, uint32_t p,           \
                                              uint32_t k) {                                                         \
    NamedFramePhase(kHalfAverage, kChroma, s, d, a, p, k, 2, 4, D);                                                 \
  }                                                                                                                 \
  void PutChroma##F##FrameFieldPrediction_Half(const uint8_t* s, uint8_t* d, const int16_t* r, uint32_t p,          \
                                               uint32_t k) {                                                        \
    NamedFieldRows(kHalfPut, kChroma, s, d, r, p, k, 2, 8, D);                                                      \
  }                                                                                                                 \
  void AccumulateChroma##F##FrameFieldPrediction_Half(const uint8_t* s, int16_t* r, uint32_t p, uint32_t k) {       \
    NamedFieldRows(kHalfAccumulate, kChroma, s, nullptr, r, p, k, 2, 8, D);                                         \
  }                                                                                                                 \
  void AverageChroma##F##FrameFieldPrediction_Half(const uint8_t* s, uint8_t* d, const int16_t* a, uint32_t p,      \
                                                   uint32_t k) {                                                    \
    NamedFieldRows(kHalfAverage, kChroma, s, d, a, p, k, 2, 8, D);                                                  \
  }

ORV_DEFINE_KERNELS(420, 16)
ORV_DEFINE_KERNELS(422, 32)
ORV_DEFINE_KERNELS(444, 64)
#undef ORV_DEFINE_KERNELS

namespace {
// A strip's Cb block holds 4 rows of 4 values and its Cr block starts right behind it, so a fifth
// row would take Cr values for Cb. Counts of 0 or less pass through unchanged and give no rows: 8
// becomes 4, 3 stays 3, -1 stays -1.
int StripRows(int32_t rowCount) { return rowCount > 4 ? 4 : rowCount; }
}  // namespace

// One kernel serves all chroma formats, because in field pictures Cr follows its Cb block by 16
// values whatever the format. Taller or wider macroblocks take one call for each strip, each with
// its own residual pointer.
void PutChromaFieldPrediction_Half(const uint8_t* s, uint8_t* d, const int16_t* r, uint32_t p, uint32_t k,
                                   int32_t rowCount) {
  // The 4 is the distance between residual rows and the 16 that from Cb to Cr. The frame
  // macroblock kernels above pass 8 instead, since there the rows of the two fields alternate.
  NamedFieldRows(kHalfPut, kChroma, s, d, r, p, k, StripRows(rowCount), 4, 16);
}
// First half of a two-reference prediction: the residual is updated in place to 2 x residual +
// prediction, so a residual of 3 with a prediction of 100 becomes 106. It must run once for a
// strip, before the averaging kernel reads the same values.
void AccumulateChromaFieldPrediction_Half(const uint8_t* s, int16_t* r, uint32_t p, uint32_t k, int32_t rowCount) {
  // There is no destination in this mode, as the picture is written only by the second prediction.
  NamedFieldRows(kHalfAccumulate, kChroma, s, nullptr, r, p, k, StripRows(rowCount), 4, 16);
}
// Second half of a two-reference prediction. The accumulator must already hold what the
// accumulating kernel left for this strip; a plain residual here would lack the first prediction
// and the doubling that offsets the final halving.
void AverageChromaFieldPrediction_Half(const uint8_t* s, uint8_t* d, const int16_t* a, uint32_t p, uint32_t k,
                                       int32_t rowCount) {
  // The row count is capped as in the accumulating call, so equal counts in both calls cover the
  // same rows.
  NamedFieldRows(kHalfAverage, kChroma, s, d, a, p, k, StripRows(rowCount), 4, 16);
}

}  // namespace orv
