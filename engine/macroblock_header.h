// The macroblock layer up to the block data: MPEG-1 stuffing, the address
// increment, then macroblock_type, spatial-temporal weights, motion and DCT
// types, quantiser scale, motion vectors and coded block pattern, into the
// worker's MacroblockRecord.
//
// Invalid variable-length codes (address increment, macroblock_type,
// motion_code, coded block pattern) raise the bad-code event and throw
// SliceJump (engine/bit_reader.h).
#pragma once

#include <cstdint>

#include "engine/slice_context.h"
#include "engine/video_stream.h"
#include "engine/vlc_decode.h"

namespace orv {

// The picture's parameters of the macroblock syntax, gathered once per slice
// and checked, so that no stream value is used unchecked per macroblock.
struct MacroblockSyntax {
  const VlcEntry* typeEntries;      // macroblock_type table of the picture (one level)
  int32_t typeShift;                // 64 - its width: the cache shift of its lookup
  int32_t macroblockCount;          // macroblocks of the picture
  // The addresses the slice may write (within the picture and the worker
  // layer's slice bounds); any other address ends the slice.
  int32_t firstAddress, lastAddress;
  int32_t rSize[2][2];              // f_code - 1 per [direction][component], 0..14
  int32_t vectorRSize[2][2];        // the same clamped into 0..14, as the vector arithmetic takes it
  // MotionCodeStep (block/motion_vectors.h) per [direction][component][code + 16] at vectorRSize.
  int32_t codeStep[2][2][33];
  int64_t vectorHalf[2][2];         // 16 << vectorRSize: the bound of the vector range
  int32_t dcReset;                  // 1 << (intra_dc_precision + 7)
  int32_t cbpExtraBits;             // 0, 2 or 6
  uint8_t weightTableIndex;         // spatial_temporal_weight_code_table_index
  bool mpeg1;
  bool fieldPicture;
  bool framePredFrameDct;
  bool concealmentVectors;
  bool scalable;                    // the sequence has a scalable extension
  bool pPicture;
  // The header reconstructs the vectors of predicted macroblocks itself
  // (SliceContext.parsedPmv): P and B pictures without a user callback, which
  // could change the record between the header and the reconstruction.
  bool reconstructVectors;
};

// False when the picture cannot be parsed (coding type outside I, P, B).
bool LoadMacroblockSyntax(const VideoStream* stream, const SliceContext* context, MacroblockSyntax* syntax);

// Reads the next macroblock of the slice up to its block data. Returns false,
// the record's address fields untouched, where the slice ends: at 23 zero
// bits, or at an address outside the picture or outside the slice's bounds
// (it cannot belong to this slice, and nothing of it may reach the planes). `firstInSlice`: the
// slice's first macroblock, whose vectors are predicted from zero.
bool ParseMacroblock(SliceContext* context, const MacroblockSyntax& syntax, bool firstInSlice);

// Sets the weights, class and integer weight from spatial_temporal_weight_code.
void SetSpatialTemporalWeights(MacroblockRecord* mb, int tableIndex);

// Sets predictionType, motionVectorCount, mvFormat and dmv from the motion
// type of a frame (1) or field (0) picture; reserved combinations leave them.
void SetMotionVectorFormat(MacroblockRecord* mb, int framePicture);

}  // namespace orv
