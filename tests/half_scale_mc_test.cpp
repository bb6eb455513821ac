// Half-scale motion compensation against a model written from the sample
// rules of the reduced picture:
//
//   frame phase  output line 2k + odd of a line pair weighs source lines
//                L0..L3 (lines 2k..2k + 3 below the source) by the phase
//                table; horizontal weights (4 - fx, fx); one rounding
//   field rows   bilinear (4 - fx, fx) x (4 - fy, fy) over the selected
//                field's rows; one rounding, (sum + 8) >> 4
//   put / accumulate / average   clamp(p + r); r := int16(2r + p);
//                t = r + p, 0 if t < 0, 255 if t > 511, else t >> 1
//
// The entry points are driven as the reconstructors drive them (offsets from
// the macroblock position and the coarse vector parts, fine parts), and the
// whole current picture and the residual are compared with the model, so a
// write outside the macroblock or into the other field shows too. The model
// clamps every reference coordinate to the plane (field rows within their
// field, chroma pairs keeping their component): the edge extension the
// decoder applies to vectors that leave the picture. An entry point knows its
// block's place only as a byte offset, read as (offset / stride,
// offset % stride): the handlers keep every block inside the plane's lines
// horizontally, so for them that is the true place however far the vector
// moves the block, and a block called here left of a line's start or past
// its end is one of the neighbouring line (the model places it so). The
// planes are exactly their size, so under ASan a read outside a reference
// plane fails the test.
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
#include "recon/half/chroma_mc.h"
#include "recon/half/luma_mc.h"
#include "recon/half/mc_kernels.h"
#include "support/worker_context.h"

namespace {

// ---------------------------------------------------------------------------
// The model.
// ---------------------------------------------------------------------------

// The frame phase table (weights of L0..L3: even line, odd line).
const int kPhase[8][2][4] = {
    {{1, 0, 0, 0}, {0, 1, 0, 0}}, {{1, 1, 0, 0}, {1, 2, 1, 0}}, {{0, 1, 0, 0}, {1, 0, 1, 0}},
    {{1, 2, 1, 0}, {1, 1, 1, 1}}, {{1, 0, 1, 0}, {0, 1, 0, 1}}, {{1, 1, 1, 1}, {0, 1, 2, 1}},
    {{0, 1, 0, 1}, {0, 0, 1, 0}}, {{0, 1, 2, 1}, {0, 0, 1, 1}},
};

int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
int64_t Clamp(int64_t v, int64_t lo, int64_t hi) { return std::min(hi, std::max(lo, v)); }
uint8_t Clamp255(int v) { return static_cast<uint8_t>(std::min(255, std::max(0, v))); }

struct Plane {
  std::vector<uint8_t> data;
  int stride = 0, rows = 0;
  bool chroma = false;
  int X(int64_t x) const {
    if (!chroma) return static_cast<int>(Clamp(x, 0, stride - 1));
    return static_cast<int>(2 * Clamp(FloorDiv(x, 2), 0, stride / 2 - 1) + (x & 1));
  }
  // Sample at (line, byte), the line clamped to the plane.
  int AtLine(int64_t line, int64_t x) const { return data[Clamp(line, 0, rows - 1) * stride + X(x)]; }
  // Sample at (field row, byte) of field `parity`, clamped within the field.
  int AtField(int parity, int64_t row, int64_t x) const {
    const int64_t fieldRows = (rows - parity + 1) / 2;
    return data[(2 * Clamp(row, 0, fieldRows - 1) + parity) * stride + X(x)];
  }
};

// One prediction of a block: from line0 (the first line block row 0 reads),
// byte x0, fractions fx and fy (the phase for frame-phase predictions).
struct ModelPred {
  const Plane* ref;
  bool framePhase;
  int64_t line0, x0;
  int fx, fy;

  // The prediction whose block row 0 starts at byte `start` of `line0`, as
  // an entry point reads its offset: whole lines move out of the byte into
  // the line (for field rows, the line's parity is the field).
  static ModelPred At(const Plane& ref, bool framePhase, int64_t line0, int64_t start, int fx, int fy) {
    const int64_t lines = FloorDiv(start, ref.stride);
    return ModelPred{&ref, framePhase, line0 + lines, start - lines * ref.stride, fx, fy};
  }

  int Value(int row, int b) const {
    const int u = ref->chroma ? 2 : 1;
    const int64_t x = x0 + b;
    if (framePhase) {
      const int* w = kPhase[fy][row & 1];
      const int k = row >> 1;
      int sum = 0, total = 0;
      for (int i = 0; i < 4; ++i) {
        const int64_t line = line0 + 2 * k + i;
        sum += w[i] * ((4 - fx) * ref->AtLine(line, x) + fx * ref->AtLine(line, x + u));
        total += w[i];
      }
      const int shift = total == 1 ? 2 : (total == 2 ? 3 : 4);
      return (sum + 2 * total) >> shift;
    }
    const int parity = static_cast<int>(line0 & 1);
    const int64_t r0 = (line0 - parity) / 2 + row;
    const int a = ref->AtField(parity, r0, x), bb = ref->AtField(parity, r0, x + u);
    const int c = ref->AtField(parity, r0 + 1, x), d = ref->AtField(parity, r0 + 1, x + u);
    return ((4 - fx) * (4 - fy) * a + fx * (4 - fy) * bb + (4 - fx) * fy * c + fx * fy * d + 8) >> 4;
  }
};

// ---------------------------------------------------------------------------
// Pictures and the context.
// ---------------------------------------------------------------------------

constexpr int kLumaWidth = 96, kLumaHeight = 48;

struct Picture {
  std::unique_ptr<VideoFrame> frame = std::make_unique<VideoFrame>();
  Plane luma, chroma;
  Picture(int format, std::mt19937& rng) {
    luma.stride = kLumaWidth;
    luma.rows = kLumaHeight;
    chroma.stride = format == 3 ? 2 * kLumaWidth : kLumaWidth;
    chroma.rows = format == 1 ? kLumaHeight / 2 : kLumaHeight;
    chroma.chroma = true;
    for (Plane* p : {&luma, &chroma}) {
      p->data.resize(static_cast<size_t>(p->stride) * p->rows);
      for (auto& v : p->data) v = static_cast<uint8_t>(rng());
    }
    frame->chromaFormat = format;
    frame->luma = VideoPlane{luma.stride, luma.rows, luma.stride, luma.stride * luma.rows, luma.data.data()};
    frame->chroma = VideoPlane{chroma.stride, chroma.rows, chroma.stride, chroma.stride * chroma.rows,
                               chroma.data.data()};
  }
};

enum Component { kLuma = 0, kC420 = 1, kC422 = 2, kC444 = 3 };

int Width(Component c) { return c == kC444 ? 16 : 8; }
int Rows(Component c) { return c == kC420 ? 4 : 8; }  // lines (frame) or field rows (field)
int Unit(Component c) { return c == kLuma ? 1 : 2; }

// Residual value of output row r (a line of the macroblock in frame
// pictures, a field row in field pictures) and byte b.
int ResidualIndex(Component c, bool field, int r, int b) {
  if (c == kLuma) {
    if (field) return 32 * (r >> 2) + 16 * (b >> 2) + 4 * (r & 3) + (b & 3);
    return 4 * r + 32 * (b >> 2) + (b & 3);
  }
  const int j = b >> 1, cr = b & 1;
  if (!field) {
    const int d = c == kC420 ? 16 : (c == kC422 ? 32 : 64);
    return 64 + 32 * (j >> 2) + 4 * r + (j & 3) + cr * d;
  }
  int cb = 4;
  if (c != kC420 && r >= 4) cb += 2;
  if (j >= 4) cb += 4;
  return 16 * cb + 16 * cr + 4 * (r & 3) + (j & 3);
}

enum Role {
  kFrameFwd, kFrameBwd, kFrameBidir, kFrameFieldFwd, kFrameFieldBwd, kFrameFieldBidir, kFrameDualPrime,
  kFieldFwd, kFieldCur, kFieldBwd, kFieldBidir, k16x8Fwd, k16x8Bwd, k16x8Bidir, kFieldDualPrime,
  kZeroFrame, kZeroField, kCopyFrame, kCopyField, kRoleCount
};
const char* kRoleNames[kRoleCount] = {"FrameFwd",  "FrameBwd",      "FrameBidir",  "FrameFieldFwd", "FrameFieldBwd",
                                      "FrameFieldBidir", "FrameDualPrime", "FieldFwd", "FieldFromCurrentFrame",
                                      "FieldBwd",  "FieldBidir",    "16x8Fwd",     "16x8Bwd",       "16x8Bidir",
                                      "FieldDualPrime", "AddZeroMvFrame", "AddZeroMvField", "CopySkippedFrame",
                                      "CopySkippedField"};

bool FieldPictureRole(Role r) { return r >= kFieldFwd && r != kZeroFrame && r != kCopyFrame; }
int VectorCount(Role r) {
  switch (r) {
    case kFrameBidir: case kFrameFieldFwd: case kFrameFieldBwd: case kFieldBidir: case k16x8Fwd: case k16x8Bwd:
    case kFieldDualPrime:
      return 2;
    case kFrameFieldBidir: case kFrameDualPrime: case k16x8Bidir:
      return 4;
    case kZeroFrame: case kZeroField: case kCopyFrame: case kCopyField:
      return 0;
    default:
      return 1;
  }
}
bool FrameVectors(Role r) { return r == kFrameFwd || r == kFrameBwd || r == kFrameBidir; }

using ListFn = void (*)(orv::SliceContext*, const int32_t*, int32_t, const int32_t*);
using OffsetFn = void (*)(orv::SliceContext*, int32_t);

#define ONE(name) [](orv::SliceContext* c, const int32_t* o, int32_t d, const int32_t* f) { name(c, o[0], d, f); }
#define LIST(name) [](orv::SliceContext* c, const int32_t* o, int32_t d, const int32_t* f) { name(c, o, d, f); }
#define ROLES(P, S)                                                                                              \
  {ONE(P##FrameFwd##S), ONE(P##FrameBwd##S), LIST(P##FrameBidir##S), LIST(P##FrameFieldFwd##S),                  \
   LIST(P##FrameFieldBwd##S), LIST(P##FrameFieldBidir##S), LIST(P##FrameDualPrime##S), ONE(P##FieldFwd##S),        \
   ONE(P##FieldFromCurrentFrame##S), ONE(P##FieldBwd##S), LIST(P##FieldBidir##S), LIST(P##Field16x8Fwd##S),        \
   LIST(P##Field16x8Bwd##S), LIST(P##Field16x8Bidir##S), LIST(P##FieldDualPrime##S)}

const ListFn kPredict[4][15] = {
    ROLES(orv::PredictLuma, _Half),
    ROLES(orv::PredictChroma420, _Half),
    ROLES(orv::PredictChroma422, _Half),
    ROLES(orv::PredictChroma444, _Half),
};
const OffsetFn kOffsetFns[4][4] = {
    {orv::AddZeroMvLumaFrame_Half, orv::AddZeroMvLumaField_Half, orv::CopySkippedLumaFrame_Half,
     orv::CopySkippedLumaField_Half},
    {orv::AddZeroMvChroma420Frame_Half, orv::AddZeroMvChroma420Field_Half, orv::CopySkippedChroma420Frame_Half,
     orv::CopySkippedChroma420Field_Half},
    {orv::AddZeroMvChroma422Frame_Half, orv::AddZeroMvChroma422Field_Half, orv::CopySkippedChroma422Frame_Half,
     orv::CopySkippedChroma422Field_Half},
    {orv::AddZeroMvChroma444Frame_Half, orv::AddZeroMvChroma444Field_Half, orv::CopySkippedChromaBlockFrame,
     orv::CopySkippedChromaBlockField},
};

struct Mc {
  std::mt19937 rng;
  int format;
  Picture fwd, bwd, cur;
  std::unique_ptr<VideoStream> stream = std::make_unique<VideoStream>();
  std::unique_ptr<orv::SliceContext> ctx = orvtest::MakeWorkerContext();
  alignas(32) int16_t residual[192];

  Mc(int chromaFormat, unsigned seed)
      : rng(seed), format(chromaFormat), fwd(chromaFormat, rng), bwd(chromaFormat, rng), cur(chromaFormat, rng) {
    stream->forwardReference = fwd.frame.get();
    stream->backwardReference = bwd.frame.get();
    stream->currentFrame = cur.frame.get();
    stream->chromaFormat = chromaFormat;
    ctx->stream = stream.get();
    ctx->residual = residual;
  }
  const Plane& PlaneOf(const Picture& p, Component c) const { return c == kLuma ? p.luma : p.chroma; }
  Plane& PlaneOf(Picture& p, Component c) { return c == kLuma ? p.luma : p.chroma; }
};

struct Trial {
  Role role;
  int structure;  // 1, 2 field pictures; 3 frame
  bool second;
  int codingType;
  int mbx, mby;
  int select[2][2];
  int32_t vector[4][2];  // per prediction, in the component's quarter units
  bool extremeResidual;
};

std::string Describe(const Trial& t, Component c) {
  std::string s = std::string(kRoleNames[t.role]) + " component " + std::to_string(c) + " structure " +
                  std::to_string(t.structure) + " mb (" + std::to_string(t.mbx) + ", " + std::to_string(t.mby) +
                  ") second " + std::to_string(t.second) + " type " + std::to_string(t.codingType) + " vectors";
  for (int i = 0; i < VectorCount(t.role); ++i)
    s += " (" + std::to_string(t.vector[i][0]) + ", " + std::to_string(t.vector[i][1]) + ")";
  s += " selects " + std::to_string(t.select[0][0]) + std::to_string(t.select[0][1]) + std::to_string(t.select[1][0]) +
       std::to_string(t.select[1][1]);
  return s;
}

// Runs one entry point of component c and checks the current plane and the
// residual against the model.
void RunAndCheck(Mc& m, const Trial& t, Component c) {
  const bool field = t.structure != 3;
  const int parity = t.structure == 2 ? 1 : 0;
  m.stream->pictureStructure = t.structure;
  m.stream->secondField = t.second ? 1 : 0;
  m.stream->pictureCodingType = t.codingType;
  m.ctx->fieldParity = static_cast<uint8_t>(field ? parity : 2);
  for (int r = 0; r < 2; ++r) {
    for (int s = 0; s < 2; ++s) {
      m.ctx->macroblock.motionVerticalFieldSelect[r][s] = static_cast<uint8_t>(t.select[r][s]);
    }
  }

  // Macroblock position as the reconstructors keep it.
  const int lumaX = 2 * t.mbx, lumaY = (field ? 4 : 2) * t.mby;
  const int X = c == kLuma ? lumaX : (c == kC444 ? 2 * lumaX : lumaX);
  const int Y = (c == kC420) ? lumaY / 2 : lumaY;
  Plane& curPlane = m.PlaneOf(m.cur, c);
  const int64_t stride = curPlane.stride;
  const int64_t unit = Unit(c);
  const int64_t x0 = 4 * X, y0 = 4 * Y;  // the macroblock's byte column and first line (top-field row)
  const int32_t dst = static_cast<int32_t>(stride * (y0 + (field ? parity : 0)) + x0);

  // Offsets and fine parts as the handlers form them.
  const bool frameVectors = FrameVectors(t.role);
  int32_t offsets[4], fine[8];
  for (int i = 0; i < VectorCount(t.role); ++i) {
    const int32_t vx = t.vector[i][0], vy = t.vector[i][1];
    const int32_t coarseY = frameVectors ? (vy >> 4) : (vy >> 3);
    offsets[i] = static_cast<int32_t>(stride * (y0 + 4 * coarseY) + x0 + 4 * unit * (vx >> 4));
    fine[2 * i] = vx & 15;
    fine[2 * i + 1] = frameVectors ? (vy & 15) : (vy & 7);
  }
  // Residual: moderate values, sometimes the 16-bit extremes.
  std::uniform_int_distribution<int> moderate(-300, 300);
  for (auto& v : m.residual) {
    v = static_cast<int16_t>(moderate(m.rng));
    if (t.extremeResidual && (m.rng() & 3) == 0) v = (m.rng() & 1) ? 32767 : -32768;
  }

  // The model's predictions, per role.
  const Plane& F = m.PlaneOf(m.fwd, c);
  const Plane& B = m.PlaneOf(m.bwd, c);
  const Plane before = curPlane;  // reads of the current picture see it as it was
  auto framePred = [&](const Plane& ref, int i) {
    const int32_t vx = t.vector[i][0], vy = t.vector[i][1];
    return ModelPred::At(ref, true, y0 + 2 * (vy >> 3), x0 + unit * (vx >> 2), vx & 3, vy & 7);
  };
  auto fieldPred = [&](const Plane& ref, int i, int select) {
    const int32_t vx = t.vector[i][0], vy = t.vector[i][1];
    return ModelPred::At(ref, false, y0 + 2 * (vy >> 2) + select, x0 + unit * (vx >> 2), vx & 3, vy & 3);
  };
  auto rule = [&](int select) -> const Plane& {
    return (t.codingType == 2 && t.second && select != parity) ? before : F;
  };
  // group[g] holds 1 or 2 predictions; rows map to (group, prediction row).
  std::vector<ModelPred> group[2];
  int rows = Rows(c);
  enum { kWhole, kByField, kByHalf } mapping = kWhole;
  bool copy = false;
  const int(&sel)[2][2] = t.select;
  switch (t.role) {
    case kFrameFwd: group[0] = {framePred(F, 0)}; break;
    case kFrameBwd: group[0] = {framePred(B, 0)}; break;
    case kFrameBidir: group[0] = {framePred(F, 0), framePred(B, 1)}; break;
    case kFrameFieldFwd:
      mapping = kByField;
      group[0] = {fieldPred(F, 0, sel[0][0])};
      group[1] = {fieldPred(F, 1, sel[1][0])};
      break;
    case kFrameFieldBwd:
      mapping = kByField;
      group[0] = {fieldPred(B, 0, sel[0][1])};
      group[1] = {fieldPred(B, 1, sel[1][1])};
      break;
    case kFrameFieldBidir:
      mapping = kByField;
      group[0] = {fieldPred(F, 0, sel[0][0]), fieldPred(B, 1, sel[0][1])};
      group[1] = {fieldPred(F, 2, sel[1][0]), fieldPred(B, 3, sel[1][1])};
      break;
    case kFrameDualPrime:
      mapping = kByField;
      group[0] = {fieldPred(F, 0, 0), fieldPred(F, 1, 1)};
      group[1] = {fieldPred(F, 2, 1), fieldPred(F, 3, 0)};
      break;
    case kFieldFwd: group[0] = {fieldPred(F, 0, sel[0][0])}; break;
    case kFieldCur: group[0] = {fieldPred(before, 0, sel[0][0])}; break;
    case kFieldBwd: group[0] = {fieldPred(B, 0, sel[0][1])}; break;
    case kFieldBidir: group[0] = {fieldPred(F, 0, sel[0][0]), fieldPred(B, 1, sel[0][1])}; break;
    case k16x8Fwd:
      mapping = kByHalf;
      group[0] = {fieldPred(rule(sel[0][0]), 0, sel[0][0])};
      group[1] = {fieldPred(rule(sel[1][0]), 1, sel[1][0])};
      break;
    case k16x8Bwd:
      mapping = kByHalf;
      group[0] = {fieldPred(B, 0, sel[0][1])};
      group[1] = {fieldPred(B, 1, sel[1][1])};
      break;
    case k16x8Bidir:
      mapping = kByHalf;
      group[0] = {fieldPred(F, 0, sel[0][0]), fieldPred(B, 1, sel[0][1])};
      group[1] = {fieldPred(F, 2, sel[1][0]), fieldPred(B, 3, sel[1][1])};
      break;
    case kFieldDualPrime:
      group[0] = {fieldPred(F, 0, parity), fieldPred(t.second ? before : F, 1, 1 - parity)};
      break;
    case kZeroFrame: group[0] = {ModelPred{&F, true, y0, x0, 0, 0}}; break;
    case kZeroField: group[0] = {ModelPred{&F, false, y0 + parity, x0, 0, 0}}; break;
    case kCopyFrame: case kCopyField: copy = true; break;
    default: break;
  }

  Plane want = curPlane;
  int16_t wantResidual[192];
  std::memcpy(wantResidual, m.residual, sizeof(wantResidual));
  for (int r = 0; r < rows; ++r) {
    const int64_t line = field ? y0 + parity + 2 * r : y0 + r;
    int g = 0, pr = r;
    if (mapping == kByField) {
      g = r & 1;
      pr = r >> 1;
    } else if (mapping == kByHalf) {
      g = r >= rows / 2 ? 1 : 0;
    }
    for (int b = 0; b < Width(c); ++b) {
      uint8_t& out = want.data[line * stride + x0 + b];
      if (copy) {
        out = static_cast<uint8_t>(F.data[line * stride + x0 + b]);
        continue;
      }
      const int k = ResidualIndex(c, field, r, b);
      const int p1 = group[g][0].Value(pr, b);
      if (group[g].size() == 1) {
        out = Clamp255(p1 + m.residual[k]);
      } else {
        const int16_t acc = static_cast<int16_t>(2 * m.residual[k] + p1);
        wantResidual[k] = acc;
        const int tt = acc + group[g][1].Value(pr, b);
        out = static_cast<uint8_t>(tt < 0 ? 0 : (tt > 511 ? 255 : tt >> 1));
      }
    }
  }

  const int ci = static_cast<int>(c);
  if (t.role >= kZeroFrame) {
    kOffsetFns[ci][t.role - kZeroFrame](m.ctx.get(), dst);
  } else {
    kPredict[ci][t.role](m.ctx.get(), offsets, dst, fine);
  }
  for (size_t i = 0; i < want.data.size(); ++i) {
    ASSERT_EQ(curPlane.data[i], want.data[i]) << "line " << i / stride << " byte " << i % stride << ": "
                                              << Describe(t, c);
  }
  ASSERT_EQ(std::memcmp(m.residual, wantResidual, sizeof(wantResidual)), 0) << Describe(t, c);
}

Trial RandomTrial(std::mt19937& rng, Role role, int fieldMbRows, int frameMbRows) {
  Trial t{};
  t.role = role;
  t.structure = FieldPictureRole(role) ? 1 + static_cast<int>(rng() & 1) : 3;
  t.second = (rng() & 1) != 0;
  t.codingType = (rng() & 1) ? 2 : 3;
  t.mbx = static_cast<int>(rng() % (kLumaWidth / 8));
  t.mby = static_cast<int>(rng() % (t.structure == 3 ? frameMbRows : fieldMbRows));
  for (auto& s : t.select)
    for (auto& v : s) v = static_cast<int>(rng() & 1);
  // Mostly vectors near the macroblock, a third far above or below the
  // picture; horizontally up to 19 samples either way, so a block of an edge
  // macroblock may pass the line's end or start (then the line above's end).
  std::uniform_int_distribution<int> nearby(-76, 76), far(-4 * (kLumaHeight + 30), 4 * (kLumaHeight + 30));
  std::uniform_int_distribution<int> wideX(-76, 76);
  for (auto& v : t.vector) {
    if (rng() % 3 == 0) {
      v[0] = wideX(rng);
      v[1] = far(rng);
    } else {
      v[0] = nearby(rng);
      v[1] = nearby(rng);
    }
  }
  t.extremeResidual = rng() % 4 == 0;
  // The reconstructors read the current picture only for the other field.
  if (role == kFieldCur) t.select[0][0] = t.structure == 2 ? 0 : 1;
  return t;
}

// The wrappers run through the kernel table of their worker context (taken
// per picture by the dispatch), whatever the processor's choice.
TEST(HalfMcContextTable, TheWrappersRunThroughIt) {
  orv::HalfMcKernelTable marked = orv::HalfMcKernelsPortable();
  for (auto& layout : marked.framePhase[orv::kHalfPut]) {
    for (auto& kernel : layout) {
      kernel = [](const uint8_t*, ptrdiff_t, uint8_t* dst, ptrdiff_t dstStep, int16_t*, ptrdiff_t, ptrdiff_t,
                  int pairs) {
        for (int r = 0; r < 2 * pairs; ++r) std::memset(dst + r * dstStep, 0xAB, 8);
      };
    }
  }
  Mc m(1, 9);
  m.stream->pictureStructure = 3;
  m.stream->pictureCodingType = 2;
  m.ctx->fieldParity = 2;
  m.ctx->halfMcKernels = &marked;
  const int32_t fine[2] = {0, 0};
  const int32_t dst = kLumaWidth * 8 + 8;
  orv::PredictLumaFrameFwd_Half(m.ctx.get(), dst, dst, fine);
  for (int r = 0; r < 8; ++r) {
    for (int x = 0; x < 8; ++x) ASSERT_EQ(m.cur.luma.data[dst + r * kLumaWidth + x], 0xAB) << r << " " << x;
  }
}

// Pins each kernel table in turn for the length of a test.
class EachTable : public testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    orv::OverrideHalfMcKernels(GetParam() == 0 ? &orv::HalfMcKernelsPortable() : &orv::HalfMcKernelsSse2());
  }
  void TearDown() override { orv::OverrideHalfMcKernels(nullptr); }
};
INSTANTIATE_TEST_SUITE_P(Kernels, EachTable, testing::Values(0, 1),
                         [](const testing::TestParamInfo<int>& i) { return i.param == 0 ? "portable" : "sse2"; });

TEST_P(EachTable, EveryEntryPointMatchesTheModel) {
  for (int format = 1; format <= 3; ++format) {
    Mc m(format, 100 + format);
    const Component chroma = static_cast<Component>(format);
    for (int role = 0; role < kRoleCount; ++role) {
      for (int trial = 0; trial < 150; ++trial) {
        const Trial t = RandomTrial(m.rng, static_cast<Role>(role), 3, 6);
        if (format == 1) RunAndCheck(m, t, kLuma);
        RunAndCheck(m, t, chroma);
        if (testing::Test::HasFatalFailure()) return;
      }
    }
  }
}

// Vectors that leave the plane at each edge, by far and by one sample, from
// macroblocks in the corners: every case index and both field selects.
TEST_P(EachTable, VectorsLeavingThePlaneReadItsEdges) {
  const int32_t pushes[][2] = {{-4000, 0}, {4000, 0}, {0, -4000}, {0, 4000}, {-1, -1}, {1, 1}, {-37, 35}, {39, -33}};
  const Role roles[] = {kFrameFwd, kFrameBidir, kFrameFieldFwd, kFrameDualPrime, kFieldFwd, kFieldBidir, k16x8Fwd,
                        kFieldDualPrime};
  for (int format = 1; format <= 3; ++format) {
    Mc m(format, 7 + format);
    for (Role role : roles) {
      for (const auto& push : pushes) {
        for (int corner = 0; corner < 4; ++corner) {
          Trial t = RandomTrial(m.rng, role, 3, 6);
          t.mbx = (corner & 1) ? kLumaWidth / 8 - 1 : 0;
          t.mby = (corner & 2) ? (t.structure == 3 ? 5 : 2) : 0;
          for (int i = 0; i < 4; ++i) {
            // Horizontally a block passes a line's end or start (then the
            // line above's end) by up to 19 samples.
            t.vector[i][0] = std::clamp(push[0], -76, 60) + static_cast<int>(m.rng() % 16);
            t.vector[i][1] = push[1] + static_cast<int>(m.rng() % 16);
          }
          if (format == 1) RunAndCheck(m, t, kLuma);
          RunAndCheck(m, t, static_cast<Component>(format));
          if (testing::Test::HasFatalFailure()) return;
        }
      }
    }
  }
}

// Moves longer than half a line that keep the block inside the plane: from
// the first macroblock of a row to the line's end and from the last to the
// line's start, every prediction kind, each component with its own vector
// (the farthest its block can go, one sample short for the tap of a
// horizontal fraction).
TEST_P(EachTable, LongMovesAcrossTheLineReadTheirOwnLine) {
  for (int format = 1; format <= 3; ++format) {
    Mc m(format, 60 + format);
    for (const Component c : {kLuma, static_cast<Component>(format)}) {
      if (c == kLuma && format != 1) continue;
      const int64_t reach = m.PlaneOf(m.fwd, c).stride - Width(c);  // bytes
      for (int role = 0; role <= kFieldDualPrime; ++role) {
        for (const bool right : {true, false}) {
          Trial t = RandomTrial(m.rng, static_cast<Role>(role), 3, 6);
          t.mbx = right ? 0 : kLumaWidth / 8 - 1;
          for (int i = 0; i < 4; ++i) {
            const int fx = static_cast<int>(m.rng() & 3);
            const int64_t samples = right ? (reach - (fx ? Unit(c) : 0)) / Unit(c) : -reach / Unit(c);
            t.vector[i][0] = static_cast<int32_t>(4 * samples + fx);
            t.vector[i][1] = static_cast<int32_t>(m.rng() % 41) - 20;
          }
          RunAndCheck(m, t, c);
          if (testing::Test::HasFatalFailure()) return;
        }
      }
    }
  }
}

// ---------------------------------------------------------------------------
// The kernels under their own names, case by case.
// ---------------------------------------------------------------------------

struct KernelBuffers {
  static constexpr int kPitch = 64;
  std::vector<uint8_t> source = std::vector<uint8_t>(kPitch * 24);
  std::vector<uint8_t> destination = std::vector<uint8_t>(kPitch * 16, 0xCC);
  int16_t residual[192];
  explicit KernelBuffers(std::mt19937& rng) {
    for (auto& v : source) v = static_cast<uint8_t>(rng());
    for (auto& v : residual) v = static_cast<int16_t>(static_cast<int>(rng() % 701) - 350);
  }
};

// A named kernel: how to call it and what it covers.
struct NamedKernel {
  const char* name;
  int kind;         // orv::kHalfPut, kHalfAccumulate, kHalfAverage
  bool chroma;
  bool framePhase;  // else field rows: caseIndex = fx + 4 select + 8 fy
  int rows;         // output rows (lines for frame phase, field rows otherwise)
  int resRowStep, split;
  int halfJump;     // 8-row field kernel: rows 4..7 take residual + 32
  void (*call)(const uint8_t* s, uint8_t* d, int16_t* r, uint32_t pitch, uint32_t caseIndex);
};

#define K3(P, ...)                                                          \
  [](const uint8_t* s, uint8_t* d, int16_t* r, uint32_t p, uint32_t k) {    \
    (void)s, (void)d, (void)r, (void)p, (void)k;                            \
    P(__VA_ARGS__);                                                         \
  }
const NamedKernel kNamed[] = {
    {"PutLumaFrame", orv::kHalfPut, false, true, 8, 4, 32, 0,
     K3(orv::PutLumaFramePrediction_Half, s, d, r, int32_t(p), k)},
    {"PutLumaFrameField", orv::kHalfPut, false, false, 4, 8, 32, 0,
     K3(orv::PutLumaFrameFieldPrediction_Half, s, d, r, int32_t(p), k)},
    {"AccumulateLumaFrameField", orv::kHalfAccumulate, false, false, 4, 8, 32, 0,
     K3(orv::AccumulateLumaFrameFieldPrediction_Half, s, r, int32_t(p), k)},
    {"AverageLumaFrameField", orv::kHalfAverage, false, false, 4, 8, 32, 0,
     K3(orv::AverageLumaFrameFieldPrediction_Half, s, d, r, int32_t(p), k)},
    {"PutLumaField", orv::kHalfPut, false, false, 8, 4, 16, 32,
     K3(orv::PutLumaFieldPrediction_Half, s, d, r, int32_t(p), 8 * ptrdiff_t(p), k)},
    {"AccumulateLumaField", orv::kHalfAccumulate, false, false, 8, 4, 16, 32,
     K3(orv::AccumulateLumaFieldPrediction_Half, s, r, int32_t(p), 8 * ptrdiff_t(p), k)},
    {"AverageLumaField", orv::kHalfAverage, false, false, 8, 4, 16, 32,
     K3(orv::AverageLumaFieldPrediction_Half, s, d, r, int32_t(p), 8 * ptrdiff_t(p), k)},
    {"PutLuma16x8", orv::kHalfPut, false, false, 4, 4, 16, 0,
     K3(orv::PutLuma16x8Prediction_Half, s, d, r, int32_t(p), k)},
    {"AccumulateLuma16x8", orv::kHalfAccumulate, false, false, 4, 4, 16, 0,
     K3(orv::AccumulateLuma16x8Prediction_Half, s, r, int32_t(p), k)},
    {"AverageLuma16x8", orv::kHalfAverage, false, false, 4, 4, 16, 0,
     K3(orv::AverageLuma16x8Prediction_Half, s, d, r, int32_t(p), k)},
#define CHROMA_FRAME(F, D)                                                                                     \
  {"PutChroma" #F "Frame", orv::kHalfPut, true, true, 4, 4, D, 0,                                              \
   K3(orv::PutChroma##F##FramePrediction_Half, s, d, r, p, k)},                                                \
      {"AccumulateChroma" #F "Frame", orv::kHalfAccumulate, true, true, 4, 4, D, 0,                            \
       K3(orv::AccumulateChroma##F##FramePrediction_Half, s, r, p, k)},                               \
      {"AverageChroma" #F "Frame", orv::kHalfAverage, true, true, 4, 4, D, 0,                                  \
       K3(orv::AverageChroma##F##FramePrediction_Half, s, d, r, p, k)},                                        \
      {"PutChroma" #F "FrameField", orv::kHalfPut, true, false, 2, 8, D, 0,                                    \
       K3(orv::PutChroma##F##FrameFieldPrediction_Half, s, d, r, p, k)},                                       \
      {"AccumulateChroma" #F "FrameField", orv::kHalfAccumulate, true, false, 2, 8, D, 0,                      \
       K3(orv::AccumulateChroma##F##FrameFieldPrediction_Half, s, r, p, k)},                          \
      {"AverageChroma" #F "FrameField", orv::kHalfAverage, true, false, 2, 8, D, 0,                            \
       K3(orv::AverageChroma##F##FrameFieldPrediction_Half, s, d, r, p, k)},
    CHROMA_FRAME(420, 16) CHROMA_FRAME(422, 32) CHROMA_FRAME(444, 64)
#undef CHROMA_FRAME
    {"PutChromaField", orv::kHalfPut, true, false, 4, 4, 16, 0,
     K3(orv::PutChromaFieldPrediction_Half, s, d, r, p, k, 4)},
    {"AccumulateChromaField", orv::kHalfAccumulate, true, false, 4, 4, 16, 0,
     K3(orv::AccumulateChromaFieldPrediction_Half, s, r, p, k, 4)},
    {"AverageChromaField", orv::kHalfAverage, true, false, 4, 4, 16, 0,
     K3(orv::AverageChromaFieldPrediction_Half, s, d, r, p, k, 4)},
    {"PutChromaField2", orv::kHalfPut, true, false, 2, 4, 16, 0,
     K3(orv::PutChromaFieldPrediction_Half, s, d, r, p, k, 2)},
};

TEST_P(EachTable, EveryCaseOfEveryKernelMatchesTheModel) {
  std::mt19937 rng(42);
  constexpr int P = KernelBuffers::kPitch;
  for (const NamedKernel& nk : kNamed) {
    for (uint32_t caseIndex = 0; caseIndex < 32; ++caseIndex) {
      KernelBuffers buf(rng);
      Plane src;
      src.data = buf.source;
      src.stride = P;
      src.rows = 24;
      src.chroma = nk.chroma;
      const uint8_t* s = buf.source.data() + 2 * P + 4;
      ModelPred pred{&src, nk.framePhase, 2, 4, 0, 0};
      if (nk.framePhase) {
        pred.fx = static_cast<int>(caseIndex & 3);
        pred.fy = static_cast<int>(caseIndex >> 2);
      } else {
        pred.fx = static_cast<int>(caseIndex & 3);
        pred.fy = static_cast<int>(caseIndex >> 3);
        pred.line0 += (caseIndex >> 2) & 1;
      }
      std::vector<uint8_t> wantDst = buf.destination;
      int16_t wantRes[192];
      std::memcpy(wantRes, buf.residual, sizeof(wantRes));
      const int rowLines = nk.framePhase ? 1 : 2;
      for (int r = 0; r < nk.rows; ++r) {
        for (int b = 0; b < 8; ++b) {
          const int k = (r >= 4 && nk.halfJump ? nk.halfJump + (r - 4) * nk.resRowStep : r * nk.resRowStep) +
                        (nk.chroma ? (b & 1) * nk.split + (b >> 1) : (b >> 2) * nk.split + (b & 3));
          const int p = pred.Value(r, b);
          uint8_t& out = wantDst[P + r * rowLines * P + 8 + b];
          if (nk.kind == orv::kHalfPut) {
            out = Clamp255(p + buf.residual[k]);
          } else if (nk.kind == orv::kHalfAccumulate) {
            wantRes[k] = static_cast<int16_t>(2 * buf.residual[k] + p);
          } else {
            const int t = buf.residual[k] + p;
            out = static_cast<uint8_t>(t < 0 ? 0 : (t > 511 ? 255 : t >> 1));
          }
        }
      }
      nk.call(s, buf.destination.data() + P + 8, buf.residual, P, caseIndex);
      ASSERT_EQ(buf.destination, wantDst) << nk.name << " case " << caseIndex;
      ASSERT_EQ(std::memcmp(buf.residual, wantRes, sizeof(wantRes)), 0) << nk.name << " case " << caseIndex;
    }
    // Case indices above 31 read and write nothing (a null source proves it).
    KernelBuffers buf(rng);
    const std::vector<uint8_t> before = buf.destination;
    int16_t res[192];
    std::memcpy(res, buf.residual, sizeof(res));
    for (uint32_t bad : {32u, 33u, 63u, 0xFFFFFFFFu}) nk.call(nullptr, buf.destination.data(), buf.residual, P, bad);
    EXPECT_EQ(buf.destination, before) << nk.name;
    EXPECT_EQ(std::memcmp(buf.residual, res, sizeof(res)), 0) << nk.name;
  }
}

TEST(HalfMcKernels, StripKernelsDoNothingWithoutRows) {
  std::mt19937 rng(9);
  KernelBuffers buf(rng);
  const std::vector<uint8_t> before = buf.destination;
  int16_t res[192];
  std::memcpy(res, buf.residual, sizeof(res));
  for (int32_t rows : {0, -1, -1000}) {
    orv::PutChromaFieldPrediction_Half(nullptr, buf.destination.data(), buf.residual, 64, 0, rows);
    orv::AccumulateChromaFieldPrediction_Half(nullptr, buf.residual, 64, 5, rows);
    orv::AverageChromaFieldPrediction_Half(nullptr, buf.destination.data(), buf.residual, 64, 31, rows);
  }
  EXPECT_EQ(buf.destination, before);
  EXPECT_EQ(std::memcmp(buf.residual, res, sizeof(res)), 0);
}

// A few worked values of the sample rules, from fixed samples (not from the
// model): phase weights, single rounding, field select, the average's limits.
TEST_P(EachTable, WorkedExamples) {
  constexpr int P = 100;
  std::vector<uint8_t> src(P * 12, 0);
  uint8_t dst[P * 8] = {};
  int16_t res[96] = {};
  // Luma frame, case 13 (fx 1, phase 3), even line of pair 0: 33.
  src[0] = 10, src[1] = 20, src[P] = 30, src[P + 1] = 40, src[2 * P] = 50, src[2 * P + 1] = 60;
  orv::PutLumaFramePrediction_Half(src.data(), dst, res, P, 13);
  EXPECT_EQ(dst[0], 33);
  // Chroma frame, fx 0, a Cb column 10..60: phase 2 gives 20 20 40 40, phase 4
  // 20 30 40 50, phase 6 30 30 50 50.
  std::fill(src.begin(), src.end(), 0);
  for (int l = 0; l < 6; ++l) src[l * P] = static_cast<uint8_t>(10 * (l + 1));
  const int want[3][4] = {{20, 20, 40, 40}, {20, 30, 40, 50}, {30, 30, 50, 50}};
  for (int i = 0; i < 3; ++i) {
    orv::PutChroma420FramePrediction_Half(src.data(), dst, res, P, 8 * (i + 1));
    for (int l = 0; l < 4; ++l) EXPECT_EQ(dst[l * P], want[i][l]) << "phase " << 2 * (i + 1) << " line " << l;
  }
  // One rounding only: case 5 with a single 1 gives 0.
  std::fill(src.begin(), src.end(), 0);
  src[0] = 1;
  orv::PutChroma420FramePrediction_Half(src.data(), dst, res, P, 5);
  EXPECT_EQ(dst[0], 0);
  // Field strip, case 31 (fx 3, select 1, fy 3): 52.
  std::fill(src.begin(), src.end(), 0);
  src[P] = 16, src[P + 2] = 32, src[3 * P] = 48, src[3 * P + 2] = 64;
  orv::PutChromaFieldPrediction_Half(src.data(), dst, res, P, 31, 1);
  EXPECT_EQ(dst[0], 52);
  // Bidirectional rounding: residual 5, predictions 100 and 103 give 106; the
  // accumulator stays 110 after the average pass.
  std::fill(src.begin(), src.end(), 0);
  res[0] = 5;
  src[0] = 100;
  orv::AccumulateLuma16x8Prediction_Half(src.data(), res, P, 0);
  EXPECT_EQ(res[0], 110);
  src[0] = 103;
  orv::AverageLuma16x8Prediction_Half(src.data(), dst, res, P, 0);
  EXPECT_EQ(dst[0], 106);
  EXPECT_EQ(res[0], 110);
  // Limits of the average: t = 511 and 512 give 255, 508 gives 254, -1 gives 0.
  const int limits[][2] = {{256, 255}, {257, 255}, {254, 254}, {-1, 0}};
  const int got[] = {255, 255, 254, 0};
  for (int i = 0; i < 4; ++i) {
    res[0] = static_cast<int16_t>(limits[i][0]);
    src[0] = static_cast<uint8_t>(limits[i][1]);
    orv::AverageChromaFieldPrediction_Half(src.data(), dst, res, P, 0, 1);
    EXPECT_EQ(dst[0], got[i]) << "t = " << limits[i][0] + limits[i][1];
  }
}

// The SSE2 kernels against their portable twins on random input: every kind,
// layout and case, residuals across the whole 16-bit range.
TEST(HalfMcKernels, Sse2MatchesPortable) {
  const orv::HalfMcKernelTable& a = orv::HalfMcKernelsPortable();
  const orv::HalfMcKernelTable& b = orv::HalfMcKernelsSse2();
  std::mt19937 rng(2024);
  constexpr int P = 40;
  for (int trial = 0; trial < 40; ++trial) {
    std::vector<uint8_t> src(P * 20);
    for (auto& v : src) v = static_cast<uint8_t>(rng());
    int16_t residual[256];
    for (auto& v : residual) {
      const unsigned pick = rng() % 8;
      v = static_cast<int16_t>(pick == 0 ? 32767 : (pick == 1 ? -32768 : static_cast<int>(rng() % 2001) - 1000));
      if (pick == 2) v = static_cast<int16_t>(rng());
    }
    for (int kind = 0; kind < 3; ++kind) {
      for (int layout = 0; layout < 2; ++layout) {
        const int split = layout == 0 ? 32 : 64;
        for (int c = 0; c < 48; ++c) {
          std::vector<uint8_t> da(P * 16, 0x5A), db = da;
          int16_t ra[256], rb[256];
          std::memcpy(ra, residual, sizeof(ra));
          std::memcpy(rb, residual, sizeof(rb));
          const int count = 1 + static_cast<int>(rng() % 4);
          if (c < 16) {
            a.fieldRow[kind][layout][c](src.data() + 3, 2 * P, da.data() + 8, 2 * P, ra, 8, split, count);
            b.fieldRow[kind][layout][c](src.data() + 3, 2 * P, db.data() + 8, 2 * P, rb, 8, split, count);
          } else {
            a.framePhase[kind][layout][c - 16](src.data() + 3, P, da.data() + 8, P, ra, 4, split, count);
            b.framePhase[kind][layout][c - 16](src.data() + 3, P, db.data() + 8, P, rb, 4, split, count);
          }
          ASSERT_EQ(da, db) << "kind " << kind << " layout " << layout << " case " << c;
          ASSERT_EQ(std::memcmp(ra, rb, sizeof(ra)), 0) << "kind " << kind << " layout " << layout << " case " << c;
        }
      }
    }
  }
}

}  // namespace
