// The quarter scale's motion-compensation entry points as the prediction
// handler templates take them (recon/predict_family.h): the handlers of
// predict_handlers.cpp run over this table, and tests that compare the
// direct path with the general one name it too.
#pragma once

#include "recon/predict_family.h"
#include "recon/quarter/quarter_mc.h"

namespace orv::family {

inline constexpr McCalls kQuarterLumaCalls{
    PredictLumaFieldFwd_Quarter,       PredictLumaFieldBwd_Quarter,        PredictLumaFieldFromCurrentFrame_Quarter,
    PredictLumaFieldBidir_Quarter,     PredictLumaField16x8Fwd_Quarter,    PredictLumaField16x8Bwd_Quarter,
    PredictLumaField16x8Bidir_Quarter, PredictLumaFieldDualPrime_Quarter,  PredictLumaFrameFwd_Quarter,
    PredictLumaFrameBwd_Quarter,       PredictLumaFrameBidir_Quarter,      PredictLumaFrameFieldFwd_Quarter,
    PredictLumaFrameFieldBwd_Quarter,  PredictLumaFrameFieldBidir_Quarter, PredictLumaFrameDualPrime_Quarter};

#define ORV_CHROMA_CALLS(F)                                                                                           \
  McCalls {                                                                                                   \
    PredictChroma##F##FieldFwd_Quarter, PredictChroma##F##FieldBwd_Quarter,                                           \
        PredictChroma##F##FieldFromCurrentFrame_Quarter, PredictChroma##F##FieldBidir_Quarter,                        \
        PredictChroma##F##Field16x8Fwd_Quarter, PredictChroma##F##Field16x8Bwd_Quarter,                               \
        PredictChroma##F##Field16x8Bidir_Quarter, PredictChroma##F##FieldDualPrime_Quarter,                           \
        PredictChroma##F##FrameFwd_Quarter, PredictChroma##F##FrameBwd_Quarter, PredictChroma##F##FrameBidir_Quarter, \
        PredictChroma##F##FrameFieldFwd_Quarter, PredictChroma##F##FrameFieldBwd_Quarter,                             \
        PredictChroma##F##FrameFieldBidir_Quarter, PredictChroma##F##FrameDualPrime_Quarter                           \
  }

// Two samples per position unit; field pictures keep their parity row.
inline constexpr ScaleCalls kQuarterScaleCalls{
    2, true, false, kQuarterLumaCalls, {ORV_CHROMA_CALLS(420), ORV_CHROMA_CALLS(422), ORV_CHROMA_CALLS(444)}};
#undef ORV_CHROMA_CALLS

}  // namespace orv::family
