// The engine functions the exports forward to (see interface/export_table.h).
//
// Each export checks the handle and the stream kind and then calls one of
// these with its remaining arguments; the result is returned unchanged. The
// functions are defined by the part of the engine they belong to.
#pragma once

#include <cstdint>

#include "orvvid.h"

namespace orv {

// --- Stream parameters and configuration ------------------------------------
int SetStreamFlags(VideoStream* stream, int flags);
int GetStreamFlags(VideoStream* stream, uint32_t* flags);
int SetThreadCount(VideoStream* stream, int count);
int GetThreadCount(VideoStream* stream, int* count);
int SetFrameList(VideoStream* stream, const int* list, int count);
int GetFrameList(VideoStream* stream, const int** list, int* count);
int SetReduceCoefficient(VideoStream* stream, int coefficient);
int GetReduceCoefficient(VideoStream* stream, int* coefficient);
int SetFrameTypesToProcess(VideoStream* stream, int types);
int GetFrameTypesToProcess(VideoStream* stream, int* types);
int SetPrescan(VideoStream* stream, int on);
int SetPrescanEdit(VideoStream* stream, int on);
int GetPrescan(VideoStream* stream, int* on);
int SetPrecision(VideoStream* stream, int precision);
int GetPrecision(VideoStream* stream, int* precision);
int SetWorkMode(VideoStream* stream, int mode);
int GetWorkMode(VideoStream* stream, int* mode);
int SetMemoryManagerHooks(VideoStream* stream, MemoryManagerCallback callback, int count);
int GetMemoryManager(VideoStream* stream, MemoryManagerCallback* callback, int* count);
int SetMemoryAvailable(VideoStream* stream, int slot);
int SetConversionType(VideoStream* stream, uint32_t fourCC);
int GetConversionType(VideoStream* stream, uint32_t* fourCC);
int SetUserCallback(VideoStream* stream, UserCallback callback, uintptr_t userArgument);
// Turns the settings into the stream's hooks; creation runs it after each
// default setting.
int ConfigureStream(VideoStream* stream);

// --- Creation, destruction and stream queries (engine/stream_*.cpp) --------
int CreateVideoStream(VideoStream** out, StreamSource* source);
int ConnectStream(VideoStream* stream);
int DisconnectStream(VideoStream* stream);
int DestroyStreamContext(VideoStream* stream);
int TestStream(VideoStream* stream, StreamSourceInfo* info);
int GetStreamInfo(VideoStream* stream, StreamInfo* info);
int GetStreamType(VideoStream* stream, int* type);
int SetActiveLayer(VideoStream* stream, int streamId);
int GetActiveLayer(VideoStream* stream, int* streamId);
int GetDecoderId(VideoStream* stream, int* decoderId);

// --- Source positions (engine/source_adapter.cpp) ---------------------------
int GetAbsPosition(VideoStream* stream, StreamPosition* position);

// --- Navigation and positioning ----------------------------------------------
int NextFrame(VideoStream* stream);
int NextFrameStreamOrder(VideoStream* stream);
int PrevFrame(VideoStream* stream);
int GetCurrentFrame(VideoStream* stream, VideoFrame** frame);
int GetNextVideoFrame(VideoStream* stream, VideoFrame** frame);
int GetNextVideoFrameStreamOrder(VideoStream* stream, VideoFrame** frame);
int GetNextVideoFrameEdit(VideoStream* stream, VideoFrame** frame);
int GetNextVideoFrameBin(VideoStream* stream, VideoFrame** frame);
int GetPrevVideoFrame(VideoStream* stream, VideoFrame** frame);
int CountFrames(VideoStream* stream, int* count);
int SetFrameNumber(VideoStream* stream, int frameNumber);
int SetFrameNumberEdit(VideoStream* stream, int frameNumber);
int SetFrameNumberBin(VideoStream* stream, int frameNumber);
int FindLastFrameNumber(VideoStream* stream, int* frameNumber);
int SetAbsPosition(VideoStream* stream, StreamPosition position);
int SetRatePosition(VideoStream* stream, double rate);
int SetRatePositionEdit(VideoStream* stream, double rate);
int GetRatePosition(VideoStream* stream, double* rate);
int SetTimePosition(VideoStream* stream, double seconds);
int GetTimePosition(VideoStream* stream, double* seconds);

// --- Coded-picture access ----------------------------------------------------
int RoundFrameRangeToIndexEntries(VideoStream* stream, int* startFrame, int* endFrame);
int GetSequenceHeader(VideoStream* stream, VideoFrame** frame);
int SwapBufferWords(VideoStream* stream);

// --- Frame buffer --------------------------------------------------------------
// The whole of orvSetVideoFrameBufferSize after the writable check: size
// test, reset, kind test, ConfigureStream.
int SetFrameBufferSize(VideoStream* stream, int forwardSize, int backwardSize);
int GetFrameBufferSize(VideoStream* stream, int* forwardSize, int* backwardSize);
int GetFrameBufferUtilization(VideoStream* stream, int* forwardFill, int* backwardFill);
int GetBufferedFrame(VideoStream* stream, VideoFrame** frame, int index);

// --- Index tables ----------------------------------------------------------------
int BuildIndexTable(VideoStream* stream);
int BuildIndexTableEdit(VideoStream* stream, int limit);
int ReadIndexFile(VideoStream* stream, const char* path);
int WriteIndexFile(VideoStream* stream, const char* path);
int IsStreamIndexed(VideoStream* stream);

// --- Adjustable speed --------------------------------------------------------------
int AdjustSpeed(VideoStream* stream, int command);

// --- Frames (frame/video_frame.cpp) --------------------------------------------------
int CreateStreamSizedFrame(VideoStream* stream, VideoFrame** frame);
int CreateVideoFrameWHC(VideoFrame** frame, int width, int height, int chromaFormat);
int CopyVideoFrame(const VideoFrame* source, VideoFrame* destination);
int DuplicateVideoFrame(const VideoFrame* source, VideoFrame** copy);
int DestroyVideoFrame(VideoFrame* frame);

// --- Conversion and saving (output/convert.cpp, output/save_frame.cpp) -------
// Into one buffer: Y, then the planar formats' Cr and Cb planes after it.
int ConvertFrameToBuffer(const VideoFrame* frame, int format, void* dst, int pitch, int height, int flags);
// Into the caller's planes.
int ConvertFrameToPlanes(const VideoFrame* frame, int format, void* dst0, void* dst1, void* dst2, int pitch,
                         int flags);
// BMP, raw planes or JPEG by kind.
int SaveFrameToFile(const VideoFrame* frame, const char* basename, unsigned kind);

}  // namespace orv
