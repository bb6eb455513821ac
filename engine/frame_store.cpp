// Working pictures: made per coded size, chroma format and reduce coefficient.
#include "engine/frame_store.h"

#include "engine/slot_pool.h"
#include "frame/video_frame.h"

namespace orv {

namespace {

int32_t RoundUp(int64_t value, int64_t multiple) { return int32_t((value + multiple - 1) / multiple * multiple); }

}  // namespace

void ClearReferences(VideoStream* stream) {
  stream->forwardReference = nullptr;
  stream->backwardReference = nullptr;
  stream->currentFrame = nullptr;
  stream->outputFrame = nullptr;
  // A field pair cannot continue into new frames.
  stream->secondField = 0;
  stream->skipSecondField = 0;
}

void FreeFrameStore(VideoStream* stream) {
  for (VideoFrame*& frame : stream->frames) {
    FreeVideoFrame(frame);
    frame = nullptr;
  }
  ClearReferences(stream);
  stream->storeWidth = 0;
  stream->storeHeight = 0;
  stream->storeChromaFormat = 0;
}

bool FrameStoreReady(const VideoStream* stream) {
  return stream->frames[0] != nullptr && stream->frames[1] != nullptr && stream->frames[2] != nullptr;
}

namespace {

bool StoreMatches(const VideoStream* stream) {
  return FrameStoreReady(stream) && int64_t(stream->horizontalSize) == stream->storeWidth &&
         int64_t(stream->verticalSize) == stream->storeHeight && stream->chromaFormat == stream->storeChromaFormat &&
         stream->reduceCoefficient == stream->storeReduceCoefficient;
}

}  // namespace

bool FrameStoreWillBeRemade(const VideoStream* stream) { return FrameStoreReady(stream) && !StoreMatches(stream); }

int PrepareFrameStore(VideoStream* stream) {
  const int64_t width = stream->horizontalSize;
  const int64_t height = stream->verticalSize;
  if (width <= 0 || height <= 0 || stream->chromaFormat < 1 || stream->chromaFormat > 3) {
    return ErrNoSequenceHeader;
  }

  if (!StoreMatches(stream)) {
    FreeFrameStore(stream);
    for (VideoFrame*& frame : stream->frames) {
      const int result = CreateStreamSizedFrame(stream, &frame);
      if (result != 0) {
        FreeFrameStore(stream);
        return result;
      }
    }
    if (stream->memoryManager != nullptr) stream->memoryManager(MemoryWorkingFramesMade, stream->frames[0]);
    ResetSlotPool(&stream->slotPool);
    stream->storeWidth = int32_t(width);
    stream->storeHeight = int32_t(height);
    stream->storeChromaFormat = stream->chromaFormat;
  }

  // The grid follows the sequence: a new sequence header may change
  // progressive_sequence without changing the size.
  stream->mbGridWidth = RoundUp(width, 16) / 8;
  stream->mbGridHeight = RoundUp(height, stream->progressiveSequence == 1 ? 16 : 32) / 8;
  stream->macroblockTotal = stream->mbGridWidth * stream->mbGridHeight / 4;

  if (stream->memoryManagerCount != stream->slotPool.count) InitSlotPool(&stream->slotPool, stream->memoryManagerCount);
  stream->storeReduceCoefficient = stream->reduceCoefficient;
  // The frame buffer's ring follows the working frames. A ring that cannot
  // be made is reported by the step that needs it (ErrNoMemory).
  if (FrameBufferNeedsBuild(stream)) AllocFrameBuffer(stream);
  return 0;
}

}  // namespace orv
