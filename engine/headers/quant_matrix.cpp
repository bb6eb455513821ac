// Quantiser matrices and the quant matrix extension.
#include "engine/headers/quant_matrix.h"

#include <cstring>

#include "block/idct_tables.h"
#include "block/scan_tables.h"
#include "engine/bit_reader.h"
#include "engine/headers/header_events.h"
#include "engine/headers/headers.h"

namespace orv {

// The standard's default intra matrix, transposed: entry 8c + r holds the
// weight of row r, column c (its first column is 8 16 19 22 22 26 26 27).
const uint8_t DefaultIntraQuantMatrix[64] = {
     8, 16, 19, 22, 22, 26, 26, 27,  //
    16, 16, 22, 22, 26, 27, 27, 29,  //
    19, 22, 26, 26, 27, 29, 29, 35,  //
    22, 24, 27, 27, 29, 32, 34, 38,  //
    26, 27, 29, 29, 32, 35, 38, 46,  //
    27, 29, 34, 34, 35, 40, 46, 56,  //
    29, 34, 34, 37, 40, 48, 56, 69,  //
    34, 37, 38, 40, 48, 58, 69, 83,  //
};

// With every weight 16 the matrix equals its own transpose, so the 8c + r order needs no
// rearranging here.
const uint8_t DefaultNonIntraQuantMatrix[64] = {
    16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16,
    16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16,
    16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16,
};

// The 8-bit weights and their scaled copy must change together: whoever rewrites a matrix either
// calls this afterwards or copies both forms. A weight of 16 becomes the AAN factor times 2048.
void PrescaleQuantMatrix(const uint8_t weights[64], int32_t scaled[64]) {
  // At most 255 x 31521 x 128 < 2^31.
  for (int i = 0; i < 64; ++i) scaled[i] = int32_t(weights[i]) * int32_t(IdctAanScale[i]) * 128;
}

// Default selectors copy a table and return without consuming any bits. Stream selectors only
// choose a destination pair, then share the read loop below. A luma load leaves the chroma
// matrices alone, so a caller that wants them to follow must call the copy functions afterwards.
void LoadQuantMatrix(VideoStream* stream, int selector) {
  std::memcpy(stream->scanTables, ScanTables, sizeof stream->scanTables);
  QuantMatrices& q = stream->quantMatrices;
  uint8_t* matrix;
  int32_t* scaled;
  switch (selector) {
    case kDefaultIntraMatrix:
      std::memcpy(q.intraQuantiserMatrix, DefaultIntraQuantMatrix, 64);
      PrescaleQuantMatrix(q.intraQuantiserMatrix, stream->intraQuantiserMatrixScaled);
      return;
    case kDefaultNonIntraMatrix:
      std::memcpy(q.nonIntraQuantiserMatrix, DefaultNonIntraQuantMatrix, 64);
      PrescaleQuantMatrix(q.nonIntraQuantiserMatrix, stream->nonIntraQuantiserMatrixScaled);
      return;
    case kStreamIntraMatrix:
      matrix = q.intraQuantiserMatrix;
      scaled = stream->intraQuantiserMatrixScaled;
      break;
    case kStreamChromaIntraMatrix:
      matrix = q.chromaIntraQuantiserMatrix;
      scaled = stream->chromaIntraQuantiserMatrixScaled;
      break;
    case kStreamNonIntraMatrix:
      matrix = q.nonIntraQuantiserMatrix;
      scaled = stream->nonIntraQuantiserMatrixScaled;
      break;
    case kStreamChromaNonIntraMatrix:
      matrix = q.chromaNonIntraQuantiserMatrix;
      scaled = stream->chromaNonIntraQuantiserMatrixScaled;
      break;
    default:
      return;
  }
  BitReader* reader = stream->reader;
  // Sixteen 32-bit reads take the 64 weights. The reads cannot assume byte alignment: in a
  // sequence header the intra matrix starts 63 bits after the start code.
  for (int j = 0; j < 64; j += 4) {
    const uint32_t word = GetBits32(reader);
    // The first weight sent is the top byte of the word. The scan table turns the sending position
    // into the storage index; position 1, row 0 and column 1, belongs at index 8 in the transposed
    // matrix.
    matrix[ScanTables[kZigzagScan][j]] = uint8_t(word >> 24);
    matrix[ScanTables[kZigzagScan][j + 1]] = uint8_t(word >> 16);
    matrix[ScanTables[kZigzagScan][j + 2]] = uint8_t(word >> 8);
    matrix[ScanTables[kZigzagScan][j + 3]] = uint8_t(word);
  }
  PrescaleQuantMatrix(matrix, scaled);
}

// Call this only once the luma intra matrix is final, since later luma loads do not carry over.
void CopyIntraToChromaIntra(VideoStream* stream) {
  QuantMatrices& q = stream->quantMatrices;
  std::memcpy(q.chromaIntraQuantiserMatrix, q.intraQuantiserMatrix, 64);
  std::memcpy(stream->chromaIntraQuantiserMatrixScaled, stream->intraQuantiserMatrixScaled,
              sizeof stream->chromaIntraQuantiserMatrixScaled);
}

void CopyNonIntraToChromaNonIntra(VideoStream* stream) {
  QuantMatrices& q = stream->quantMatrices;
  std::memcpy(q.chromaNonIntraQuantiserMatrix, q.nonIntraQuantiserMatrix, 64);
  std::memcpy(stream->chromaNonIntraQuantiserMatrixScaled, stream->nonIntraQuantiserMatrixScaled,
              sizeof stream->chromaNonIntraQuantiserMatrixScaled);
}

// Each flag is followed directly by its 64 bytes when set, so flags and matrices must be read in
// this order. A luma flag of 0 keeps the matrix already in force, not the default.
void ParseQuantMatrixExtension(VideoStream* stream) {
  BitReader* reader = stream->reader;
  QuantMatrices& q = stream->quantMatrices;
  q.loadIntraQuantiserMatrix = uint8_t(GetBit(reader));
  if (q.loadIntraQuantiserMatrix) LoadQuantMatrix(stream, kStreamIntraMatrix);
  q.loadNonIntraQuantiserMatrix = uint8_t(GetBit(reader));
  if (q.loadNonIntraQuantiserMatrix) LoadQuantMatrix(stream, kStreamNonIntraMatrix);
  // Without its own matrix, chroma takes the current luma one, even if this extension sent no luma
  // matrix, and any earlier chroma matrix is replaced. The luma loads must therefore come first.
  q.loadChromaIntraQuantiserMatrix = uint8_t(GetBit(reader));
  if (q.loadChromaIntraQuantiserMatrix)
    LoadQuantMatrix(stream, kStreamChromaIntraMatrix);
  else
    CopyIntraToChromaIntra(stream);
  q.loadChromaNonIntraQuantiserMatrix = uint8_t(GetBit(reader));
  if (q.loadChromaNonIntraQuantiserMatrix)
    LoadQuantMatrix(stream, kStreamChromaNonIntraMatrix);
  else
    CopyNonIntraToChromaNonIntra(stream);
  // Raised last, so the record, which is the stream's own state, already holds all four matrices
  // in their final form.
  RaiseHeaderEvent(stream, EventQuantMatrixExtension, &UserCallbackEvent::quantMatrixExtension, &q);
}

}  // namespace orv
