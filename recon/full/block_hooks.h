// Full-scale block reconstruction hooks.
//
// ConfigureStream installs one intra hook and one inter-residual hook per
// stream at reduce coefficient 1, by precision:
//
//   precision 2 (integer)         ReconstructIntraMb_Full / ComputeInterResidual_Full
//   precision 1 (floating point)  ReconstructIntraMbFloat_Full / ComputeInterResidualFloat_Full
//
// The intra hook turns the parsed blocks of an intra macroblock into samples
// of the current picture (VideoStream.currentFrame) and records the
// macroblock's byte offsets (lumaOffset, chromaOffset) for the output
// writers. The inter hook turns the parsed blocks of a non-intra macroblock
// into its residual, in place in MacroblockRecord.coefficients, in the order
// full-scale motion compensation reads it.
//
// With a user callback installed the block layer leaves true coefficients in
// the worker's event record (blockCoefficients) instead; the hooks test
// VideoStream.userCallback and take their input from there.
//
// Inputs: the SliceContext's position (lumaX, lumaY, chromaX, chromaY in
// 8-sample units of the full-size frame), fieldParity, stream, and the
// macroblock's coded, low-frequency and dct_type fields; the stream's
// blocksPerMacroblock, chromaFormat, pictureStructure, blockOrderTable (set
// per picture) and currentFrame.
#pragma once

namespace orv {

struct SliceContext;

void ReconstructIntraMb_Full(SliceContext* context);
void ReconstructIntraMbFloat_Full(SliceContext* context);
void ComputeInterResidual_Full(SliceContext* context);
void ComputeInterResidualFloat_Full(SliceContext* context);

}  // namespace orv
