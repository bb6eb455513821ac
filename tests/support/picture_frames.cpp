/*
 * Builds frames with repeatable content from a seed and gives tests a scratch directory and
 * whole-file reads and writes. One generator state runs through the luma plane and on into the
 * chroma plane, so a frame depends only on its arguments.
 */
#include "support/picture_frames.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "frame/video_frame.h"

namespace orvtest {

void FrameDeleter::operator()(VideoFrame* f) const { orv::FreeVideoFrame(f); }

namespace {

uint32_t Next(uint32_t& s) {
  // A state of 0 would stay 0 for good, so MakeSyntheticFrame adds 1 and seed 0 starts from 1.
  s ^= s << 13;
  s ^= s >> 17;
  s ^= s << 5;
  return s;
}

// Smooth ramps keep most of a JPEG within its quantisation error; the noise
// reaches every value, and the extremes exercise clamping.
void FillPlane(VideoPlane& p, int bytesPerSample, uint32_t& s, int phase) {
  const int rows = p.size / p.stride;
  for (int r = 0; r < rows; ++r)
    for (int x = 0; x < p.stride; ++x) {
      // In a chroma row byte 5 is sample 2 of component 1, which shifts its ramp by 90.
      const int k = x / bytesPerSample;
      const int comp = x % bytesPerSample;
      int v = (k * 3 + r * 2 + phase + comp * 90) % 256;
      if (v > 127) v = 255 - v;  // triangle wave 0..127
      // Doubling gives 0..254 and the noise adds -4..4, hence the clamp below.
      v = v * 2 + int(Next(s) % 9) - 4;
      p.data[ptrdiff_t(r) * p.stride + x] = uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
    }
}

}  // namespace

FramePtr MakeSyntheticFrame(int width, int height, int chromaFormat, uint32_t seed,
                            int progressiveFrame) {
  VideoFrame* f = nullptr;
  if (orv::AllocVideoFrame(&f, width, height, chromaFormat) != 0) return nullptr;
  uint32_t s = seed * 2654435761u + 1;
  FillPlane(f->luma, 1, s, int(seed % 64));
  FillPlane(f->chroma, 2, s, int(seed % 64) + 17);
  f->progressiveFrame = progressiveFrame;
  return FramePtr(f);
}

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "orvtest-XXXXXX").string();
  // On failure path stays empty, and the destructor then removes nothing.
  if (char* d = mkdtemp(tmpl.data())) path = d;
}

TempDir::~TempDir() {
  std::error_code ec;
  if (!path.empty()) std::filesystem::remove_all(path, ec);
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

bool WriteFileBytes(const std::string& path, const void* data, size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  // fwrite takes no NULL buffer, even for nothing to write.
  const bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
  // fclose comes first so that the file is closed even after a short write.
  return std::fclose(f) == 0 && ok;
}

}  // namespace orvtest
