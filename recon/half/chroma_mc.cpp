// Half-scale chroma motion compensation: the named entry points instantiate
// the wrapper family (recon/mc_wrapper_family.h) with the passes of the
// chroma format's layout; the skipped copies and the named kernels.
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
constexpr HalfLayout k422{
    {1, {{0, 0, 4, 64}}, 4, 32},
    {{1, {{0, 0, 4, 64}}, 8, 32}, {1, {{0, 0, 4, 68}}, 8, 32}},
    {1, {{0, 0, 8, 64}}, 4, 32},
    {2, {{0, 0, 4, 64}, {4, 0, 4, 96}}, 4, 16},
    {{1, {{0, 0, 4, 64}}, 4, 16}, {1, {{4, 0, 4, 96}}, 4, 16}},
    8,
};
constexpr HalfLayout k444{
    {2, {{0, 0, 4, 64}, {0, 8, 4, 96}}, 4, 64},
    {{2, {{0, 0, 4, 64}, {0, 8, 4, 96}}, 8, 64}, {2, {{0, 0, 4, 68}, {0, 8, 4, 100}}, 8, 64}},
    {2, {{0, 0, 8, 64}, {0, 8, 8, 96}}, 4, 64},
    {4, {{0, 0, 4, 64}, {0, 8, 4, 128}, {4, 0, 4, 96}, {4, 8, 4, 160}}, 4, 16},
    {{2, {{0, 0, 4, 64}, {0, 8, 4, 128}}, 4, 16}, {2, {{4, 0, 4, 96}, {4, 8, 4, 160}}, 4, 16}},
    8,
};

// The skipped-block copies of one format; the predictions are the family's.
template <const HalfLayout& L>
struct Roles {
  static void AddZeroMvFrame(SliceContext* c, int32_t d) {
    RunStrips(*c->halfMcKernels, kHalfPut, kChroma, ZeroPred(Forward(c), kChroma, d, 1), L.frameZero,
              TargetOf(c, kChroma, d, 1), c->residual);
  }
  static void CopySkippedFrame(SliceContext* c, int32_t d) {
    CopyColocatedRows(c, kChroma, d, 1, 8, L.copyRows);
  }
  static void AddZeroMvField(SliceContext* c, int32_t d) {
    RunStrips(*c->halfMcKernels, kHalfPut, kChroma, ZeroPred(Forward(c), kChroma, d, 2), L.field,
              TargetOf(c, kChroma, d, 2), c->residual);
  }
  static void CopySkippedField(SliceContext* c, int32_t d) {
    CopyColocatedRows(c, kChroma, d, 2, 8, L.copyRows);
  }
};

using R420 = Roles<k420>;
using R422 = Roles<k422>;
using R444 = Roles<k444>;

}  // namespace

#define ORV_DEFINE_ONE(F, Role)                                                             \
  void PredictChroma##F##Role##_Half(SliceContext* c, int32_t o, int32_t d, const int32_t* f) { \
    mcfamily::Role<Scale<k##F, kChroma>>(c, o, d, f);                                         \
  }
#define ORV_DEFINE_MANY(F, Role)                                                                   \
  void PredictChroma##F##Role##_Half(SliceContext* c, const int32_t* o, int32_t d, const int32_t* f) { \
    mcfamily::Role<Scale<k##F, kChroma>>(c, o, d, f);                                                \
  }
#define ORV_DEFINE_FORMAT(F)                                                                   \
  ORV_DEFINE_ONE(F, FrameFwd)                                                                  \
  ORV_DEFINE_ONE(F, FrameBwd)                                                                  \
  ORV_DEFINE_MANY(F, FrameBidir)                                                               \
  ORV_DEFINE_MANY(F, FrameFieldFwd)                                                            \
  ORV_DEFINE_MANY(F, FrameFieldBwd)                                                            \
  ORV_DEFINE_MANY(F, FrameFieldBidir)                                                          \
  ORV_DEFINE_MANY(F, FrameDualPrime)                                                           \
  ORV_DEFINE_ONE(F, FieldFwd)                                                                  \
  ORV_DEFINE_ONE(F, FieldFromCurrentFrame)                                                     \
  ORV_DEFINE_ONE(F, FieldBwd)                                                                  \
  ORV_DEFINE_MANY(F, FieldBidir)                                                               \
  ORV_DEFINE_MANY(F, Field16x8Fwd)                                                             \
  ORV_DEFINE_MANY(F, Field16x8Bwd)                                                             \
  ORV_DEFINE_MANY(F, Field16x8Bidir)                                                           \
  ORV_DEFINE_MANY(F, FieldDualPrime)                                                           \
  void AddZeroMvChroma##F##Frame_Half(SliceContext* c, int32_t d) { R##F::AddZeroMvFrame(c, d); } \
  void AddZeroMvChroma##F##Field_Half(SliceContext* c, int32_t d) { R##F::AddZeroMvField(c, d); }

ORV_DEFINE_FORMAT(420)
ORV_DEFINE_FORMAT(422)
ORV_DEFINE_FORMAT(444)

#undef ORV_DEFINE_FORMAT
#undef ORV_DEFINE_MANY
#undef ORV_DEFINE_ONE

void CopySkippedChroma420Frame_Half(SliceContext* c, int32_t d) { R420::CopySkippedFrame(c, d); }
void CopySkippedChroma422Frame_Half(SliceContext* c, int32_t d) { R422::CopySkippedFrame(c, d); }
void CopySkippedChroma420Field_Half(SliceContext* c, int32_t d) { R420::CopySkippedField(c, d); }
void CopySkippedChroma422Field_Half(SliceContext* c, int32_t d) { R422::CopySkippedField(c, d); }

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
int StripRows(int32_t rowCount) { return rowCount > 4 ? 4 : rowCount; }
}  // namespace

void PutChromaFieldPrediction_Half(const uint8_t* s, uint8_t* d, const int16_t* r, uint32_t p, uint32_t k,
                                   int32_t rowCount) {
  NamedFieldRows(kHalfPut, kChroma, s, d, r, p, k, StripRows(rowCount), 4, 16);
}
void AccumulateChromaFieldPrediction_Half(const uint8_t* s, int16_t* r, uint32_t p, uint32_t k, int32_t rowCount) {
  NamedFieldRows(kHalfAccumulate, kChroma, s, nullptr, r, p, k, StripRows(rowCount), 4, 16);
}
void AverageChromaFieldPrediction_Half(const uint8_t* s, uint8_t* d, const int16_t* a, uint32_t p, uint32_t k,
                                       int32_t rowCount) {
  NamedFieldRows(kHalfAverage, kChroma, s, d, a, p, k, StripRows(rowCount), 4, 16);
}

}  // namespace orv
