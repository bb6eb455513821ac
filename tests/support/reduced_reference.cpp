// Half-size reduction of reference frames.
#include "support/reduced_reference.h"

#include <algorithm>
#include <utility>

namespace orvtest {
namespace {

void ReducePlane(const uint8_t* in, int width, int height, uint8_t* out) {
  const int w = (width + 1) / 2, h = (height + 1) / 2;
  for (int r = 0; r < h; ++r) {
    const int field = r & 1, j = r >> 1;
    const int a = std::min(4 * j + field, height - 1), b = std::min(4 * j + field + 2, height - 1);
    for (int c = 0; c < w; ++c) {
      const int x0 = 2 * c, x1 = std::min(2 * c + 1, width - 1);
      const int sum = in[a * width + x0] + in[a * width + x1] + in[b * width + x0] + in[b * width + x1];
      // The four samples are summed before the one rounding, so 1, 2, 2, 2 gives (7 + 2) >> 2 = 2.
      out[r * w + c] = uint8_t((sum + 2) >> 2);
    }
  }
}

}  // namespace

YuvFrames ReduceFramesToHalf(const YuvFrames& full) {
  YuvFrames half;
  half.width = (full.width + 1) / 2;
  half.height = (full.height + 1) / 2;
  half.chromaWidth = (full.chromaWidth + 1) / 2;
  half.chromaHeight = (full.chromaHeight + 1) / 2;
  half.chromaFormat = full.chromaFormat;
  // The byte sizes of one plane; p below steps from Cb to Cr by them.
  const size_t lumaIn = size_t(full.width) * full.height, chromaIn = size_t(full.chromaWidth) * full.chromaHeight;
  const size_t lumaOut = size_t(half.width) * half.height, chromaOut = size_t(half.chromaWidth) * half.chromaHeight;
  for (const std::vector<uint8_t>& f : full.frames) {
    std::vector<uint8_t> r(half.FrameBytes());
    ReducePlane(f.data(), full.width, full.height, r.data());
    for (int p = 0; p < 2; ++p)
      ReducePlane(f.data() + lumaIn + p * chromaIn, full.chromaWidth, full.chromaHeight,
                  r.data() + lumaOut + p * chromaOut);
    half.frames.push_back(std::move(r));
  }
  return half;
}

}  // namespace orvtest
