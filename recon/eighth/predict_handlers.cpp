// The 24 eighth-scale prediction handlers: the reduced-scale handler
// templates over the eighth-scale motion compensation. The 4:2:0 B field
// 16x8 handlers take a chroma source row above the picture as row 0. The
// frame-picture handlers first try the direct path (mc_frame_direct.h).
#include "recon/eighth/predict_handlers.h"

#include "recon/eighth/eighth_scale_calls.h"
#include "recon/eighth/mc_frame_direct.h"
#include "recon/predict_family.h"

namespace orv {
namespace {

using family::kEighthScaleCalls;

// Frame pictures try the direct path first. The general path is kept out of
// line: inlined, it would share the direct path's registers and loads.
template <int Format>
[[gnu::noinline]] void GeneralPFrame(SliceContext* c) {
  family::PredictPFrame<kEighthScaleCalls, Format>(c);
}
template <int Format, int Dir>
[[gnu::noinline]] void GeneralBFrame(SliceContext* c) {
  family::PredictBFrame<kEighthScaleCalls, Format, Dir>(c);
}
template <int Format>
void PFrame(SliceContext* c) {
  if (!edirect::PredictFrameDirect<Format, family::kFwd>(c)) GeneralPFrame<Format>(c);
}
template <int Format, int Dir>
void BFrame(SliceContext* c) {
  if (!edirect::PredictFrameDirect<Format, Dir>(c)) GeneralBFrame<Format, Dir>(c);
}

}  // namespace

void PredictMbP444Field_Eighth(SliceContext* c) { family::PredictPField<kEighthScaleCalls, 3>(c); }
void PredictMbP422Field_Eighth(SliceContext* c) { family::PredictPField<kEighthScaleCalls, 2>(c); }
void PredictMbP420Field_Eighth(SliceContext* c) { family::PredictPField<kEighthScaleCalls, 1>(c); }
void PredictMbP444Frame_Eighth(SliceContext* c) { PFrame<3>(c); }
void PredictMbP422Frame_Eighth(SliceContext* c) { PFrame<2>(c); }
void PredictMbP420Frame_Eighth(SliceContext* c) { PFrame<1>(c); }

void PredictMbB444FieldFwd_Eighth(SliceContext* c) { family::PredictBField<kEighthScaleCalls, 3, family::kFwd>(c); }
void PredictMbB444FieldBwd_Eighth(SliceContext* c) { family::PredictBField<kEighthScaleCalls, 3, family::kBwd>(c); }
void PredictMbB444FieldBidir_Eighth(SliceContext* c) { family::PredictBField<kEighthScaleCalls, 3, family::kBidir>(c); }
void PredictMbB444FrameFwd_Eighth(SliceContext* c) { BFrame<3, family::kFwd>(c); }
void PredictMbB444FrameBwd_Eighth(SliceContext* c) { BFrame<3, family::kBwd>(c); }
void PredictMbB444FrameBidir_Eighth(SliceContext* c) { BFrame<3, family::kBidir>(c); }
void PredictMbB422FieldFwd_Eighth(SliceContext* c) { family::PredictBField<kEighthScaleCalls, 2, family::kFwd>(c); }
void PredictMbB422FieldBwd_Eighth(SliceContext* c) { family::PredictBField<kEighthScaleCalls, 2, family::kBwd>(c); }
void PredictMbB422FieldBidir_Eighth(SliceContext* c) { family::PredictBField<kEighthScaleCalls, 2, family::kBidir>(c); }
void PredictMbB422FrameFwd_Eighth(SliceContext* c) { BFrame<2, family::kFwd>(c); }
void PredictMbB422FrameBwd_Eighth(SliceContext* c) { BFrame<2, family::kBwd>(c); }
void PredictMbB422FrameBidir_Eighth(SliceContext* c) { BFrame<2, family::kBidir>(c); }
void PredictMbB420FieldFwd_Eighth(SliceContext* c) { family::PredictBField<kEighthScaleCalls, 1, family::kFwd>(c); }
void PredictMbB420FieldBwd_Eighth(SliceContext* c) { family::PredictBField<kEighthScaleCalls, 1, family::kBwd>(c); }
void PredictMbB420FieldBidir_Eighth(SliceContext* c) { family::PredictBField<kEighthScaleCalls, 1, family::kBidir>(c); }
void PredictMbB420FrameFwd_Eighth(SliceContext* c) { BFrame<1, family::kFwd>(c); }
void PredictMbB420FrameBwd_Eighth(SliceContext* c) { BFrame<1, family::kBwd>(c); }
void PredictMbB420FrameBidir_Eighth(SliceContext* c) { BFrame<1, family::kBidir>(c); }

}  // namespace orv
