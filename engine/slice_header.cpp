/*
 * Turns the bits at a slice start code into the starting state for macroblock parsing. Fields are
 * read strictly in bitstream order, leaving the reader on the first macroblock. Only the context
 * is written, so the slice loop and the planner's scratch context can both run it. DecodeSlice
 * resets the macroblock record beforehand, since a later reset would overwrite the quantiser and
 * address set here.
 */
#include "engine/slice_header.h"

#include <cstdint>

#include "engine/bit_reader.h"
#include "engine/video_stream.h"

namespace orv {

bool ParseSliceHeader(SliceContext* context) {
  const VideoStream* stream = context->stream;
  BitReader* reader = &context->reader;
  SliceRecord* slice = &context->slice;

  slice->extraBitSlice = 0;
  const uint32_t code = GetBits32(reader);
  const uint32_t row = code & 0xFF;
  if ((code >> 8) != 1 || row < 0x01 || row > 0xAF) return false;
  slice->sliceStartCode = code;

  // Pictures over 2800 lines carry three more bits of the row.
  const bool tall = stream->verticalSize > 2800;
  if (stream->streamType == 2) {
    slice->sliceVerticalPositionExtension = tall ? uint8_t(GetBits(reader, 3)) : 0;
    if (stream->scalableMode == 0) slice->priorityBreakpoint = uint8_t(GetBits(reader, 7));  // data partitioning
  }
  context->macroblock.quantiserScaleCode = uint8_t(GetBits(reader, 5));

  uint32_t bit = GetBit(reader);
  if (bit != 0) {
    const uint32_t byte = GetBits(reader, 8);
    slice->intraSlice = uint8_t(byte >> 7);
    slice->reservedBits = uint8_t(byte & 0x7F);
    slice->intraSliceFlag = 1;
    bit = GetBit(reader);
    while (bit != 0) {  // extra_information_slice, dropped
      SkipBits(reader, 8);
      bit = GetBit(reader);
    }
  } else {
    slice->intraSlice = 0;
    slice->intraSliceFlag = 0;
  }
  slice->extraBitSlice = uint8_t(bit);

  // Mid-range reset value for the precision: 0 gives 128, 3 gives 1024.
  const int32_t dc = 1 << ((stream->intraDcPrecision & 3) + 7);
  context->dcDctPred[0] = context->dcDctPred[1] = context->dcDctPred[2] = dc;

  // Formed in 64 bits; the slice loop bounds every address by the picture.
  const int64_t macroblocksPerRow = (int64_t(stream->horizontalSize) + 15) / 16;
  int64_t mbRow = int64_t(row) - 1;
  if (tall && stream->streamType == 2) mbRow += int64_t(slice->sliceVerticalPositionExtension) * 128;
  // One before the row's first macroblock, so an increment of 1 lands on it: width 720 gives 45
  // per row, and row 3 gives 89. Row 1 gives -1.
  int64_t previous = macroblocksPerRow * mbRow - 1;
  if (previous > INT32_MAX) previous = INT32_MAX;
  context->macroblock.previousMacroblockAddress = int32_t(previous);
  return true;
}

}  // namespace orv
