// The library's thin layer over the host's StreamSource.
//
// All input and all positioning go through the host's callback table. The
// Call* helpers call one slot and answer ErrNotSupported when the host left
// it empty, so a sparse table can never make the library jump to NULL. The
// other functions are the seeks, position queries and estimates the engine
// needs; each passes the source's result on.
#pragma once

#include <cstdint>

#include "orvvid.h"

namespace orv {

struct BitReader;

// --- One slot each --------------------------------------------------------
int CallSourceGetInfo(StreamSource* source, StreamSourceInfo* info);
int CallSourceConnect(StreamSource* source, int* decoderId, int mode);
int CallSourceGetProperty(StreamSource* source, int decoderId, int property, void* value);
int CallSourceSetProperty(StreamSource* source, int decoderId, int property, const void* value);
int CallSourceGetPosition(StreamSource* source, int decoderId, int byteOffset, StreamPosition* position);
int CallSourceGetRelativePosition(StreamSource* source, int decoderId, int byteOffset, double* rate);

// --- Seeks ----------------------------------------------------------------
// Each sends the sequence header's bit rate as PropVideoBitRate (its result
// is not used), calls the seek slot, then empties the chunk's start-code
// list and puts the bit reader at the start of its buffer, so the next
// start-code request reads the chunk at the new position. The seek's result
// is returned; a NULL stream or argument gives ErrInvalidArgument.
int SeekSourceAbsolute(VideoStream* stream, const StreamPosition* position);
int SeekSourceRate(VideoStream* stream, const double* rate);
int SeekSourceTime(VideoStream* stream, const double* seconds);

// --- Positions ---------------------------------------------------------------
// The reader's current byte offset in the chunk data.
int ReaderByteOffset(const VideoStream* stream);
// Relative position (0.0..1.0) of the reader's current byte; the source's result.
int GetCurrentRelativePosition(VideoStream* stream, double* rate);
// Relative position of the last start code listed in the current chunk (the
// picture start code of the picture about to be decoded); 0.0 when the
// source writes nothing.
double GetChunkStartPosition(VideoStream* stream);
// 64-bit stream bit position of the reader's next bit, for block reports;
// the reader is the worker's own copy. The source's result.
int GetBitPositionForCallback(const BitReader* reader, uint32_t* high, uint32_t* low);

// --- Estimates -----------------------------------------------------------------
// The stream size the source reports for PropStreamSize (first word high),
// 0 when it writes nothing.
uint64_t QueryStreamSize(VideoStream* stream);
// Frames of an unindexed stream: size x 8 x frame rate / bit rate, with the
// bit rate taken as the source's kind says; 0 when none can be given.
int EstimateFrameCount(VideoStream* stream);
// The truncation toward zero of size x 8 x frameRate / bitRate, clamped to
// the int range; 0 for a bit rate of 0.
int FrameCountFromSize(uint64_t size, double frameRate, uint64_t bitRate);

}  // namespace orv
