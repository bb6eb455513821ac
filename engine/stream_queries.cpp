// The stream queries: source test, stream information, type, active video
// stream and decoder id.
#include <climits>

#include "engine/source_adapter.h"
#include "engine/video_stream.h"
#include "interface/entry_points.h"

namespace orv {

// The source's answer is handed back unchanged, errors included; the stream itself is not altered.
int TestStream(VideoStream* stream, StreamSourceInfo* info) {
  if (info == nullptr) return ErrInvalidArgument;
  return CallSourceGetInfo(stream->source, info);
}

int GetStreamInfo(VideoStream* stream, StreamInfo* info) {
  if (info == nullptr) return ErrInvalidArgument;
  const IndexTable& index = stream->index;
  // Only a finished table answers here. One that prescan is still building has indexed 0, so the
  // header values and the estimate below are used instead.
  if (index.indexed == 1) {
    info->streamType = index.streamType;
    info->width = index.width;
    info->height = index.height;
    info->chromaFormat = index.chromaFormat;
    info->frameCount = index.frameCount;
    info->frameRate = index.frameRate;
    info->bitRate = index.bitRate;
    info->maxEntrySpacing = index.maxEntrySpacing;
    info->indexEntryCount = index.entryCount;
    // This hands out the table's own array, not a copy, so the pointer is good only until the
    // table is freed, at the latest when the stream is destroyed.
    info->indexFirstFrames = index.firstFrame;
    return 0;
  }
  const uint64_t size = QueryStreamSize(stream);
  info->streamType = stream->streamType;
  // Size the working frames were made for; it is zero until a stream has them.
  info->width = stream->storeWidth;
  info->height = stream->storeHeight;
  info->chromaFormat = stream->chromaFormat;
  info->frameRate = index.frameRate;
  // The sequence header's rate can exceed 32 bits' worth of a signed field.
  info->bitRate = stream->bitRate > uint32_t(INT_MAX) ? INT_MAX : int32_t(stream->bitRate);
  info->maxEntrySpacing = index.maxEntrySpacing;
  // The count is worked out from the source size, frame rate and bit rate. It takes the stream's
  // unsigned bit rate, not the value clamped to INT_MAX above.
  info->frameCount = FrameCountFromSize(size, index.frameRate, stream->bitRate);
  info->indexEntryCount = 0;
  info->indexFirstFrames = nullptr;
  return 0;
}

int GetStreamType(VideoStream* stream, int* type) {
  if (type == nullptr) return ErrInvalidArgument;
  *type = stream->streamType;
  return 0;
}

int SetActiveLayer(VideoStream* stream, int streamId) {
  // An id outside the video range is refused before the source sees it.
  if (streamId < VideoStreamIdFirst || streamId > VideoStreamIdLast) return ErrOutOfRange;
  const int32_t id = streamId;
  return CallSourceSetProperty(stream->source, stream->decoderId, PropVideoStreamId, &id);
}

int GetActiveLayer(VideoStream* stream, int* streamId) {
  if (streamId == nullptr) return ErrInvalidArgument;
  return CallSourceGetProperty(stream->source, stream->decoderId, PropVideoStreamId, streamId);
}

int GetDecoderId(VideoStream* stream, int* decoderId) {
  if (decoderId == nullptr) return ErrInvalidArgument;
  *decoderId = stream->decoderId;
  return 0;
}

}  // namespace orv
