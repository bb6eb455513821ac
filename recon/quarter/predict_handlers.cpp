// The 24 quarter-scale prediction handlers: the reduced-scale handler
// templates over the quarter-scale motion compensation. As at full scale,
// the P field handlers choose the functions that read the picture being
// decoded for the second field's vectors of the other parity, and the
// frame-picture handlers first try the direct path (mc_frame_direct.h).
#include "recon/quarter/predict_handlers.h"

#include "recon/predict_family.h"
#include "recon/quarter/mc_frame_direct.h"
#include "recon/quarter/quarter_scale_calls.h"

namespace orv {
namespace {

using family::kQuarterScaleCalls;

// Frame pictures try the direct path first. The general path is kept out of
// line: inlined, it would share the direct path's registers and loads.
template <int Format>
[[gnu::noinline]] void GeneralPFrame(SliceContext* c) {
  family::PredictPFrame<kQuarterScaleCalls, Format>(c);
}
template <int Format, int Dir>
[[gnu::noinline]] void GeneralBFrame(SliceContext* c) {
  family::PredictBFrame<kQuarterScaleCalls, Format, Dir>(c);
}
template <int Format>
void PFrame(SliceContext* c) {
  if (!qdirect::PredictFrameDirect<Format, family::kFwd>(c)) GeneralPFrame<Format>(c);
}
template <int Format, int Dir>
void BFrame(SliceContext* c) {
  if (!qdirect::PredictFrameDirect<Format, Dir>(c)) GeneralBFrame<Format, Dir>(c);
}

}  // namespace

void PredictMbP444Field_Quarter(SliceContext* c) { family::PredictPField<kQuarterScaleCalls, 3>(c); }
void PredictMbP422Field_Quarter(SliceContext* c) { family::PredictPField<kQuarterScaleCalls, 2>(c); }
void PredictMbP420Field_Quarter(SliceContext* c) { family::PredictPField<kQuarterScaleCalls, 1>(c); }
void PredictMbP444Frame_Quarter(SliceContext* c) { PFrame<3>(c); }
void PredictMbP422Frame_Quarter(SliceContext* c) { PFrame<2>(c); }
void PredictMbP420Frame_Quarter(SliceContext* c) { PFrame<1>(c); }

void PredictMbB444FieldFwd_Quarter(SliceContext* c) { family::PredictBField<kQuarterScaleCalls, 3, family::kFwd>(c); }
void PredictMbB444FieldBwd_Quarter(SliceContext* c) { family::PredictBField<kQuarterScaleCalls, 3, family::kBwd>(c); }
void PredictMbB444FieldBidir_Quarter(SliceContext* c) { family::PredictBField<kQuarterScaleCalls, 3, family::kBidir>(c); }
void PredictMbB444FrameFwd_Quarter(SliceContext* c) { BFrame<3, family::kFwd>(c); }
void PredictMbB444FrameBwd_Quarter(SliceContext* c) { BFrame<3, family::kBwd>(c); }
void PredictMbB444FrameBidir_Quarter(SliceContext* c) { BFrame<3, family::kBidir>(c); }
void PredictMbB422FieldFwd_Quarter(SliceContext* c) { family::PredictBField<kQuarterScaleCalls, 2, family::kFwd>(c); }
void PredictMbB422FieldBwd_Quarter(SliceContext* c) { family::PredictBField<kQuarterScaleCalls, 2, family::kBwd>(c); }
void PredictMbB422FieldBidir_Quarter(SliceContext* c) { family::PredictBField<kQuarterScaleCalls, 2, family::kBidir>(c); }
void PredictMbB422FrameFwd_Quarter(SliceContext* c) { BFrame<2, family::kFwd>(c); }
void PredictMbB422FrameBwd_Quarter(SliceContext* c) { BFrame<2, family::kBwd>(c); }
void PredictMbB422FrameBidir_Quarter(SliceContext* c) { BFrame<2, family::kBidir>(c); }
void PredictMbB420FieldFwd_Quarter(SliceContext* c) { family::PredictBField<kQuarterScaleCalls, 1, family::kFwd>(c); }
void PredictMbB420FieldBwd_Quarter(SliceContext* c) { family::PredictBField<kQuarterScaleCalls, 1, family::kBwd>(c); }
void PredictMbB420FieldBidir_Quarter(SliceContext* c) { family::PredictBField<kQuarterScaleCalls, 1, family::kBidir>(c); }
void PredictMbB420FrameFwd_Quarter(SliceContext* c) { BFrame<1, family::kFwd>(c); }
void PredictMbB420FrameBwd_Quarter(SliceContext* c) { BFrame<1, family::kBwd>(c); }
void PredictMbB420FrameBidir_Quarter(SliceContext* c) { BFrame<1, family::kBidir>(c); }

}  // namespace orv
