// Frames with synthetic content for the conversion and saving tests, and
// small file helpers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "orvvid.h"

namespace orvtest {

struct FrameDeleter {
  void operator()(VideoFrame* f) const;
};
using FramePtr = std::unique_ptr<VideoFrame, FrameDeleter>;

// A library-made frame of w x h whose every plane byte, the padding beyond
// the picture included, holds gradients plus noise over the full 0..255 range.
FramePtr MakeSyntheticFrame(int width, int height, int chromaFormat, uint32_t seed,
                            int progressiveFrame = 1);

// Cb (component 0) or Cr (1) sample k of CbCr row r.
inline uint8_t ChromaAt(const VideoFrame& f, int component, int row, int k) {
  return f.chroma.data[ptrdiff_t(row) * f.chroma.stride + 2 * k + component];
}
inline uint8_t LumaAt(const VideoFrame& f, int row, int x) {
  return f.luma.data[ptrdiff_t(row) * f.luma.stride + x];
}

// A fresh directory under the system temp dir, removed by the destructor.
struct TempDir {
  TempDir();
  ~TempDir();
  std::string path;
};

std::vector<uint8_t> ReadFileBytes(const std::string& path);
bool WriteFileBytes(const std::string& path, const void* data, size_t size);

}  // namespace orvtest
