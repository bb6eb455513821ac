// The library's baseline JPEG (JFIF) encoder: Annex K quantisation tables at
// half their values, Annex K Huffman tables, one interleaved scan, sampling
// factors from the frame's chroma format (no chroma resampling).
#pragma once

#include <cstdint>
#include <vector>

#include "orvvid.h"

namespace orv {

// The whole file into out: 0, ErrInvalidArgument for a frame that cannot be
// coded (chroma format not 1 to 3, no planes, a size outside 1 to 65535).
int EncodeJpegFrame(const VideoFrame* frame, std::vector<uint8_t>& out);

// Writes "<basename>.jpg": 0, ErrInvalidArgument, ErrNoMemory, ErrFileOpen
// or ErrFileWrite. A failed save leaves no file of that name behind.
int SaveFrameJpeg(const VideoFrame* frame, const char* basename);

}  // namespace orv
