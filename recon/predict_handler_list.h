// The 24 prediction handlers of a scale, as one list. A scale's
// predict_handlers.h declares them with ORV_DECLARE_PREDICTION_HANDLERS(Suffix):
//   PredictMbP{444,422,420}{Field,Frame}_Suffix
//   PredictMbB{444,422,420}{Field,Frame}{Fwd,Bwd,Bidir}_Suffix
// Its predict_handlers.cpp defines them with ORV_DEFINE_PREDICTION_HANDLERS
// (recon/predict_handlers_direct_first.h).
#pragma once

namespace orv {
struct SliceContext;
}

#define ORV_PREDICTION_HANDLER_FORMAT_B_(F, X, S) \
  X(B##F##FieldFwd, S) X(B##F##FieldBwd, S) X(B##F##FieldBidir, S) X(B##F##FrameFwd, S) X(B##F##FrameBwd, S) X(B##F##FrameBidir, S)
#define ORV_PREDICTION_HANDLER_NAMES(X, S)                                                       \
  X(P444Field, S) X(P422Field, S) X(P420Field, S) X(P444Frame, S) X(P422Frame, S) X(P420Frame, S) \
  ORV_PREDICTION_HANDLER_FORMAT_B_(444, X, S) ORV_PREDICTION_HANDLER_FORMAT_B_(422, X, S)         \
  ORV_PREDICTION_HANDLER_FORMAT_B_(420, X, S)

#define ORV_DECLARE_PREDICTION_HANDLER_(Name, Suffix) void PredictMb##Name##_##Suffix(SliceContext* context);
#define ORV_DECLARE_PREDICTION_HANDLERS(Suffix) ORV_PREDICTION_HANDLER_NAMES(ORV_DECLARE_PREDICTION_HANDLER_, Suffix)
