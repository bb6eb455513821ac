#include "engine/slice_layer.h"

#include "engine/bit_reader.h"
#include "engine/events.h"
#include "engine/macroblock_header.h"
#include "engine/slice_header.h"
#include "engine/vlc_tables.h"
#include "platform/recovery.h"

namespace orv {
namespace {

// macroblock_escape: the increment grows by 33 and another code follows.
constexpr int kMacroblockEscape = -1;

// The reconstruction stage of one macroblock, in the order the hooks need:
// I pictures place and build the macroblock here and report it; P and B
// pictures hand it to the picture's reconstructor, which also rebuilds the
// skipped macroblocks before it and reports them all.
inline void ReconstructMacroblock(SliceContext* context, const VideoStream* stream, int32_t mbIndex,
                                  bool intraPicture) {
  MacroblockRecord* mb = &context->macroblock;
  if (intraPicture) {
    SetMacroblockPosition(context, mbIndex == 0 || mb->macroblockAddressIncrement != 1);
    if (stream->reconstructIntra != nullptr) stream->reconstructIntra(context);
    RaiseMacroblockDoneEvent(context);
    if (stream->outputWriter != nullptr && stream->memoryManager != nullptr && context->outputPlane[0] != nullptr)
      stream->outputWriter(context);
  } else {
    if (!mb->macroblockIntra && stream->computeInterResidual != nullptr) stream->computeInterResidual(context);
    if (stream->reconstructMacroblock != nullptr) stream->reconstructMacroblock(context, int(mbIndex));
  }
}

}  // namespace

int32_t PictureMacroblockCount(const VideoStream* stream) {
  const int32_t width = stream->mbGridWidth;
  const int32_t height = stream->mbGridHeight;
  if (width <= 0 || height <= 0) return 0;
  // A field picture covers every other line: rows of 32 frame lines.
  const int32_t rows = stream->pictureStructure == 3 ? height / 2 : height / 4;
  return (width / 2) * rows;
}

void SetMacroblockPosition(SliceContext* context, int byAddress) {
  const VideoStream* stream = context->stream;
  const int32_t width = stream->mbGridWidth;
  const int32_t rowStep = stream->pictureStructure == 3 ? 2 : 4;
  int32_t x, y;
  if (byAddress) {
    const int32_t t = 2 * context->macroblock.macroblockAddress;
    if (width <= 0 || t < 0) return;
    x = t % width;
    y = (t / width) * rowStep;
  } else {
    x = context->lumaX + 2;
    y = context->lumaY;
    if (x >= width) {
      x = 0;
      y += rowStep;
    }
  }
  if (y >= stream->mbGridHeight) return;
  context->lumaX = x;
  context->lumaY = y;
  context->chromaX = stream->chromaFormat == 3 ? 2 * x : x;
  context->chromaY = stream->chromaFormat == 1 ? y / 2 : y;
}

void DecodeSlice(SliceContext* context) {
  const VideoStream* stream = context->stream;
  BitReader* reader = &context->reader;
  MacroblockRecord* mb = &context->macroblock;

  MacroblockSyntax syntax;
  if (!LoadMacroblockSyntax(stream, context, &syntax)) return;
  const int32_t total = PictureMacroblockCount(stream);
  const bool intraPicture = stream->pictureCodingType == 1;

  try {
    if (!ParseSliceHeader(context)) return;
    RaiseSliceEvent(context);

    int32_t mbIndex = 0;
    while (PeekBits(reader, 23) != 0) {
      if (syntax.mpeg1) {
        while (PeekBits(reader, kMacroblockStuffingLength) == kMacroblockStuffingCode)
          SkipBits(reader, kMacroblockStuffingLength);
      }
      // The address increment, escapes included. An address outside the
      // picture ends the slice: it cannot belong to this picture, and
      // nothing of it may reach the planes.
      int64_t increment = 0;
      for (;;) {
        const int value = ReadVlc(reader, MacroblockAddressIncrementVlc);
        if (value != kMacroblockEscape) {
          increment += value;
          break;
        }
        increment += 33;
        if (increment > total) return;
      }
      const int64_t address = int64_t(mb->previousMacroblockAddress) + increment;
      if (address < 0 || address >= total) return;
      mb->macroblockAddressIncrement = int32_t(increment);
      mb->macroblockAddress = int32_t(address);

      ParseMacroblockHeader(context, syntax);
      RaiseMacroblockHeaderEvent(context);
      if (stream->parseBlocks != nullptr) stream->parseBlocks(context);  // a bad coefficient code ends only the blocks

      try {
        ReconstructMacroblock(context, stream, mbIndex, intraPicture);
      } catch (...) {
        return;  // a failure in one macroblock's reconstruction ends the slice quietly
      }

      mb->previousMacroblockAddress = mb->macroblockAddress;
      ++mbIndex;
    }
  } catch (const SliceJump&) {
    // An invalid code: the rest of the slice is abandoned.
  }
}

}  // namespace orv
