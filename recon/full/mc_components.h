// The block shapes of the full-scale macroblock components: luma and the
// interleaved CbCr plane of each chroma format.
//
// Residual (values from the start of the macroblock residual): luma 0-255,
// chroma from 256. Field pictures keep the bitstream block order, so a block
// whose lower half lives in other residual blocks names the jump; frame
// pictures keep each column's rows in order.
#pragma once

#include "recon/full/mc_block.h"

namespace orv {

// Block shapes of one component of a macroblock.
struct McComponent {
  bool chroma;         // interleaved CbCr plane (2 bytes per sample pair)
  McShape field;       // field pictures: the macroblock's rows of one field
  McShape frame;       // frame pictures, frame prediction
  McShape frameField;  // frame pictures, one field of the macroblock
};

// McShape: layout, rows, 16-byte columns, resA, resB, column step, row step, lower-half jump.

// Field pictures: bitstream block order, blocks 2 and 3 hold rows 8-15.
// Frame pictures: column order, blocks 0-1 the left and 2-3 the right column.
inline constexpr McComponent kLumaMc{
    false,
    McShape{kMcLumaLayout, 16, 1, 0, 64, 0, 8, 128},
    McShape{kMcLumaLayout, 16, 1, 0, 128, 0, 8, 0},
    McShape{kMcLumaLayout, 8, 1, 0, 128, 0, 16, 0},
};
inline constexpr McComponent kChroma444Mc{
    true,
    McShape{kMcChromaLayout, 16, 2, 256, 320, 256, 8, 128},  // blocks 4/5, 8/9 over 6/7, 10/11
    McShape{kMcChromaLayout, 16, 2, 256, 512, 128, 8, 0},
    McShape{kMcChromaLayout, 8, 2, 256, 512, 128, 16, 0},
};
inline constexpr McComponent kChroma422Mc{
    true,
    McShape{kMcChromaLayout, 16, 1, 256, 320, 0, 8, 128},  // blocks 4/5 over 6/7
    McShape{kMcChromaLayout, 16, 1, 256, 384, 0, 8, 0},
    McShape{kMcChromaLayout, 8, 1, 256, 384, 0, 16, 0},
};
inline constexpr McComponent kChroma420Mc{
    true,
    McShape{kMcChromaLayout, 8, 1, 256, 320, 0, 8, 0},
    McShape{kMcChromaLayout, 8, 1, 256, 320, 0, 8, 0},
    McShape{kMcChromaLayout, 4, 1, 256, 320, 0, 16, 0},
};

// The chroma component of chroma format 1 (4:2:0), 2 (4:2:2) or 3 (4:4:4).
template <int Format>
inline constexpr const McComponent& ChromaMcOf() {
  if constexpr (Format == 3) return kChroma444Mc;
  if constexpr (Format == 2) return kChroma422Mc;
  return kChroma420Mc;
}

}  // namespace orv
