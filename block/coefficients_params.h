// What the coefficient parsers take from the stream and the worker context
// for one macroblock, gathered once before the block loop.
//
// Internal to block/parse_coefficients_*.cpp. This is the only place where
// the parsers read VideoStream fields and the bit reader's position, so the
// hot loop works on locals.
#pragma once

#include <cstdint>

#include "block/block_order.h"
#include "block/coefficients_core.h"
#include "block/coefficients_fast_table.h"
#include "block/quant_tables.h"
#include "engine/bit_reader.h"
#include "engine/slice_context.h"
#include "engine/video_stream.h"
#include "engine/vlc_tables.h"

namespace orv::coeff {

struct MatrixPair {
  const int32_t* scaled;  // weight x AAN scale x 128
  const uint8_t* raw;     // the 8-bit weights
};

struct BlockParams {
  int blocks;                 // blocks per macroblock, 0..12
  bool intra;
  bool mpeg2;
  bool fieldDct;              // frame picture with dct_type 1
  unsigned dcPrecision;       // intra_dc_precision, 0..3
  int qs;                     // quantiser scale
  uint32_t codedBlockMask;
  const uint8_t* scan;        // the scan row in use
  const uint8_t* order;       // block-order entries of the DCT type in use
  const VlcEntry* dcLumaTable;
  const VlcEntry* dcChromaTable;
  const uint8_t* dcLumaSizes;     // their one-lookup entries (block/coefficients_fast_table.h)
  const uint8_t* dcChromaSizes;
  const int16_t* dcLumaDifferentials;
  const int16_t* dcChromaDifferentials;
  const VlcEntry* intraTable;     // Table B-14 or B-15 by intra_vlc_format
  const VlcEntry* nonIntraTable;  // Table B-14
  const int32_t* intraFast;       // their one-lookup entries (block/coefficients_fast_table.h)
  const int32_t* nonIntraFast;     // with levels as 2 x level + sign(level)
  const int32_t* nonIntraFirstFast;  // the same for a non-intra block's first code
  const int32_t* intraLong;          // the entries of the codes of 11 bits and more
  const int32_t* nonIntraLong;
  MatrixPair intraMatrix, chromaIntraMatrix, nonIntraMatrix, chromaNonIntraMatrix;
};

inline BlockParams LoadBlockParams(const SliceContext* ctx) {
  const VideoStream& s = *ctx->stream;
  const MacroblockRecord& mb = ctx->macroblock;
  BlockParams p;
  int n = s.blocksPerMacroblock;
  p.blocks = n < 0 ? 0 : (n > kMaxBlocksPerMacroblock ? kMaxBlocksPerMacroblock : n);
  p.intra = mb.macroblockIntra != 0;
  p.mpeg2 = s.streamType == 2;
  p.fieldDct = s.pictureStructure == 3 && mb.dctType == 1;
  p.dcPrecision = static_cast<unsigned>(s.intraDcPrecision) & 3;
  p.qs = QuantiserScaleTable[s.qScaleType & 1][mb.quantiserScaleCode & 31];
  p.codedBlockMask = mb.codedBlockMask;
  p.scan = s.scanTables[s.alternateScan & 1];
  const uint8_t* row = s.blockOrderTable != nullptr
                           ? s.blockOrderTable
                           : BlockOrderRow(s.pictureStructure, s.chromaFormat);
  p.order = row + (p.fieldDct ? p.blocks : 0);
  const uint16_t* const* vlc = CoefficientVlcTables;
  const int format = s.intraVlcFormat ? 1 : 0;
  p.dcLumaTable = vlc[0];
  p.dcChromaTable = vlc[1];
  p.dcLumaSizes = DcSizeEntries.luma;
  p.dcChromaSizes = DcSizeEntries.chroma;
  p.dcLumaDifferentials = DcSizeEntries.lumaDifferentials;
  p.dcChromaDifferentials = DcSizeEntries.chromaDifferentials;
  p.intraTable = vlc[2 + format];
  p.nonIntraTable = vlc[2];
  p.intraFast = FastRunLevel.entries[format];
  p.nonIntraFast = FastRunLevel.interEntries[0];
  p.nonIntraFirstFast = FastRunLevel.interFirstEntries;
  p.intraLong = FastRunLevel.longEntries[format];
  p.nonIntraLong = FastRunLevel.interLongEntries;
  const QuantMatrices& q = s.quantMatrices;
  p.intraMatrix = {s.intraQuantiserMatrixScaled, q.intraQuantiserMatrix};
  p.chromaIntraMatrix = {s.chromaIntraQuantiserMatrixScaled, q.chromaIntraQuantiserMatrix};
  p.nonIntraMatrix = {s.nonIntraQuantiserMatrixScaled, q.nonIntraQuantiserMatrix};
  p.chromaNonIntraMatrix = {s.chromaNonIntraQuantiserMatrixScaled, q.chromaNonIntraQuantiserMatrix};
  return p;
}

// The worker reader as a local cursor, and back.
inline BitCursor CursorFromReader(const BitReader& r) {
  return BitCursor{r.cache, r.cacheBits, r.readPos, r.data, r.dataBytes};
}

inline void CursorToReader(const BitCursor& bc, BitReader& r) {
  r.cache = bc.cache;
  r.cacheBits = bc.bits;
  r.readPos = bc.pos;
}

}  // namespace orv::coeff
