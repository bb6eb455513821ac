/*
 * Overwrites the macroblocks that decoding left untouched in the current frame, copying the same
 * area of a reference picture or writing black. UndecodedFillSource picks the reference, and
 * FillUndecodedMacroblocks walks the decoded map row by row and joins neighbouring gaps into runs.
 * LumaLines and ChromaLines turn a macroblock row into plane lines for the scale and picture
 * structure, and FillRun writes them within the plane's bounds.
 */
#include "engine/undecoded_fill.h"

#include <cstring>

#include "engine/video_stream.h"
#include "frame/video_frame.h"

namespace orv {
namespace {

constexpr uint8_t kLumaBlack = 0x10;
constexpr uint8_t kChromaNeutral = 0x80;

// The lines of one plane that a row of macroblocks covers, and the bytes of
// one macroblock on each of them.
struct RowLines {
  int64_t first, step, count, bytesPerMacroblock;
};

// m: samples per 8 full-size samples at the stream's scale.
RowLines LumaLines(const VideoStream* s, int64_t row, int64_t m) {
  if (s->pictureStructure == 3) return {2 * m * row, 1, 2 * m, 2 * m};
  if (m == 1) return {4 * row, 1, s->secondField != 0 ? 0 : 4, 2};
  return {4 * m * row + (s->pictureStructure - 1), 2, 2 * m, 2 * m};
}

RowLines ChromaLines(const VideoStream* s, int64_t row, int64_t m) {
  const int64_t lines = s->chromaFormat == 1 ? m : 2 * m;  // per macroblock of a frame picture
  // One plane line carries both chroma components, hence 16 bytes per macroblock for 4:2:0 at full
  // scale and 32 for 4:4:4.
  const int64_t bytes = s->chromaFormat == 3 ? 4 * m : 2 * m;
  if (s->pictureStructure == 3) return {lines * row, 1, lines, bytes};
  if (m == 1) return {2 * lines * row, 1, s->secondField != 0 ? 0 : 2 * lines, bytes};
  return {2 * lines * row + (s->pictureStructure - 1), 2, lines, bytes};
}

// Columns [from, to) of the row's lines from `source` (NULL: `black`).
void FillRun(VideoPlane& plane, const VideoPlane* source, uint8_t black, const RowLines& lines, int64_t from,
             int64_t to) {
  const int64_t stride = plane.stride;
  const int64_t left = from * lines.bytesPerMacroblock;
  const int64_t length = (to - from) * lines.bytesPerMacroblock;
  // A run past the stride would spill into the next line, so it is dropped whole.
  if (stride <= 0 || left + length > stride) return;
  for (int64_t k = 0; k < lines.count; ++k) {
    const int64_t line = lines.first + k * lines.step;
    // Only the destination's size is tested; the source is read at the same offsets and must share
    // its layout, as ReferenceUsable demands.
    if (line < 0 || (line + 1) * stride > int64_t(plane.size)) return;
    uint8_t* to_ = plane.data + line * stride + left;
    if (source != nullptr) {
      std::memcpy(to_, source->data + line * stride + left, size_t(length));
    } else {
      std::memset(to_, black, size_t(length));
    }
  }
}

}  // namespace

bool ReferenceUsable(const VideoStream* stream, const VideoFrame* reference) {
  const VideoFrame* current = stream->currentFrame;
  return reference != nullptr && current != nullptr && reference != current &&
         reference->chromaFormat == current->chromaFormat && reference->luma.data != nullptr &&
         reference->chroma.data != nullptr && reference->luma.stride == current->luma.stride &&
         reference->luma.size == current->luma.size && reference->chroma.stride == current->chroma.stride &&
         reference->chroma.size == current->chroma.size;
}

const VideoFrame* UndecodedFillSource(const VideoStream* stream) {
  if (ReferenceUsable(stream, stream->forwardReference)) return stream->forwardReference;
  // Only a B picture may fall back on the backward reference.
  if (stream->pictureCodingType == 3 && ReferenceUsable(stream, stream->backwardReference))
    return stream->backwardReference;
  return nullptr;
}

void FillUndecodedMacroblocks(VideoStream* stream, const uint8_t* decoded, int32_t count, const VideoFrame* source) {
  VideoFrame* frame = stream->currentFrame;
  // The grid counts 8-sample units, two per macroblock: 90 units give 45 macroblocks.
  const int32_t perRow = stream->mbGridWidth / 2;
  if (frame == nullptr || perRow <= 0 || count <= 0) return;
  const int32_t scale = stream->reduceCoefficient;
  const int64_t m = scale == 2 ? 4 : scale == 4 ? 2 : scale == 8 ? 1 : 8;
  const int32_t rows = count / perRow;
  for (int32_t row = 0; row < rows; ++row) {
    const uint8_t* map = decoded != nullptr ? decoded + int64_t(row) * perRow : nullptr;
    if (map != nullptr && std::memchr(map, 0, size_t(perRow)) == nullptr) continue;  // the whole row was decoded
    const RowLines luma = LumaLines(stream, row, m);
    const RowLines chroma = ChromaLines(stream, row, m);
    for (int32_t column = 0; column < perRow;) {
      if (map != nullptr && map[column] != 0) {
        ++column;
        continue;
      }
      // Extends the gap to the next decoded macroblock: a map of 1 0 0 1 0 yields the runs [1, 3)
      // and [4, 5).
      int32_t end = column + 1;
      while (end < perRow && (map == nullptr || map[end] == 0)) ++end;
      FillRun(frame->luma, source != nullptr ? &source->luma : nullptr, kLumaBlack, luma, column, end);
      FillRun(frame->chroma, source != nullptr ? &source->chroma : nullptr, kChromaNeutral, chroma, column, end);
      column = end;
    }
  }
}

}  // namespace orv
