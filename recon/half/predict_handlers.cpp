// The 24 half-scale prediction handlers: the reduced-scale handler templates
// over the half-scale motion compensation, four samples per position unit.
// As at full scale, the P field handlers choose the functions that read the
// picture being decoded for the second field's vectors of the other parity.
#include "recon/half/predict_handlers.h"

#include "recon/half/half_scale_calls.h"
#include "recon/half/mc_frame_direct.h"
#include "recon/predict_family.h"

namespace orv {
namespace {

using family::kHalfScaleCalls;

// Frame pictures try the direct path first (it takes 4:2:0 only). The
// general path is kept out of line: inlined, it would share the direct
// path's registers and loads.
template <int Format>
[[gnu::noinline]] void GeneralPFrame(SliceContext* c) {
  family::PredictPFrame<kHalfScaleCalls, Format>(c);
}
template <int Format, int Dir>
[[gnu::noinline]] void GeneralBFrame(SliceContext* c) {
  family::PredictBFrame<kHalfScaleCalls, Format, Dir>(c);
}
template <int Format>
void PFrame(SliceContext* c) {
  if (!halfdirect::PredictFrameDirect<Format, family::kFwd>(c)) GeneralPFrame<Format>(c);
}
template <int Format, int Dir>
void BFrame(SliceContext* c) {
  if (!halfdirect::PredictFrameDirect<Format, Dir>(c)) GeneralBFrame<Format, Dir>(c);
}

using family::kBidir;
using family::kBwd;
using family::kFwd;

}  // namespace

void PredictMbP444Field_Half(SliceContext* c) { family::PredictPField<kHalfScaleCalls, 3>(c); }
void PredictMbP422Field_Half(SliceContext* c) { family::PredictPField<kHalfScaleCalls, 2>(c); }
void PredictMbP420Field_Half(SliceContext* c) { family::PredictPField<kHalfScaleCalls, 1>(c); }
void PredictMbP444Frame_Half(SliceContext* c) { PFrame<3>(c); }
void PredictMbP422Frame_Half(SliceContext* c) { PFrame<2>(c); }
void PredictMbP420Frame_Half(SliceContext* c) { PFrame<1>(c); }

void PredictMbB444FieldFwd_Half(SliceContext* c) { family::PredictBField<kHalfScaleCalls, 3, kFwd>(c); }
void PredictMbB444FieldBwd_Half(SliceContext* c) { family::PredictBField<kHalfScaleCalls, 3, kBwd>(c); }
void PredictMbB444FieldBidir_Half(SliceContext* c) { family::PredictBField<kHalfScaleCalls, 3, kBidir>(c); }
void PredictMbB444FrameFwd_Half(SliceContext* c) { BFrame<3, kFwd>(c); }
void PredictMbB444FrameBwd_Half(SliceContext* c) { BFrame<3, kBwd>(c); }
void PredictMbB444FrameBidir_Half(SliceContext* c) { BFrame<3, kBidir>(c); }
void PredictMbB422FieldFwd_Half(SliceContext* c) { family::PredictBField<kHalfScaleCalls, 2, kFwd>(c); }
void PredictMbB422FieldBwd_Half(SliceContext* c) { family::PredictBField<kHalfScaleCalls, 2, kBwd>(c); }
void PredictMbB422FieldBidir_Half(SliceContext* c) { family::PredictBField<kHalfScaleCalls, 2, kBidir>(c); }
void PredictMbB422FrameFwd_Half(SliceContext* c) { BFrame<2, kFwd>(c); }
void PredictMbB422FrameBwd_Half(SliceContext* c) { BFrame<2, kBwd>(c); }
void PredictMbB422FrameBidir_Half(SliceContext* c) { BFrame<2, kBidir>(c); }
void PredictMbB420FieldFwd_Half(SliceContext* c) { family::PredictBField<kHalfScaleCalls, 1, kFwd>(c); }
void PredictMbB420FieldBwd_Half(SliceContext* c) { family::PredictBField<kHalfScaleCalls, 1, kBwd>(c); }
void PredictMbB420FieldBidir_Half(SliceContext* c) { family::PredictBField<kHalfScaleCalls, 1, kBidir>(c); }
void PredictMbB420FrameFwd_Half(SliceContext* c) { BFrame<1, kFwd>(c); }
void PredictMbB420FrameBwd_Half(SliceContext* c) { BFrame<1, kBwd>(c); }
void PredictMbB420FrameBidir_Half(SliceContext* c) { BFrame<1, kBidir>(c); }

}  // namespace orv
