// Quarter-scale prediction handlers: predict one non-intra macroblock of a P or
// B picture into the current picture and add SliceContext.residual
// (recon/predict_family.h gives the vector split and the offsets).
// The 4:2:0 frame handlers also serve MPEG-1.
#pragma once

namespace orv {

struct SliceContext;

void PredictMbP444Field_Quarter(SliceContext* context);
void PredictMbP422Field_Quarter(SliceContext* context);
void PredictMbP420Field_Quarter(SliceContext* context);
void PredictMbP444Frame_Quarter(SliceContext* context);
void PredictMbP422Frame_Quarter(SliceContext* context);
void PredictMbP420Frame_Quarter(SliceContext* context);

void PredictMbB444FieldFwd_Quarter(SliceContext* context);
void PredictMbB444FieldBwd_Quarter(SliceContext* context);
void PredictMbB444FieldBidir_Quarter(SliceContext* context);
void PredictMbB444FrameFwd_Quarter(SliceContext* context);
void PredictMbB444FrameBwd_Quarter(SliceContext* context);
void PredictMbB444FrameBidir_Quarter(SliceContext* context);
void PredictMbB422FieldFwd_Quarter(SliceContext* context);
void PredictMbB422FieldBwd_Quarter(SliceContext* context);
void PredictMbB422FieldBidir_Quarter(SliceContext* context);
void PredictMbB422FrameFwd_Quarter(SliceContext* context);
void PredictMbB422FrameBwd_Quarter(SliceContext* context);
void PredictMbB422FrameBidir_Quarter(SliceContext* context);
void PredictMbB420FieldFwd_Quarter(SliceContext* context);
void PredictMbB420FieldBwd_Quarter(SliceContext* context);
void PredictMbB420FieldBidir_Quarter(SliceContext* context);
void PredictMbB420FrameFwd_Quarter(SliceContext* context);
void PredictMbB420FrameBwd_Quarter(SliceContext* context);
void PredictMbB420FrameBidir_Quarter(SliceContext* context);

}  // namespace orv
