// The half scale's motion-compensation entry points as the prediction
// handler templates take them (recon/predict_family.h): the handlers of
// predict_handlers.cpp run over this table, and tests that compare the
// direct path with the general one name it too.
#pragma once

#include "recon/half/chroma_mc.h"
#include "recon/half/luma_mc.h"
#include "recon/predict_family.h"

namespace orv::family {

inline constexpr McCalls kHalfLumaCalls{
    PredictLumaFieldFwd_Half,       PredictLumaFieldBwd_Half,        PredictLumaFieldFromCurrentFrame_Half,
    PredictLumaFieldBidir_Half,     PredictLumaField16x8Fwd_Half,    PredictLumaField16x8Bwd_Half,
    PredictLumaField16x8Bidir_Half, PredictLumaFieldDualPrime_Half,  PredictLumaFrameFwd_Half,
    PredictLumaFrameBwd_Half,       PredictLumaFrameBidir_Half,      PredictLumaFrameFieldFwd_Half,
    PredictLumaFrameFieldBwd_Half,  PredictLumaFrameFieldBidir_Half, PredictLumaFrameDualPrime_Half};

#define ORV_CHROMA_CALLS(F)                                                                                          \
  McCalls {                                                                                                          \
    PredictChroma##F##FieldFwd_Half, PredictChroma##F##FieldBwd_Half, PredictChroma##F##FieldFromCurrentFrame_Half, \
        PredictChroma##F##FieldBidir_Half, PredictChroma##F##Field16x8Fwd_Half,                                      \
        PredictChroma##F##Field16x8Bwd_Half, PredictChroma##F##Field16x8Bidir_Half,                                  \
        PredictChroma##F##FieldDualPrime_Half, PredictChroma##F##FrameFwd_Half, PredictChroma##F##FrameBwd_Half,     \
        PredictChroma##F##FrameBidir_Half, PredictChroma##F##FrameFieldFwd_Half,                                     \
        PredictChroma##F##FrameFieldBwd_Half, PredictChroma##F##FrameFieldBidir_Half,                                \
        PredictChroma##F##FrameDualPrime_Half                                                                        \
  }

// Four samples per position unit; field pictures keep their parity row.
inline constexpr ScaleCalls kHalfScaleCalls{
    4, true, false, kHalfLumaCalls, {ORV_CHROMA_CALLS(420), ORV_CHROMA_CALLS(422), ORV_CHROMA_CALLS(444)}};
#undef ORV_CHROMA_CALLS

}  // namespace orv::family
