// VideoFrame: making, copying and freeing decoded pictures.
//
// A frame holds a luma plane and one chroma plane in which Cb and Cr
// alternate byte by byte. Strides are the width rounded up to 32 and every
// plane holds its rows rounded up to 32, so rows can be read and written up
// to the stride and planes down to the padded row count without leaving the
// buffer. A new frame is black: luma 0x10, chroma 0x80.
#pragma once

#include <cstdint>

#include "orvvid.h"

namespace orv {

// Geometry of one plane as made for a frame of width x height.
struct PlaneGeometry {
  int64_t width;
  int64_t height;
  int64_t stride;
  int64_t rows;  // rows in the buffer: size = stride x rows
};

// Luma and chroma geometry for a frame of w x h in chroma format c. Any
// format other than 1 (4:2:0) and 3 (4:4:4) gives the chroma plane the luma
// geometry. Computed in 64 bits, so any int arguments are safe.
PlaneGeometry LumaGeometry(int width, int height);
PlaneGeometry ChromaGeometry(int width, int height, int chromaFormat);

// Makes a frame at reduce coefficient 1. 0, ErrNoMemory, or ErrInvalidArgument
// for sizes below 1 or planes too large for a 32-bit size. *out is NULL on
// failure.
int AllocVideoFrame(VideoFrame** out, int width, int height, int chromaFormat);

// Frees both planes and the header; NULL is allowed.
int FreeVideoFrame(VideoFrame* frame);

// A frame of the stream's coded size divided by its reduce coefficient
// (rounded up). ErrNoSequenceHeader before size and chroma format are known.
int CreateStreamSizedFrame(VideoStream* stream, VideoFrame** frame);

// The bodies of the frame exports.
int CreateVideoFrameWHC(VideoFrame** frame, int width, int height, int chromaFormat);
int CopyVideoFrame(const VideoFrame* source, VideoFrame* destination);
int DuplicateVideoFrame(const VideoFrame* source, VideoFrame** copy);
int DestroyVideoFrame(VideoFrame* frame);

}  // namespace orv
