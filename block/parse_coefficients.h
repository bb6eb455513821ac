// Block layer of one macroblock: coefficient parsing and inverse
// quantisation.
//
// The slice layer calls the stream's parse hook once per macroblock, after
// the macroblock header and before the intra or inter hook. Every parser
// returns 0, or -1 when an invalid coefficient code ended the parse (the
// blocks after the bad one stay zero; the slice goes on with the next
// macroblock header).
//
// Coefficient blocks are 64 values in transposed order (index 8u + v, u the
// horizontal and v the vertical frequency).
#pragma once

namespace orv {

struct SliceContext;

// Integer path: writes 2 x F x a(u) x a(v) (low 16 bits) into the
// macroblock's coefficients, the form the fixed-point transforms of every
// scale expect, and the low-frequency flags.
int ParseBlocks(SliceContext* ctx);

// Floating-point path: true coefficients, saturated, with MPEG-1
// oddification or MPEG-2 mismatch control.
int ParseBlocksFloat(SliceContext* ctx);

// Callback path: true coefficients (unsaturated, cut to 16 bits) and the
// bit position of every coded block into the worker's event record, bitstream
// order; raises the bad-code event on an invalid code.
int ParseBlocksWithCallback(SliceContext* ctx);       // intra; forwards non-intra
int ParseInterBlocksWithCallback(SliceContext* ctx);  // non-intra

// The callback-path hook: parses, then raises the blocks event. Always 0.
int ParseBlocksAndReport(SliceContext* ctx);

}  // namespace orv
