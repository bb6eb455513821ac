// Full-scale prediction handlers: predict one non-intra macroblock of a P or
// B picture into the current picture and add SliceContext.residual.
//
// A handler splits the vectors in pmv (after ReconstructMotionVectors, or the
// vectors a skipped B macroblock repeats) into byte offsets and fine phases
// and calls the full-scale luma, then chroma motion compensation. The motion
// type is read from the macroblock record: P frame 2 frame, 1 field, 3
// dual-prime; P field 1 field, 2 16x8, 3 dual-prime; B frame 2 frame, 1
// field; B field 1 field, anything else 16x8. Any other value predicts
// nothing. The 4:2:0 frame handlers also serve MPEG-1.
#pragma once

namespace orv {

struct SliceContext;

using PredictionHandlerFn = void (*)(SliceContext* context);

void PredictMbP444Field_Full(SliceContext* context);
void PredictMbP422Field_Full(SliceContext* context);
void PredictMbP420Field_Full(SliceContext* context);
void PredictMbP444Frame_Full(SliceContext* context);
void PredictMbP422Frame_Full(SliceContext* context);
void PredictMbP420Frame_Full(SliceContext* context);

void PredictMbB444FieldFwd_Full(SliceContext* context);
void PredictMbB444FieldBwd_Full(SliceContext* context);
void PredictMbB444FieldBidir_Full(SliceContext* context);
void PredictMbB444FrameFwd_Full(SliceContext* context);
void PredictMbB444FrameBwd_Full(SliceContext* context);
void PredictMbB444FrameBidir_Full(SliceContext* context);
void PredictMbB422FieldFwd_Full(SliceContext* context);
void PredictMbB422FieldBwd_Full(SliceContext* context);
void PredictMbB422FieldBidir_Full(SliceContext* context);
void PredictMbB422FrameFwd_Full(SliceContext* context);
void PredictMbB422FrameBwd_Full(SliceContext* context);
void PredictMbB422FrameBidir_Full(SliceContext* context);
void PredictMbB420FieldFwd_Full(SliceContext* context);
void PredictMbB420FieldBwd_Full(SliceContext* context);
void PredictMbB420FieldBidir_Full(SliceContext* context);
void PredictMbB420FrameFwd_Full(SliceContext* context);
void PredictMbB420FrameBwd_Full(SliceContext* context);
void PredictMbB420FrameBidir_Full(SliceContext* context);

}  // namespace orv
