// The layouts of the buffers a host lends for direct output.
//
// With w x h the working frame's luma size (already reduced by the reduce
// coefficient): P = w rounded up to 32 (the frame's luma stride),
// H16 = h rounded up to 16, S = P x H16.
//
//   YUY2, UYVY  one packed plane, pitch 2P, 2S bytes;
//   YV12        Y at 0 (pitch P), Cr at S, Cb at S + S/4 (pitch P/2), S + S/2 bytes;
//   YVU9        Y at 0 (pitch P), Cr at S, Cb at S + S/16 (pitch P/4), S + S/8 bytes.
//
// The writers keep every byte they write inside that extent. Interlaced
// sequences have a macroblock grid rounded to 32 lines, which can reach
// past H16; the rows of such macroblocks at or below H16 are not written.
#pragma once

#include <cstdint>

namespace orv {

enum DirectOutputFormat : int {
  DirectOutputYuy2 = 0,
  DirectOutputUyvy = 1,
  DirectOutputYv12 = 2,
  DirectOutputYvu9 = 3,
};

struct DirectOutputLayout {
  int64_t pitch;        // P: luma pitch of the planar formats; packed pitch is 2P
  int64_t rows;         // H16: rows of the output picture
  int64_t lumaBytes;    // S
  int64_t planeOffset[3];  // offsets of outputPlane 0, 1 (Cb), 2 (Cr); -1 none
  int64_t planePitch[3];   // pitch of each plane; 0 none
  int64_t extent;       // bytes the host must lend
};

// The layout for a working frame of width x height in the given format
// (0..3 as above). Returns false for a format outside 0..3 or a size below 1.
bool MeasureDirectOutput(int format, int width, int height, DirectOutputLayout* layout);

// H16 for a frame of the given luma height: the rows a writer may write.
constexpr int32_t DirectOutputRows(int32_t lumaHeight) { return (lumaHeight + 15) & ~15; }

}  // namespace orv
