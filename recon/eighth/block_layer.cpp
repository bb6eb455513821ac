// Eighth-scale intra samples and inter residual.
#include "recon/eighth/block_layer.h"

#include <cstdint>

#include "engine/slice_context.h"
#include "engine/video_stream.h"
#include "recon/block_count.h"

namespace orv {
namespace {

inline int32_t Sample(int64_t x) {
  const int64_t v = (x + 5) >> 3;
  return static_cast<int32_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}
inline int16_t ResidualValue(int64_t x) { return static_cast<int16_t>((x + 5) >> 3); }

inline int64_t Up(int64_t d, int64_t a) { return (d * 8192 + 7422 * a + 4096) >> 13; }
inline int64_t Lo(int64_t d, int64_t a) { return (d * 8192 - 7422 * a + 4096) >> 13; }
inline int64_t PairUpper(int64_t da, int64_t db, int64_t aa, int64_t ab) {
  return ((da + db + 1) * 4096 + 3711 * (aa + ab)) >> 13;
}

// The kept values of every block, read before anything is written over them.
// Every entry is written once (zero past the macroblock's n blocks), in one
// pass the compiler keeps in registers: a cleared record first would cost
// a string store, more than the macroblock's whole residual.
struct Kept {
  int64_t d[kMaxBlocksPerMacroblock];
  int64_t a[kMaxBlocksPerMacroblock];
};

Kept ReadKept(const SliceContext* c, int n, bool two) {
  const int16_t* v = &c->macroblock.coefficients[0][0];
  Kept k;
  for (int i = 0; i < kMaxBlocksPerMacroblock; ++i) {
    const bool in = i < n;
    k.d[i] = in ? (two ? v[2 * i] : v[i]) : 0;
    k.a[i] = in && two ? v[2 * i + 1] : 0;
  }
  return k;
}

bool AreaInside(const VideoPlane& p, int64_t row, int rows, int64_t column, int bytes) {
  if (p.data == nullptr || p.stride <= 0 || row < 0 || column < 0) return false;
  // (row + rows) x stride <= size is row + rows <= size / stride, without
  // the division (a row past the size is out already, so the product stays small).
  if (row > p.size) return false;
  return (row + rows) * int64_t{p.stride} <= p.size && column + bytes <= p.stride;
}

// The frame-position value of every block of a frame picture: D itself under
// frame DCT; under field DCT the upper and lower value of each column pair.
// f maps a value (E or R) over them.
template <class F>
void FramePositions(const Kept& k, int n, int chromaFormat, bool fieldDct, F&& put) {
  if (!fieldDct) {
    for (int i = 0; i < n; ++i) put(i, k.d[i]);
    return;
  }
  auto pair = [&](int upper, int lower) {
    const int64_t u = PairUpper(k.d[upper], k.d[lower], k.a[upper], k.a[lower]);
    put(upper, u);
    put(lower, k.d[upper] + k.d[lower] - u);
  };
  pair(0, 2);
  pair(1, 3);
  if (chromaFormat == 1 || n <= 6) {
    for (int i = 4; i < n; ++i) put(i, k.d[i]);  // 4:2:0 chroma is frame-coded
    return;
  }
  pair(4, 6);
  pair(5, 7);
  if (n >= 12) {
    pair(8, 10);
    pair(9, 11);
  }
}

}  // namespace

// Where an intra macroblock's samples go: its first luma sample and its
// first chroma pair in the current picture, both NULL when its rows (2 in
// frame pictures, 4 in field pictures; half of them in 4:2:0 chroma) would
// leave the picture.
struct IntraPlace {
  uint8_t* luma;
  uint8_t* chroma;
  int64_t ls, cs;  // the strides
};

inline __attribute__((always_inline)) IntraPlace PlaceIntra(const SliceContext* c, int lumaRows) {
  const VideoStream& s = *c->stream;
  const VideoFrame& f = *s.currentFrame;
  const int format = s.chromaFormat;
  const int64_t x = c->lumaX, y = c->lumaY;
  const int64_t chromaRow = format == 1 ? y / 2 : y;
  const int64_t chromaByte = format == 3 ? 2 * x : x;
  const int64_t ls = f.luma.stride, cs = f.chroma.stride;
  if (!AreaInside(f.luma, y, lumaRows, x, 2) ||
      !AreaInside(f.chroma, chromaRow, format == 1 ? lumaRows / 2 : lumaRows, chromaByte, format == 3 ? 4 : 2))
    return IntraPlace{nullptr, nullptr, ls, cs};
  return IntraPlace{f.luma.data + y * ls + x, f.chroma.data + chromaRow * cs + chromaByte, ls, cs};
}

void ReconstructIntraMbFramePic_Eighth(SliceContext* c) {
  const VideoStream& s = *c->stream;
  const int n = BlockCount(s);
  const int format = s.chromaFormat;
  const IntraPlace place = PlaceIntra(c, 2);
  if (place.luma == nullptr) return;
  const bool fieldDct = c->macroblock.dctType == 1;
  const Kept k = ReadKept(c, n, fieldDct);
  uint8_t* luma = place.luma;
  uint8_t* chroma = place.chroma;
  const int64_t ls = place.ls, cs = place.cs;
  FramePositions(k, n, format, fieldDct, [&](int i, int64_t value) {
    const uint8_t sample = static_cast<uint8_t>(Sample(value));
    if (i < 4) {
      luma[(i >> 1) * ls + (i & 1)] = sample;
      return;
    }
    const int j = i - 4;
    // Cb/Cr alternate with j; 4:2:2 and 4:4:4 put j >> 1 & 1 on the lower
    // row; 4:4:4 blocks 8 to 11 take the right pair.
    const int64_t row = format == 1 ? 0 : (j >> 1) & 1;
    const int64_t byte = (j & 1) + (format == 3 ? 2 * (j >> 2) : 0);
    chroma[row * cs + byte] = sample;
  });
}

void ReconstructIntraMbFieldPic_Eighth(SliceContext* c) {
  const VideoStream& s = *c->stream;
  if (s.secondField) return;  // the first field's samples stand
  const int n = BlockCount(s);
  const int format = s.chromaFormat;
  const IntraPlace place = PlaceIntra(c, 4);
  if (place.luma == nullptr) return;
  const int64_t ls = place.ls, cs = place.cs;
  const Kept k = ReadKept(c, n, true);
  for (int i = 0; i < n; ++i) {
    uint8_t* p;
    int64_t stride;
    if (i < 4) {
      p = place.luma + 2 * (i >> 1) * ls + (i & 1);
      stride = ls;
    } else {
      const int j = i - 4;
      int64_t row = 0, byte = j & 1;
      if (format != 1) row += 2 * ((j >> 1) & 1);
      if (format == 3) byte += 2 * (j >> 2);
      p = place.chroma + row * cs + byte;
      stride = cs;
    }
    p[0] = static_cast<uint8_t>(Sample(Up(k.d[i], k.a[i])));
    p[stride] = static_cast<uint8_t>(Sample(Lo(k.d[i], k.a[i])));
  }
}

void ReconstructIntraMb_Eighth(SliceContext* c) {
  if (c->stream->pictureStructure == 3) {
    ReconstructIntraMbFramePic_Eighth(c);
  } else {
    ReconstructIntraMbFieldPic_Eighth(c);
  }
}

void ComputeInterResidualFramePic_Eighth(SliceContext* c) {
  const VideoStream& s = *c->stream;
  const int n = BlockCount(s);
  const bool fieldDct = c->macroblock.dctType == 1;
  const Kept k = ReadKept(c, n, fieldDct);
  int16_t* out = &c->macroblock.coefficients[0][0];
  FramePositions(k, n, s.chromaFormat, fieldDct, [&](int i, int64_t value) { out[i] = ResidualValue(value); });
}

void ComputeInterResidualFieldPic_Eighth(SliceContext* c) {
  const int n = BlockCount(*c->stream);
  const Kept k = ReadKept(c, n, true);
  int16_t* out = &c->macroblock.coefficients[0][0];
  for (int i = 0; i < n; ++i) {
    out[i] = ResidualValue(Up(k.d[i], k.a[i]));
    out[32 + i] = ResidualValue(Lo(k.d[i], k.a[i]));
  }
}

void ComputeInterResidual_Eighth(SliceContext* c) {
  if (c->stream->pictureStructure == 3) {
    ComputeInterResidualFramePic_Eighth(c);
  } else {
    ComputeInterResidualFieldPic_Eighth(c);
  }
}

}  // namespace orv
