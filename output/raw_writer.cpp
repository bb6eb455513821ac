#include "output/raw_writer.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "output/convert.h"
#include "output/save_file.h"

namespace orv {

int SaveFrameRaw(const VideoFrame* frame, const char* basename) {
  if (!frame || !basename) return ErrInvalidArgument;
  const int cf = frame->chromaFormat;
  if (cf < 1 || cf > 3) return ErrRawChromaFormat;
  const int width = frame->luma.width, height = frame->luma.height;
  if (width < 1 || height < 1) return ErrInvalidArgument;
  // Chroma planes of odd sizes are rounded up, so the last column and row
  // of a 4:2:0 or 4:2:2 picture are kept.
  const int chromaWidth = cf == 3 ? width : (width + 1) / 2;
  const int chromaHeight = cf == 1 ? (height + 1) / 2 : height;
  if (!PlaneCovers(frame->luma, height, width) ||
      !PlaneCovers(frame->chroma, chromaHeight, 2 * int64_t(chromaWidth)))
    return ErrInvalidArgument;
  try {
    const std::string base(basename);
    char header[64];
    const int headerBytes = std::snprintf(header, sizeof header, "%d  %d  %d",
                                          cf == 1 ? 420 : cf == 2 ? 422 : 444, width, height);

    std::vector<uint8_t> luma(size_t(width) * size_t(height));
    for (int r = 0; r < height; ++r)
      std::copy_n(frame->luma.data + ptrdiff_t(r) * frame->luma.stride, width,
                  luma.begin() + ptrdiff_t(r) * width);
    const size_t chromaBytes = size_t(chromaWidth) * size_t(chromaHeight);
    std::vector<uint8_t> cb(chromaBytes), cr(chromaBytes);
    for (int r = 0; r < chromaHeight; ++r) {
      const uint8_t* row = frame->chroma.data + ptrdiff_t(r) * frame->chroma.stride;
      for (int k = 0; k < chromaWidth; ++k) {
        cb[size_t(r) * chromaWidth + k] = row[2 * k];
        cr[size_t(r) * chromaWidth + k] = row[2 * k + 1];
      }
    }

    StagedFile files[4];
    const char* suffix[4] = {".i", ".y", ".u", ".v"};
    const void* data[4] = {header, luma.data(), cb.data(), cr.data()};
    const size_t size[4] = {size_t(headerBytes), luma.size(), cb.size(), cr.size()};
    for (int i = 0; i < 4; ++i) {
      if (const int rc = files[i].Open(base + suffix[i]); rc != 0) return rc;
      if (const int rc = files[i].Write(data[i], size[i]); rc != 0) return rc;
    }
    for (auto& f : files)
      if (const int rc = f.Commit(); rc != 0) return rc;
    return 0;
  } catch (const std::bad_alloc&) {
    return ErrNoMemory;
  }
}

}  // namespace orv
