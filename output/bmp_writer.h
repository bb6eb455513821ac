// Saving a frame as a 24-bit bottom-up BMP file.
#pragma once

#include "orvvid.h"

namespace orv {

// Writes "<basename>.bmp": width and height rounded up to even, rows from the
// 24-bit conversion (blue first). 0 or a negative code; a failed save leaves
// no file of that name behind.
int SaveFrameBmp(const VideoFrame* frame, const char* basename);

}  // namespace orv
