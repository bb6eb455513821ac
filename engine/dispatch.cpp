#include "engine/dispatch.h"

#include <atomic>
#include <cstdint>
#include <cstring>

#include "engine/bit_reader.h"
#include "engine/picture_kernels.h"
#include "engine/slice_context.h"
#include "engine/slice_layer.h"
#include "engine/slice_plan.h"
#include "engine/slot_pool.h"
#include "engine/undecoded_fill.h"
#include "engine/video_stream.h"
#include "engine/workers.h"
#include "frame/video_frame.h"
#include "output/mb_output_writers.h"
#include "platform/event.h"

namespace orv {
namespace {

constexpr uint32_t FourCC(char a, char b, char c, char d) {
  return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24;
}

bool IsSliceCode(uint32_t code) { return code >= 0x101 && code <= 0x1AF; }

// The slice run of the chunk, checked again right before it is handed to
// the workers: every worker indexes the list and positions its reader by
// it, so nothing the source wrote may be used unchecked.
bool SliceRunIsValid(const ChunkBuffer* chunk, uint64_t dataBytes) {
  const int32_t count = chunk->count;
  const int32_t slices = chunk->sliceCount;
  if (count < 0 || count > ChunkMaxStartCodes || slices < 0) return false;
  if (slices == 0) return true;
  const int64_t first = chunk->firstSlice;
  if (first < 0 || first + slices > count || int64_t(chunk->lastSlice) != first + slices - 1) return false;
  for (int64_t i = first; i < first + slices; ++i) {
    if (!IsSliceCode(chunk->codes[i]) || uint64_t(chunk->offsets[i]) >= dataBytes) return false;
  }
  return true;
}

// A plane holds `rows` whole strides of at least `widthBytes` each: the
// hooks address every row, the last one included, at the full stride.
bool PlaneHoldsWholeStrides(const VideoPlane& plane, int64_t widthBytes, int64_t rows) {
  return plane.data != nullptr && plane.stride > 0 && plane.size > 0 && int64_t(plane.stride) >= widthBytes &&
         int64_t(plane.size) >= int64_t(plane.stride) * rows;
}

// Every sample a hook can write or read lies on the grid of the current
// picture; the frame must hold the whole grid at the stream's scale.
bool FrameFitsGrid(const VideoFrame* frame, const VideoStream* stream, int32_t scale) {
  if (frame->chromaFormat != stream->chromaFormat) return false;
  const int64_t lumaWidth = int64_t(stream->mbGridWidth) * 8 / scale;
  const int64_t lumaRows = int64_t(stream->mbGridHeight) * 8 / scale;
  const int64_t chromaWidth = stream->chromaFormat == 3 ? 2 * lumaWidth : lumaWidth;
  const int64_t chromaRows = stream->chromaFormat == 1 ? lumaRows / 2 : lumaRows;
  return PlaneHoldsWholeStrides(frame->luma, lumaWidth, lumaRows) &&
         PlaneHoldsWholeStrides(frame->chroma, chromaWidth, chromaRows);
}

// The header values every worker indexes tables or planes with. The header
// parsers refuse reserved values; this holds even when they did not.
bool PictureIsDecodable(const VideoStream* stream) {
  const int32_t scale = stream->reduceCoefficient;
  if (scale != 1 && scale != 2 && scale != 4 && scale != 8) return false;
  if (stream->chromaFormat < 1 || stream->chromaFormat > 3) return false;
  if (stream->pictureStructure < 1 || stream->pictureStructure > 3) return false;
  // The MPEG-1 reconstructors know only 4:2:0 frame pictures; an extension
  // that a damaged stream carries after an MPEG-1 sequence header must not
  // make the intra layer lay out macroblocks otherwise (they would overlap).
  if (stream->streamType != 2 && (stream->pictureStructure != 3 || stream->chromaFormat != 1)) return false;
  if (stream->pictureCodingType < 1 || stream->pictureCodingType > 3) return false;
  // The frame takes the coding type of its first field; a second field may
  // differ (an I field followed by a P field).
  if (stream->secondField == 0 && stream->currentFrame->pictureCodingType != stream->pictureCodingType) return false;
  if (stream->blocksPerMacroblock != (1 << stream->chromaFormat) + 4) return false;
  if (stream->mbGridWidth <= 0 || stream->mbGridHeight <= 0 || (stream->mbGridWidth & 1) != 0) return false;
  if (stream->conversionMode < 0 || stream->conversionMode > 3) return false;
  // References are checked by PictureReferences: one that does not fit is
  // left out, and the picture decodes without it.
  return FrameFitsGrid(stream->currentFrame, stream, scale);
}

// The MbOutputWriters slot of the macroblocks of I pictures, by output
// format, scale, chroma format and picture structure.
OutputWriterFn IntraOutputWriter(const VideoStream* stream) {
  return SelectMbOutputWriter(stream->conversionMode, stream->reduceCoefficient, stream->chromaFormat,
                              stream->pictureStructure, 1);
}

// The host's planes for the current frame after its kind-2 call.
void OutputPlanes(const VideoStream* stream, uint8_t* planes[3]) {
  planes[0] = planes[1] = planes[2] = nullptr;
  const VideoFrame* frame = stream->currentFrame;
  uint8_t* base = frame->outputBuffer;
  if (base == nullptr) return;
  const int64_t w = (int64_t(frame->luma.width) + 31) / 32 * 32;
  const int64_t h = (int64_t(frame->luma.height) + 15) / 16 * 16;
  const int64_t s = w * h;
  switch (stream->conversionFourCC) {
    case FourCC('Y', 'V', '1', '2'):
    case FourCC('y', 'v', '1', '2'):
      planes[0] = base;
      planes[1] = base + s + s / 4;
      planes[2] = base + s;
      break;
    case FourCC('Y', 'V', 'U', '9'):
    case FourCC('y', 'v', 'u', '9'):
      planes[0] = base;
      planes[1] = base + s + s / 16;
      planes[2] = base + s;
      break;
    case FourCC('Y', 'U', 'Y', '2'):
    case FourCC('y', 'u', 'y', '2'):
    case FourCC('U', 'Y', 'V', 'Y'):
    case FourCC('u', 'y', 'v', 'y'):
      planes[0] = base;
      break;
    default:
      break;
  }
}

// At the eighth scale both fields of a pair are rebuilt onto the same rows:
// a second P field that predicts from the first field would read samples
// that its own workers are replacing, in an order that depends on the thread
// count. It reads a copy of the first field's result instead, taken here
// before any worker starts.
// The copy is also what a second P field without an earlier reference
// predicts its own parity from (PictureReferences).
VideoFrame* CopyFirstField(VideoStream* stream) {
  VideoFrame*& copy = stream->firstFieldCopy;
  if (copy != nullptr && CopyVideoFrame(stream->currentFrame, copy) == 0) return copy;
  FreeVideoFrame(copy);
  copy = nullptr;
  if (DuplicateVideoFrame(stream->currentFrame, &copy) != 0) copy = nullptr;
  return copy;
}

void KeepFirstFieldForSecondField(VideoStream* stream) {
  const bool needed = stream->reduceCoefficient == 8 && stream->secondField != 0 &&
                      stream->pictureCodingType == 2 && stream->pictureStructure != 3;
  if (needed) CopyFirstField(stream);
}

// The references of one picture, as the workers may read them: a reference
// that is missing, has another layout or is the picture being decoded (the
// first reference of a stream stands in for its own forward reference) is
// left out while the picture is decoded, and the macroblocks that would
// predict from it keep the content the picture is given first. The one
// exception is the second field of a P frame whose first field had no
// earlier reference: it predicts the other parity from the first field (the
// frame itself, which a sound stream does), and its own parity from a copy
// of the frame taken before its workers start, so that no worker reads the
// lines the others write. The stream's pointers come back afterwards.
struct PictureReferences {
  VideoFrame* forward;
  VideoFrame* backward;
  bool fillFirst;        // a reference is missing: the whole picture takes its fill first
  bool firstFieldCopied;  // the stream's firstFieldCopy was made for this picture

  explicit PictureReferences(VideoStream* stream)
      : forward(stream->forwardReference), backward(stream->backwardReference), fillFirst(false),
        firstFieldCopied(false) {
    const int type = stream->pictureCodingType;
    const bool selfForward = forward != nullptr && forward == stream->currentFrame;
    if (!ReferenceUsable(stream, stream->forwardReference)) stream->forwardReference = nullptr;
    if (!ReferenceUsable(stream, stream->backwardReference)) stream->backwardReference = nullptr;
    if (type == 2 && stream->forwardReference == nullptr) {
      if (selfForward && stream->secondField != 0 && stream->pictureStructure != 3) {
        // The field's own lines become black before they are copied.
        FillUndecodedMacroblocks(stream, nullptr, PictureMacroblockCount(stream), nullptr);
        stream->forwardReference = CopyFirstField(stream);
        firstFieldCopied = true;
      }
      fillFirst = stream->forwardReference == nullptr;
    }
    if (type == 3 && (stream->forwardReference == nullptr || stream->backwardReference == nullptr)) fillFirst = true;
  }

  void Restore(VideoStream* stream) const {
    stream->forwardReference = forward;
    stream->backwardReference = backward;
  }
};

bool ThreadConflict(VideoStream* stream) {
  return std::atomic_ref<int32_t>(stream->threadConflict).load(std::memory_order_relaxed) != 0;
}

// Leaves the chunk's cursor after the picture's slices (or the list used up
// when the run could not be used).
void SkipPictureSlices(ChunkBuffer* chunk, bool runValid) {
  const int64_t after = int64_t(chunk->lastSlice) + 1;
  if (runValid && chunk->sliceCount > 0 && after >= 0 && after <= chunk->count)
    chunk->cursor = int32_t(after);
  else if (!runValid)
    chunk->cursor = chunk->count >= 0 && chunk->count <= ChunkMaxStartCodes ? chunk->count : 0;
}

}  // namespace

int DecodePicture(VideoStream* stream) {
  if (ThreadConflict(stream)) return ErrThreadConflict;
  // A picture without references is decoded all the same: its intra
  // macroblocks, the rest with the content of undecoded ones.
  if (stream->currentFrame == nullptr) return 0;
  BitReader* reader = stream->reader;
  SliceContext** contexts = stream->sliceContexts;
  SlicePlan* plan = stream->slicePlan;
  if (reader == nullptr || reader->chunk == nullptr || contexts == nullptr || plan == nullptr) return 0;
  ChunkBuffer* chunk = reader->chunk;
  const int32_t n = stream->threadCount;
  if (n < 1) return 0;
  for (int32_t k = 0; k < n; ++k) {
    if (contexts[k] == nullptr) return 0;
  }
  const bool runValid = SliceRunIsValid(chunk, reader->dataBytes);
  if (!runValid || !PictureIsDecodable(stream)) {
    SkipPictureSlices(chunk, runValid);
    return 0;
  }

  VideoFrame* frame = stream->currentFrame;
  if (stream->pictureCodingType == 1) stream->outputWriter = IntraOutputWriter(stream);
  const PictureReferences references(stream);
  if (!references.firstFieldCopied) KeepFirstFieldForSecondField(stream);
  const int32_t macroblocks = PictureMacroblockCount(stream);
  if (references.fillFirst)
    FillUndecodedMacroblocks(stream, nullptr, macroblocks, UndecodedFillSource(stream));
  PlanPictureSlices(stream, *reader, chunk->sliceCount, n, plan);
  uint8_t* decoded = ClearedDecodedMap(plan, macroblocks);

  uint8_t* planes[3] = {nullptr, nullptr, nullptr};
  if (stream->memoryManager != nullptr) {
    if (stream->secondField == 0) frame->outputSlot = AcquireSlot(&stream->slotPool);
    stream->memoryManager(MemoryBeforeSlices, frame);
    OutputPlanes(stream, planes);
  }

  stream->macroblockTemplate.cbpExtraBits = stream->cbpExtraBits;
  const VideoFrame* forward = stream->forwardReference;
  const VideoFrame* backward = stream->backwardReference;
  for (int32_t k = 0; k < n; ++k) {
    SliceContext* context = contexts[k];
    context->reader = *reader;
    context->reader.eventRecord = &context->callbackEvent;
    std::memcpy(&context->macroblock, &stream->macroblockTemplate, sizeof(MacroblockRecord));
    context->currentLuma = frame->luma.data;
    context->currentChroma = frame->chroma.data;
    context->lumaPitch = frame->luma.stride;
    context->chromaPitch = frame->chroma.stride;
    context->forwardLuma = forward != nullptr ? forward->luma.data : nullptr;
    context->forwardChroma = forward != nullptr ? forward->chroma.data : nullptr;
    context->backwardLuma = backward != nullptr ? backward->luma.data : nullptr;
    context->backwardChroma = backward != nullptr ? backward->chroma.data : nullptr;
    ChoosePictureKernels(context);
    context->decodedMap = decoded;
    context->fieldParity = uint8_t(stream->pictureStructure - 1);
    context->index = k;  // (stream was set when the context was made; its thread reads it while it waits)
    context->callbackEvent.userArgument = stream->userArgument;
    for (int p = 0; p < 3; ++p) context->outputPlane[p] = planes[p];
    if (k > 0) {
      stream->waitHandles[k - 1] = context->doneEvent;
      SetEvent(context->startEvent);
    }
  }

  // Worker 0 runs under the same guard as the worker threads, so a failure
  // is reported alike whatever the thread count.
  try {
    DecodeWorkerSlices(contexts[0]);
  } catch (...) {
    std::atomic_ref<int32_t>(stream->threadConflict).store(1, std::memory_order_relaxed);
  }
  if (n > 1) WaitAllEvents(stream->waitHandles, n - 1);

  // Macroblocks no slice reached (a picture cut short, lost slices).
  if (decoded != nullptr) FillUndecodedMacroblocks(stream, decoded, macroblocks, UndecodedFillSource(stream));
  references.Restore(stream);

  if (stream->memoryManager != nullptr) stream->memoryManager(MemoryAfterSlices, frame);
  for (int32_t k = 0; k < n; ++k) {
    contexts[k]->outputPlane[0] = nullptr;
    contexts[k]->decodedMap = nullptr;
  }
  SkipPictureSlices(chunk, true);
  return ThreadConflict(stream) ? ErrThreadConflict : 0;
}

}  // namespace orv
