// Full-scale motion compensation against a model written from the standard's
// sample formulas (half-sample interpolation (a + b + 1) >> 1 and
// (a + b + c + d + 2) >> 2; bidirectional and dual-prime predictions rounded
// once over the taps of both), on small synthetic pictures.
//
// The model addresses every reference sample by (field or line, column) and
// clamps the coordinates to the plane, which is the edge extension the
// decoder applies to vectors that leave the picture; for vectors inside the
// picture the clamp changes nothing. A wrapper knows its block's place only
// as a byte offset, read as (offset / stride, offset % stride): the handlers
// keep every block inside the plane's lines horizontally, so for them that
// is the true place however far the vector moves the block, and a block
// called here left of a line's start or past its end is one of the
// neighbouring line (the model places it so). Each wrapper's result is compared over
// the whole current picture, so writes outside the macroblock (or into the
// other field) show up too. Run under ASan, the planes are exactly their
// size, so any read outside a reference plane fails the test.
#include "recon/full/mc_kernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/slice_context.h"
#include "engine/video_stream.h"
#include "recon/copy_skipped_chroma_block.h"
#include "recon/full/chroma_mc.h"
#include "recon/full/luma_mc.h"
#include "support/worker_context.h"

namespace {

using orv::McKernelTable;

// ---------------------------------------------------------------------------
// The model.
// ---------------------------------------------------------------------------

int Taps(int c) { return c == 0 ? 1 : (c == 3 ? 4 : 2); }

uint8_t Clamp255(int v) { return static_cast<uint8_t>(std::min(255, std::max(0, v))); }

// A plane seen as rows of samples: every line (parity -1) or the lines of one
// field. unit 2: interleaved CbCr, the same component 2 bytes on.
struct ModelPlane {
  const uint8_t* data;
  int stride;
  int lines;
  int unit;

  int At(int parity, int row, int byte) const {
    int line;
    if (parity < 0) {
      line = std::clamp(row, 0, lines - 1);
    } else {
      line = 2 * std::clamp(row, 0, (lines - parity + 1) / 2 - 1) + parity;
    }
    int x;
    if (unit == 1) {
      x = std::clamp(byte, 0, stride - 1);
    } else {
      const int comp = byte & 1;
      x = 2 * std::clamp((byte - comp) / 2, 0, stride / 2 - 1) + comp;
    }
    return data[line * stride + x];
  }
};

// Tap sum of one prediction at (row, byte) with half flags hx, hy.
int TapSum(const ModelPlane& p, int parity, int row, int byte, int hx, int hy) {
  int s = p.At(parity, row, byte);
  if (hx) s += p.At(parity, row, byte + p.unit);
  if (hy) s += p.At(parity, row + 1, byte);
  if (hx && hy) s += p.At(parity, row + 1, byte + p.unit);
  return s;
}

// One prediction of an output sample: which plane and field, the source row
// and byte of the sample's first tap, and the half flags.
struct Tap {
  ModelPlane plane;
  int parity;
  int row, byte;
  int hx, hy;
  int Case() const { return 2 * hx + hy; }
  int Sum() const { return TapSum(plane, parity, row, byte, hx, hy); }
};

int PredictOne(const Tap& a) {
  const int n = Taps(a.Case());
  return (a.Sum() + n / 2) / n;
}

// The single rounding of two predictions: N the larger tap count,
// (sumA x N / nA + sumB x N / nB + N) / 2N.
int PredictTwo(const Tap& a, const Tap& b) {
  const int na = Taps(a.Case()), nb = Taps(b.Case());
  const int n = std::max(na, nb);
  return (a.Sum() * (n / na) + b.Sum() * (n / nb) + n) / (2 * n);
}

// ---------------------------------------------------------------------------
// Column kernels: every case and case pair, every table.
// ---------------------------------------------------------------------------

std::vector<const McKernelTable*> Tables() {
  std::vector<const McKernelTable*> t{&orv::McKernelsPortable(), &orv::McKernelsSse2()};
  if (orv::McKernelsAvx2() != nullptr) t.push_back(orv::McKernelsAvx2());
  return t;
}

struct ColumnBuffers {
  static constexpr int kStep = 40;
  std::vector<uint8_t> srcA, srcB, dst;
  std::vector<int16_t> resA, resB;
  ColumnBuffers(std::mt19937& rng, int rows, int resStep) {
    std::uniform_int_distribution<int> byte(0, 255), res(-300, 300), extreme(0, 15);
    srcA.resize(kStep * (rows + 1));
    srcB.resize(kStep * (rows + 1));
    dst.resize(kStep * rows);
    for (auto& v : srcA) v = static_cast<uint8_t>(byte(rng));
    for (auto& v : srcB) v = static_cast<uint8_t>(byte(rng));
    for (auto& v : dst) v = static_cast<uint8_t>(byte(rng));
    resA.resize(resStep * rows);
    resB.resize(resStep * rows);
    // Mostly small residuals, with the 16-bit extremes mixed in.
    for (auto* r : {&resA, &resB}) {
      for (auto& v : *r) {
        const int e = extreme(rng);
        v = static_cast<int16_t>(e == 0 ? -32768 : (e == 1 ? 32767 : res(rng)));
      }
    }
  }
};

int ColumnResidual(const ColumnBuffers& b, int layout, int row, int resStep, int k) {
  if (layout == orv::kMcLumaLayout) return k < 8 ? b.resA[row * resStep + k] : b.resB[row * resStep + k - 8];
  return (k & 1) ? b.resB[row * resStep + k / 2] : b.resA[row * resStep + k / 2];
}

TEST(McColumnKernels, EveryCaseAndCasePairFollowsTheFormulas) {
  std::mt19937 rng(7);
  for (const McKernelTable* t : Tables()) {
    for (int layout : {orv::kMcLumaLayout, orv::kMcChromaLayout}) {
      const int unit = layout == orv::kMcLumaLayout ? 1 : 2;
      for (int rows : {4, 8, 16}) {
        const int resStep = rows == 8 ? 16 : 8;
        for (int ca = 0; ca < 4; ++ca) {
          for (int cb = -1; cb < 4; ++cb) {  // -1: put
            ColumnBuffers b(rng, rows, resStep);
            std::vector<uint8_t> expect = b.dst;
            const ModelPlane pa{b.srcA.data(), ColumnBuffers::kStep, rows + 1, unit};
            const ModelPlane pb{b.srcB.data(), ColumnBuffers::kStep, rows + 1, unit};
            for (int r = 0; r < rows; ++r) {
              for (int k = 0; k < 16; ++k) {
                const Tap ta{pa, -1, r, k, ca >> 1, ca & 1};
                const Tap tb{pb, -1, r, k, cb >> 1, cb & 1};
                const int p = cb < 0 ? PredictOne(ta) : PredictTwo(ta, tb);
                expect[r * ColumnBuffers::kStep + k] = Clamp255(p + ColumnResidual(b, layout, r, resStep, k));
              }
            }
            if (cb < 0) {
              t->put[layout][ca](b.srcA.data(), ColumnBuffers::kStep, b.dst.data(), ColumnBuffers::kStep, b.resA.data(),
                                 b.resB.data(), resStep, rows);
            } else {
              orv::PutBidirColumn(*t, layout, b.srcA.data(), ColumnBuffers::kStep, ca, b.srcB.data(),
                                  ColumnBuffers::kStep, cb, b.dst.data(), ColumnBuffers::kStep, b.resA.data(),
                                  b.resB.data(), resStep, rows);
            }
            ASSERT_EQ(b.dst, expect) << t->name << " layout " << layout << " rows " << rows << " cases " << ca << ","
                                     << cb;
          }
        }
      }
    }
  }
}

// The vector kernels against the portable ones on random inputs, with
// independent source, destination and residual steps.
TEST(McColumnKernels, OptimisedKernelsMatchPortable) {
  const McKernelTable& ref = orv::McKernelsPortable();
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> byte(0, 255), res(-32768, 32767), small(-64, 64), pick(0, 3);
  for (const McKernelTable* t : Tables()) {
    if (t == &ref) continue;
    for (int iter = 0; iter < 3000; ++iter) {
      const int layout = iter & 1;
      const int rows = 4 << (iter % 3);
      const ptrdiff_t stepA = 18 + pick(rng) * 13, stepB = 18 + pick(rng) * 7, dstStep = 16 + pick(rng) * 16;
      const ptrdiff_t resStep = 8 * (1 + (iter & 2) / 2);
      std::vector<uint8_t> a(stepA * (rows + 1)), b(stepB * (rows + 1)), d0(dstStep * rows);
      std::vector<int16_t> ra(resStep * rows), rb(resStep * rows);
      for (auto& v : a) v = static_cast<uint8_t>(byte(rng));
      for (auto& v : b) v = static_cast<uint8_t>(byte(rng));
      for (auto& v : d0) v = static_cast<uint8_t>(byte(rng));
      const bool wide = (iter % 5) == 0;
      for (auto& v : ra) v = static_cast<int16_t>(wide ? res(rng) : small(rng));
      for (auto& v : rb) v = static_cast<int16_t>(wide ? res(rng) : small(rng));
      const int ca = pick(rng), cb = (iter % 4 == 0) ? -1 : pick(rng);
      std::vector<uint8_t> d1 = d0;
      for (auto [k, d] : {std::pair{&ref, &d0}, std::pair{t, &d1}}) {
        if (cb < 0) {
          k->put[layout][ca](a.data(), stepA, d->data(), dstStep, ra.data(), rb.data(), resStep, rows);
        } else {
          orv::PutBidirColumn(*k, layout, a.data(), stepA, ca, b.data(), stepB, cb, d->data(), dstStep, ra.data(),
                              rb.data(), resStep, rows);
        }
      }
      ASSERT_EQ(d0, d1) << t->name << " iteration " << iter;
    }
  }
}

// The fixed-shape kernels of every table against the general portable
// column with the shape's constants, on random inputs (one step for sources
// and destination, as the direct path calls them).
TEST(McColumnKernels, FixedShapeKernelsMatchTheGeneralColumn) {
  const McKernelTable& ref = orv::McKernelsPortable();
  std::mt19937 rng(13);
  std::uniform_int_distribution<int> byte(0, 255), res(-32768, 32767), small(-64, 64), pick(0, 3);
  for (const McKernelTable* t : Tables()) {
    for (int iter = 0; iter < 2000; ++iter) {
      const int shape = iter % orv::kMcFixedShapes;
      const orv::McFixedShapeInfo info = orv::kMcFixedShapeInfo[shape];
      const ptrdiff_t step = 18 + pick(rng) * 11;
      const size_t residualValues = info.resBDelta + info.resRowStep * info.rows;
      std::vector<uint8_t> a(step * (info.rows + 1)), b(step * (info.rows + 1)), d0(step * info.rows);
      std::vector<int16_t> r(residualValues);
      for (auto& v : a) v = static_cast<uint8_t>(byte(rng));
      for (auto& v : b) v = static_cast<uint8_t>(byte(rng));
      for (auto& v : d0) v = static_cast<uint8_t>(byte(rng));
      const bool wide = (iter % 5) == 0;
      for (auto& v : r) v = static_cast<int16_t>(wide ? res(rng) : small(rng));
      const int ca = pick(rng), cb = (iter % 3 == 0) ? -1 : pick(rng);
      std::vector<uint8_t> d1 = d0;
      const int16_t* ra = r.data();
      const int16_t* rb = r.data() + info.resBDelta;
      if (cb < 0) {
        ref.put[info.layout][ca](a.data(), step, d0.data(), step, ra, rb, info.resRowStep, info.rows);
        t->putFixed[shape][ca](a.data(), step, d1.data(), ra);
      } else {
        orv::PutBidirColumn(ref, info.layout, a.data(), step, ca, b.data(), step, cb, d0.data(), step, ra, rb,
                            info.resRowStep, info.rows);
        orv::PutBidirFixed(*t, shape, a.data(), ca, b.data(), cb, step, d1.data(), ra);
      }
      ASSERT_EQ(d0, d1) << t->name << " shape " << shape << " cases " << ca << "," << cb;
    }
  }
}

// The worked examples: single rounding is not the mean of two rounded
// predictions, and the clamp.
TEST(McColumnKernels, RoundingAndClampExamples) {
  struct Example {
    const char* what;
    int caseA, caseB;    // caseB -1: put
    uint8_t a[4], b[4];  // taps a, right, below, below-right
    int16_t residual;
    uint8_t expect;
  };
  const Example examples[] = {
      {"put case 3 taps 1 2 2 2", 3, -1, {1, 2, 2, 2}, {}, 0, 2},
      {"put case 1 taps 100 101", 1, -1, {100, 0, 101, 0}, {}, 0, 101},
      {"bidir {1,1} taps 0 1 / 0 0", 1, 1, {0, 0, 1, 0}, {0, 0, 0, 0}, 0, 0},
      {"bidir {3,0} taps 0 0 1 1 / 0", 3, 0, {0, 0, 1, 1}, {0}, 0, 0},
      {"bidir {3,1} taps 10 20 30 40 / 7 9", 1, 3, {7, 0, 9, 0}, {10, 20, 30, 40}, 0, (100 + 2 * 16 + 4) >> 3},
      {"prediction 250 + 10", 0, -1, {250}, {}, 10, 255},
      {"prediction 3 - 10", 0, -1, {3}, {}, -10, 0},
  };
  for (const McKernelTable* t : Tables()) {
    for (const Example& e : examples) {
      // Every sample of the 2-row source column shows the same taps.
      uint8_t sa[3 * 20], sb[3 * 20];
      for (int r = 0; r < 3; ++r) {
        for (int x = 0; x < 20; ++x) {
          sa[r * 20 + x] = e.a[(r & 1) * 2 + (x & 1)];
          sb[r * 20 + x] = e.b[(r & 1) * 2 + (x & 1)];
        }
      }
      int16_t res[2 * 8];
      std::fill(std::begin(res), std::end(res), e.residual);
      uint8_t dst[2 * 16] = {};
      if (e.caseB < 0) {
        t->put[0][e.caseA](sa, 20, dst, 16, res, res, 8, 2);
      } else {
        orv::PutBidirColumn(*t, 0, sa, 20, e.caseA, sb, 20, e.caseB, dst, 16, res, res, 8, 2);
      }
      EXPECT_EQ(dst[0], e.expect) << t->name << ": " << e.what;
    }
  }
}

// ---------------------------------------------------------------------------
// Wrappers on small pictures.
// ---------------------------------------------------------------------------

enum Component { kLuma, kC420, kC422, kC444 };

// A picture of 96 x 64 samples laid out as the frame allocator lays it out:
// luma stride 96 and 64 rows; CbCr stride 96 (192 for 4:4:4) and 32 rows for
// 4:2:0, 64 otherwise.
struct Picture {
  static constexpr int kWidth = 96, kHeight = 64;
  std::unique_ptr<VideoFrame> frame = std::make_unique<VideoFrame>();
  std::vector<uint8_t> luma, chroma;
  Picture(int chromaFormat, std::mt19937& rng) {
    const int cStride = chromaFormat == 3 ? 2 * kWidth : kWidth;
    const int cRows = chromaFormat == 1 ? 32 : kHeight;
    luma.resize(kWidth * kHeight);
    chroma.resize(static_cast<size_t>(cStride) * cRows);
    std::uniform_int_distribution<int> byte(0, 255);
    for (auto& v : luma) v = static_cast<uint8_t>(byte(rng));
    for (auto& v : chroma) v = static_cast<uint8_t>(byte(rng));
    frame->chromaFormat = chromaFormat;
    frame->luma = VideoPlane{kWidth, kHeight, kWidth, kWidth * kHeight, luma.data()};
    frame->chroma = VideoPlane{cStride, cRows, cStride, cStride * cRows, chroma.data()};
  }
};

struct Mc {
  std::mt19937 rng;
  int format;  // 1, 2, 3
  Picture fwd, bwd, cur;
  std::unique_ptr<VideoStream> stream = std::make_unique<VideoStream>();
  std::unique_ptr<orv::SliceContext> ctx = orvtest::MakeWorkerContext();
  alignas(32) int16_t residual[12 * 64];

  explicit Mc(int chromaFormat, unsigned seed = 1)
      : rng(seed), format(chromaFormat), fwd(chromaFormat, rng), bwd(chromaFormat, rng), cur(chromaFormat, rng) {
    stream->forwardReference = fwd.frame.get();
    stream->backwardReference = bwd.frame.get();
    stream->currentFrame = cur.frame.get();
    cur.frame->pictureCodingType = 2;
    ctx->stream = stream.get();
    ctx->residual = residual;
    std::uniform_int_distribution<int> res(-40, 40);
    for (auto& v : residual) v = static_cast<int16_t>(res(rng));
  }
  void SetPicture(int structure, bool second, int codingType) {
    ctx->fieldParity = static_cast<uint8_t>(structure - 1);
    stream->secondField = second ? 1 : 0;
    stream->pictureCodingType = codingType;  // the picture's own type (a frame takes its first field's)
    cur.frame->pictureCodingType = codingType;
  }
};

Component ComponentOf(bool luma, int format) {
  return luma ? kLuma : (format == 1 ? kC420 : (format == 2 ? kC422 : kC444));
}

int Unit(Component c) { return c == kLuma ? 1 : 2; }
int BlockBytes(Component c) { return c == kC444 ? 32 : 16; }
// Rows of the macroblock (lines in frame pictures, field rows in field pictures).
int BlockRows(Component c) { return c == kC420 ? 8 : 16; }

// Residual value index of output byte x in row r (a field row in field
// pictures, a line of the macroblock in frame pictures).
int ResidualIndex(Component c, bool fieldPicture, int r, int x) {
  if (c == kLuma) {
    if (fieldPicture) return ((r / 8) * 2 + x / 8) * 64 + (r % 8) * 8 + x % 8;
    return (x / 8) * 128 + r * 8 + x % 8;
  }
  const int k = x / 2, cr = x & 1;
  if (fieldPicture) {
    int cb;
    if (c == kC444)
      cb = (r < 8 ? (k < 8 ? 4 : 8) : (k < 8 ? 6 : 10));
    else if (c == kC422)
      cb = r < 8 ? 4 : 6;
    else
      cb = 4;
    return (cb + cr) * 64 + (r % 8) * 8 + k % 8;
  }
  if (c == kC444) return 256 + (k / 8) * 128 + r * 8 + k % 8 + cr * 256;
  if (c == kC422) return 256 + r * 8 + k + cr * 128;
  return 256 + r * 8 + k + cr * 64;
}

enum Kind {
  kFieldFwd,
  kFieldBwd,
  kFieldCur,
  kFieldBidir,
  kField16x8Fwd,
  kField16x8Bwd,
  kField16x8Bidir,
  kFieldDualPrime,
  kFrameFwd,
  kFrameBwd,
  kFrameBidir,
  kFrameFieldFwd,
  kFrameFieldBwd,
  kFrameFieldBidir,
  kFrameDualPrime,
};
bool IsFieldPicture(Kind k) { return k <= kFieldDualPrime; }
bool UsesFrameVectors(Kind k) { return k == kFrameFwd || k == kFrameBwd || k == kFrameBidir; }
int VectorCount(Kind k) {
  switch (k) {
    case kFieldFwd:
    case kFieldBwd:
    case kFieldCur:
    case kFrameFwd:
    case kFrameBwd:
      return 1;
    case kFieldBidir:
    case kFieldDualPrime:
    case kFrameBidir:
    case kField16x8Fwd:
    case kField16x8Bwd:
    case kFrameFieldFwd:
    case kFrameFieldBwd:
      return 2;
    default:
      return 4;
  }
}

using ValueFn = void (*)(orv::SliceContext*, int32_t, int32_t, const int32_t*);
using ListFn = void (*)(orv::SliceContext*, const int32_t*, int32_t, const int32_t*);

// The wrappers of each kind, indexed by Component: luma, 4:2:0, 4:2:2, 4:4:4.
struct WrapperRow {
  ValueFn value[4];
  ListFn list[4];
};

#define ORV_WRAPPERS(role)                                                                                 \
  {                                                                                                        \
    orv::PredictLuma##role##_Full, orv::PredictChroma420##role##_Full, orv::PredictChroma422##role##_Full, \
        orv::PredictChroma444##role##_Full                                                                 \
  }

const WrapperRow kWrappers[] = {
    {ORV_WRAPPERS(FieldFwd), {}},       {ORV_WRAPPERS(FieldBwd), {}},        {ORV_WRAPPERS(FieldFromCurrentFrame), {}},
    {{}, ORV_WRAPPERS(FieldBidir)},     {{}, ORV_WRAPPERS(Field16x8Fwd)},    {{}, ORV_WRAPPERS(Field16x8Bwd)},
    {{}, ORV_WRAPPERS(Field16x8Bidir)}, {{}, ORV_WRAPPERS(FieldDualPrime)},  {ORV_WRAPPERS(FrameFwd), {}},
    {ORV_WRAPPERS(FrameBwd), {}},       {{}, ORV_WRAPPERS(FrameBidir)},      {{}, ORV_WRAPPERS(FrameFieldFwd)},
    {{}, ORV_WRAPPERS(FrameFieldBwd)},  {{}, ORV_WRAPPERS(FrameFieldBidir)}, {{}, ORV_WRAPPERS(FrameDualPrime)},
};

#undef ORV_WRAPPERS

// One prediction case. Vectors (dx, dy) are in half samples of the
// component's plane; vertical parts of field vectors in half field rows.
struct WrapperCase {
  const char* name;
  Kind kind;
  int parity;  // field pictures: 0 top, 1 bottom
  bool secondField;
  int codingType;    // 2 P, 3 B
  int mbX, mbY;      // macroblock column and row
  int select[2][2];  // motion_vertical_field_select [r][s]
  int vec[4][2];
};

ModelPlane ModelOf(const VideoFrame* f, Component c) {
  const VideoPlane& p = c == kLuma ? f->luma : f->chroma;
  return ModelPlane{p.data, p.stride, p.size / p.stride, Unit(c)};
}

// The expected current picture after the wrapper: a copy with the
// macroblock's samples replaced.
std::vector<uint8_t> Expected(Mc& mc, Component c, const WrapperCase& w) {
  const bool field = IsFieldPicture(w.kind);
  VideoFrame* curFrame = mc.cur.frame.get();
  const VideoPlane& plane = c == kLuma ? curFrame->luma : curFrame->chroma;
  std::vector<uint8_t> out(plane.data, plane.data + plane.size);
  const ModelPlane fwd = ModelOf(mc.fwd.frame.get(), c), bwd = ModelOf(mc.bwd.frame.get(), c),
                   cur = ModelOf(curFrame, c);
  const int rows = BlockRows(c), bytes = BlockBytes(c);
  const int mbByte = w.mbX * bytes;
  const int q = w.parity;
  const bool p = w.codingType == 2;
  auto fromCur = [&](int sel) { return p && w.secondField && sel != q; };

  for (int r = 0; r < rows; ++r) {
    // Output row: the field row of field q (field pictures) or the line.
    int outLine, fieldRowInMb;
    if (field) {
      outLine = 2 * (w.mbY * rows + r) + q;
      fieldRowInMb = r;
    } else {
      outLine = w.mbY * rows + r;
      fieldRowInMb = r / 2;
    }
    for (int x = 0; x < bytes; ++x) {
      // A prediction from `pl`, field `par` (-1 frame lines), vector v.
      auto tap = [&](const ModelPlane& pl, int par, const int* v) {
        const int dx = v[0], dy = v[1];
        int row;
        if (par < 0) {
          row = w.mbY * rows + r + (dy >> 1);
        } else if (field) {
          row = w.mbY * rows + fieldRowInMb + (dy >> 1);
        } else {
          row = (w.mbY * rows) / 2 + fieldRowInMb + (dy >> 1);
        }
        // The block's first sample as the wrapper reads its offset: whole
        // lines move out of the column into the line (and, for field rows,
        // may change the field).
        const int start = mbByte + (dx >> 1) * pl.unit;
        const int lines = start >= 0 ? start / pl.stride : -((pl.stride - 1 - start) / pl.stride);
        if (par < 0) {
          row += lines;
        } else {
          const int line = 2 * row + par + lines;
          par = line & 1;
          row = (line - par) / 2;
        }
        return Tap{pl, par, row, start - lines * pl.stride + x, dx & 1, dy & 1};
      };
      const bool upper = r < rows / 2;
      const bool top = (r & 1) == 0;
      int pred = 0;
      const auto& s = w.select;
      const auto& v = w.vec;
      switch (w.kind) {
        case kFieldFwd:
          pred = PredictOne(tap(fwd, s[0][0], v[0]));
          break;
        case kFieldBwd:
          pred = PredictOne(tap(bwd, s[0][1], v[0]));
          break;
        case kFieldCur:
          pred = PredictOne(tap(cur, s[0][0], v[0]));
          break;
        case kFieldBidir:
          pred = PredictTwo(tap(fwd, s[0][0], v[0]), tap(bwd, s[0][1], v[1]));
          break;
        case kField16x8Fwd: {
          const int sel = upper ? s[0][0] : s[1][0];
          pred = PredictOne(tap(fromCur(sel) ? cur : fwd, sel, v[upper ? 0 : 1]));
          break;
        }
        case kField16x8Bwd:
          pred = PredictOne(tap(bwd, upper ? s[0][1] : s[1][1], v[upper ? 0 : 1]));
          break;
        case kField16x8Bidir:
          pred = upper ? PredictTwo(tap(fwd, s[0][0], v[0]), tap(bwd, s[0][1], v[1]))
                       : PredictTwo(tap(fwd, s[1][0], v[2]), tap(bwd, s[1][1], v[3]));
          break;
        case kFieldDualPrime:
          pred = PredictTwo(tap(fwd, q, v[0]), tap(w.secondField ? cur : fwd, 1 - q, v[1]));
          break;
        case kFrameFwd:
          pred = PredictOne(tap(fwd, -1, v[0]));
          break;
        case kFrameBwd:
          pred = PredictOne(tap(bwd, -1, v[0]));
          break;
        case kFrameBidir:
          pred = PredictTwo(tap(fwd, -1, v[0]), tap(bwd, -1, v[1]));
          break;
        case kFrameFieldFwd:
          pred = PredictOne(top ? tap(fwd, s[0][0], v[0]) : tap(fwd, s[1][0], v[1]));
          break;
        case kFrameFieldBwd:
          pred = PredictOne(top ? tap(bwd, s[0][1], v[0]) : tap(bwd, s[1][1], v[1]));
          break;
        case kFrameFieldBidir:
          pred = top ? PredictTwo(tap(fwd, s[0][0], v[0]), tap(bwd, s[0][1], v[1]))
                     : PredictTwo(tap(fwd, s[1][0], v[2]), tap(bwd, s[1][1], v[3]));
          break;
        case kFrameDualPrime:
          pred =
              top ? PredictTwo(tap(fwd, 0, v[0]), tap(fwd, 1, v[1])) : PredictTwo(tap(fwd, 1, v[2]), tap(fwd, 0, v[3]));
          break;
      }
      out[outLine * plane.stride + mbByte + x] = Clamp255(pred + mc.residual[ResidualIndex(c, field, r, x)]);
    }
  }
  return out;
}

// Runs the wrapper the way a handler calls it: reference offsets from the
// macroblock position and the coarse vector parts (units of 8 samples, of 8
// lines for frame vectors and of 4 field rows for field vectors), fine pairs
// from the rest.
void RunWrapper(Mc& mc, Component c, const WrapperCase& w) {
  const bool field = IsFieldPicture(w.kind);
  mc.SetPicture(field ? 1 + w.parity : 3, w.secondField, w.codingType);
  for (int r = 0; r < 2; ++r)
    for (int s = 0; s < 2; ++s)
      mc.ctx->macroblock.motionVerticalFieldSelect[r][s] = static_cast<uint8_t>(w.select[r][s]);
  const VideoPlane& plane = c == kLuma ? mc.cur.frame->luma : mc.cur.frame->chroma;
  const int stride = plane.stride;
  // Position in units of 8 bytes and 8 frame lines.
  const int rows = BlockRows(c);
  const int unitsX = w.mbX * BlockBytes(c) / 8;
  const int unitsY = field ? w.mbY * 2 * rows / 8 : w.mbY * rows / 8;
  const int32_t dst = field ? (8 * unitsY + w.parity) * stride + 8 * unitsX : 8 * (stride * unitsY + unitsX);
  int32_t offsets[4], fine[8];
  for (int i = 0; i < VectorCount(w.kind); ++i) {
    const int dx = w.vec[i][0], dy = w.vec[i][1];
    const bool frameVector = UsesFrameVectors(w.kind);
    const int coarseY = frameVector ? dy >> 4 : dy >> 3;
    offsets[i] = 8 * (stride * (unitsY + coarseY) + unitsX + (dx >> 4) * Unit(c));
    fine[2 * i] = dx & 15;
    fine[2 * i + 1] = frameVector ? dy & 15 : dy & 7;
  }
  const WrapperRow& row = kWrappers[w.kind];
  if (row.value[c] != nullptr) {
    row.value[c](mc.ctx.get(), offsets[0], dst, fine);
  } else {
    row.list[c](mc.ctx.get(), offsets, dst, fine);
  }
}

const WrapperCase kCases[] = {
    // name, kind, parity, second, type, mbX, mbY, selects, vectors
    {"frame fwd (3,5): case 3", kFrameFwd, 0, false, 2, 2, 1, {}, {{3, 5}}},
    {"frame fwd whole", kFrameFwd, 0, false, 2, 1, 1, {}, {{-8, 6}}},
    {"frame fwd vertical half", kFrameFwd, 0, false, 2, 1, 1, {}, {{4, -7}}},
    {"frame fwd horizontal half", kFrameFwd, 0, false, 2, 3, 2, {}, {{-13, 0}}},
    {"frame bwd", kFrameBwd, 0, false, 3, 2, 2, {}, {{5, 7}}},
    {"frame bidir {3,1}", kFrameBidir, 0, false, 3, 2, 1, {}, {{3, 3}, {0, 1}}},
    {"frame bidir {2,0}", kFrameBidir, 0, false, 3, 3, 1, {}, {{-1, 2}, {6, -4}}},
    {"frame field fwd selects 1 0", kFrameFieldFwd, 0, false, 2, 2, 1, {{1, 0}, {0, 0}}, {{3, 5}, {-2, 1}}},
    {"frame field bwd selects 0 1", kFrameFieldBwd, 0, false, 3, 1, 1, {{0, 0}, {0, 1}}, {{1, 1}, {2, 3}}},
    {"frame field bidir", kFrameFieldBidir, 0, false, 3, 2, 2, {{1, 0}, {0, 1}}, {{3, 1}, {1, 0}, {0, 3}, {2, 2}}},
    {"frame dual-prime", kFrameDualPrime, 0, false, 2, 2, 1, {}, {{3, 1}, {2, -1}, {3, 1}, {4, 3}}},
    {"field fwd (0,5) select 1", kFieldFwd, 0, false, 2, 2, 0, {{1, 0}, {0, 0}}, {{0, 5}}},
    {"field fwd bottom, select 0", kFieldFwd, 1, false, 2, 1, 1, {{0, 0}, {0, 0}}, {{7, -3}}},
    {"field bwd select 1", kFieldBwd, 1, false, 3, 2, 0, {{0, 1}, {0, 0}}, {{-5, 2}}},
    {"field from current frame", kFieldCur, 1, true, 2, 2, 0, {{0, 0}, {0, 0}}, {{3, 3}}},
    {"field bidir", kFieldBidir, 0, false, 3, 3, 1, {{1, 0}, {0, 0}}, {{1, 3}, {2, 2}}},
    {"16x8 fwd, first field", kField16x8Fwd, 0, false, 2, 2, 0, {{1, 0}, {0, 0}}, {{3, 5}, {-4, 2}}},
    // Second field of a P picture: the upper select names the other parity
    // (predict from the picture being decoded), the lower its own.
    {"16x8 fwd, second field P", kField16x8Fwd, 1, true, 2, 2, 0, {{0, 0}, {1, 0}}, {{3, 5}, {-4, 2}}},
    {"16x8 fwd, second field B", kField16x8Fwd, 1, true, 3, 2, 0, {{0, 0}, {1, 0}}, {{3, 5}, {-4, 2}}},
    {"16x8 bwd", kField16x8Bwd, 0, false, 3, 1, 1, {{0, 1}, {0, 0}}, {{2, 1}, {1, 6}}},
    {"16x8 bidir", kField16x8Bidir, 1, false, 3, 2, 0, {{0, 1}, {1, 0}}, {{1, 1}, {0, 2}, {3, 0}, {2, 3}}},
    {"field dual-prime, first field", kFieldDualPrime, 0, false, 2, 2, 0, {}, {{3, 2}, {1, -1}}},
    {"field dual-prime, second field", kFieldDualPrime, 1, true, 2, 2, 0, {}, {{2, 3}, {1, 1}}},
    // Moves longer than half a line that keep the block inside the plane: the
    // offset lies nearer the next or the previous line's macroblock column.
    // 60 samples right (luma, 4:4:4 chroma; the 4:2:0 and 4:2:2 chroma block
    // then passes the line's end), 36.5 pairs right (4:2:0, 4:2:2 chroma).
    {"frame fwd 60 right", kFrameFwd, 0, false, 2, 0, 1, {}, {{121, 2}}},
    {"frame bidir 36.5 right", kFrameBidir, 0, false, 3, 0, 2, {}, {{73, 3}, {72, -2}}},
    {"field 16x8 far left", kField16x8Fwd, 1, false, 2, 5, 0, {{1, 0}, {0, 1}}, {{-121, 2}, {-61, 5}}},
    {"frame field bidir far left", kFrameFieldBidir, 0, false, 3, 5, 1, {{0, 1}, {1, 0}}, {{-120, 1}, {-73, 2}, {-121, 3}, {-60, 0}}},
};

// Vectors that leave the picture (only a damaged stream's can; the handlers
// bound them before the wrappers see them): above and below the plane, by a
// little and by a lot, rows clamped to the plane or its field; past a line's
// end, its last sample repeated; left of a line's start, which is the end of
// the line above (at the top-left corner an offset before the plane's first
// sample). Each edge and corner, frame and field pictures, every half-sample
// case; under ASan, no read leaves the planes.
const WrapperCase kEdgeCases[] = {
    {"left edge: the line above's end", kFrameFwd, 0, false, 2, 0, 1, {}, {{-23, 2}}},
    {"right edge", kFrameFwd, 0, false, 2, 5, 1, {}, {{29, 1}}},
    {"top edge", kFrameFwd, 0, false, 2, 1, 0, {}, {{3, -41}}},
    {"bottom edge", kFrameFwd, 0, false, 2, 2, 3, {}, {{0, 37}}},
    {"far above", kFrameFwd, 0, false, 2, 2, 1, {}, {{1, -4001}}},
    {"far below", kFrameBidir, 0, false, 3, 2, 1, {}, {{3, 4093}, {2, -3}}},
    {"top-left corner, before the plane", kFrameBidir, 0, false, 3, 0, 0, {}, {{-31, -31}, {-30, -33}}},
    {"bottom-right corner",
     kFrameFieldBidir,
     0,
     false,
     3,
     5,
     3,
     {{1, 0}, {0, 1}},
     {{27, 33}, {31, 3}, {29, 20}, {26, 9}}},
    {"field top edge", kFieldFwd, 1, false, 2, 2, 0, {{0, 0}, {0, 0}}, {{1, -9}}},
    {"field bottom edge", kField16x8Bidir, 0, false, 3, 4, 1, {{1, 1}, {0, 0}}, {{1, 21}, {2, 1}, {3, 27}, {0, 30}}},
    {"field left: the other field's line above", kFieldDualPrime, 1, true, 2, 0, 1, {}, {{-35, 1}, {-22, -3}}},
    {"field past the line's end: the line below", kField16x8Fwd, 0, true, 2, 5, 0, {{1, 0}, {0, 0}}, {{41, 2}, {39, 999}}},
    {"dual-prime frame, bottom-left",
     kFrameDualPrime,
     0,
     false,
     2,
     0,
     3,
     {},
     {{-17, 9}, {-16, 12}, {-17, 9}, {-19, 11}}},
};

class McWrappers : public ::testing::TestWithParam<const McKernelTable*> {
 protected:
  void SetUp() override { orv::OverrideMcKernels(GetParam()); }
  void TearDown() override { orv::OverrideMcKernels(nullptr); }

  static void Check(const WrapperCase* cases, size_t n) {
    for (int format = 1; format <= 3; ++format) {
      for (bool luma : {true, false}) {
        if (luma && format != 1) continue;  // luma does not depend on the chroma format
        const Component c = ComponentOf(luma, format);
        for (size_t i = 0; i < n; ++i) {
          Mc mc(format, static_cast<unsigned>(i + 1));
          const std::vector<uint8_t> expect = Expected(mc, c, cases[i]);
          RunWrapper(mc, c, cases[i]);
          const VideoPlane& plane = luma ? mc.cur.frame->luma : mc.cur.frame->chroma;
          const std::vector<uint8_t> got(plane.data, plane.data + plane.size);
          ASSERT_EQ(got, expect) << cases[i].name << (luma ? " luma" : " chroma ") << (luma ? 0 : format);
        }
      }
    }
  }
};

TEST_P(McWrappers, EveryPredictionKindMatchesTheModel) { Check(kCases, std::size(kCases)); }

TEST_P(McWrappers, VectorsLeavingThePictureAreEdgeExtended) { Check(kEdgeCases, std::size(kEdgeCases)); }

// Vectors anywhere at all: only required not to read outside the planes
// (ASan) and to agree between the kernel tables.
TEST_P(McWrappers, WildVectorsStayInsideThePlanes) {
  std::mt19937 rng(3);
  std::uniform_int_distribution<int> wild(-8192, 8191), kind(kFieldFwd, kFrameDualPrime), bit(0, 1), mb(0, 3);
  for (int iter = 0; iter < 400; ++iter) {
    WrapperCase w{"wild",
                  static_cast<Kind>(kind(rng)),
                  bit(rng),
                  bit(rng) == 1,
                  2 + bit(rng),
                  mb(rng) + 2 * bit(rng),
                  mb(rng) % 2,
                  {{bit(rng), bit(rng)}, {bit(rng), bit(rng)}},
                  {}};
    for (auto& v : w.vec) v[0] = wild(rng), v[1] = wild(rng);
    const int format = 1 + iter % 3;
    const Component c = ComponentOf(iter % 4 == 0, format);
    Mc a(format, 100 + iter), b(format, 100 + iter);
    b.ctx->mcKernels = &orv::McKernelsPortable();
    RunWrapper(a, c, w);
    RunWrapper(b, c, w);
    ASSERT_EQ(a.cur.luma, b.cur.luma) << iter;
    ASSERT_EQ(a.cur.chroma, b.cur.chroma) << iter;
  }
}

std::string TableName(const ::testing::TestParamInfo<const McKernelTable*>& info) { return info.param->name; }

INSTANTIATE_TEST_SUITE_P(Tables, McWrappers, ::testing::ValuesIn(Tables()), TableName);

// ---------------------------------------------------------------------------
// Cb/Cr separation, skipped copies, zero vectors.
// ---------------------------------------------------------------------------

TEST(McChroma, HorizontalHalfNeverMixesCbWithCr) {
  Mc mc(1);
  // Cb 0 and Cr 200 everywhere except the Cb of pair 6 (byte 12), 100.
  for (size_t i = 0; i < mc.fwd.chroma.size(); ++i) mc.fwd.chroma[i] = (i & 1) ? 200 : ((i % 96) == 12 ? 100 : 0);
  std::fill(std::begin(mc.residual), std::end(mc.residual), 0);
  mc.SetPicture(3, false, 2);
  const int32_t fine[2] = {1, 0};  // half a pair to the right
  orv::PredictChroma420FrameFwd_Full(mc.ctx.get(), 0, 0, fine);
  const uint8_t* row = mc.cur.chroma.data();
  EXPECT_EQ(row[10], 50);  // Cb of pairs 5 and 6: (0 + 100 + 1) >> 1
  EXPECT_EQ(row[12], 50);  // pairs 6 and 7
  EXPECT_EQ(row[14], 0);   // pairs 7 and 8
  for (int k = 0; k < 8; ++k) EXPECT_EQ(row[2 * k + 1], 200) << "Cr of pair " << k;
}

TEST(McSkipped, CopiesAndZeroVectorsTouchOnlyTheirField) {
  struct Copy {
    const char* name;
    void (*fn)(orv::SliceContext*, int32_t);
    Component c;
    int format;
    bool field;
    bool zeroMv;
  };
  using namespace orv;
  const Copy copies[] = {
      {"luma field", CopySkippedLumaField_Full, kLuma, 1, true, false},
      {"luma frame", CopySkippedLumaFrame_Full, kLuma, 1, false, false},
      {"444 field", CopySkippedChroma444Field_Full, kC444, 3, true, false},
      {"444 frame", CopySkippedChroma444Frame_Full, kC444, 3, false, false},
      {"422 field", CopySkippedChroma422Field_Full, kC422, 2, true, false},
      {"422 frame", CopySkippedChroma422Frame_Full, kC422, 2, false, false},
      {"block field", CopySkippedChromaBlockField, kC420, 1, true, false},
      {"block frame", CopySkippedChromaBlockFrame, kC420, 1, false, false},
      {"zero mv luma field", AddZeroMvLumaField_Full, kLuma, 1, true, true},
      {"zero mv luma frame", AddZeroMvLumaFrame_Full, kLuma, 1, false, true},
      {"zero mv 444 field", AddZeroMvChroma444Field_Full, kC444, 3, true, true},
      {"zero mv 444 frame", AddZeroMvChroma444Frame_Full, kC444, 3, false, true},
      {"zero mv 422 field", AddZeroMvChroma422Field_Full, kC422, 2, true, true},
      {"zero mv 422 frame", AddZeroMvChroma422Frame_Full, kC422, 2, false, true},
      {"zero mv 420 field", AddZeroMvChroma420Field_Full, kC420, 1, true, true},
      {"zero mv 420 frame", AddZeroMvChroma420Frame_Full, kC420, 1, false, true},
  };
  for (const Copy& t : copies) {
    for (int parity : {0, 1}) {
      if (!t.field && parity == 1) continue;
      Mc mc(t.format, 9);
      // Residual extremes must clamp whatever the reference byte.
      mc.residual[ResidualIndex(t.c, t.field, 0, 0)] = -32768;
      mc.residual[ResidualIndex(t.c, t.field, 1, 1)] = 32767;
      mc.SetPicture(t.field ? 1 + parity : 3, true, 2);
      const VideoPlane& plane = t.c == kLuma ? mc.cur.frame->luma : mc.cur.frame->chroma;
      const VideoPlane& ref = t.c == kLuma ? mc.fwd.frame->luma : mc.fwd.frame->chroma;
      const int rows = BlockRows(t.c), bytes = BlockBytes(t.c), mbX = 1, mbY = 1;
      std::vector<uint8_t> expect(plane.data, plane.data + plane.size);
      int32_t dst = 0;
      for (int r = 0; r < rows; ++r) {
        const int line = t.field ? 2 * (mbY * rows + r) + parity : mbY * rows + r;
        if (r == 0) dst = line * plane.stride + mbX * bytes;
        for (int x = 0; x < bytes; ++x) {
          const int at = line * plane.stride + mbX * bytes + x;
          const int res = t.zeroMv ? mc.residual[ResidualIndex(t.c, t.field, r, x)] : 0;
          expect[at] = Clamp255(ref.data[at] + res);
        }
      }
      t.fn(mc.ctx.get(), dst);
      const std::vector<uint8_t> got(plane.data, plane.data + plane.size);
      ASSERT_EQ(got, expect) << t.name << " parity " << parity;
      if (t.zeroMv) {
        EXPECT_EQ(got[dst], 0) << t.name;
        const int line1 = (t.field ? 2 : 1) * plane.stride;
        EXPECT_EQ(got[dst + line1 + 1], 255) << t.name;
      }
    }
  }
}

// With a zero residual the zero-vector prediction is the skipped copy, and a
// bidirectional prediction writes the rounded prediction unchanged.
TEST(McSkipped, ZeroResidualGivesThePrediction) {
  static const int16_t zero[12 * 64] = {};
  Mc a(2, 5), b(2, 5);
  a.ctx->residual = b.ctx->residual = const_cast<int16_t*>(zero);
  a.SetPicture(2, false, 2);
  b.SetPicture(2, false, 2);
  const int32_t dst = (8 * 4 + 1) * 96 + 16;
  orv::AddZeroMvChroma422Field_Full(a.ctx.get(), dst);
  orv::CopySkippedChroma422Field_Full(b.ctx.get(), dst);
  EXPECT_EQ(a.cur.chroma, b.cur.chroma);
  orv::AddZeroMvLumaField_Full(a.ctx.get(), dst);
  orv::CopySkippedLumaField_Full(b.ctx.get(), dst);
  EXPECT_EQ(a.cur.luma, b.cur.luma);
}

// The wrappers run through the kernel table of their worker context (taken
// per picture by the dispatch), whatever the processor's choice.
TEST(McContextTable, TheWrappersRunThroughIt) {
  orv::McKernelTable marked = orv::McKernelsPortable();
  for (auto& layout : marked.put) {
    for (auto& kernel : layout) {
      kernel = [](const uint8_t*, ptrdiff_t, uint8_t* dst, ptrdiff_t dstStep, const int16_t*, const int16_t*,
                  ptrdiff_t, int rows) {
        for (int r = 0; r < rows; ++r) std::memset(dst + r * dstStep, 0xAB, 16);
      };
    }
  }
  Mc m(1, 9);
  m.SetPicture(3, false, 2);
  m.ctx->mcKernels = &marked;
  const int32_t fine[2] = {0, 0};
  const int32_t dst = Picture::kWidth * 16 + 16;
  orv::PredictLumaFrameFwd_Full(m.ctx.get(), dst, dst, fine);
  for (int r = 0; r < 16; ++r) {
    for (int x = 0; x < 16; ++x) ASSERT_EQ(m.cur.luma[dst + r * Picture::kWidth + x], 0xAB) << r << " " << x;
  }
}

// The named kernels are the wrappers' predictions on plain pointers.
TEST(McNamedKernels, MatchTheWrappers) {
  for (int format = 1; format <= 3; ++format) {
    for (int fieldFlag : {0, 1}) {
      Mc a(format, 21), b(format, 21);
      a.SetPicture(3, false, 3);
      b.SetPicture(3, false, 3);
      const int32_t offsets[4] = {96 * 8 + 16, 96 * 8 + 32, 96 * 16 + 16, 96 * 8};
      const int32_t fine[8] = {3, 1, 2, 0, 1, 3, 0, 2};
      const int cstride = a.cur.frame->chroma.stride;
      const int32_t cOff[4] = {cstride * 8 + 16, cstride * 8 + 32, cstride * 16, cstride * 8};
      const int32_t dstL = 96 * 16 + 16, dstC = cstride * 8 + 16;
      using namespace orv;
      const VideoFrame *fr = a.fwd.frame.get(), *br = a.bwd.frame.get();
      auto caseOf = [&](int i) { return 2 * (fine[2 * i] & 1) + (fine[2 * i + 1] & 1); };
      if (fieldFlag == 0) {
        PredictLumaFrameBidir_Full(a.ctx.get(), offsets, dstL, fine);
        PutLumaFrameBidirPrediction_Full(fr->luma.data + offsets[0] + 1, br->luma.data + offsets[1] + 1,
                                         b.cur.luma.data() + dstL, b.residual, 96, 8 * 96, caseOf(0), caseOf(1), 0);
      } else {
        a.ctx->macroblock.motionVerticalFieldSelect[0][0] = 1;
        b.ctx->macroblock.motionVerticalFieldSelect[0][0] = 1;
        PredictLumaFrameFieldFwd_Full(a.ctx.get(), offsets, dstL, fine);
        // Top field from the bottom reference field, bottom field from the top one.
        PutLumaFramePrediction_Full(fr->luma.data + offsets[0] + 1 + 96, b.cur.luma.data() + dstL, b.residual, 2 * 96,
                                    8 * 96, caseOf(0), 1);
        PutLumaFramePrediction_Full(fr->luma.data + offsets[1] + 1, b.cur.luma.data() + dstL + 96, b.residual + 8,
                                    2 * 96, 8 * 96, caseOf(1), 1);
      }
      EXPECT_EQ(a.cur.luma, b.cur.luma) << "luma, field flag " << fieldFlag;

      using BidirFn = void (*)(const uint8_t*, const uint8_t*, uint8_t*, const int16_t*, ptrdiff_t, int, int, int);
      using ListFnC = void (*)(SliceContext*, const int32_t*, int32_t, const int32_t*);
      const BidirFn kernel = format == 1   ? PutChroma420FrameBidirPrediction_Full
                             : format == 2 ? PutChroma422FrameBidirPrediction_Full
                                           : PutChroma444FrameBidirPrediction_Full;
      const ListFnC wrapper = format == 1   ? PredictChroma420FrameBidir_Full
                              : format == 2 ? PredictChroma422FrameBidir_Full
                                            : PredictChroma444FrameBidir_Full;
      if (fieldFlag == 0) {
        wrapper(a.ctx.get(), cOff, dstC, fine);
        kernel(fr->chroma.data + cOff[0] + 2, br->chroma.data + cOff[1] + 2, b.cur.chroma.data() + dstC, b.residual,
               cstride, caseOf(0), caseOf(1), 0);
        EXPECT_EQ(a.cur.chroma, b.cur.chroma) << "chroma format " << format;
      }
    }
  }
  // Field-picture chroma kernels: one 8 x 8 area with its Cb block and the
  // Cr block after it.
  Mc a(3, 4), b(3, 4);
  a.SetPicture(1, false, 2);
  const int cs = a.cur.frame->chroma.stride;
  const int32_t dst = 16 * cs + 32, off = 16 * cs + 32;
  const int32_t fine[2] = {1, 1};
  a.ctx->macroblock.motionVerticalFieldSelect[0][0] = 0;
  orv::PredictChroma444FieldFwd_Full(a.ctx.get(), off, dst, fine);
  const uint8_t* src = b.fwd.chroma.data() + off;
  uint8_t* d = b.cur.chroma.data() + dst;
  orv::PutChromaFieldPrediction_Full(src, d, b.residual + 4 * 64, 2 * cs, 3, 8);
  orv::PutChromaFieldPrediction_Full(src + 16, d + 16, b.residual + 8 * 64, 2 * cs, 3, 8);
  orv::PutChromaFieldPrediction_Full(src + 16 * cs, d + 16 * cs, b.residual + 6 * 64, 2 * cs, 3, 8);
  orv::PutChromaFieldPrediction_Full(src + 16 * cs + 16, d + 16 * cs + 16, b.residual + 10 * 64, 2 * cs, 3, 8);
  EXPECT_EQ(a.cur.chroma, b.cur.chroma) << "4:4:4 field areas";
}

// Field pictures: the luma kernels of a whole field macroblock and of the
// 16x8 halves and the 4:2:0 chroma kernels, put and bidirectional, from
// either reference field, against the wrappers.
TEST(McNamedKernels, FieldPictureKernelsMatchTheWrappers) {
  using namespace orv;
  constexpr int kStride = Picture::kWidth;  // luma and 4:2:0 CbCr
  constexpr ptrdiff_t kRow = 2 * kStride;   // one field row
  constexpr ptrdiff_t kLower = 8 * kRow;    // blocks 2, 3: eight field rows down
  const int32_t fine[8] = {3, 1, 2, 3, 1, 2, 0, 1};
  const int32_t lo[4] = {kStride * 16 + 16, kStride * 16 + 32, kStride * 18 + 8, kStride * 16};
  const int32_t co[4] = {kStride * 4 + 16, kStride * 4 + 34, kStride * 6 + 8, kStride * 4};
  const int32_t dstL = 32, dstC = 16;
  auto halfCase = [&](int i) { return 2 * (fine[2 * i] & 1) + (fine[2 * i + 1] & 1); };
  for (int select : {0, 1}) {
    // Vector i's source: whole samples and field rows folded in, on a row of
    // the reference field `select`.
    auto src = [&](const std::vector<uint8_t>& plane, const int32_t* offsets, int i, int unit) {
      return plane.data() + offsets[i] + (fine[2 * i] >> 1) * unit + ((fine[2 * i + 1] & ~1) + select) * kStride;
    };
    auto check = [&](const char* name, auto wrapper, auto kernel) {
      Mc a(1, 41), b(1, 41);
      for (Mc* m : {&a, &b}) {
        m->SetPicture(1, false, 3);
        for (auto& r : m->ctx->macroblock.motionVerticalFieldSelect) r[0] = r[1] = static_cast<uint8_t>(select);
      }
      wrapper(a);
      kernel(b);
      EXPECT_EQ(a.cur.luma, b.cur.luma) << name << ", select " << select;
      EXPECT_EQ(a.cur.chroma, b.cur.chroma) << name << ", select " << select;
    };
    check(
        "luma", [&](Mc& m) { PredictLumaFieldFwd_Full(m.ctx.get(), lo[0], dstL, fine); },
        [&](Mc& m) {
          PutLumaFieldPrediction_Full(src(m.fwd.luma, lo, 0, 1), m.cur.luma.data() + dstL, m.residual, kRow, kLower,
                                      halfCase(0));
        });
    check(
        "luma bidir", [&](Mc& m) { PredictLumaFieldBidir_Full(m.ctx.get(), lo, dstL, fine); },
        [&](Mc& m) {
          PutLumaFieldBidirPrediction_Full(src(m.fwd.luma, lo, 0, 1), src(m.bwd.luma, lo, 1, 1),
                                           m.cur.luma.data() + dstL, m.residual, kRow, kLower, halfCase(0),
                                           halfCase(1));
        });
    check(
        "luma 16x8", [&](Mc& m) { PredictLumaField16x8Fwd_Full(m.ctx.get(), lo, dstL, fine); },
        [&](Mc& m) {
          uint8_t* d = m.cur.luma.data() + dstL;
          PutLuma16x8Prediction_Full(src(m.fwd.luma, lo, 0, 1), d, m.residual, kRow, kLower, halfCase(0), 1);
          PutLuma16x8Prediction_Full(src(m.fwd.luma, lo, 1, 1), d, m.residual, kRow, kLower, halfCase(1), 0);
        });
    check(
        "luma 16x8 bidir", [&](Mc& m) { PredictLumaField16x8Bidir_Full(m.ctx.get(), lo, dstL, fine); },
        [&](Mc& m) {
          uint8_t* d = m.cur.luma.data() + dstL;
          PutLuma16x8BidirPrediction_Full(src(m.fwd.luma, lo, 0, 1), src(m.bwd.luma, lo, 1, 1), d, m.residual, kRow,
                                          kLower, halfCase(0), halfCase(1), 1);
          PutLuma16x8BidirPrediction_Full(src(m.fwd.luma, lo, 2, 1), src(m.bwd.luma, lo, 3, 1), d, m.residual, kRow,
                                          kLower, halfCase(2), halfCase(3), 0);
        });
    check(
        "4:2:0 chroma", [&](Mc& m) { PredictChroma420FieldFwd_Full(m.ctx.get(), co[0], dstC, fine); },
        [&](Mc& m) {
          PutChroma420FieldPrediction_Full(src(m.fwd.chroma, co, 0, 2), m.cur.chroma.data() + dstC, m.residual, kRow,
                                           halfCase(0), 8);
        });
    check(
        "4:2:0 chroma bidir", [&](Mc& m) { PredictChroma420FieldBidir_Full(m.ctx.get(), co, dstC, fine); },
        [&](Mc& m) {
          PutChroma420FieldBidirPrediction_Full(src(m.fwd.chroma, co, 0, 2), src(m.bwd.chroma, co, 1, 2),
                                                m.cur.chroma.data() + dstC, m.residual, kRow, halfCase(0),
                                                halfCase(1), 8);
        });
  }
}

}  // namespace
