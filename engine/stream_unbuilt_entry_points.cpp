// STUBS: entry points whose part of the engine is not built yet.
//
// Each one answers ErrNotSupported so that every export links and answers
// its handle checks. The part that implements a function deletes its line
// here (one line per function).
#include "interface/entry_points.h"

namespace orv {

int GetNextVideoFrameEdit(VideoStream*, VideoFrame**) { return ErrNotSupported; }  // STUB
int GetNextVideoFrameBin(VideoStream*, VideoFrame**) { return ErrNotSupported; }  // STUB
int SetFrameNumberEdit(VideoStream*, int) { return ErrNotSupported; }  // STUB
int SetFrameNumberBin(VideoStream*, int) { return ErrNotSupported; }  // STUB
int SetRatePositionEdit(VideoStream*, double) { return ErrNotSupported; }  // STUB
int RoundFrameRangeToIndexEntries(VideoStream*, int*, int*) { return ErrNotSupported; }  // STUB
int GetSequenceHeader(VideoStream*, VideoFrame**) { return ErrNotSupported; }  // STUB
int SwapBufferWords(VideoStream*) { return ErrNotSupported; }  // STUB
int BuildIndexTableEdit(VideoStream*, int) { return ErrNotSupported; }  // STUB
int AdjustSpeed(VideoStream*, int) { return ErrNotSupported; }  // STUB

}  // namespace orv
