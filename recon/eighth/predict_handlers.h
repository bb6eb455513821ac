// Eighth-scale prediction handlers: predict one non-intra macroblock of a P or
// B picture into the current picture and add SliceContext.residual
// (recon/predict_family.h gives the vector split and the offsets).
// The 4:2:0 frame handlers also serve MPEG-1.
#pragma once

namespace orv {

struct SliceContext;

void PredictMbP444Field_Eighth(SliceContext* context);
void PredictMbP422Field_Eighth(SliceContext* context);
void PredictMbP420Field_Eighth(SliceContext* context);
void PredictMbP444Frame_Eighth(SliceContext* context);
void PredictMbP422Frame_Eighth(SliceContext* context);
void PredictMbP420Frame_Eighth(SliceContext* context);

void PredictMbB444FieldFwd_Eighth(SliceContext* context);
void PredictMbB444FieldBwd_Eighth(SliceContext* context);
void PredictMbB444FieldBidir_Eighth(SliceContext* context);
void PredictMbB444FrameFwd_Eighth(SliceContext* context);
void PredictMbB444FrameBwd_Eighth(SliceContext* context);
void PredictMbB444FrameBidir_Eighth(SliceContext* context);
void PredictMbB422FieldFwd_Eighth(SliceContext* context);
void PredictMbB422FieldBwd_Eighth(SliceContext* context);
void PredictMbB422FieldBidir_Eighth(SliceContext* context);
void PredictMbB422FrameFwd_Eighth(SliceContext* context);
void PredictMbB422FrameBwd_Eighth(SliceContext* context);
void PredictMbB422FrameBidir_Eighth(SliceContext* context);
void PredictMbB420FieldFwd_Eighth(SliceContext* context);
void PredictMbB420FieldBwd_Eighth(SliceContext* context);
void PredictMbB420FieldBidir_Eighth(SliceContext* context);
void PredictMbB420FrameFwd_Eighth(SliceContext* context);
void PredictMbB420FrameBwd_Eighth(SliceContext* context);
void PredictMbB420FrameBidir_Eighth(SliceContext* context);

}  // namespace orv
