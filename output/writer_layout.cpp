/*
 * Turns a frame size and format into the pitches, plane offsets and byte count of the output
 * buffer, writing the caller's struct only on success.
 */
#include "output/writer_layout.h"

namespace orv {

bool MeasureDirectOutput(int format, int width, int height, DirectOutputLayout* layout) {
  if (format < DirectOutputYuy2 || format > DirectOutputYvu9 || width < 1 || height < 1) return false;
  // Widening before the addition keeps it from overflowing near INT_MAX; 720 x 486 gives p = 736
  // and h16 = 496.
  const int64_t p = (int64_t{width} + 31) & ~int64_t{31};
  const int64_t h16 = (int64_t{height} + 15) & ~int64_t{15};
  const int64_t s = p * h16;
  DirectOutputLayout out{};
  out.pitch = p;
  out.rows = h16;
  out.lumaBytes = s;
  switch (format) {
    case DirectOutputYuy2:
    case DirectOutputUyvy:
      out.planeOffset[0] = 0;
      out.planeOffset[1] = out.planeOffset[2] = -1;
      out.planePitch[0] = 2 * p;
      out.extent = 2 * s;
      break;
    case DirectOutputYv12:
      out.planeOffset[0] = 0;
      // Cr lies first, directly after luma. s is a multiple of 512, so these divisions are exact.
      out.planeOffset[1] = s + s / 4;
      out.planeOffset[2] = s;
      out.planePitch[0] = p;
      out.planePitch[1] = out.planePitch[2] = p / 2;
      out.extent = s + s / 2;
      break;
    default:  // YVU9
      out.planeOffset[0] = 0;
      out.planeOffset[1] = s + s / 16;
      out.planeOffset[2] = s;
      out.planePitch[0] = p;
      out.planePitch[1] = out.planePitch[2] = p / 4;
      out.extent = s + s / 8;
      break;
  }
  *layout = out;
  return true;
}

}  // namespace orv
