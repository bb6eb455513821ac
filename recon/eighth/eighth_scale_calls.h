// The eighth scale's motion-compensation entry points as the prediction
// handler templates take them (recon/predict_family.h): the handlers of
// predict_handlers.cpp run over this table, and tests that compare the
// direct path with the general one name it too.
#pragma once

#include "recon/eighth/eighth_mc.h"
#include "recon/predict_family.h"

namespace orv::family {

inline constexpr McCalls kEighthLumaCalls{
    PredictLumaFieldFwd_Eighth,       PredictLumaFieldBwd_Eighth,        PredictLumaFieldFromCurrentFrame_Eighth,
    PredictLumaFieldBidir_Eighth,     PredictLumaField16x8Fwd_Eighth,    PredictLumaField16x8Bwd_Eighth,
    PredictLumaField16x8Bidir_Eighth, PredictLumaFieldDualPrime_Eighth,  PredictLumaFrameFwd_Eighth,
    PredictLumaFrameBwd_Eighth,       PredictLumaFrameBidir_Eighth,      PredictLumaFrameFieldFwd_Eighth,
    PredictLumaFrameFieldBwd_Eighth,  PredictLumaFrameFieldBidir_Eighth, PredictLumaFrameDualPrime_Eighth};

#define ORV_CHROMA_CALLS(F)                                                                                            \
  McCalls {                                                                                                    \
    PredictChroma##F##FieldFwd_Eighth, PredictChroma##F##FieldBwd_Eighth, PredictChroma##F##FieldFromCurrentFrame_Eighth,                                     \
        PredictChroma##F##FieldBidir_Eighth, PredictChroma##F##Field16x8Fwd_Eighth,                                    \
        PredictChroma##F##Field16x8Bwd_Eighth, PredictChroma##F##Field16x8Bidir_Eighth,                                \
        PredictChroma##F##FieldDualPrime_Eighth, PredictChroma##F##FrameFwd_Eighth, PredictChroma##F##FrameBwd_Eighth, \
        PredictChroma##F##FrameBidir_Eighth, PredictChroma##F##FrameFieldFwd_Eighth,                                   \
        PredictChroma##F##FrameFieldBwd_Eighth, PredictChroma##F##FrameFieldBidir_Eighth,                              \
        PredictChroma##F##FrameDualPrime_Eighth                                                                        \
  }

// One sample per position unit; the picture is progressive, so field
// pictures add no parity row.
inline constexpr ScaleCalls kEighthScaleCalls{
    1, false, true, kEighthLumaCalls, {ORV_CHROMA_CALLS(420), ORV_CHROMA_CALLS(422), ORV_CHROMA_CALLS(444)}};
#undef ORV_CHROMA_CALLS

}  // namespace orv::family
