// The exported functions: wrappers generated from interface/export_table.h.
#include <new>

#include "engine/video_stream.h"
#include "interface/entry_points.h"
#include "interface/export_guard.h"
#include "interface/export_table.h"
#include "interface/handle_registry.h"
#include "platform/recovery.h"

namespace orv {

int RunHandleCheck(HandleCheck check, const VideoStream* stream) {
  switch (check) {
    case HandleCheck::W: return CheckStreamHandleWritable(stream);
    case HandleCheck::R: return CheckStreamHandleReadable(stream);
    case HandleCheck::L: return CheckStreamHandleLive(stream);
  }
  return ErrInvalidArgument;
}

bool IsMpegStreamKind(const VideoStream* stream) { return stream->streamKind == 1 || stream->streamKind == 2; }

int CodeForEscapedException() noexcept {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    return ErrNoMemory;
  } catch (const StreamJump& jump) {
    return jump.code != 0 ? jump.code : ErrEndOfData;
  } catch (...) {
    return ErrInvalidArgument;
  }
}

int RecoverFromEscapedException(VideoStream* stream, HandleCheck check) noexcept {
  const int code = CodeForEscapedException();
  // A writable call found the stream not decoding; if it escaped while
  // marking it so, nothing would ever clear the mark.
  if (check == HandleCheck::W && CheckStreamHandleLive(stream) == 0 && stream->state == StreamStateDecoding) {
    stream->state = StreamStateIdle;
  }
  return code;
}

namespace {

// The VOP calls belong to another video standard.
int AnswerVopTypesToProcess(VideoStream* stream) {
  return IsMpegStreamKind(stream) ? ErrNotSupported : ErrWrongStreamType;
}

// The FAP calls belong to another stream type.
int AnswerFapWrongStreamType(VideoStream*) { return ErrWrongStreamType; }

// Creation registers the handle once the stream is complete, so every check
// finds it from then on.
int CreateRegisteredStream(VideoStream** out, StreamSource* source) {
  const int result = CreateVideoStream(out, source);
  if (result < 0 || out == nullptr || *out == nullptr) return result;  // a source's positive refusal
  if (!RegisterStream(*out)) {
    DestroyStreamContext(*out);
    *out = nullptr;
    return ErrNoMemory;
  }
  return result;
}

// The handle stops being live before anything is torn down, so a host that
// calls in from its disconnect callback gets ErrBadHandle, not a stream half
// destroyed.
int DestroyRegisteredStream(VideoStream* stream) {
  UnregisterStream(stream);
  const int result = DestroyStreamContext(stream);
  if (result != 0) RegisterStream(stream);
  return result;
}

// The build date has the form "Jun 12 2006", which is the compiler's.
constexpr VideoLibraryVersion kLibraryVersion = {1, 75, __DATE__, "KT"};

int GetLibraryVersion(const VideoLibraryVersion** version) {
  if (version == nullptr) return ErrInvalidArgument;
  *version = &kLibraryVersion;
  return 0;
}

}  // namespace
}  // namespace orv

#define ORV_DEFINE_STREAM_EXPORT(name, check, kindTest, target, parameters, arguments)                   \
  extern "C" ORV_API int name parameters {                                                             \
    return orv::RunStreamExport(stream, orv::HandleCheck::check, kindTest, [&] { return orv::target arguments; }); \
  }
#define ORV_DEFINE_PLAIN_EXPORT(name, target, parameters, arguments) \
  extern "C" ORV_API int name parameters {                           \
    return orv::RunPlainExport([&] { return orv::target arguments; }); \
  }
#define ORV_DEFINE_ALIAS(secondName, name) \
  extern "C" ORV_API decltype(name) secondName __attribute__((alias(#name)));

ORV_STREAM_EXPORTS(ORV_DEFINE_STREAM_EXPORT)
ORV_PLAIN_EXPORTS(ORV_DEFINE_PLAIN_EXPORT)
ORV_EXPORT_ALIASES(ORV_DEFINE_ALIAS)
