// Where each coded block of a macroblock goes in the coefficient and
// residual areas.
//
// An entry is 16 x slot + 2 x odd: slot is the 64-value slot of the
// macroblock's coefficient area, odd (0 or 1) says that the block starts one
// row (8 values) into its slot, which is how the bottom-field block of a
// field-DCT column pair is placed. A row holds blocksPerMacroblock entries for
// frame DCT followed by blocksPerMacroblock entries for field DCT; users take
// the second half themselves under field DCT.
//
// Frame pictures put the slots in column order (luma 0 top-left, 1
// bottom-left, 2 top-right, 3 bottom-right; chroma likewise per component);
// field pictures keep the bitstream order in both halves.
#pragma once

#include <cstdint>

namespace orv {

inline constexpr int kBlockOrderRowLength = 24;  // 2 x the most blocks

// [0 frame picture, 1 field picture][chroma_format - 1][entry]
extern const uint8_t BlockOrderTable[2][3][kBlockOrderRowLength];

// Slot and odd flag of an entry.
constexpr int BlockOrderSlot(uint8_t entry) { return entry >> 4; }
constexpr int BlockOrderOdd(uint8_t entry) { return (entry >> 1) & 1; }

// The row for a picture structure (1 top, 2 bottom, 3 frame) and a chroma
// format (1..3). Values outside these ranges are never table indices: they
// fall back to the frame / 4:2:0 row.
inline const uint8_t* BlockOrderRow(int pictureStructure, int chromaFormat) {
  const int field = (pictureStructure == 1 || pictureStructure == 2) ? 1 : 0;
  const int chroma = (chromaFormat >= 1 && chromaFormat <= 3) ? chromaFormat - 1 : 0;
  return BlockOrderTable[field][chroma];
}

// Where coded block k goes in the 12-slot coefficient area: the index of its
// first value, and whether it takes the field-DCT interleave (its rows 16
// values apart, sharing a column's two slots with the block of the other
// field). `row` is the order row with the field-DCT half already chosen; the
// parsers that place blocks and the hooks that transform them in place both
// take the place from here, so they can never disagree. The start is kept
// inside the area whatever the row holds (an interleaved block reaches
// 63 + 56 values past it).
struct BlockPlace {
  unsigned start;
  bool interleave;
};

inline BlockPlace PlaceBlock(const uint8_t* row, int k, int blocks, bool fieldDct) {
  constexpr unsigned kAreaValues = 64u * 12u;
  const uint8_t t = row[k];
  const bool interleave = fieldDct && (k < 4 || blocks > 6);
  unsigned start = 64u * static_cast<unsigned>(BlockOrderSlot(t)) + (BlockOrderOdd(t) ? 8u : 0u);
  const unsigned span = interleave ? 120u : 64u;
  if (start + span > kAreaValues) start = kAreaValues - span;
  return {start, interleave};
}

}  // namespace orv
