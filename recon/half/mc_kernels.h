// Row kernels of half-scale motion compensation.
//
// Every half-scale prediction, luma or chroma, frame or field picture, works
// on rows of 8 output bytes: 8 luma samples, or 4 CbCr pairs of the
// interleaved chroma plane (Cb at even bytes, Cr at odd ones, the same
// component of the next pair 2 bytes on). Two interpolations exist:
//
//   field rows   bilinear quarter-sample weights (4 - fx, fx) x (4 - fy, fy)
//                over a sample, its right neighbour of the same component
//                and the two samples one row below; one rounding,
//                (sum + 8) >> 4. Every field-row prediction (field pictures;
//                field prediction and dual-prime in frame pictures) and the
//                zero-vector shortcut (fx = fy = 0) use it.
//   frame phase  frame prediction in frame pictures: the reduced frame keeps
//                its fields interleaved, so a vertical position is one of
//                eight phases over a pair of lines, and each output line of
//                a pair weighs up to four source lines L0..L3 (the phase
//                table below); horizontal weights (4 - fx, fx); one rounding.
//
// Each prediction is combined with the residual in one of three ways:
//
//   put         out = clamp(p + r)
//   accumulate  r := int16(2r + p), nothing else written (first pass of a
//               two-prediction result)
//   average     t = r + p; out = 0 if t < 0, 255 if t > 511, else t >> 1
//               (second pass: r + floor((p1 + p2) / 2), clamped)
//
// Residual addressing: output byte b of row i takes the value at
//   residual + i x resRowStep + (b >> 2) x split + (b & 3)   (luma: the left
//                                 and right halves of the row lie `split` apart)
//   residual + i x resRowStep + (b & 1) x split + (b >> 1)   (chroma: Cb, and
//                                 Cr `split` values further)
//
// Source rows are srcStep bytes apart (a field row or a line), destination
// rows dstStep apart, so the same kernels read an edge-extended copy of a
// reference area. Accumulate kernels take no destination (NULL).
//
// The table is chosen for the processor (SSE2, the x86-64 baseline; the
// portable twin stays for tests and other targets) and taken into the worker
// context once per picture (engine/picture_kernels.h); every variant gives
// the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orv {

enum HalfMcKind : int { kHalfPut = 0, kHalfAccumulate = 1, kHalfAverage = 2 };
enum HalfMcLayout : int { kHalfLumaRows = 0, kHalfChromaRows = 1 };

// `rows` output rows (field rows), each from source rows i and i + 1.
using HalfFieldRowFn = void (*)(const uint8_t* src, ptrdiff_t srcStep, uint8_t* dst, ptrdiff_t dstStep,
                                int16_t* residual, ptrdiff_t resRowStep, ptrdiff_t split, int rows);
// `pairs` pairs of output lines; pair k reads source lines 2k .. 2k + 3.
using HalfFramePhaseFn = void (*)(const uint8_t* src, ptrdiff_t srcStep, uint8_t* dst, ptrdiff_t dstStep,
                                  int16_t* residual, ptrdiff_t resRowStep, ptrdiff_t split, int pairs);

struct HalfMcKernelTable {
  const char* name;
  HalfFieldRowFn fieldRow[3][2][16];     // [kind][layout][fx + 4 fy]
  HalfFramePhaseFn framePhase[3][2][32];  // [kind][layout][fx + 4 phase]
};

const HalfMcKernelTable& HalfMcKernelsPortable();
const HalfMcKernelTable& HalfMcKernelsSse2();

// The table chosen for this processor (or pinned by OverrideHalfMcKernels).
// The prediction wrappers read the picture's table from the worker context.
const HalfMcKernelTable& ActiveHalfMcKernels();
// Tests and benchmarks may pin a table; NULL returns to the processor's
// choice. Not for use while pictures are being decoded.
void OverrideHalfMcKernels(const HalfMcKernelTable* table);

// The frame phase table: weights of L0..L3 for the even (top-field) and the
// odd (bottom-field) line of a pair, by phase. The lines stand at full-size
// lines 1, 2, 5, 6 of the pair's 4-line period; the even output line stands
// at 1 + phase / 2 and the odd one at 2 + phase / 2.
inline constexpr int kHalfFramePhaseWeights[8][2][4] = {
    {{1, 0, 0, 0}, {0, 1, 0, 0}}, {{1, 1, 0, 0}, {1, 2, 1, 0}}, {{0, 1, 0, 0}, {1, 0, 1, 0}},
    {{1, 2, 1, 0}, {1, 1, 1, 1}}, {{1, 0, 1, 0}, {0, 1, 0, 1}}, {{1, 1, 1, 1}, {0, 1, 2, 1}},
    {{0, 1, 0, 1}, {0, 0, 1, 0}}, {{0, 1, 2, 1}, {0, 0, 1, 1}},
};

// Source lines below the first that a frame-phase block of `pairs` line
// pairs reads: 2 x pairs - 1 plus 0 (phase 0), 1 (phases 1, 2) or 2.
constexpr int HalfFramePhaseExtraLines(int phase) { return phase == 0 ? 0 : (phase <= 2 ? 1 : 2); }

}  // namespace orv
