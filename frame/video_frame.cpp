/*
 * Turns a picture size and chroma format into padded plane geometry, allocates a header and two
 * planes from it, and copies, duplicates and frees the result. Creation narrows towards
 * AllocVideoFrame: the stream-sized and the explicit-size entry check their own inputs, then call
 * it. A frame owns its header and both plane buffers, so each creator hands the caller something
 * to release through FreeVideoFrame or DestroyVideoFrame. Copies take pixels and metadata but drop
 * the link to the host's output buffer.
 */
#include "frame/video_frame.h"

#include <climits>
#include <cstring>

#include "engine/video_stream.h"
#include "frame/aligned_alloc.h"

namespace orv {
namespace {

// Adding 31 and clearing the low five bits leaves multiples of 32 alone: 720 becomes 736, 736
// stays 736.
constexpr int64_t RoundUp32(int64_t v) { return (v + 31) & ~int64_t(31); }

constexpr uint8_t kLumaBlack = 0x10;
constexpr uint8_t kChromaNeutral = 0x80;

bool FitsPlaneSize(const PlaneGeometry& g) {
  return g.width >= 0 && g.stride >= 0 && g.rows >= 0 && g.stride * g.rows <= INT32_MAX;
}

// Allocates and fills one plane; false when the buffer cannot be had.
bool MakePlane(VideoPlane* plane, const PlaneGeometry& g, uint8_t fill) {
  size_t size = static_cast<size_t>(g.stride * g.rows);
  plane->width = static_cast<int32_t>(g.width);
  plane->height = static_cast<int32_t>(g.height);
  plane->stride = static_cast<int32_t>(g.stride);
  plane->size = static_cast<int32_t>(size);
  plane->data = static_cast<uint8_t*>(AllocAligned(size, 32));
  if (plane->data == nullptr) return false;
  std::memset(plane->data, fill, size);
  return true;
}

// Keeps a length taken from a frame within the fixed userData array before it drives a copy.
int32_t ClampUserDataLength(int32_t length) {
  if (length < 0) return 0;
  if (length > VideoFrameUserDataSize) return VideoFrameUserDataSize;
  return length;
}

void CopyBytes(uint8_t* to, const uint8_t* from, int32_t size) {
  if (size > 0 && to != nullptr && from != nullptr) std::memcpy(to, from, static_cast<size_t>(size));
}

void CopyPlaneGeometry(VideoPlane* to, const VideoPlane& from) {
  to->width = from.width;
  to->height = from.height;
  to->stride = from.stride;
  to->size = from.size;
}

}  // namespace

PlaneGeometry LumaGeometry(int width, int height) {
  return PlaneGeometry{width, height, RoundUp32(width), RoundUp32(height)};
}

// Widths and strides count bytes, two per Cb/Cr pair. In 4:2:0 a 720 x 480 picture gets 720 bytes
// per row, stride 736, 240 rows padded to 256. In 4:2:2 half the samples at two bytes each equal
// the luma row, hence the default case.
PlaneGeometry ChromaGeometry(int width, int height, int chromaFormat) {
  PlaneGeometry luma = LumaGeometry(width, height);
  switch (chromaFormat) {
    case 1:
      return PlaneGeometry{luma.width, luma.height / 2, luma.stride, RoundUp32(luma.rows / 2)};
    case 3:
      return PlaneGeometry{2 * luma.width, luma.height, 2 * luma.stride, luma.rows};
    default:
      return luma;
  }
}

int AllocVideoFrame(VideoFrame** out, int width, int height, int chromaFormat) {
  *out = nullptr;
  PlaneGeometry luma = LumaGeometry(width, height);
  PlaneGeometry chroma = ChromaGeometry(width, height, chromaFormat);
  // The order matters: the luma product is tested first, and once it fits, the chroma product is
  // at most twice as large and cannot overflow 64 bits.
  if (width < 1 || height < 1 || !FitsPlaneSize(luma) || !FitsPlaneSize(chroma)) return ErrInvalidArgument;

  auto* frame = static_cast<VideoFrame*>(AllocAligned(sizeof(VideoFrame), 32));
  if (frame == nullptr) return ErrNoMemory;
  // Zeroing makes chroma.data null if the luma plane fails, so the cleanup below never sees a
  // stray pointer.
  std::memset(frame, 0, sizeof *frame);
  if (!MakePlane(&frame->luma, luma, kLumaBlack) || !MakePlane(&frame->chroma, chroma, kChromaNeutral)) {
    FreeVideoFrame(frame);
    return ErrNoMemory;
  }
  frame->chromaFormat = chromaFormat;
  frame->reduceCoefficient = 1;
  *out = frame;
  return 0;
}

int FreeVideoFrame(VideoFrame* frame) {
  if (frame == nullptr) return 0;
  FreeAligned(frame->luma.data);
  FreeAligned(frame->chroma.data);
  FreeAligned(frame);
  return 0;
}

int CreateStreamSizedFrame(VideoStream* stream, VideoFrame** frame) {
  if (frame == nullptr) return ErrInvalidArgument;
  *frame = nullptr;
  if (stream->horizontalSize == 0 || stream->verticalSize == 0 || stream->chromaFormat == 0) {
    return ErrNoSequenceHeader;
  }
  int shift = 0;
  switch (stream->reduceCoefficient) {
    case 2: shift = 1; break;
    case 4: shift = 2; break;
    case 8: shift = 3; break;
    default: shift = 0; break;
  }
  int64_t r = int64_t(1) << shift;
  // Adding r - 1 before the shift rounds up: 45 at coefficient 8 gives (45 + 7) >> 3 = 6.
  int64_t w = (int64_t(stream->horizontalSize) + r - 1) >> shift;
  int64_t h = (int64_t(stream->verticalSize) + r - 1) >> shift;
  if (w > INT_MAX || h > INT_MAX) return ErrInvalidArgument;
  int result = AllocVideoFrame(frame, static_cast<int>(w), static_cast<int>(h), stream->chromaFormat);
  if (result != 0) return result;
  (*frame)->reduceCoefficient = static_cast<int32_t>(r);
  return 0;
}

int CreateVideoFrameWHC(VideoFrame** frame, int width, int height, int chromaFormat) {
  if (frame == nullptr || width < 1 || height < 1 || chromaFormat < 1 || chromaFormat > 3) {
    return ErrInvalidArgument;
  }
  return AllocVideoFrame(frame, width, height, chromaFormat);
}

int CopyVideoFrame(const VideoFrame* source, VideoFrame* destination) {
  if (source == nullptr || destination == nullptr) return ErrInvalidArgument;
  // Only format and buffer sizes must match. Widths of 710 and 720 both pad to 736 and can pass,
  // which is why the plane geometry is copied too.
  if (source->chromaFormat != destination->chromaFormat || source->luma.size != destination->luma.size ||
      source->chroma.size != destination->chroma.size) {
    return ErrInvalidArgument;
  }
  // A self-copy must stop here, or the output fields would be cleared and memcpy would get
  // overlapping ranges.
  if (source == destination) return 0;
  destination->chromaFormat = source->chromaFormat;
  destination->pictureCodingType = source->pictureCodingType;
  destination->reduceCoefficient = source->reduceCoefficient;
  destination->displayNumber = source->displayNumber;
  destination->decodeNumber = source->decodeNumber;
  destination->state = source->state;
  destination->outputPosition = source->outputPosition;
  destination->time = source->time;
  // The destination keeps its own data pointers; only the dimensions change.
  CopyPlaneGeometry(&destination->luma, source->luma);
  CopyPlaneGeometry(&destination->chroma, source->chroma);
  destination->progressiveFrame = source->progressiveFrame;
  destination->topFieldFirst = source->topFieldFirst;
  destination->repeatFirstField = source->repeatFirstField;
  destination->userDataKind = source->userDataKind;
  destination->userDataLength = ClampUserDataLength(source->userDataLength);
  destination->outputSlot = 0;
  destination->outputBuffer = nullptr;
  CopyBytes(destination->luma.data, source->luma.data, source->luma.size);
  CopyBytes(destination->chroma.data, source->chroma.data, source->chroma.size);
  // Uses the clamped length, not the source's.
  CopyBytes(destination->userData, source->userData, destination->userDataLength);
  return 0;
}

int DuplicateVideoFrame(const VideoFrame* source, VideoFrame** copy) {
  if (source == nullptr || copy == nullptr) return ErrInvalidArgument;
  *copy = nullptr;
  // A negative size would turn into a huge size_t in the allocations below.
  if (source->luma.size < 0 || source->chroma.size < 0) return ErrInvalidArgument;
  auto* frame = static_cast<VideoFrame*>(AllocAligned(sizeof(VideoFrame), 32));
  if (frame == nullptr) return ErrNoMemory;
  std::memcpy(frame, source, sizeof *frame);
  frame->outputSlot = 0;
  frame->outputBuffer = nullptr;
  frame->userDataLength = ClampUserDataLength(source->userDataLength);
  // Both pointers still name the source's planes after the memcpy. They are replaced before either
  // is tested, so the failure path cannot free the source's buffers.
  frame->luma.data = static_cast<uint8_t*>(AllocAligned(static_cast<size_t>(source->luma.size), 32));
  frame->chroma.data = static_cast<uint8_t*>(AllocAligned(static_cast<size_t>(source->chroma.size), 32));
  if (frame->luma.data == nullptr || frame->chroma.data == nullptr) {
    FreeVideoFrame(frame);
    return ErrNoMemory;
  }
  CopyBytes(frame->luma.data, source->luma.data, source->luma.size);
  CopyBytes(frame->chroma.data, source->chroma.data, source->chroma.size);
  *copy = frame;
  return 0;
}

// Unlike FreeVideoFrame, reports a null frame as an error.
int DestroyVideoFrame(VideoFrame* frame) {
  if (frame == nullptr) return ErrInvalidArgument;
  return FreeVideoFrame(frame);
}

}  // namespace orv
