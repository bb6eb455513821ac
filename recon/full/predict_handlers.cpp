// The 24 full-scale prediction handlers: the handler templates of every
// scale (recon/predict_family.h) at 8 samples per position unit, over this
// scale's motion compensation. The frame-picture handlers first try the
// direct path (mc_frame_direct.h), which takes nearly every macroblock of a
// conforming stream.
#include "recon/full/predict_handlers.h"

#include "engine/slice_context.h"
#include "recon/full/chroma_mc.h"
#include "recon/full/luma_mc.h"
#include "recon/full/full_scale_calls.h"
#include "recon/full/mc_frame_direct.h"
#include "recon/predict_family.h"

namespace orv {
namespace {

using family::kBidir;
using family::kBwd;
using family::kFwd;
using family::PredictBField;
using family::PredictBFrame;
using family::PredictPField;
using family::PredictPFrame;


using family::kFullScaleCalls;

// Frame pictures try the direct path first. The general path is kept out of
// line: inlined, it would share the direct path's registers and loads.
template <int Format>
[[gnu::noinline]] void GeneralPFrame(SliceContext* c) {
  PredictPFrame<kFullScaleCalls, Format>(c);
}
template <int Format, int Dir>
[[gnu::noinline]] void GeneralBFrame(SliceContext* c) {
  PredictBFrame<kFullScaleCalls, Format, Dir>(c);
}
template <int Format>
void PFrame(SliceContext* c) {
  if (!mcdirect::PredictFrameDirect<Format, kFwd>(c)) GeneralPFrame<Format>(c);
}
template <int Format, int Dir>
void BFrame(SliceContext* c) {
  if (!mcdirect::PredictFrameDirect<Format, Dir>(c)) GeneralBFrame<Format, Dir>(c);
}

}  // namespace

void PredictMbP444Field_Full(SliceContext* c) { PredictPField<kFullScaleCalls, 3>(c); }
void PredictMbP422Field_Full(SliceContext* c) { PredictPField<kFullScaleCalls, 2>(c); }
void PredictMbP420Field_Full(SliceContext* c) { PredictPField<kFullScaleCalls, 1>(c); }
void PredictMbP444Frame_Full(SliceContext* c) { PFrame<3>(c); }
void PredictMbP422Frame_Full(SliceContext* c) { PFrame<2>(c); }
void PredictMbP420Frame_Full(SliceContext* c) { PFrame<1>(c); }

void PredictMbB444FieldFwd_Full(SliceContext* c) { PredictBField<kFullScaleCalls, 3, kFwd>(c); }
void PredictMbB444FieldBwd_Full(SliceContext* c) { PredictBField<kFullScaleCalls, 3, kBwd>(c); }
void PredictMbB444FieldBidir_Full(SliceContext* c) { PredictBField<kFullScaleCalls, 3, kBidir>(c); }
void PredictMbB444FrameFwd_Full(SliceContext* c) { BFrame<3, kFwd>(c); }
void PredictMbB444FrameBwd_Full(SliceContext* c) { BFrame<3, kBwd>(c); }
void PredictMbB444FrameBidir_Full(SliceContext* c) { BFrame<3, kBidir>(c); }
void PredictMbB422FieldFwd_Full(SliceContext* c) { PredictBField<kFullScaleCalls, 2, kFwd>(c); }
void PredictMbB422FieldBwd_Full(SliceContext* c) { PredictBField<kFullScaleCalls, 2, kBwd>(c); }
void PredictMbB422FieldBidir_Full(SliceContext* c) { PredictBField<kFullScaleCalls, 2, kBidir>(c); }
void PredictMbB422FrameFwd_Full(SliceContext* c) { BFrame<2, kFwd>(c); }
void PredictMbB422FrameBwd_Full(SliceContext* c) { BFrame<2, kBwd>(c); }
void PredictMbB422FrameBidir_Full(SliceContext* c) { BFrame<2, kBidir>(c); }
void PredictMbB420FieldFwd_Full(SliceContext* c) { PredictBField<kFullScaleCalls, 1, kFwd>(c); }
void PredictMbB420FieldBwd_Full(SliceContext* c) { PredictBField<kFullScaleCalls, 1, kBwd>(c); }
void PredictMbB420FieldBidir_Full(SliceContext* c) { PredictBField<kFullScaleCalls, 1, kBidir>(c); }
void PredictMbB420FrameFwd_Full(SliceContext* c) { BFrame<1, kFwd>(c); }
void PredictMbB420FrameBwd_Full(SliceContext* c) { BFrame<1, kBwd>(c); }
void PredictMbB420FrameBidir_Full(SliceContext* c) { BFrame<1, kBidir>(c); }

}  // namespace orv
