#include "engine/slice_layer.h"

#include <cstddef>
#include <cstring>

#include "engine/bit_reader.h"
#include "engine/events.h"
#include "engine/macroblock_header.h"
#include "engine/slice_header.h"
#include "engine/vlc_tables.h"
#include "platform/recovery.h"

namespace orv {
namespace {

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

// Records the macroblocks the last reconstruction rebuilt: the coded one
// and, in P and B pictures, the skipped run before it (I pictures rebuild
// no skipped macroblocks). The addresses lie in the slice's bounds.
inline void MarkDecoded(SliceContext* context, int32_t mbIndex, bool intraPicture) {
  uint8_t* map = context->decodedMap;
  if (map == nullptr) return;
  const MacroblockRecord& mb = context->macroblock;
  const int32_t address = mb.macroblockAddress;
  map[address] = 1;
  if (intraPicture || mbIndex == 0) return;
  // Skipped macroblocks are rare: the common case stays one store.
  for (int32_t a = mb.previousMacroblockAddress + 1; a < address; ++a) map[a] = 1;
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

namespace {

// Every slice starts from the same state, whichever slices its worker
// decoded before it: a damaged macroblock may read fields it did not set
// (a reserved motion type keeps the vector format it finds), and those must
// not come from another slice, or the picture would depend on how the
// slices are spread over the workers. The coefficients are the block
// layer's own; cbpExtraBits belongs to the picture.
inline void StartSliceState(SliceContext* context, const VideoStream* stream) {
  constexpr size_t kHeaderStart = offsetof(MacroblockRecord, motionCode);
  const int32_t cbpExtraBits = context->macroblock.cbpExtraBits;
  std::memcpy(reinterpret_cast<uint8_t*>(&context->macroblock) + kHeaderStart,
              reinterpret_cast<const uint8_t*>(&stream->macroblockTemplate) + kHeaderStart,
              sizeof(MacroblockRecord) - kHeaderStart);
  context->macroblock.cbpExtraBits = cbpExtraBits;
  std::memset(context->pmv, 0, sizeof context->pmv);
  std::memset(context->dualPrimeVector0, 0, sizeof context->dualPrimeVector0);
  std::memset(context->dualPrimeVector1, 0, sizeof context->dualPrimeVector1);
  context->parsedPmvReady = 0;
  context->lastForward = 0;
  context->lastBackward = 0;
}

}  // namespace

void DecodeSlice(SliceContext* context) {
  const VideoStream* stream = context->stream;
  MacroblockRecord* mb = &context->macroblock;
  StartSliceState(context, stream);

  MacroblockSyntax syntax;
  if (!LoadMacroblockSyntax(stream, context, &syntax)) return;
  const bool intraPicture = stream->pictureCodingType == 1;
  context->gridFitsPicture = 0;  // the reconstructor checks the grid and the references again for this slice
  context->referencesUsable = 0;

  try {
    if (!ParseSliceHeader(context)) return;
    RaiseSliceEvent(context);

    for (int32_t mbIndex = 0; ParseMacroblock(context, syntax, mbIndex == 0); ++mbIndex) {
      RaiseMacroblockHeaderEvent(context);
      if (stream->parseBlocks != nullptr) stream->parseBlocks(context);  // a bad coefficient code ends only the blocks

      try {
        ReconstructMacroblock(context, stream, mbIndex, intraPicture);
      } catch (...) {
        return;  // a failure in one macroblock's reconstruction ends the slice quietly
      }
      MarkDecoded(context, mbIndex, intraPicture);

      mb->previousMacroblockAddress = mb->macroblockAddress;
    }
  } catch (const SliceJump&) {
    // An invalid code: the rest of the slice is abandoned.
  }
}

}  // namespace orv
