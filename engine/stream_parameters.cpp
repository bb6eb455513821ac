// Setters and getters of the stream parameters.
#include "engine/stream_parameters.h"

#include "engine/configure_stream.h"
#include "engine/slice_context.h"
#include "engine/workers.h"
#include "interface/entry_points.h"
#include "platform/allocation.h"

namespace orv {
namespace {

// The direct-output layouts: the FourCC as the host writes it (four
// characters in memory order, read as a little-endian word) and its mode.
struct ConversionType {
  uint32_t fourCC;
  int32_t mode;
};
constexpr ConversionType kConversionTypes[] = {
    {0x32595559, 0}, {0x32797579, 0},  // YUY2 yuy2
    {0x59565955, 1}, {0x79767975, 1},  // UYVY uyvy
    {0x32315659, 2}, {0x32317679, 2},  // YV12 yv12
    {0x39555659, 3}, {0x39757679, 3},  // YVU9 yvu9
};

constexpr int kMinMemorySlots = 4;
constexpr int kMaxMemorySlots = 256;

// Every worker context that exists.
template <class Fn>
void ForEachWorker(VideoStream* stream, Fn&& fn) {
  if (stream->sliceContexts == nullptr) return;
  for (int k = 0; k < stream->threadCount; ++k) {
    if (stream->sliceContexts[k] != nullptr) fn(*stream->sliceContexts[k]);
  }
}

// A table that prescan was still building is dropped whole by
// DiscardPartialIndexTable (engine/index_table.h): entry and Edit arrays
// freed, every field zeroed, which also switches prescan off.

int SetPrescanCommon(VideoStream* stream, int on) {
  if (on == 1) {
    stream->index.prescan = 1;
    return ConfigureStream(stream);
  }
  if (on != 0) return ErrInvalidArgument;
  if (stream->index.indexed == 0 && stream->index.prescan == 1) {
    // The frame rate is a running value that every picture header refreshes,
    // not part of the table's content: it survives the drop.
    const float frameRate = stream->index.frameRate;
    DiscardPartialIndexTable(&stream->index);
    stream->index.frameRate = frameRate;
  }
  stream->index.prescan = 0;
  return ConfigureStream(stream);
}

}  // namespace

void ReleaseStreamParameters(VideoStream* stream) {
  FreeMemory(stream->frameListState.frameList);
  stream->frameListState.frameList = nullptr;
  stream->frameListState.frameListCount = 0;
}

// --- Flags -------------------------------------------------------------------

int SetStreamFlags(VideoStream* stream, int flags) {
  const uint32_t bits = uint32_t(flags);
  stream->frameListState.keyFramesOnly = int32_t(bits & 1u);
  stream->frameBuffer.resetOnSeek = int32_t((bits >> 1) & 1u);
  return ConfigureStream(stream);
}

int GetStreamFlags(VideoStream* stream, uint32_t* flags) {
  if (flags == nullptr) return ErrInvalidArgument;
  *flags = (stream->frameListState.keyFramesOnly != 0 ? 1u : 0u) | (stream->frameBuffer.resetOnSeek != 0 ? 2u : 0u);
  return 0;
}

// --- Threads -----------------------------------------------------------------

int SetThreadCount(VideoStream* stream, int count) {
  if (count < 1 || count > kMaxThreadCount) return ErrInvalidArgument;
  if (count == stream->threadCount) return 0;
  // The workers are stopped and joined, then made anew for the new count;
  // each new context carries the installed callback's user argument.
  return SetWorkerCount(stream, count);
}

int GetThreadCount(VideoStream* stream, int* count) {
  if (count == nullptr) return ErrInvalidArgument;
  *count = stream->threadCount;
  return 0;
}

// --- Frame list ----------------------------------------------------------------

int SetFrameList(VideoStream* stream, const int* list, int count) {
  if (list == nullptr || count < 1) return ErrInvalidArgument;
  for (int i = 0; i < count; ++i) {
    if (list[i] < 1) return ErrInvalidArgument;
    if (i > 0 && list[i] <= list[i - 1]) return ErrFrameListOrder;
  }
  // The host may free or reuse its array once the call returns.
  auto* copy = static_cast<int32_t*>(AllocMemory(size_t(count) * sizeof(int32_t)));
  if (copy == nullptr) return ErrNoMemory;
  for (int i = 0; i < count; ++i) copy[i] = list[i];

  FreeMemory(stream->frameListState.frameList);
  FrameListState& state = stream->frameListState;
  state.lastListFrame = 0;
  state.listPosition = 0;
  state.frameList = copy;
  state.frameListCount = count;
  return ConfigureStream(stream);
}

int GetFrameList(VideoStream* stream, const int** list, int* count) {
  if (list == nullptr || count == nullptr) return ErrInvalidArgument;
  *list = stream->frameListState.frameList;
  *count = stream->frameListState.frameListCount;
  return 0;
}

// --- Reduce coefficient and precision --------------------------------------------

int SetReduceCoefficient(VideoStream* stream, int coefficient) {
  const bool reduced = coefficient == 2 || coefficient == 4 || coefficient == 8;
  if (coefficient != 1 && !(reduced && stream->precision == 2 && IsReduceCoefficientBuilt(coefficient))) {
    return ErrInvalidArgument;
  }
  stream->reduceCoefficient = coefficient;
  const int result = ConfigureStream(stream);
  if (result != 0) return result;
  return ScaleConflictsWithCallback(stream) ? ErrScaleWithCallback : 0;
}

int GetReduceCoefficient(VideoStream* stream, int* coefficient) {
  if (coefficient == nullptr) return ErrInvalidArgument;
  *coefficient = stream->reduceCoefficient;
  return 0;
}

int SetPrecision(VideoStream* stream, int precision) {
  if ((precision != 1 && precision != 2) || stream->reduceCoefficient != 1) return ErrInvalidArgument;
  stream->precision = precision;
  return ConfigureStream(stream);
}

int GetPrecision(VideoStream* stream, int* precision) {
  if (precision == nullptr) return ErrInvalidArgument;
  *precision = stream->precision;
  return 0;
}

// --- Frame types, prescan, work mode ------------------------------------------------

int SetFrameTypesToProcess(VideoStream* stream, int types) {
  if (types < 1 || types > 3) return ErrInvalidArgument;
  stream->frameTypesToProcess = types;
  return ConfigureStream(stream);
}

int GetFrameTypesToProcess(VideoStream* stream, int* types) {
  if (types == nullptr) return ErrInvalidArgument;
  *types = stream->frameTypesToProcess;
  return 0;
}

int SetPrescan(VideoStream* stream, int on) { return SetPrescanCommon(stream, on); }

int SetPrescanEdit(VideoStream* stream, int on) { return SetPrescanCommon(stream, on); }

int GetPrescan(VideoStream* stream, int* on) {
  if (on == nullptr) return ErrInvalidArgument;
  *on = stream->index.prescan;
  return 0;
}

int SetWorkMode(VideoStream* stream, int mode) {
  if (mode < 0 || mode > 2) return ErrInvalidArgument;
  stream->workMode = mode;
  return ConfigureStream(stream);
}

int GetWorkMode(VideoStream* stream, int* mode) {
  if (mode == nullptr) return ErrInvalidArgument;
  *mode = stream->workMode;
  return 0;
}

// --- Direct output ----------------------------------------------------------------------

int SetMemoryManagerHooks(VideoStream* stream, MemoryManagerCallback callback, int count) {
  // NULL with no slots is the state of a new stream: direct output off.
  const bool removal = callback == nullptr && count == 0;
  if (!removal && (count < kMinMemorySlots || count > kMaxMemorySlots)) return ErrInvalidArgument;
  stream->memoryManagerCount = count;
  stream->memoryManager = callback;
  if (callback == nullptr) {
    ForEachWorker(stream, [](SliceContext& context) {
      for (uint8_t*& plane : context.outputPlane) plane = nullptr;
    });
  }
  return 0;
}

int GetMemoryManager(VideoStream* stream, MemoryManagerCallback* callback, int* count) {
  if (callback == nullptr || count == nullptr) return ErrInvalidArgument;
  *callback = stream->memoryManager;
  *count = stream->memoryManagerCount;
  return 0;
}

int SetMemoryAvailable(VideoStream* stream, int slot) {
  // The host may call this from any thread while the stream decodes: the
  // pool checks the slot and gives it back under its own lock.
  return ReleaseSlot(&stream->slotPool, slot);
}

int SetConversionType(VideoStream* stream, uint32_t fourCC) {
  for (const ConversionType& type : kConversionTypes) {
    if (type.fourCC == fourCC) {
      stream->conversionFourCC = fourCC;
      stream->conversionMode = type.mode;
      return 0;
    }
  }
  return ErrInvalidArgument;
}

int GetConversionType(VideoStream* stream, uint32_t* fourCC) {
  if (fourCC == nullptr) return ErrInvalidArgument;
  *fourCC = stream->conversionFourCC;
  return 0;
}

// --- User callback ---------------------------------------------------------------------------

int SetUserCallback(VideoStream* stream, UserCallback callback, uintptr_t userArgument) {
  stream->userCallback = callback;
  stream->userArgument = userArgument;
  ApplyUserArgument(stream);
  const int result = ConfigureStream(stream);
  if (result != 0) return result;
  return ScaleConflictsWithCallback(stream) ? ErrScaleWithCallback : 0;
}

}  // namespace orv
