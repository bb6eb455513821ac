// Small reduced-size pictures and a stream with one worker context over
// them, for the unit tests of the reduced scales' block layers and motion
// compensation; and a model reader of a plane with the edge extension.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "engine/slice_context.h"
#include "engine/video_stream.h"

namespace orvtest {

// A picture whose planes are exactly stride x rows bytes, so a read or write
// outside them fails under ASan.
struct ExactPicture {
  std::unique_ptr<VideoFrame> frame{new VideoFrame{}};
  std::vector<uint8_t> luma, chroma;
  ExactPicture(int width, int height, int chromaFormat) {
    const int cStride = chromaFormat == 3 ? 2 * width : width;
    const int cRows = chromaFormat == 1 ? height / 2 : height;
    luma.resize(size_t(width) * height);
    chroma.resize(size_t(cStride) * cRows);
    frame->chromaFormat = chromaFormat;
    frame->luma = VideoPlane{width, height, width, int32_t(luma.size()), luma.data()};
    frame->chroma = VideoPlane{cStride, cRows, cStride, int32_t(chroma.size()), chroma.data()};
  }
  void Fill(std::mt19937& rng) {
    for (uint8_t& b : luma) b = uint8_t(rng());
    for (uint8_t& b : chroma) b = uint8_t(rng());
  }
};

// A stream with forward, backward and current pictures of one size and one
// worker context; the residual pointer is left to the scale's tests.
struct ReducedWorld {
  std::unique_ptr<VideoStream> stream{new VideoStream{}};
  std::unique_ptr<orv::SliceContext> ctx{new orv::SliceContext{}};
  ExactPicture fwd, bwd, cur;
  ReducedWorld(int w, int h, int chromaFormat)
      : fwd(w, h, chromaFormat), bwd(w, h, chromaFormat), cur(w, h, chromaFormat) {
    ctx->stream = stream.get();
    stream->chromaFormat = chromaFormat;
    stream->blocksPerMacroblock = (1 << chromaFormat) + 4;
    stream->forwardReference = fwd.frame.get();
    stream->backwardReference = bwd.frame.get();
    stream->currentFrame = cur.frame.get();
  }
  void SetPicture(int structure, int codingType, bool secondField) {
    stream->pictureStructure = structure;
    stream->pictureCodingType = codingType;
    stream->secondField = secondField ? 1 : 0;
    ctx->fieldParity = uint8_t(structure == 3 ? 2 : structure - 1);
  }
};

// A plane read with every coordinate clamped to it (the edge extension);
// chroma (unit 2) clamps whole Cb/Cr pairs. In field mode rows stay in the
// field of `fieldLine0`.
struct ModelPlane {
  const std::vector<uint8_t>* data;
  int stride, rows, unit;
  int At(int line, int byte, bool field = false, int fieldLine0 = 0) const {
    if (field) {
      const int parity = fieldLine0 & 1;
      const int sub = (rows - parity + 1) / 2;
      int y = (line - parity) / 2;
      if (line - parity < 0) y = -((parity - line + 1) / 2);
      y = std::clamp(y, 0, sub - 1);
      line = 2 * y + parity;
    } else {
      line = std::clamp(line, 0, rows - 1);
    }
    if (unit == 1) {
      byte = std::clamp(byte, 0, stride - 1);
    } else {
      const int pair = std::clamp(byte >= 0 ? byte / 2 : -((1 - byte) / 2), 0, stride / 2 - 1);
      byte = 2 * pair + (byte & 1);
    }
    return (*data)[size_t(line) * stride + byte];
  }
};

}  // namespace orvtest
