// Every exported function of the library, in one place.
//
// ORV_STREAM_EXPORTS lists the exports that take a stream handle:
//   X(name, check, kindTest, target, parameters, arguments)
//     check     W  writable check: NULL -7, not a live stream -15, busy -16
//               R  readable check: NULL -7, not a live stream -15
//               L  live test only (NULL -7, not a live stream -15), accepted
//                  while the stream decodes
//     kindTest  the code answered when streamKind is not 1 or 2, or 0 for
//               none (the target then tests what it needs itself)
//     target    the orv:: function that does the work; it gets `arguments`
// ORV_PLAIN_EXPORTS lists those without a handle: X(name, target, parameters,
// arguments). ORV_EXPORT_ALIASES lists second names of one entry point:
// X(alias, name).
//
// interface/exports.cpp expands the lists into the wrappers; the tests
// expand them to run the handle checks over every export. A new export is one
// new line here plus its target.
#pragma once

// The wrapper macro passes `stream` by name to RunStreamExport, so each parameter list has to call
// its handle exactly that. Parameter and argument lists stay in parentheses, which makes each one
// macro argument whatever commas it holds. Arguments follow the target's order, not the caller's:
// orvGetBufferedVideoFrame takes (stream, index, frame) and hands on (stream, frame, index). The
// kind test reads the stream, so it runs only after the handle check has returned 0. Notes between
// entries must be block comments, because the joined lines would let a // swallow every entry
// after it.
#define ORV_STREAM_EXPORTS(X)                                                                                \
  /* stream parameters */                                                                                    \
  X(orvSetVideoSP_Flags, W, ErrWrongStreamType, SetStreamFlags, (VideoStream * stream, int flags), (stream, flags)) \
  X(orvGetVideoSP_Flags, R, ErrWrongStreamType, GetStreamFlags, (VideoStream * stream, uint32_t * flags), (stream, flags)) \
  X(orvSetVideoSP_Threads, W, ErrThreadsWrongType, SetThreadCount, (VideoStream * stream, int count), (stream, count)) \
  X(orvGetVideoSP_Threads, R, ErrThreadsWrongType, GetThreadCount, (VideoStream * stream, int* count), (stream, count)) \
  X(orvSetVideoSP_FrameList, W, ErrWrongStreamType, SetFrameList, (VideoStream * stream, const int* list, int count), (stream, list, count)) \
  X(orvGetVideoSP_FrameList, R, ErrWrongStreamType, GetFrameList, (VideoStream * stream, const int** list, int* count), (stream, list, count)) \
  X(orvSetVideoSP_ReduceCoefficient, W, ErrWrongStreamType, SetReduceCoefficient, (VideoStream * stream, int coefficient), (stream, coefficient)) \
  X(orvGetVideoSP_ReduceCoefficient, R, ErrWrongStreamType, GetReduceCoefficient, (VideoStream * stream, int* coefficient), (stream, coefficient)) \
  X(orvSetVideoSP_FrameTypesToProcess, W, ErrWrongStreamType, SetFrameTypesToProcess, (VideoStream * stream, int types), (stream, types)) \
  X(orvGetVideoSP_FrameTypesToProcess, R, ErrWrongStreamType, GetFrameTypesToProcess, (VideoStream * stream, int* types), (stream, types)) \
  X(orvSetVideoSP_VOPTypesToProcess, W, 0, AnswerVopTypesToProcess, (VideoStream * stream), (stream))       \
  X(orvGetVideoSP_VOPTypesToProcess, R, 0, AnswerVopTypesToProcess, (VideoStream * stream), (stream))       \
  X(orvSetVideoSP_Prescan, W, ErrWrongStreamType, SetPrescan, (VideoStream * stream, int on), (stream, on)) \
  X(orvSetVideoSP_PrescanEdit, W, ErrWrongStreamType, SetPrescanEdit, (VideoStream * stream, int on), (stream, on)) \
  X(orvGetVideoSP_Prescan, R, ErrWrongStreamType, GetPrescan, (VideoStream * stream, int* on), (stream, on)) \
  X(orvSetVideoSP_Precision, W, ErrWrongStreamType, SetPrecision, (VideoStream * stream, int precision), (stream, precision)) \
  X(orvGetVideoSP_Precision, R, ErrWrongStreamType, GetPrecision, (VideoStream * stream, int* precision), (stream, precision)) \
  /* lifecycle and stream queries */                                                                         \
  X(orvConnectVideoStream, W, ErrWrongStreamType, ConnectStream, (VideoStream * stream), (stream))          \
  X(orvDisconnectVideoStream, W, ErrWrongStreamType, DisconnectStream, (VideoStream * stream), (stream))    \
  X(orvDestroyVideoStream, W, ErrWrongStreamType, DestroyRegisteredStream, (VideoStream * stream), (stream)) \
  X(orvTestVideoStream, W, ErrWrongStreamType, TestStream, (VideoStream * stream, StreamSourceInfo * info), (stream, info)) \
  X(orvGetVideoStreamInfo, R, ErrWrongStreamType, GetStreamInfo, (VideoStream * stream, StreamInfo * info), (stream, info)) \
  X(orvGetVideoStreamType, R, ErrWrongStreamType, GetStreamType, (VideoStream * stream, int* type), (stream, type)) \
  X(orvSetActiveVideoLayer, W, ErrWrongStreamType, SetActiveLayer, (VideoStream * stream, int streamId), (stream, streamId)) \
  X(orvGetActiveVideoLayer, R, ErrWrongStreamType, GetActiveLayer, (VideoStream * stream, int* streamId), (stream, streamId)) \
  X(orvGetVideoDecoderID, R, 0, GetDecoderId, (VideoStream * stream, int* decoderId), (stream, decoderId)) \
  /* navigation and positioning */                                                                           \
  X(orvNextVideoFrame, W, ErrWrongStreamType, NextFrame, (VideoStream * stream), (stream))                  \
  X(orvNextVideoFrameStreamOrder, W, ErrWrongStreamType, NextFrameStreamOrder, (VideoStream * stream), (stream)) \
  X(orvPrevVideoFrame, W, ErrWrongStreamType, PrevFrame, (VideoStream * stream), (stream))                  \
  X(orvGetVideoFrame, W, ErrWrongStreamType, GetCurrentFrame, (VideoStream * stream, VideoFrame * *frame), (stream, frame)) \
  X(orvGetNextVideoFrame, W, ErrWrongStreamType, GetNextVideoFrame, (VideoStream * stream, VideoFrame * *frame), (stream, frame)) \
  X(orvGetNextVideoFrameStreamOrder, W, ErrWrongStreamType, GetNextVideoFrameStreamOrder, (VideoStream * stream, VideoFrame * *frame), (stream, frame)) \
  X(orvCountVideoFrames, W, ErrWrongStreamType, CountFrames, (VideoStream * stream, int* count), (stream, count)) \
  X(orvGetNextVideoFrameEdit, W, ErrWrongStreamType, GetNextVideoFrameEdit, (VideoStream * stream, VideoFrame * *frame), (stream, frame)) \
  X(orvGetNextVideoFrameBin, W, ErrWrongStreamType, GetNextVideoFrameBin, (VideoStream * stream, VideoFrame * *frame), (stream, frame)) \
  X(orvGetPrevVideoFrame, W, ErrWrongStreamType, GetPrevVideoFrame, (VideoStream * stream, VideoFrame * *frame), (stream, frame)) \
  X(orvSetVideoFrameNumber, W, ErrWrongStreamType, SetFrameNumber, (VideoStream * stream, int frameNumber), (stream, frameNumber)) \
  X(orvSetVideoFrameNumberEdit, W, ErrWrongStreamType, SetFrameNumberEdit, (VideoStream * stream, int frameNumber), (stream, frameNumber)) \
  X(orvSetVideoFrameNumberBin, W, ErrWrongStreamType, SetFrameNumberBin, (VideoStream * stream, int frameNumber), (stream, frameNumber)) \
  X(orvGetBinaryStartEnd, W, ErrWrongStreamType, RoundFrameRangeToIndexEntries, (VideoStream * stream, int* startFrame, int* endFrame), (stream, startFrame, endFrame)) \
  X(orvGetSequenceHeader, W, ErrWrongStreamType, GetSequenceHeader, (VideoStream * stream, VideoFrame * *frame), (stream, frame)) \
  X(orvSwapBuffer, W, ErrWrongStreamType, SwapBufferWords, (VideoStream * stream), (stream))               \
  X(orvSetAbsVideoPosition, W, ErrWrongStreamType, SetAbsPosition, (VideoStream * stream, StreamPosition position), (stream, position)) \
  X(orvGetAbsVideoPosition, R, ErrWrongStreamType, GetAbsPosition, (VideoStream * stream, StreamPosition * position), (stream, position)) \
  X(orvSetRateVideoPosition, W, ErrWrongStreamType, SetRatePosition, (VideoStream * stream, double rate), (stream, rate)) \
  X(orvSetRateVideoPositionEdit, W, ErrWrongStreamType, SetRatePositionEdit, (VideoStream * stream, double rate), (stream, rate)) \
  X(orvGetRateVideoPosition, R, ErrWrongStreamType, GetRatePosition, (VideoStream * stream, double* rate), (stream, rate)) \
  X(orvSetTimeVideoPosition, W, ErrWrongStreamType, SetTimePosition, (VideoStream * stream, double seconds), (stream, seconds)) \
  X(orvGetTimeVideoPosition, R, ErrWrongStreamType, GetTimePosition, (VideoStream * stream, double* seconds), (stream, seconds)) \
  /* frame buffer (the size setter runs its own kind test after the reset) */                                \
  X(orvSetVideoFrameBufferSize, W, 0, SetFrameBufferSize, (VideoStream * stream, int forwardSize, int backwardSize), (stream, forwardSize, backwardSize)) \
  X(orvGetVideoFrameBufferSize, R, 0, GetFrameBufferSize, (VideoStream * stream, int* forwardSize, int* backwardSize), (stream, forwardSize, backwardSize)) \
  X(orvGetVideoFrameBufferUtilization, R, 0, GetFrameBufferUtilization, (VideoStream * stream, int* forwardFill, int* backwardFill), (stream, forwardFill, backwardFill)) \
  X(orvGetBufferedVideoFrame, R, 0, GetBufferedFrame, (VideoStream * stream, int index, VideoFrame** frame), (stream, frame, index)) \
  /* index tables */                                                                                         \
  X(orvCreateVideoIndexTable, W, ErrWrongStreamType, BuildIndexTable, (VideoStream * stream), (stream))     \
  X(orvCreateVideoIndexTableEdit, W, ErrWrongStreamType, BuildIndexTableEdit, (VideoStream * stream, int limit), (stream, limit)) \
  X(orvGetLastFrameNumber, W, ErrWrongStreamType, FindLastFrameNumber, (VideoStream * stream, int* frameNumber), (stream, frameNumber)) \
  X(orvReadVideoIndexTable, W, ErrWrongStreamType, ReadIndexFile, (VideoStream * stream, const char* path), (stream, path)) \
  X(orvWriteVideoIndexTable, W, ErrWrongStreamType, WriteIndexFile, (VideoStream * stream, const char* path), (stream, path)) \
  X(orvIsVideoStreamIndexed, R, ErrWrongStreamType, IsStreamIndexed, (VideoStream * stream), (stream))      \
  /* work mode, direct output, user callback */                                                              \
  X(orvSetVideoWorkMode, W, ErrWrongStreamType, SetWorkMode, (VideoStream * stream, int mode), (stream, mode)) \
  X(orvGetVideoWorkMode, R, ErrWrongStreamType, GetWorkMode, (VideoStream * stream, int* mode), (stream, mode)) \
  X(orvSetVideoAdjustableSpeed, W, ErrWrongStreamType, AdjustSpeed, (VideoStream * stream, int command), (stream, command)) \
  X(orvSetMemoryManager, W, ErrWrongStreamType, SetMemoryManagerHooks, (VideoStream * stream, MemoryManagerCallback callback, int count), (stream, callback, count)) \
  X(orvGetMemoryManager, R, ErrWrongStreamType, GetMemoryManager, (VideoStream * stream, MemoryManagerCallback * callback, int* count), (stream, callback, count)) \
  X(orvSetMemoryAvailable, L, ErrWrongStreamType, SetMemoryAvailable, (VideoStream * stream, int slot), (stream, slot)) \
  X(orvSetVideoConversionType, W, ErrWrongStreamType, SetConversionType, (VideoStream * stream, uint32_t fourCC), (stream, fourCC)) \
  X(orvGetVideoConversionType, R, ErrWrongStreamType, GetConversionType, (VideoStream * stream, uint32_t * fourCC), (stream, fourCC)) \
  X(orvSetVideoUserCallback, W, ErrWrongStreamType, SetUserCallback, (VideoStream * stream, UserCallback callback, uintptr_t userArgument), (stream, callback, userArgument)) \
  X(orvGetNextFAPPlain, W, 0, AnswerFapWrongStreamType, (VideoStream * stream), (stream))                   \
  /* frames */                                                                                               \
  X(orvCreateVideoFrame, R, ErrWrongStreamType, CreateStreamSizedFrame, (VideoStream * stream, VideoFrame * *frame), (stream, frame))

// These go through RunPlainExport, which tests nothing before the call, so a target has to check
// its own pointers and ranges; the wrapper only turns an escaped exception into a code.
// orvCreateVideoStream belongs here because no handle exists yet to look up; its target registers
// the new one. The three MT names take a leading int that is left out of the arguments, so they
// reach the same target with the same values as the plain names. orvConvertVideoFrameEx has no
// height parameter, and its target therefore converts without a limit on output rows.
#define ORV_PLAIN_EXPORTS(X)                                                                                 \
  X(orvCreateVideoStream, CreateRegisteredStream, (VideoStream * *out, StreamSource * source), (out, source)) \
  X(orvGetVideoLibraryVersion, GetLibraryVersion, (const VideoLibraryVersion** version), (version))         \
  X(orvCreateVideoFrameWHC, CreateVideoFrameWHC, (VideoFrame * *frame, int width, int height, int chromaFormat), (frame, width, height, chromaFormat)) \
  X(orvCopyVideoFrame, CopyVideoFrame, (const VideoFrame* source, VideoFrame* destination), (source, destination)) \
  X(orvCopyVideoFrameMT, CopyVideoFrame, ([[maybe_unused]] int unused, const VideoFrame* source, VideoFrame* destination), (source, destination)) \
  X(orvDuplicateVideoFrame, DuplicateVideoFrame, (const VideoFrame* source, VideoFrame** copy), (source, copy)) \
  X(orvDuplicateVideoFrameMT, DuplicateVideoFrame, ([[maybe_unused]] int unused, const VideoFrame* source, VideoFrame** copy), (source, copy)) \
  X(orvDestroyVideoFrame, DestroyVideoFrame, (VideoFrame * frame), (frame))                                \
  /* conversion and saving (output/) */                                                                      \
  X(orvConvertVideoFrame, ConvertFrameToBuffer, (VideoFrame * frame, int format, void* dst, int pitch, int height, int flags), (frame, format, dst, pitch, height, flags)) \
  X(orvConvertVideoFrameEx, ConvertFrameToPlanes, (VideoFrame * frame, int format, void* dst0, void* dst1, void* dst2, int pitch, int flags), (frame, format, dst0, dst1, dst2, pitch, flags)) \
  X(orvConvertVideoFrameMT, ConvertFrameToBuffer, ([[maybe_unused]] int unused, VideoFrame* frame, int format, void* dst, int pitch, int height, int flags), (frame, format, dst, pitch, height, flags)) \
  X(orvSaveVideoFrameToFile, SaveFrameToFile, (VideoFrame * frame, const char* basename, unsigned kind), (frame, basename, kind))

// An alias is a second symbol for the same code, declared with decltype(name), so it shares the
// signature, handle check, kind test and target of the entry it names. The alias attribute needs
// that entry defined in the same translation unit under its plain C name, so this list is expanded
// after the other two, and the wrappers have to stay extern "C". For example, orvGetNextFAPSegment
// runs the writable check first and then answers ErrWrongStreamType, just as orvGetNextFAPPlain
// does.
#define ORV_EXPORT_ALIASES(X)              \
  X(orvGetVideoFrameBin, orvGetVideoFrame) \
  X(orvGetNextFAPSegment, orvGetNextFAPPlain)

