// Half-scale chroma motion compensation: one template per role over the
// chroma format's layout; the named entry points and kernels instantiate it.
#include "recon/half/chroma_mc.h"

#include "recon/half/mc_predict.h"

namespace orv {
namespace {

using namespace halfmc;

// The `chroma` argument of the shared helpers.
constexpr bool kChroma = true;

// Pieces and residual layout of a macroblock's chroma, per format.
struct ChromaLayout {
  StripSet frame;          // frame prediction: line pairs per 8-byte column
  StripSet frameField[2];  // one field of a frame macroblock: its field rows
  StripSet frameZero;      // zero vector in frame pictures: lines
  StripSet field;          // field pictures: every strip
  StripSet fieldHalf[2];   // 16x8: the strips of the upper and lower vector
  int copyRows;            // skipped copies: rows of 8 bytes
};

// Frame pictures: column order, Cr D values after Cb (D = 16, 32, 64), rows
// in plane order, so one field's rows are 8 values apart.
constexpr ChromaLayout k420{
    {1, {{0, 0, 2, 64}}, 4, 16},
    {{1, {{0, 0, 2, 64}}, 8, 16}, {1, {{0, 0, 2, 68}}, 8, 16}},
    {1, {{0, 0, 4, 64}}, 4, 16},
    {1, {{0, 0, 4, 64}}, 4, 16},
    {{1, {{0, 0, 2, 64}}, 4, 16}, {1, {{2, 0, 2, 72}}, 4, 16}},
    4,
};
constexpr ChromaLayout k422{
    {1, {{0, 0, 4, 64}}, 4, 32},
    {{1, {{0, 0, 4, 64}}, 8, 32}, {1, {{0, 0, 4, 68}}, 8, 32}},
    {1, {{0, 0, 8, 64}}, 4, 32},
    {2, {{0, 0, 4, 64}, {4, 0, 4, 96}}, 4, 16},
    {{1, {{0, 0, 4, 64}}, 4, 16}, {1, {{4, 0, 4, 96}}, 4, 16}},
    8,
};
constexpr ChromaLayout k444{
    {2, {{0, 0, 4, 64}, {0, 8, 4, 96}}, 4, 64},
    {{2, {{0, 0, 4, 64}, {0, 8, 4, 96}}, 8, 64}, {2, {{0, 0, 4, 68}, {0, 8, 4, 100}}, 8, 64}},
    {2, {{0, 0, 8, 64}, {0, 8, 8, 96}}, 4, 64},
    {4, {{0, 0, 4, 64}, {0, 8, 4, 128}, {4, 0, 4, 96}, {4, 8, 4, 160}}, 4, 16},
    {{2, {{0, 0, 4, 64}, {0, 8, 4, 128}}, 4, 16}, {2, {{4, 0, 4, 96}, {4, 8, 4, 160}}, 4, 16}},
    8,
};

template <const ChromaLayout& L>
struct Roles {
  // --- Frame pictures -----------------------------------------------------------
  static void FrameOne(SliceContext* c, const VideoFrame* ref, int32_t o, int32_t d, const int32_t* f) {
    RunStrips(kHalfPut, kChroma, FramePred(ref, kChroma, o, f), L.frame, TargetOf(c, kChroma, d, 1), c->residual);
  }
  static void FrameFwd(SliceContext* c, int32_t o, int32_t d, const int32_t* f) { FrameOne(c, Forward(c), o, d, f); }
  static void FrameBwd(SliceContext* c, int32_t o, int32_t d, const int32_t* f) { FrameOne(c, Backward(c), o, d, f); }
  static void FrameBidir(SliceContext* c, const int32_t* o, int32_t d, const int32_t* f) {
    const McTarget t = TargetOf(c, kChroma, d, 1);
    RunStrips(kHalfAccumulate, kChroma, FramePred(Forward(c), kChroma, o[0], f), L.frame, t, c->residual);
    RunStrips(kHalfAverage, kChroma, FramePred(Backward(c), kChroma, o[1], f + 2), L.frame, t, c->residual);
  }

  // Field h of a frame macroblock from one prediction (b NULL) or two.
  // Inline, and the field loops unrolled: with h a constant the field's
  // strip set folds into the strip runner.
  static inline __attribute__((always_inline)) void FrameFieldPart(SliceContext* c, int h, const HalfPred& a,
                                                                   const HalfPred* b, int32_t d) {
    const McTarget t = TargetOf(c, kChroma, d, 2, h);
    if (b == nullptr) {
      RunStrips(kHalfPut, kChroma, a, L.frameField[h], t, c->residual);
      return;
    }
    RunStrips(kHalfAccumulate, kChroma, a, L.frameField[h], t, c->residual);
    RunStrips(kHalfAverage, kChroma, *b, L.frameField[h], t, c->residual);
  }
  static void FrameFieldOne(SliceContext* c, const VideoFrame* ref, int dir, const int32_t* o, int32_t d,
                            const int32_t* f) {
    _Pragma("GCC unroll 2")
    for (int h = 0; h < 2; ++h) {
      FrameFieldPart(c, h, FieldPred(ref, kChroma, o[h], f + 2 * h, Select(c, h, dir)), nullptr, d);
    }
  }
  static void FrameFieldFwd(SliceContext* c, const int32_t* o, int32_t d, const int32_t* f) {
    FrameFieldOne(c, Forward(c), 0, o, d, f);
  }
  static void FrameFieldBwd(SliceContext* c, const int32_t* o, int32_t d, const int32_t* f) {
    FrameFieldOne(c, Backward(c), 1, o, d, f);
  }
  static void FrameFieldBidir(SliceContext* c, const int32_t* o, int32_t d, const int32_t* f) {
    _Pragma("GCC unroll 2")
    for (int h = 0; h < 2; ++h) {
      const HalfPred a = FieldPred(Forward(c), kChroma, o[2 * h], f + 4 * h, Select(c, h, 0));
      const HalfPred b = FieldPred(Backward(c), kChroma, o[2 * h + 1], f + 4 * h + 2, Select(c, h, 1));
      FrameFieldPart(c, h, a, &b, d);
    }
  }
  static void FrameDualPrime(SliceContext* c, const int32_t* o, int32_t d, const int32_t* f) {
    _Pragma("GCC unroll 2")
    for (int h = 0; h < 2; ++h) {
      const HalfPred same = FieldPred(Forward(c), kChroma, o[2 * h], f + 4 * h, h);
      const HalfPred opposite = FieldPred(Forward(c), kChroma, o[2 * h + 1], f + 4 * h + 2, 1 - h);
      FrameFieldPart(c, h, same, &opposite, d);
    }
  }
  static void AddZeroMvFrame(SliceContext* c, int32_t d) {
    RunStrips(kHalfPut, kChroma, ZeroPred(Forward(c), kChroma, d, 1), L.frameZero, TargetOf(c, kChroma, d, 1),
              c->residual);
  }
  static void CopySkippedFrame(SliceContext* c, int32_t d) {
    const VideoPlane& to = Current(c)->chroma;
    CopyMcRows(Forward(c)->chroma.data + d, to.data + d, to.stride, 8, L.copyRows);
  }

  // --- Field pictures -----------------------------------------------------------
  static void FieldOne(SliceContext* c, const VideoFrame* ref, int select, int32_t o, int32_t d, const int32_t* f) {
    RunStrips(kHalfPut, kChroma, FieldPred(ref, kChroma, o, f, select), L.field, TargetOf(c, kChroma, d, 2),
              c->residual);
  }
  static void FieldFwd(SliceContext* c, int32_t o, int32_t d, const int32_t* f) {
    FieldOne(c, Forward(c), Select(c, 0, 0), o, d, f);
  }
  static void FieldFromCurrentFrame(SliceContext* c, int32_t o, int32_t d, const int32_t* f) {
    FieldOne(c, Current(c), Select(c, 0, 0), o, d, f);
  }
  static void FieldBwd(SliceContext* c, int32_t o, int32_t d, const int32_t* f) {
    FieldOne(c, Backward(c), Select(c, 0, 1), o, d, f);
  }
  static void FieldBidir(SliceContext* c, const int32_t* o, int32_t d, const int32_t* f) {
    const McTarget t = TargetOf(c, kChroma, d, 2);
    RunStrips(kHalfAccumulate, kChroma, FieldPred(Forward(c), kChroma, o[0], f, Select(c, 0, 0)), L.field, t,
              c->residual);
    RunStrips(kHalfAverage, kChroma, FieldPred(Backward(c), kChroma, o[1], f + 2, Select(c, 0, 1)), L.field, t,
              c->residual);
  }
  static void Field16x8(SliceContext* c, const VideoFrame* upper, const VideoFrame* lower, int dir,
                        const int32_t* o, int32_t d, const int32_t* f) {
    const McTarget t = TargetOf(c, kChroma, d, 2);
    const VideoFrame* refs[2] = {upper, lower};
    _Pragma("GCC unroll 2")
    for (int h = 0; h < 2; ++h) {
      RunStrips(kHalfPut, kChroma, FieldPred(refs[h], kChroma, o[h], f + 2 * h, Select(c, h, dir)), L.fieldHalf[h], t,
                c->residual);
    }
  }
  static void Field16x8Fwd(SliceContext* c, const int32_t* o, int32_t d, const int32_t* f) {
    const VideoFrame* upper = ForwardFieldReference(c, Select(c, 0, 0));
    const VideoFrame* lower = ForwardFieldReference(c, Select(c, 1, 0));
    Field16x8(c, upper, lower, 0, o, d, f);
  }
  static void Field16x8Bwd(SliceContext* c, const int32_t* o, int32_t d, const int32_t* f) {
    Field16x8(c, Backward(c), Backward(c), 1, o, d, f);
  }
  static void Field16x8Bidir(SliceContext* c, const int32_t* o, int32_t d, const int32_t* f) {
    const McTarget t = TargetOf(c, kChroma, d, 2);
    _Pragma("GCC unroll 2")
    for (int h = 0; h < 2; ++h) {
      const HalfPred a = FieldPred(Forward(c), kChroma, o[2 * h], f + 4 * h, Select(c, h, 0));
      const HalfPred b = FieldPred(Backward(c), kChroma, o[2 * h + 1], f + 4 * h + 2, Select(c, h, 1));
      RunStrips(kHalfAccumulate, kChroma, a, L.fieldHalf[h], t, c->residual);
      RunStrips(kHalfAverage, kChroma, b, L.fieldHalf[h], t, c->residual);
    }
  }
  static void FieldDualPrime(SliceContext* c, const int32_t* o, int32_t d, const int32_t* f) {
    const int parity = CurrentFieldParity(c);
    const VideoFrame* opposite = DualPrimeOppositeReference(c);
    const McTarget t = TargetOf(c, kChroma, d, 2);
    RunStrips(kHalfAccumulate, kChroma, FieldPred(Forward(c), kChroma, o[0], f, parity), L.field, t, c->residual);
    RunStrips(kHalfAverage, kChroma, FieldPred(opposite, kChroma, o[1], f + 2, 1 - parity), L.field, t,
              c->residual);
  }
  static void AddZeroMvField(SliceContext* c, int32_t d) {
    RunStrips(kHalfPut, kChroma, ZeroPred(Forward(c), kChroma, d, 2), L.field, TargetOf(c, kChroma, d, 2),
              c->residual);
  }
  static void CopySkippedField(SliceContext* c, int32_t d) {
    const VideoPlane& to = Current(c)->chroma;
    CopyMcRows(Forward(c)->chroma.data + d, to.data + d, 2 * ptrdiff_t{to.stride}, 8, L.copyRows);
  }
};

using R420 = Roles<k420>;
using R422 = Roles<k422>;
using R444 = Roles<k444>;

}  // namespace

#define ORV_DEFINE_ONE(F, Role)                                                             \
  void PredictChroma##F##Role##_Half(SliceContext* c, int32_t o, int32_t d, const int32_t* f) { \
    R##F::Role(c, o, d, f);                                                                 \
  }
#define ORV_DEFINE_MANY(F, Role)                                                                   \
  void PredictChroma##F##Role##_Half(SliceContext* c, const int32_t* o, int32_t d, const int32_t* f) { \
    R##F::Role(c, o, d, f);                                                                        \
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
