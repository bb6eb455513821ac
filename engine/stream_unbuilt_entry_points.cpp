// STUBS: entry points whose part of the engine is not built yet.
//
// Each one answers ErrNotSupported so that every export links and answers
// its handle checks. The part that implements a function deletes its line
// here (one line per function).
#include "interface/entry_points.h"

namespace orv {

// Until the configuration exists there are no hooks to choose; creation
// ignores the result.
int ConfigureStream(VideoStream*) { return 0; }  // STUB
int SetStreamFlags(VideoStream*, int) { return ErrNotSupported; }  // STUB
int GetStreamFlags(VideoStream*, uint32_t*) { return ErrNotSupported; }  // STUB
int SetThreadCount(VideoStream*, int) { return ErrNotSupported; }  // STUB
int GetThreadCount(VideoStream*, int*) { return ErrNotSupported; }  // STUB
int SetFrameList(VideoStream*, const int*, int) { return ErrNotSupported; }  // STUB
int GetFrameList(VideoStream*, const int**, int*) { return ErrNotSupported; }  // STUB
int SetReduceCoefficient(VideoStream*, int) { return ErrNotSupported; }  // STUB
int GetReduceCoefficient(VideoStream*, int*) { return ErrNotSupported; }  // STUB
int SetFrameTypesToProcess(VideoStream*, int) { return ErrNotSupported; }  // STUB
int GetFrameTypesToProcess(VideoStream*, int*) { return ErrNotSupported; }  // STUB
int SetPrescan(VideoStream*, int) { return ErrNotSupported; }  // STUB
int SetPrescanEdit(VideoStream*, int) { return ErrNotSupported; }  // STUB
int GetPrescan(VideoStream*, int*) { return ErrNotSupported; }  // STUB
int SetPrecision(VideoStream*, int) { return ErrNotSupported; }  // STUB
int GetPrecision(VideoStream*, int*) { return ErrNotSupported; }  // STUB
int SetWorkMode(VideoStream*, int) { return ErrNotSupported; }  // STUB
int GetWorkMode(VideoStream*, int*) { return ErrNotSupported; }  // STUB
int SetMemoryManagerHooks(VideoStream*, MemoryManagerCallback, int) { return ErrNotSupported; }  // STUB
int GetMemoryManager(VideoStream*, MemoryManagerCallback*, int*) { return ErrNotSupported; }  // STUB
int SetMemoryAvailable(VideoStream*, int) { return ErrNotSupported; }  // STUB
int SetConversionType(VideoStream*, uint32_t) { return ErrNotSupported; }  // STUB
int GetConversionType(VideoStream*, uint32_t*) { return ErrNotSupported; }  // STUB
int SetUserCallback(VideoStream*, UserCallback, uintptr_t) { return ErrNotSupported; }  // STUB
int NextFrame(VideoStream*) { return ErrNotSupported; }  // STUB
int NextFrameStreamOrder(VideoStream*) { return ErrNotSupported; }  // STUB
int PrevFrame(VideoStream*) { return ErrNotSupported; }  // STUB
int GetCurrentFrame(VideoStream*, VideoFrame**) { return ErrNotSupported; }  // STUB
int GetNextVideoFrame(VideoStream*, VideoFrame**) { return ErrNotSupported; }  // STUB
int GetNextVideoFrameStreamOrder(VideoStream*, VideoFrame**) { return ErrNotSupported; }  // STUB
int GetNextVideoFrameEdit(VideoStream*, VideoFrame**) { return ErrNotSupported; }  // STUB
int GetNextVideoFrameBin(VideoStream*, VideoFrame**) { return ErrNotSupported; }  // STUB
int GetPrevVideoFrame(VideoStream*, VideoFrame**) { return ErrNotSupported; }  // STUB
int CountFrames(VideoStream*, int*) { return ErrNotSupported; }  // STUB
int SetFrameNumber(VideoStream*, int) { return ErrNotSupported; }  // STUB
int SetFrameNumberEdit(VideoStream*, int) { return ErrNotSupported; }  // STUB
int SetFrameNumberBin(VideoStream*, int) { return ErrNotSupported; }  // STUB
int FindLastFrameNumber(VideoStream*, int*) { return ErrNotSupported; }  // STUB
int SetAbsPosition(VideoStream*, StreamPosition) { return ErrNotSupported; }  // STUB
int SetRatePosition(VideoStream*, double) { return ErrNotSupported; }  // STUB
int SetRatePositionEdit(VideoStream*, double) { return ErrNotSupported; }  // STUB
int GetRatePosition(VideoStream*, double*) { return ErrNotSupported; }  // STUB
int SetTimePosition(VideoStream*, double) { return ErrNotSupported; }  // STUB
int GetTimePosition(VideoStream*, double*) { return ErrNotSupported; }  // STUB
int RoundFrameRangeToIndexEntries(VideoStream*, int*, int*) { return ErrNotSupported; }  // STUB
int GetSequenceHeader(VideoStream*, VideoFrame**) { return ErrNotSupported; }  // STUB
int SwapBufferWords(VideoStream*) { return ErrNotSupported; }  // STUB
int SetFrameBufferSize(VideoStream*, int, int) { return ErrNotSupported; }  // STUB
int GetFrameBufferSize(VideoStream*, int*, int*) { return ErrNotSupported; }  // STUB
int GetFrameBufferUtilization(VideoStream*, int*, int*) { return ErrNotSupported; }  // STUB
int GetBufferedFrame(VideoStream*, VideoFrame**, int) { return ErrNotSupported; }  // STUB
int BuildIndexTable(VideoStream*) { return ErrNotSupported; }  // STUB
int BuildIndexTableEdit(VideoStream*, int) { return ErrNotSupported; }  // STUB
int ReadIndexFile(VideoStream*, const char*) { return ErrNotSupported; }  // STUB
int WriteIndexFile(VideoStream*, const char*) { return ErrNotSupported; }  // STUB
int IsStreamIndexed(VideoStream*) { return ErrNotSupported; }  // STUB
int AdjustSpeed(VideoStream*, int) { return ErrNotSupported; }  // STUB

}  // namespace orv
