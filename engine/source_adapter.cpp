/*
 * Wraps the source's callback table so that an empty slot becomes an error code, and builds seeks,
 * position queries and size estimates on those calls. Seeks run in a fixed order: bit rate out,
 * seek, then the buffered chunk is dropped. Position queries turn the reader's place in the chunk
 * into a byte offset, and the source maps that to a stream position. Several callers ignore the
 * result code and rely on outputs they preset to zero.
 */
#include "engine/source_adapter.h"

#include <climits>

#include "engine/bit_reader.h"
#include "engine/video_stream.h"
#include "interface/entry_points.h"

namespace orv {
namespace {

StreamSource* SourceOf(const VideoStream* stream) { return stream->source; }

// The callbacks take an int offset, so a larger one is pinned to INT_MAX; a plain cast could turn
// it negative.
int ClampOffset(uint64_t offset) { return offset > uint64_t(INT_MAX) ? INT_MAX : static_cast<int>(offset); }

// Steps 1 and 3 around every seek.
void AnnounceBitRate(VideoStream* stream) {
  const uint32_t bitRate = stream->bitRate;
  // The source gets the address of a local, which is valid only during this call.
  CallSourceSetProperty(SourceOf(stream), stream->decoderId, PropVideoBitRate, &bitRate);
}

// With count at 0 the start-code walk finds its cursor at or past the end of the list and refills
// before handing out anything. A stream without a reader has no chunk to drop.
void ForgetChunk(VideoStream* stream) {
  if (stream->reader == nullptr) return;
  stream->reader->chunk->count = 0;
  ResetBitReader(stream->reader);
}

}  // namespace

// When the slot is empty, info is left untouched, so callers that ignore the result must
// initialise it first.
int CallSourceGetInfo(StreamSource* source, StreamSourceInfo* info) {
  if (source->getInfo == nullptr) return ErrNotSupported;
  return source->getInfo(source, info);
}

int CallSourceConnect(StreamSource* source, int* decoderId, int mode) {
  if (source->connect == nullptr) return ErrNotSupported;
  return source->connect(source, decoderId, mode);
}

int CallSourceGetProperty(StreamSource* source, int decoderId, int property, void* value) {
  if (source->getProperty == nullptr) return ErrNotSupported;
  return source->getProperty(source, decoderId, property, value);
}

int CallSourceSetProperty(StreamSource* source, int decoderId, int property, const void* value) {
  if (source->setProperty == nullptr) return ErrNotSupported;
  return source->setProperty(source, decoderId, property, value);
}

int CallSourceGetPosition(StreamSource* source, int decoderId, int byteOffset, StreamPosition* position) {
  if (source->getPosition == nullptr) return ErrNotSupported;
  return source->getPosition(source, decoderId, byteOffset, position);
}

int CallSourceGetRelativePosition(StreamSource* source, int decoderId, int byteOffset, double* rate) {
  if (source->getRelativePosition == nullptr) return ErrNotSupported;
  return source->getRelativePosition(source, decoderId, byteOffset, rate);
}

int SeekSourceAbsolute(VideoStream* stream, const StreamPosition* position) {
  if (stream == nullptr || position == nullptr) return ErrInvalidArgument;
  AnnounceBitRate(stream);
  StreamSource* source = SourceOf(stream);
  const int result = source->seekPosition != nullptr ? source->seekPosition(source, stream->decoderId, position)
                                                     : ErrNotSupported;
  // Runs whatever the seek returned, so even a failed or unsupported seek discards the start codes
  // not yet handed out.
  ForgetChunk(stream);
  return result;
}

int SeekSourceRate(VideoStream* stream, const double* rate) {
  if (stream == nullptr || rate == nullptr) return ErrInvalidArgument;
  AnnounceBitRate(stream);
  StreamSource* source = SourceOf(stream);
  const int result =
      source->seekRelative != nullptr ? source->seekRelative(source, stream->decoderId, rate) : ErrNotSupported;
  ForgetChunk(stream);
  return result;
}

int SeekSourceTime(VideoStream* stream, const double* seconds) {
  if (stream == nullptr || seconds == nullptr) return ErrInvalidArgument;
  AnnounceBitRate(stream);
  StreamSource* source = SourceOf(stream);
  const int result =
      source->seekTime != nullptr ? source->seekTime(source, stream->decoderId, seconds) : ErrNotSupported;
  ForgetChunk(stream);
  return result;
}

int ReaderByteOffset(const VideoStream* stream) {
  if (stream->reader == nullptr) return 0;
  return ClampOffset(GetByteOffset(stream->reader));
}

int GetAbsPosition(VideoStream* stream, StreamPosition* position) {
  if (stream == nullptr || position == nullptr) return ErrInvalidArgument;
  return CallSourceGetPosition(SourceOf(stream), stream->decoderId, ReaderByteOffset(stream), position);
}

int GetCurrentRelativePosition(VideoStream* stream, double* rate) {
  if (stream == nullptr || rate == nullptr) return ErrInvalidArgument;
  return CallSourceGetRelativePosition(SourceOf(stream), stream->decoderId, ReaderByteOffset(stream), rate);
}

double GetChunkStartPosition(VideoStream* stream) {
  double rate = 0.0;
  if (stream == nullptr || stream->reader == nullptr) return rate;
  const ChunkBuffer* chunk = stream->reader->chunk;
  int offset = 0;
  // The count is checked before it serves as an index. With offsets 0, 12 and 40 listed, 40 is
  // passed on; an empty or out-of-range count asks about offset 0.
  if (chunk->count > 0 && chunk->count <= ChunkMaxStartCodes) {
    offset = ClampOffset(chunk->offsets[chunk->count - 1]);
  }
  CallSourceGetRelativePosition(SourceOf(stream), stream->decoderId, offset, &rate);
  return rate;
}

// Takes source and decoder id from the reader rather than from a stream, so a worker's copy is
// enough. At bit 8003 the source is asked about byte 1000; if its words sum to 5000, the result is
// 5000 * 8 + 3 = 40003.
int GetBitPositionForCallback(const BitReader* reader, uint32_t* high, uint32_t* low) {
  const uint64_t bits = GetBitCount(reader);
  StreamPosition position{};
  const int result = CallSourceGetPosition(reader->source, reader->decoderId, ClampOffset(bits / 8), &position);
  // The source's position already names the byte that holds the bit (words
  // 1 + 2, summed in 64 bits so that positions beyond 4 GiB do not wrap);
  // only the bit within that byte is added.
  const uint64_t byte = uint64_t(position.words[1]) + uint64_t(position.words[2]);
  const uint64_t bit = byte * 8 + (bits & 7);
  *high = uint32_t(bit >> 32);
  *low = uint32_t(bit);
  // Both halves are written even when the source fails; if it wrote nothing, they hold just the
  // bit within the byte, 0 to 7.
  return result;
}

uint64_t QueryStreamSize(VideoStream* stream) {
  uint32_t words[2] = {0, 0};
  CallSourceGetProperty(SourceOf(stream), stream->decoderId, PropStreamSize, words);
  return (uint64_t(words[0]) << 32) | words[1];
}

int FrameCountFromSize(uint64_t size, double frameRate, uint64_t bitRate) {
  if (bitRate == 0) return 0;
  // Computed in double, so size times 8 cannot wrap. 4,500,000 bytes at 25 frames and 6,000,000
  // bits per second give 150.
  const double frames = double(size) * 8.0 * frameRate / double(bitRate);
  if (!(frames > 0.0)) return 0;  // also a NaN from a corrupt frame rate
  // Tested before the cast, because converting a double outside the int range is undefined; this
  // also catches infinity.
  if (frames >= double(INT_MAX)) return INT_MAX;
  return static_cast<int>(frames);
}

int EstimateFrameCount(VideoStream* stream) {
  StreamSourceInfo info{};
  CallSourceGetInfo(SourceOf(stream), &info);
  uint64_t size = 0;
  uint64_t bitRate = 0;
  // Kind 1 uses the bit rate held in the stream, kind 2 the one the source reports. Any other
  // kind, including the preset 0 when getInfo is missing, leaves the bit rate 0 and so yields 0
  // frames.
  if (info.sourceKind == 1) {
    size = QueryStreamSize(stream);
    bitRate = stream->bitRate;
  } else if (info.sourceKind == 2) {
    size = QueryStreamSize(stream);
    uint32_t sourceRate = 0;
    CallSourceGetProperty(SourceOf(stream), stream->decoderId, PropStreamBitRate, &sourceRate);
    bitRate = sourceRate;
  }
  return FrameCountFromSize(size, stream->index.frameRate, bitRate);
}

}  // namespace orv
