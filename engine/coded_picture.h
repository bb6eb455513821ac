// Coded-picture access: the coded bytes of pictures and sequence headers
// instead of decoded pixels (the Bin calls).
//
// The bytes come in a byte container, a VideoFrame whose luma plane holds
// them: VideoPlane.data the bytes, VideoPlane.size (and width) their count,
// height 1. The container belongs to the stream, is made on first use, grows
// as a picture needs (up to kCodedPictureMaxBytes) and is reused by every
// Bin call; it is never one of the working pictures, so the reference
// pictures keep their content and decoding can go on after a Bin call. It
// has no chroma plane; its numbers, type and time are not maintained.
//
// Nothing is decoded on this path. The chunk bytes stay in stream order for
// decoding and for copying alike, so the bytes copied are the stream's.
#pragma once

#include <cstdint>

#include "engine/bit_reader.h"
#include "engine/video_stream.h"

namespace orv {

// The most one call hands out: a picture with its leading units spans at
// most two chunks of the largest size; more means a broken source.
inline constexpr int64_t kCodedPictureMaxBytes = 4 * int64_t{kChunkMaxCapacity};

// The Bin fetch hook (VideoStream.fetchFrameBin): the next picture in
// stream order with the units met before it (sequence header, extensions,
// GOP header, user data), the 4-byte picture start code and the picture's
// own bytes up to the next picture, GOP header or sequence header. The
// next call goes on at the code that ended the copy. 0 with
// VideoStream.outputFrame = the container; ErrNoFrame once the stream has
// ended (sequence end code, failed refill, or a second end of the source's
// data in a row); ErrEndOfData at the first end of the source's data (the
// call may be repeated); ErrNoMemory when the container cannot hold the
// bytes (the picture is passed over).
int GetNextFrameBin(VideoStream* stream, VideoFrame** frame);

// orvGetNextVideoFrameBin: the Bin fetch with the stream marked busy (the
// frame buffer is not involved: it keeps decoded pictures).
int GetNextVideoFrameBin(VideoStream* stream, VideoFrame** frame);

// orvSetVideoFrameNumberBin: the bytes of the I picture at or after decode
// number n, from its GOP header (from the first sequence header for the
// first entry). ErrNotIndexed beyond the pictures the Edit scan covered, or
// when no I picture at or after n is indexed yet; ErrFrameOutOfRange below
// 1; ErrNoFrame when the complete index has no I picture at or after n.
int SetFrameNumberBin(VideoStream* stream, int frameNumber);

// orvGetSequenceHeader: the bytes of the next sequence header with the
// extensions that follow it; a count of 0 when the stream ends first. The
// code that ends the copy is handed out again by the next walk.
int GetSequenceHeader(VideoStream* stream, VideoFrame** frame);

// orvGetBinaryStartEnd: *start moves to the decode number of the I picture
// of the entry after the last one at or before it, *end to that of the last
// entry at or before it (the first entry when none is). ErrInvalidArgument
// for a NULL pointer, ErrNotIndexed without entries, ErrFrameOutOfRange when
// no entry follows the start's; nothing is written then.
int RoundFrameRangeToIndexEntries(VideoStream* stream, int* start, int* end);

// orvSwapBuffer: the chunk is already in the byte order every reader of it
// needs (stream order), so there is nothing to convert; 0.
int SwapBufferWords(VideoStream* stream);

// Frees the container (stream destruction).
void FreeCodedPictureState(VideoStream* stream);

}  // namespace orv
