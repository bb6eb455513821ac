// The definitions of a scale's 24 prediction handlers
// (recon/predict_handler_list.h names them), written once for every scale:
// ORV_DEFINE_PREDICTION_HANDLERS(Suffix, Calls, Direct). Field pictures run
// the handler templates of recon/predict_family.h over the scale's calls;
// frame pictures first try the direct path of the scale's traits Direct
// (recon/mc_frame_direct_family.h) and take the general path when it
// declines. The general path is kept out of line: inlined, it would share the
// direct path's registers and loads.
#pragma once

#include "recon/mc_frame_direct_family.h"
#include "recon/predict_family.h"
#include "recon/predict_handler_list.h"

namespace orv::family {

template <const ScaleCalls& Calls, int Format>
[[gnu::noinline]] void GeneralPFrame(SliceContext* c) {
  PredictPFrame<Calls, Format>(c);
}
template <const ScaleCalls& Calls, int Format, int Dir>
[[gnu::noinline]] void GeneralBFrame(SliceContext* c) {
  PredictBFrame<Calls, Format, Dir>(c);
}
template <class Direct, const ScaleCalls& Calls, int Format>
void PFrameDirectFirst(SliceContext* c) {
  if (!direct::PredictFrameDirect<Direct, Format, kFwd>(c)) GeneralPFrame<Calls, Format>(c);
}
template <class Direct, const ScaleCalls& Calls, int Format, int Dir>
void BFrameDirectFirst(SliceContext* c) {
  if (!direct::PredictFrameDirect<Direct, Format, Dir>(c)) GeneralBFrame<Calls, Format, Dir>(c);
}

}  // namespace orv::family

// One definition per handler, in the list's order.
#define ORV_DEFINE_PREDICTION_HANDLERS(Suffix, Calls, Direct)                                                      \
  void PredictMbP444Field_##Suffix(SliceContext* c) { family::PredictPField<Calls, 3>(c); }                         \
  void PredictMbP422Field_##Suffix(SliceContext* c) { family::PredictPField<Calls, 2>(c); }                         \
  void PredictMbP420Field_##Suffix(SliceContext* c) { family::PredictPField<Calls, 1>(c); }                         \
  void PredictMbP444Frame_##Suffix(SliceContext* c) { family::PFrameDirectFirst<Direct, Calls, 3>(c); }             \
  void PredictMbP422Frame_##Suffix(SliceContext* c) { family::PFrameDirectFirst<Direct, Calls, 2>(c); }             \
  void PredictMbP420Frame_##Suffix(SliceContext* c) { family::PFrameDirectFirst<Direct, Calls, 1>(c); }             \
  ORV_DEFINE_B_PREDICTION_HANDLERS_(Suffix, Calls, Direct, 444, 3)                                                  \
  ORV_DEFINE_B_PREDICTION_HANDLERS_(Suffix, Calls, Direct, 422, 2)                                                  \
  ORV_DEFINE_B_PREDICTION_HANDLERS_(Suffix, Calls, Direct, 420, 1)
#define ORV_DEFINE_B_PREDICTION_HANDLERS_(Suffix, Calls, Direct, F, Format)                                         \
  void PredictMbB##F##FieldFwd_##Suffix(SliceContext* c) { family::PredictBField<Calls, Format, family::kFwd>(c); } \
  void PredictMbB##F##FieldBwd_##Suffix(SliceContext* c) { family::PredictBField<Calls, Format, family::kBwd>(c); } \
  void PredictMbB##F##FieldBidir_##Suffix(SliceContext* c) {                                                        \
    family::PredictBField<Calls, Format, family::kBidir>(c);                                                        \
  }                                                                                                                 \
  void PredictMbB##F##FrameFwd_##Suffix(SliceContext* c) {                                                          \
    family::BFrameDirectFirst<Direct, Calls, Format, family::kFwd>(c);                                              \
  }                                                                                                                 \
  void PredictMbB##F##FrameBwd_##Suffix(SliceContext* c) {                                                          \
    family::BFrameDirectFirst<Direct, Calls, Format, family::kBwd>(c);                                              \
  }                                                                                                                 \
  void PredictMbB##F##FrameBidir_##Suffix(SliceContext* c) {                                                        \
    family::BFrameDirectFirst<Direct, Calls, Format, family::kBidir>(c);                                            \
  }
