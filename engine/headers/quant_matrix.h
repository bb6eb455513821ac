// Quantiser matrices: defaults, loads from the stream and prescaled copies.
//
// Every 8-bit matrix is kept transposed (weight of row r, column c at index
// 8c + r, the order of the coefficient blocks) and beside it a 32-bit copy
// prescaled for the inverse transforms: weight x AAN scale factor x 128.
#pragma once

#include <cstdint>

#include "engine/video_stream.h"

namespace orv {

// Selectors of LoadQuantMatrix.
inline constexpr int kDefaultIntraMatrix = 0;
inline constexpr int kDefaultNonIntraMatrix = 16;
inline constexpr int kStreamIntraMatrix = 256;
inline constexpr int kStreamChromaIntraMatrix = 257;
inline constexpr int kStreamNonIntraMatrix = 272;
inline constexpr int kStreamChromaNonIntraMatrix = 273;

// The defaults of the standard, transposed like the matrices.
extern const uint8_t DefaultIntraQuantMatrix[64];
extern const uint8_t DefaultNonIntraQuantMatrix[64];

// Loads one matrix: a default (0 intra, 16 non-intra) or 64 bytes in zigzag
// order from the stream (256 intra, 257 chroma intra, 272 non-intra, 273
// chroma non-intra), and recomputes its prescaled copy. Any other selector
// does nothing. Also refreshes the stream's copy of the scan tables.
void LoadQuantMatrix(VideoStream* stream, int selector);

// weight x AAN scale x 128 for all 64 entries.
void PrescaleQuantMatrix(const uint8_t weights[64], int32_t scaled[64]);

// The chroma matrices take the luma ones (8-bit and prescaled).
void CopyIntraToChromaIntra(VideoStream* stream);
void CopyNonIntraToChromaNonIntra(VideoStream* stream);

}  // namespace orv
