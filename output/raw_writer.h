// Saving a frame as raw planes: "<basename>.i" (a text header "%d  %d  %d":
// 420/422/444, width, height), ".y" (luma), ".u" (Cb) and ".v" (Cr), each
// plane top row first without padding.
#pragma once

#include "orvvid.h"

namespace orv {

// 0 or a negative code. The four files are written under temporary names
// and put in place only when all of them are complete.
int SaveFrameRaw(const VideoFrame* frame, const char* basename);

}  // namespace orv
