// Stream creation, connection and destruction.
#include "engine/stream_lifecycle.h"

#include <cstring>

#include "engine/bit_reader.h"
#include "engine/coded_picture.h"
#include "engine/edit_index.h"
#include "engine/index_table.h"
#include "engine/headers/headers.h"
#include "engine/source_adapter.h"
#include "engine/stream_parameters.h"
#include "engine/video_stream.h"
#include "engine/workers.h"
#include "frame/video_frame.h"
#include "interface/entry_points.h"
#include "platform/allocation.h"

namespace orv {
namespace {

// The FourCC "YUY2" as a little-endian word: the default direct-output layout.
constexpr uint32_t kFourCCYuy2 = 0x32595559;

// How many entries of the source's stream list creation asks for.
constexpr int kStreamListCapacity = 256;

// A stream that is being made and has not yet been handed to the host.
// Whatever happens after the connect call, the failure path disconnects the
// source again and frees everything.
int FailCreation(VideoStream* stream, bool connected, int code) {
  if (connected) {
    CallSourceConnect(stream->source, &stream->decoderId, SourceDisconnect);
  }
  stream->state = 0;  // never busy: nothing can be decoding a stream being made
  DestroyStreamEngine(stream);
  std::memset(stream, 0, sizeof *stream);
  FreeMemory(stream);
  return code;
}

// The id of the first video entry of the source's stream list, or 0xE0.
int ChooseVideoStreamId(const StreamSourceInfo& info) {
  int id = kDefaultVideoStreamId;
  int count = info.entryCount;
  if (count > kStreamListCapacity) count = kStreamListCapacity;
  for (int i = 0; i < count; ++i) {
    if (info.entries[i].streamType == 1) {
      id = info.entries[i].streamId;
      break;
    }
  }
  return id;
}

// Creation proper, after the source passed the information test.
int CreateStreamContext(VideoStream** out, StreamSource* source) {
  auto* stream = static_cast<VideoStream*>(AllocZeroed(1, sizeof(VideoStream)));
  if (stream == nullptr) return ErrNoMemory;
  stream->source = source;

  int result = CallSourceConnect(source, &stream->decoderId, SourceConnect);
  if (result < 0) return FailCreation(stream, false, result);

  int32_t externalBuffer = 0;
  if (CallSourceGetProperty(source, stream->decoderId, PropExternalBuffer, &externalBuffer) < 0) {
    externalBuffer = 0;
  }

  result = InitStreamEngine(stream, externalBuffer);
  if (result != 0) return FailCreation(stream, true, result);

  // The default settings, each applied as its setter would and followed by
  // the configuration; the precision is set because the coefficient is 1.
  stream->reduceCoefficient = 1;
  ConfigureStream(stream);
  stream->frameTypesToProcess = 3;
  ConfigureStream(stream);
  stream->precision = 2;
  ConfigureStream(stream);
  stream->workMode = 0;
  ConfigureStream(stream);

  stream->reader->source = source;
  stream->reader->decoderId = stream->decoderId;
  stream->connected = 1;

  // The stream list: select the first video stream the source names.
  auto* entries = static_cast<SourceStreamEntry*>(AllocZeroed(kStreamListCapacity, sizeof(SourceStreamEntry)));
  if (entries == nullptr) return FailCreation(stream, true, ErrNoMemory);
  StreamSourceInfo info{};
  info.entryCapacity = kStreamListCapacity;
  info.entries = entries;
  result = CallSourceGetInfo(source, &info);
  if (result == 0 && info.videoStreamCount == 0) result = ErrWrongStreamType;
  if (result != 0) {
    FreeMemory(entries);
    return FailCreation(stream, true, result);
  }
  int32_t streamId = ChooseVideoStreamId(info);
  FreeMemory(entries);

  result = CallSourceSetProperty(source, stream->decoderId, PropVideoStreamId, &streamId);
  if (result < 0) return FailCreation(stream, true, result);

  *out = stream;
  return result;
}

}  // namespace

int CreateVideoStream(VideoStream** out, StreamSource* source) {
  if (out == nullptr || source == nullptr) return ErrInvalidArgument;
  *out = nullptr;
  // The callbacks creation and reading cannot do without.
  if (source->read == nullptr || source->getInfo == nullptr || source->getProperty == nullptr ||
      source->setProperty == nullptr || source->connect == nullptr) {
    return ErrInvalidArgument;
  }
  StreamSourceInfo info{};
  int result = source->getInfo(source, &info);
  if (result != 0) return result;
  if (info.videoStreamCount == 0) return ErrWrongStreamType;
  if (info.word1 < 0 || info.word1 > 2 || info.videoStreamCount != 1) return ErrSourceUnsupported;

  result = CreateStreamContext(out, source);
  // A positive answer of the source's last property call is handed on, but
  // the stream is complete then too and must be usable and destroyable.
  if (result >= 0 && *out != nullptr) (*out)->streamKind = kStreamKindMpeg;
  return result;
}

int InitStreamEngine(VideoStream* stream, int externalBuffer) {
  // Zero the whole record except what the connect call and the creation
  // already wrote.
  const int32_t decoderId = stream->decoderId;
  StreamSource* const source = stream->source;
  std::memset(stream, 0, sizeof *stream);
  stream->decoderId = decoderId;
  stream->source = source;

  // Later parts add their steps in this order: the static code tables (built
  // once for all streams), the worker contexts and threads, the bit reader,
  // then the header defaults, quantiser matrices and macroblock-type tables.
  // Every step that allocates returns ErrNoMemory on failure; the caller's
  // failure path runs DestroyStreamEngine, which frees whatever was made.
  stream->magic = kStreamMagic;
  stream->threadCount = 1;
  if (CreateWorkers(stream) != 0) return ErrNoMemory;
  stream->reader = CreateBitReader(stream, externalBuffer);
  if (stream->reader == nullptr) return ErrNoMemory;

  // Header defaults the first sequence header overrides: the MPEG-1 meaning
  // of every MPEG-2 field and the default quantiser matrices.
  InitHeaderState(stream);

  // Setting defaults.
  stream->frameTypesToProcess = 3;
  stream->speed.speedLevel = 3;
  stream->speed.speedIntraInterval = 0;
  stream->speed.speedPQuota = kSpeedQuotaAll;
  stream->speed.speedBQuota = kSpeedQuotaAll;
  stream->currentTime = 0.0;
  stream->index.frameRate = 30.0f;
  stream->workMode = 0;
  stream->reduceCoefficient = 1;
  stream->frameListState.lastListFrame = -1;
  stream->frameBuffer.resetOnSeek = 1;
  stream->conversionMode = 0;
  stream->conversionFourCC = kFourCCYuy2;
  stream->state = StreamStateCreated;
  return 0;
}

int DestroyStreamEngine(VideoStream* stream) {
  if (stream == nullptr) return ErrInvalidArgument;
  if (stream->state == StreamStateDecoding) return ErrBusy;

  // Every step copes with a part that was never made (NULL), so this also
  // cleans up after an InitStreamEngine that stopped half way. Later parts
  // add theirs in this order: bit reader, workers (stop and join every
  // thread, then free the contexts), memory-manager notice, working frames,
  // frame buffer, slot pool, reference pointers, index table arrays.
  // Stops and joins every worker thread before anything they use goes away.
  FreeWorkers(stream);
  DestroyBitReader(stream->reader);
  stream->reader = nullptr;
  ReleaseStreamParameters(stream);

  if (stream->memoryManager != nullptr) stream->memoryManager(MemoryEngineDestroyed, stream->frames);

  for (VideoFrame*& frame : stream->frames) {
    FreeVideoFrame(frame);
    frame = nullptr;
  }
  FreeVideoFrame(stream->firstFieldCopy);
  stream->firstFieldCopy = nullptr;
  FreeFrameBuffer(stream);
  ClearSlotPool(&stream->slotPool);

  stream->forwardReference = nullptr;
  stream->backwardReference = nullptr;
  stream->currentFrame = nullptr;
  stream->outputFrame = nullptr;
  FreeEditScanState(stream);
  FreeCodedPictureState(stream);
  FreeIndexTable(&stream->index);
  return 0;
}

int DestroyStreamContext(VideoStream* stream) {
  if (stream->connected) {
    if (CallSourceConnect(stream->source, &stream->decoderId, SourceDisconnect) == 0) stream->connected = 0;
  }
  const int result = DestroyStreamEngine(stream);
  if (result != 0) return result;
  std::memset(stream, 0, sizeof *stream);
  FreeMemory(stream);
  return 0;
}

int ConnectStream(VideoStream* stream) {
  if (stream->connected == 1) return 0;
  const int result = CallSourceConnect(stream->source, &stream->decoderId, SourceConnect);
  if (result == 0) {
    stream->connected = 1;
    if (stream->reader != nullptr) stream->reader->decoderId = stream->decoderId;
  }
  return result;
}

int DisconnectStream(VideoStream* stream) {
  if (!stream->connected) return 0;
  const int result = CallSourceConnect(stream->source, &stream->decoderId, SourceDisconnect);
  if (result == 0) stream->connected = 0;
  return result;
}

}  // namespace orv
