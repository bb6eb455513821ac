// The full scale's motion-compensation entry points as the prediction
// handler templates take them (recon/predict_family.h): the handlers of
// predict_handlers.cpp run over this table, and tests that compare the
// direct path with the general one name it too.
#pragma once

#include "recon/full/chroma_mc.h"
#include "recon/full/luma_mc.h"
#include "recon/predict_family.h"

namespace orv::family {

inline constexpr McCalls kFullLumaCalls{
    PredictLumaFieldFwd_Full,       PredictLumaFieldBwd_Full,        PredictLumaFieldFromCurrentFrame_Full,
    PredictLumaFieldBidir_Full,     PredictLumaField16x8Fwd_Full,    PredictLumaField16x8Bwd_Full,
    PredictLumaField16x8Bidir_Full, PredictLumaFieldDualPrime_Full,  PredictLumaFrameFwd_Full,
    PredictLumaFrameBwd_Full,       PredictLumaFrameBidir_Full,      PredictLumaFrameFieldFwd_Full,
    PredictLumaFrameFieldBwd_Full,  PredictLumaFrameFieldBidir_Full, PredictLumaFrameDualPrime_Full};

#define ORV_CHROMA_CALLS(F)                                                                                            \
  McCalls {                                                                                                            \
    PredictChroma##F##FieldFwd_Full, PredictChroma##F##FieldBwd_Full, PredictChroma##F##FieldFromCurrentFrame_Full,    \
        PredictChroma##F##FieldBidir_Full, PredictChroma##F##Field16x8Fwd_Full, PredictChroma##F##Field16x8Bwd_Full,   \
        PredictChroma##F##Field16x8Bidir_Full, PredictChroma##F##FieldDualPrime_Full, PredictChroma##F##FrameFwd_Full, \
        PredictChroma##F##FrameBwd_Full, PredictChroma##F##FrameBidir_Full, PredictChroma##F##FrameFieldFwd_Full,      \
        PredictChroma##F##FrameFieldBwd_Full, PredictChroma##F##FrameFieldBidir_Full,                                  \
        PredictChroma##F##FrameDualPrime_Full                                                                          \
  }

// 8 samples per position unit; field pictures start on their parity's row;
// no chroma row is clamped.
inline constexpr ScaleCalls kFullScaleCalls{
    8, true, false, kFullLumaCalls, {ORV_CHROMA_CALLS(420), ORV_CHROMA_CALLS(422), ORV_CHROMA_CALLS(444)}};
#undef ORV_CHROMA_CALLS

}  // namespace orv::family
