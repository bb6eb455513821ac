// Per-worker decoding context.
//
// Every worker (worker 0 is the caller's thread) decodes its slices into its
// own SliceContext: the copy of the bit reader, the picture parameters that
// the dispatch copies in per picture, the current slice and macroblock header,
// the DC and motion-vector predictors, the coefficient and residual areas and
// the event record handed to the host's callback. Nothing in here is shared
// between workers, so slice decoding takes no locks.
//
// MacroblockRecord and SliceRecord are also seen by the host through the
// callback's `macroblock` and `slice` pointers: their field order and widths
// are part of the host interface and must not be rearranged. The public
// header declares them (and VideoStream) in the global namespace, so they are
// defined there; SliceContext itself is internal.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/bit_reader.h"
#include "orvvid.h"

// ---------------------------------------------------------------------------
// Macroblock header, coefficients and motion codes (host-visible layout).
// ---------------------------------------------------------------------------
struct MacroblockRecord {
  // The macroblock's blocks, 64 values each in transposed order (index 8u + v,
  // u horizontal and v vertical frequency). The block layer writes them; at
  // full and eighth scale the residual of a non-intra macroblock is left here.
  alignas(32) int16_t coefficients[12][64];
  int32_t motionCode[2][2][2];      // [r vector][s 0 fwd 1 bwd][t 0 hor 1 ver]
  int32_t motionResidual[2][2][2];  // 0 when not coded
  int32_t dmvector[2];              // -1, 0, 1
  uint8_t reserved[16];
  uint8_t motionVerticalFieldSelect[2][2];  // [r][s]
  int32_t macroblockAddressIncrement;       // including escapes
  int32_t macroblockAddress;                // row * macroblocks per row + column
  int32_t previousMacroblockAddress;
  uint32_t codedBlockMask;    // bit 31 - k: block k coded (0xFFF00000 intra)
  uint32_t lowFrequencyMask;  // bit 31 - k: block k has only low frequencies
  int32_t cbpExtraBits;       // 0, 2 or 6 by chroma format
  uint8_t quantiserScaleCode;
  uint8_t spatialTemporalWeightCode;
  uint8_t frameMotionType;  // 2 (frame-based) when not coded
  uint8_t fieldMotionType;  // 1 (field-based) when not coded
  uint8_t dctType;          // 1 field DCT
  uint8_t macroblockQuant;
  uint8_t macroblockMotionForward;
  uint8_t macroblockMotionBackward;
  uint8_t macroblockPattern;
  uint8_t macroblockIntra;
  uint8_t spatialTemporalWeightCodeFlag;
  uint8_t permittedSpatialTemporalWeightClasses;
  uint8_t predictionType;  // 1 field, 2 frame or 16x8, 3 dual-prime
  uint8_t motionVectorCount;
  uint8_t mvFormat;  // 0 field, 1 frame
  uint8_t dmv;       // 1 dual-prime
  uint8_t spatialTemporalWeight[2];  // coded 0 (0), 1 (1), 2 (1/2)
  uint8_t spatialTemporalWeightClass;
  uint8_t spatialTemporalIntegerWeight;
};

// ---------------------------------------------------------------------------
// Slice header (host-visible layout).
// ---------------------------------------------------------------------------
struct SliceRecord {
  uint32_t sliceStartCode;  // the whole start code, 0x101..0x1AF
  uint8_t sliceVerticalPositionExtension;
  uint8_t priorityBreakpoint;
  uint8_t intraSliceFlag;
  uint8_t intraSlice;
  uint8_t reservedBits;   // 7 bits
  uint8_t extraBitSlice;  // the last extra_bit_slice read
};

// The host reads these records by offset.
static_assert(offsetof(MacroblockRecord, motionCode) == 1536);
static_assert(offsetof(MacroblockRecord, reserved) == 1608);
static_assert(offsetof(MacroblockRecord, macroblockAddressIncrement) == 1628);
static_assert(offsetof(MacroblockRecord, codedBlockMask) == 1640);
static_assert(offsetof(MacroblockRecord, quantiserScaleCode) == 1652);
static_assert(offsetof(MacroblockRecord, spatialTemporalIntegerWeight) == 1671);
static_assert(offsetof(SliceRecord, extraBitSlice) == 9);

namespace orv {

struct Event;              // platform/event.h
struct Thread;             // platform/thread.h
struct McKernelTable;      // recon/full/mc_kernels.h
struct HalfMcKernelTable;  // recon/half/mc_kernels.h

// Values of one block at each scale's residual size.
inline constexpr int kMaxBlocksPerMacroblock = 12;
inline constexpr int kReducedResidualValues = kMaxBlocksPerMacroblock * 16;

// ---------------------------------------------------------------------------
// The worker context.
// ---------------------------------------------------------------------------
struct alignas(32) SliceContext {
  // --- Residual areas of the reduced scales --------------------------------
  // Half scale: 12 slots of 4x4; quarter scale: 12 slots of 2x2 (first 48).
  alignas(32) int16_t reducedResidual[kReducedResidualValues];
  // Zero residual of skipped B macroblocks at half and quarter scale; cleared
  // before every skipped macroblock because bidirectional prediction uses the
  // residual as its accumulator.
  alignas(32) int16_t skipResidual[kReducedResidualValues];

  // --- Current macroblock and slice ---------------------------------------
  // Overwritten from the stream's macroblock template before every picture.
  MacroblockRecord macroblock;
  SliceRecord slice;
  int32_t dcDctPred[3];  // DC predictors: luma, Cb, Cr
  // Slots of macroblock.coefficients that may hold non-zero values (bit s
  // for slot s); every other slot is zero. Kept by the full-scale block
  // layer, so that the parser clears only what the last macroblock wrote.
  uint32_t dirtyCoefficientSlots;
  // Bit 31 - k: block k of the macroblock holds nothing but its DC value
  // (the integer full-scale parser sets it; empty after a failed parse).
  uint32_t dcOnlyMask;

  // --- Bit reader copy ------------------------------------------------------
  // Copied whole from the stream's reader per picture; shares the chunk data,
  // never refills.
  BitReader reader;

  // --- Host callback record -------------------------------------------------
  // The callback always receives the record of the worker raising the event.
  UserCallbackEvent callbackEvent;

  // --- Owner and residual in use -------------------------------------------
  VideoStream* stream;
  int16_t* residual;  // the MacroblockResidual that prediction adds to

  // --- Macroblock position (units of 8 samples / 8 frame lines, full size) --
  int32_t lumaX, lumaY, chromaX, chromaY;

  // --- Motion vectors (half samples of the full-size picture) --------------
  int32_t pmv[2][2][2];  // [r vector][s direction][t component]
  int32_t dualPrimeVector0[2];
  int32_t dualPrimeVector1[2];
  // The predictors as they stand after the current macroblock's vectors,
  // reconstructed by the header reader while it held the codes; valid while
  // parsedPmvReady is 1, else the reconstructor works from the record.
  int32_t parsedPmv[2][2][2];
  uint8_t parsedPmvReady;

  // --- Current picture, copied in per picture -------------------------------
  uint8_t* currentLuma;
  uint8_t* currentChroma;  // interleaved CbCr
  int32_t lumaPitch, chromaPitch;
  int32_t lumaOffset, chromaOffset;  // macroblock byte offsets in the planes

  // --- Reference planes, copied in per picture ------------------------------
  // Luma and interleaved CbCr data of the forward and backward references;
  // NULL while the picture has none.
  const uint8_t* forwardLuma;
  const uint8_t* forwardChroma;
  const uint8_t* backwardLuma;
  const uint8_t* backwardChroma;

  // --- Motion-compensation kernels, chosen per picture ---------------------
  // The row-kernel tables every prediction wrapper of the full and the half
  // scale runs through (engine/picture_kernels.h).
  const McKernelTable* mcKernels;
  const HalfMcKernelTable* halfMcKernels;

  // --- Direct output ---------------------------------------------------------
  // The host's output planes for the current picture; outputPlane[0] NULL
  // means no direct output. Set before the workers start, cleared after.
  uint8_t* outputPlane[3];

  // --- Picture and B-picture state ------------------------------------------
  uint8_t lastForward, lastBackward;  // directions of the last coded B mb
  uint8_t fieldParity;                // 0 top field, 1 bottom field, 2 frame
  // 1 while every position of the grid lies inside the current picture's
  // buffers, so that the reconstructors bound a macroblock by the grid alone:
  // cleared by the slice layer at each slice start, set by the P/B
  // reconstructor at the slice's first macroblock.
  uint8_t gridFitsPicture;
  // Which references the P/B reconstructor may predict from (bit 0 forward,
  // bit 1 backward), set with gridFitsPicture; 0 (none) until then.
  uint8_t referencesUsable;

  // --- Slice bounds and decoded map (set by the worker layer per slice) -----
  // The addresses the slice may reach while sliceBounded is 1: a macroblock
  // outside them ends the slice, so that slices on different workers never
  // share a macroblock (engine/slice_plan.h). 0: the picture bounds alone.
  int32_t sliceFirstAddress, sliceLastAddress;
  uint8_t sliceBounded;
  // One byte per macroblock address of the picture, set to 1 for every
  // macroblock the slice layer has reconstructed; NULL: not kept.
  uint8_t* decodedMap;

  // --- Worker bookkeeping (owned by the worker layer) -----------------------
  Event* startEvent;  // auto-reset; workers 1..n-1 only
  Event* doneEvent;
  Thread* thread;
  int32_t index;  // worker number k, 0..threadCount-1
};

}  // namespace orv
