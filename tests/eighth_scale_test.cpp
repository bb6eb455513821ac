// Eighth scale (reduce coefficient 8): block layer and motion compensation.
//
// The block layer is held to its defining formulas on small cases (parsing
// of the kept DC and first vertical AC, dequantisation, samples, field-DCT
// recombination, placement, second-field behaviour). Every prediction
// function is held against a per-sample model of its terms (bilinear in
// sixteenths, one rounding over all terms, the second-field luma average)
// over every fraction and phase, with references, selects and the second
// field chosen at random, including the predictions from the first field
// of the picture being decoded (the stream's copy of it, or, without one,
// the picture being written, which the model reads in the defined sample
// order); the whole picture is compared. Vectors far outside the reference
// are checked against the model reading an edge-extended reference (a source
// left of a line's start, which the handlers never pass on, is read as the
// end of the line above); planes are allocated to their exact size, so
// out-of-plane reads fail under ASan.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "block/eighth_parse_blocks.h"
#include "block/scan_tables.h"
#include "engine/bit_reader.h"
#include "engine/slice_context.h"
#include "engine/video_stream.h"
#include "recon/eighth/block_layer.h"
#include "recon/eighth/eighth_mc_components.h"
#include "recon/eighth/eighth_mc_kernels_sse2.h"
#include "recon/eighth/eighth_mc.h"
#include "support/bit_writer.h"
#include "support/reduced_world.h"

namespace {

using orv::SliceContext;

uint8_t Clamp(int v) { return uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// The eighth scale parses its own blocks: the stream carries scan tables and
// matrices, and the residual is the macroblock's kept coefficients.
struct World : orvtest::ReducedWorld {
  orvtest::ExactPicture firstField;  // the stream's copy of the first field, when a test lends it
  World(int w, int h, int chromaFormat) : ReducedWorld(w, h, chromaFormat), firstField(w, h, chromaFormat) {
    VideoStream& s = *stream;
    s.streamType = 2;
    std::memcpy(s.scanTables, orv::ScanTables, sizeof orv::ScanTables);
    for (int i = 0; i < 64; ++i) {
      s.quantMatrices.intraQuantiserMatrix[i] = uint8_t(16 + i);
      s.quantMatrices.chromaIntraQuantiserMatrix[i] = uint8_t(20 + i);
      s.quantMatrices.nonIntraQuantiserMatrix[i] = uint8_t(30 + i);
      s.quantMatrices.chromaNonIntraQuantiserMatrix[i] = uint8_t(40 + i);
    }
    ctx->residual = &ctx->macroblock.coefficients[0][0];
  }
  int16_t* Kept() { return &ctx->macroblock.coefficients[0][0]; }
};

// --- Parsing ---------------------------------------------------------------------

struct ParseWorld : World {
  std::vector<uint8_t> data;
  ParseWorld() : World(8, 8, 1) {}
  void Load(const orvtest::BitWriter& bits) {
    data = bits.Bytes();
    data.resize(data.size() + 16, 0);
    orv::BitReader& r = ctx->reader;
    r = orv::BitReader{};
    r.data = data.data();
    r.dataBytes = data.size();
    r.stream = stream.get();
  }
};

TEST(EighthBlockLayer, ParserKeepsTheDcAndTheFirstVerticalCoefficient) {
  for (int alternate = 0; alternate < 2; ++alternate) {
    ParseWorld w;
    w.SetPicture(1, 1, false);  // field picture: two values per block
    w.stream->alternateScan = alternate;
    MacroblockRecord& mb = w.ctx->macroblock;
    mb.macroblockIntra = 1;
    mb.codedBlockMask = 0xFC000000u;
    mb.quantiserScaleCode = 4;  // qs 8
    for (int& p : w.ctx->dcDctPred) p = 128;
    orvtest::BitWriter b;
    // Block 0: DC size 0; run to the scan position of transposed index 1
    // (zigzag 2, alternate 1) with level -3; then (0, +1) at the next
    // position, dropped; end of block.
    b.Put(0b100, 3);
    if (alternate)
      b.Put(0b11, 2).Put(1, 1);  // run 0, level -1: position 1
    else
      b.Put(0b011, 3).Put(1, 1);  // run 1, level -1: position 2
    b.Put(0b11, 2).Put(0, 1);     // run 0, level +1: dropped
    b.Put(0b10, 2);
    for (int k = 1; k < 4; ++k) b.Put(0b100, 3).Put(0b10, 2);
    for (int k = 4; k < 6; ++k) b.Put(0b00, 2).Put(0b10, 2);
    w.Load(b);
    for (int i = 0; i < 64; ++i) w.Kept()[i] = 999;
    ASSERT_EQ(orv::ParseBlocks_Eighth(w.ctx.get()), 0);
    // D = 128 << 3; A = (-1 x 8 x W[1]) >> 4 with W[1] = 17: -136 >> 4 = -9.
    EXPECT_EQ(w.Kept()[0], 1024);
    EXPECT_EQ(w.Kept()[1], -9) << "alternate " << alternate;
    for (int k = 1; k < 6; ++k) {
      EXPECT_EQ(w.Kept()[2 * k], 1024);
      EXPECT_EQ(w.Kept()[2 * k + 1], 0);
    }
  }
}

TEST(EighthBlockLayer, NonIntraDequantisationAndABadCode) {
  ParseWorld w;
  w.SetPicture(3, 2, false);  // frame DCT: one value per block
  MacroblockRecord& mb = w.ctx->macroblock;
  mb.macroblockIntra = 0;
  mb.dctType = 0;
  mb.codedBlockMask = 0xC0000000u;  // blocks 0 and 1
  mb.quantiserScaleCode = 4;        // qs 8
  w.stream->quantMatrices.nonIntraQuantiserMatrix[0] = 30;
  static int badCodes;
  badCodes = 0;
  w.stream->userCallback = [](UserCallbackEvent* e) {
    badCodes += e->eventCode == EventBadCode;
    return 0;
  };
  orvtest::BitWriter b;
  // Block 0: escape (000001), run 0, level -3 (12 bits), end of block.
  b.Put(0b000001, 6).Put(0, 6).Put(0xFFD, 12).Put(0b10, 2);
  // Block 1: an invalid code.
  b.Put(0, 16);
  w.Load(b);
  for (int i = 0; i < 64; ++i) w.Kept()[i] = 777;
  EXPECT_EQ(orv::ParseBlocks_Eighth(w.ctx.get()), -1);
  EXPECT_EQ(badCodes, 1);
  // (-7 x 240) >> 5 rounds toward minus infinity.
  EXPECT_EQ(w.Kept()[0], -53);
  for (int k = 1; k < 6; ++k) EXPECT_EQ(w.Kept()[k], 0) << "blocks not reached keep zeros";
  // Uncoded blocks of a parsed macroblock give zero residuals.
  orv::ComputeInterResidual_Eighth(w.ctx.get());
  EXPECT_EQ(w.Kept()[0], (-53 + 5) >> 3);
  for (int k = 1; k < 6; ++k) EXPECT_EQ(w.Kept()[k], 0);
}

// --- Samples and residual ----------------------------------------------------------

TEST(EighthBlockLayer, SamplesFollowTheRoundingAndClamp) {
  struct Case {
    int d, want;
  };
  for (const Case c : {Case{1024, 128}, {-6, 0}, {2043, 255}, {3, 1}, {-2048, 0}, {2047, 255}}) {
    World w(8, 8, 1);
    w.SetPicture(3, 1, false);
    w.ctx->macroblock.dctType = 0;
    for (int k = 0; k < 6; ++k) w.Kept()[k] = int16_t(c.d);
    orv::ReconstructIntraMb_Eighth(w.ctx.get());
    EXPECT_EQ(w.cur.luma[0], c.want) << c.d;
    EXPECT_EQ(w.cur.chroma[1], c.want) << c.d;
  }
}

TEST(EighthBlockLayer, FieldDctColumnsAreRecombined) {
  struct Case {
    int a, upper, lower;
  };
  for (const Case c : {Case{0, 100, 100}, {100, 112, 89}}) {
    World w(8, 8, 2);
    w.SetPicture(3, 1, false);
    w.ctx->macroblock.dctType = 1;
    int16_t* v = w.Kept();
    for (int k = 0; k < 8; ++k) v[2 * k] = 800, v[2 * k + 1] = int16_t(c.a);
    orv::ReconstructIntraMb_Eighth(w.ctx.get());
    EXPECT_EQ(w.cur.luma[0], c.upper);
    EXPECT_EQ(w.cur.luma[8], c.lower);
    EXPECT_EQ(w.cur.chroma[1], c.upper);  // Cr pair (5, 7)
    EXPECT_EQ(w.cur.chroma[8 + 1], c.lower);
    // The residual of the same macroblock: R(U) over R(Da + Db - U).
    for (int k = 0; k < 8; ++k) v[2 * k] = 800, v[2 * k + 1] = int16_t(c.a);
    orv::ComputeInterResidual_Eighth(w.ctx.get());
    const int u = ((1601) * 4096 + 3711 * 2 * c.a) >> 13;
    EXPECT_EQ(v[0], (u + 5) >> 3);
    EXPECT_EQ(v[2], (1600 - u + 5) >> 3);
    EXPECT_EQ(v[5], (u + 5) >> 3);
    EXPECT_EQ(v[7], (1600 - u + 5) >> 3);
  }
}

TEST(EighthBlockLayer, FieldPictureBlocksLandInTheirRows) {
  // 4:4:4 field picture, macroblock at lumaX 2, lumaY 4: each block's D is
  // 8 x (10 + 10 k) and A 0, so both its samples read 10 + 10 k.
  World w(8, 16, 3);
  w.SetPicture(2, 1, false);
  w.ctx->lumaX = 2;
  w.ctx->lumaY = 4;
  for (int k = 0; k < 12; ++k) w.Kept()[2 * k] = int16_t(8 * (10 + 10 * k)), w.Kept()[2 * k + 1] = 0;
  orv::ReconstructIntraMb_Eighth(w.ctx.get());
  const int cs = 16;
  auto cb = [&](int row, int byte) { return int(w.cur.chroma[row * cs + byte]); };
  EXPECT_EQ(int(w.cur.luma[4 * 8 + 2]), 10);  // block 0, rows 4 and 5
  EXPECT_EQ(int(w.cur.luma[5 * 8 + 2]), 10);
  EXPECT_EQ(int(w.cur.luma[6 * 8 + 3]), 40);  // block 3, rows 6 and 7
  EXPECT_EQ(cb(4, 4), 50);                    // Cb 4
  EXPECT_EQ(cb(6, 4), 70);                    // Cb 6 below it
  EXPECT_EQ(cb(4, 6), 90);                    // Cb 8 two bytes right
  EXPECT_EQ(cb(7, 7), 120);                   // Cr 11, lower sample
  // A with opposite signs in the two rows: up and lo.
  w.Kept()[0] = 800, w.Kept()[1] = 100;
  orv::ReconstructIntraMb_Eighth(w.ctx.get());
  EXPECT_EQ(int(w.cur.luma[4 * 8 + 2]), Clamp((((800 * 8192 + 742200 + 4096) >> 13) + 5) >> 3));
  EXPECT_EQ(int(w.cur.luma[5 * 8 + 2]), Clamp((((800 * 8192 - 742200 + 4096) >> 13) + 5) >> 3));

  // A second field writes no intra samples but still leaves a residual.
  std::vector<uint8_t> before = w.cur.luma;
  w.SetPicture(1, 2, true);
  orv::ReconstructIntraMb_Eighth(w.ctx.get());
  EXPECT_EQ(w.cur.luma, before);
  w.Kept()[0] = 800, w.Kept()[1] = 0;
  orv::ComputeInterResidual_Eighth(w.ctx.get());
  EXPECT_EQ(w.Kept()[0], 100);
  EXPECT_EQ(w.Kept()[32], 100);
}

// --- Motion-compensation model ----------------------------------------------------

using orvtest::ModelPlane;

struct Component {
  bool chroma;
  int cols, frameRows, fieldRows;
  std::function<int(int, int, int)> frame, field;  // residual index of (r, j, q)
};
const Component kLuma{false,
                      2,
                      2,
                      4,
                      [](int r, int j, int) { return 2 * r + j; },
                      [](int r, int j, int) { return 2 * (r >> 1) + j + 32 * (r & 1); }};
const Component k444{true,
                     2,
                     2,
                     4,
                     [](int r, int j, int q) { return 4 + q + 4 * j + 2 * r; },
                     [](int r, int j, int q) { return 4 + q + 4 * j + 2 * (r >> 1) + 32 * (r & 1); }};
const Component k422{true,
                     1,
                     2,
                     4,
                     [](int r, int, int q) { return 4 + q + 2 * r; },
                     [](int r, int, int q) { return 4 + q + 2 * (r >> 1) + 32 * (r & 1); }};
const Component k420{
    true, 1, 1, 2, [](int, int, int q) { return 4 + q; }, [](int r, int, int q) { return 4 + q + 32 * r; }};
const Component* const kComponents[4] = {&kLuma, &k444, &k422, &k420};
const int kFormatOf[4] = {1, 3, 2, 1};

// kFirst: the first field of the picture being decoded, as the second field
// reads it: the stream's copy, or the picture itself where there is none.
enum Ref { kF, kB, kFirst };
// One term: reference, vector, and its vertical phase: the frame fraction
// (select < 0) or (select + 2 fine) & 15.
struct ModelTerm {
  Ref ref;
  int vector, select;
};
// Terms of rows [0, split) and of the rest.
struct ModelTerms {
  std::vector<ModelTerm> upper, lower;
  int split;  // rows of the upper group (all rows: one group)
};

struct Scene {
  const Component* comp;
  bool fieldPicture;
  int dstLine, dstByte;
  int srcLine[4], srcByte[4];
  int32_t frac[8];
};

// liveCurrent: terms of the current picture read it as the model writes it
// (the defined order); otherwise as it was before the call, which is what an
// edge-extended copy of a footprint outside the picture holds.
void RunModel(const Scene& s, const ModelTerms& t, World& w, std::vector<uint8_t>& out, const int16_t* res,
              bool averageOld, bool liveCurrent) {
  const Component& k = *s.comp;
  const int unit = k.chroma ? 2 : 1, comps = k.chroma ? 2 : 1;
  const int rows = s.fieldPicture ? k.fieldRows : k.frameRows;
  const VideoPlane& tp = k.chroma ? w.cur.frame->chroma : w.cur.frame->luma;
  const std::vector<uint8_t> before = out;
  const bool copied = w.stream->firstFieldCopy != nullptr;
  auto plane = [&](Ref r) {
    const orvtest::ExactPicture& p = r == kF ? w.fwd : r == kB ? w.bwd : copied ? w.firstField : w.cur;
    const VideoPlane& vp = k.chroma ? p.frame->chroma : p.frame->luma;
    // The current picture is read as the model writes it.
    const bool current = r == kFirst && !copied;
    const std::vector<uint8_t>* d = current ? (liveCurrent ? &out : &before) : (k.chroma ? &p.chroma : &p.luma);
    return ModelPlane{d, vp.stride, vp.size / vp.stride, unit};
  };
  auto one = [&](int r, int j, int q) {
    const std::vector<ModelTerm>& terms = r < t.split ? t.upper : t.lower;
    int sum = 0;
    for (const ModelTerm& m : terms) {
      const ModelPlane p = plane(m.ref);
      const int fx = s.frac[2 * m.vector] & 15;
      const int fy =
          m.select < 0 ? s.frac[2 * m.vector + 1] & 15 : (m.select + 2 * (s.frac[2 * m.vector + 1] & 7)) & 15;
      const int line = s.srcLine[m.vector] + r, byte = s.srcByte[m.vector] + unit * j + q;
      sum += (p.At(line, byte) * (16 - fx) + p.At(line, byte + unit) * fx) * (16 - fy) +
             (p.At(line + 1, byte) * (16 - fx) + p.At(line + 1, byte + unit) * fx) * fy;
    }
    const int n = int(terms.size());
    int pred = (sum + 128 * n) >> (n == 1 ? 8 : n == 2 ? 9 : 10);
    uint8_t& d = out[size_t(s.dstLine + r) * tp.stride + s.dstByte + unit * j + q];
    if (averageOld) pred = (pred + d + 1) >> 1;
    d = Clamp(pred + res[s.fieldPicture ? k.field(r, j, q) : k.frame(r, j, q)]);
  };
  if (k.chroma) {
    for (int j = 0; j < k.cols; ++j)
      for (int r = 0; r < rows; ++r)
        for (int q = 0; q < comps; ++q) one(r, j, q);
  } else {
    for (int r = 0; r < rows; ++r)
      for (int j = 0; j < k.cols; ++j) one(r, j, 0);
  }
}

// --- Prediction kinds --------------------------------------------------------------

using Single = void (*)(SliceContext*, int32_t, int32_t, const int32_t*);
using Multi = void (*)(SliceContext*, const int32_t*, int32_t, const int32_t*);
using Block = void (*)(SliceContext*, int32_t);

struct Kind {
  const char* name;
  bool fieldPicture;
  int vectors;
  bool frameVectors;  // vertical fractions 0..15 (else field fine parts 0..7)
  Single single[4];
  Multi multi[4];
  Block block[4];
  bool zeroResidual;  // the skipped copy
  std::function<ModelTerms(const Component&, const uint8_t (*sel)[2], int parity, bool p, bool second)> terms;
};

#define ORV_E4(prefix, suffix) \
  { prefix##Luma##suffix, prefix##Chroma444##suffix, prefix##Chroma422##suffix, prefix##Chroma420##suffix }
#define ORV_NONE_E \
  { nullptr, nullptr, nullptr, nullptr }

using namespace orv;

std::vector<Kind> Kinds() {
  auto all = [](const Component& k, bool field, std::vector<ModelTerm> t) {
    return ModelTerms{t, t, field ? k.fieldRows : k.frameRows};
  };
  auto rule = [](int sel, int parity, bool p, bool second) { return p && second && sel != parity ? kFirst : kF; };
  std::vector<Kind> v;
  v.push_back({"FieldFwd", true, 1, false, ORV_E4(Predict, FieldFwd_Eighth), ORV_NONE_E, ORV_NONE_E, false,
               [=](const Component& k, const uint8_t(*s)[2], int, bool, bool) {
                 return all(k, true, {{kF, 0, s[0][0]}});
               }});
  v.push_back({"FieldFromCurrentFrame", true, 1, false, ORV_E4(Predict, FieldFromCurrentFrame_Eighth), ORV_NONE_E,
               ORV_NONE_E, false, [=](const Component& k, const uint8_t(*s)[2], int, bool, bool) {
                 return all(k, true, {{kFirst, 0, s[0][0]}});
               }});
  v.push_back({"FieldBwd", true, 1, false, ORV_E4(Predict, FieldBwd_Eighth), ORV_NONE_E, ORV_NONE_E, false,
               [=](const Component& k, const uint8_t(*s)[2], int, bool, bool) {
                 return all(k, true, {{kB, 0, s[0][1]}});
               }});
  v.push_back({"FieldBidir", true, 2, false, ORV_NONE_E, ORV_E4(Predict, FieldBidir_Eighth), ORV_NONE_E, false,
               [=](const Component& k, const uint8_t(*s)[2], int, bool, bool) {
                 return all(k, true, {{kF, 0, s[0][0]}, {kB, 1, s[0][1]}});
               }});
  auto halves = [=](const Component& k, std::vector<ModelTerm> up, std::vector<ModelTerm> lo) {
    if (k.fieldRows == 2) {  // 4:2:0 chroma: every row mixes both halves
      std::vector<ModelTerm> both = up;
      both.insert(both.end(), lo.begin(), lo.end());
      if (up.size() == 2) both = {up[0], up[1], lo[0], lo[1]};
      return ModelTerms{both, both, 2};
    }
    return ModelTerms{up, lo, 2};
  };
  v.push_back(
      {"Field16x8Fwd", true, 2, false, ORV_NONE_E, ORV_E4(Predict, Field16x8Fwd_Eighth), ORV_NONE_E, false,
       [=](const Component& k, const uint8_t(*s)[2], int par, bool p, bool sec) {
         return halves(k, {{rule(s[0][0], par, p, sec), 0, s[0][0]}}, {{rule(s[1][0], par, p, sec), 1, s[1][0]}});
       }});
  v.push_back({"Field16x8Bwd", true, 2, false, ORV_NONE_E, ORV_E4(Predict, Field16x8Bwd_Eighth), ORV_NONE_E, false,
               [=](const Component& k, const uint8_t(*s)[2], int, bool, bool) {
                 return halves(k, {{kB, 0, s[0][1]}}, {{kB, 1, s[1][1]}});
               }});
  v.push_back({"Field16x8Bidir", true, 4, false, ORV_NONE_E, ORV_E4(Predict, Field16x8Bidir_Eighth), ORV_NONE_E, false,
               [=](const Component& k, const uint8_t(*s)[2], int, bool, bool) {
                 return halves(k, {{kF, 0, s[0][0]}, {kB, 1, s[0][1]}}, {{kF, 2, s[1][0]}, {kB, 3, s[1][1]}});
               }});
  // The opposite parity of a second field is the first field of its own frame.
  v.push_back({"FieldDualPrime", true, 2, false, ORV_NONE_E, ORV_E4(Predict, FieldDualPrime_Eighth), ORV_NONE_E, false,
               [=](const Component& k, auto, int par, bool, bool sec) {
                 return all(k, true, {{kF, 0, par}, {sec ? kFirst : kF, 1, 1 - par}});
               }});
  v.push_back({"CopySkippedField", true, 0, false, ORV_NONE_E, ORV_NONE_E, ORV_E4(CopySkipped, Field_Eighth), true,
               [=](const Component& k, auto, int, bool, bool) {
                 return all(k, true, {{kF, 0, -1}});
               }});
  v.push_back({"AddZeroMvField", true, 0, false, ORV_NONE_E, ORV_NONE_E, ORV_E4(AddZeroMv, Field_Eighth), false,
               [=](const Component& k, auto, int, bool, bool) {
                 return all(k, true, {{kF, 0, -1}});
               }});
  v.push_back({"FrameFwd", false, 1, true, ORV_E4(Predict, FrameFwd_Eighth), ORV_NONE_E, ORV_NONE_E, false,
               [=](const Component& k, auto, int, bool, bool) {
                 return all(k, false, {{kF, 0, -1}});
               }});
  v.push_back({"FrameBwd", false, 1, true, ORV_E4(Predict, FrameBwd_Eighth), ORV_NONE_E, ORV_NONE_E, false,
               [=](const Component& k, auto, int, bool, bool) {
                 return all(k, false, {{kB, 0, -1}});
               }});
  v.push_back({"FrameBidir", false, 2, true, ORV_NONE_E, ORV_E4(Predict, FrameBidir_Eighth), ORV_NONE_E, false,
               [=](const Component& k, auto, int, bool, bool) {
                 return all(k, false, {{kF, 0, -1}, {kB, 1, -1}});
               }});
  v.push_back({"FrameFieldFwd", false, 2, false, ORV_NONE_E, ORV_E4(Predict, FrameFieldFwd_Eighth), ORV_NONE_E, false,
               [=](const Component& k, const uint8_t(*s)[2], int, bool, bool) {
                 return all(k, false, {{kF, 0, s[0][0]}, {kF, 1, s[1][0]}});
               }});
  v.push_back({"FrameFieldBwd", false, 2, false, ORV_NONE_E, ORV_E4(Predict, FrameFieldBwd_Eighth), ORV_NONE_E, false,
               [=](const Component& k, const uint8_t(*s)[2], int, bool, bool) {
                 return all(k, false, {{kB, 0, s[0][1]}, {kB, 1, s[1][1]}});
               }});
  v.push_back({"FrameFieldBidir", false, 4, false, ORV_NONE_E, ORV_E4(Predict, FrameFieldBidir_Eighth), ORV_NONE_E,
               false, [=](const Component& k, const uint8_t(*s)[2], int, bool, bool) {
                 return all(k, false, {{kF, 0, s[0][0]}, {kB, 1, s[0][1]}, {kF, 2, s[1][0]}, {kB, 3, s[1][1]}});
               }});
  v.push_back({"FrameDualPrime", false, 4, false, ORV_NONE_E, ORV_E4(Predict, FrameDualPrime_Eighth), ORV_NONE_E, false,
               [=](const Component& k, auto, int, bool, bool) {
                 return all(k, false, {{kF, 0, 0}, {kF, 1, 1}, {kF, 2, 1}, {kF, 3, 0}});
               }});
  v.push_back({"CopySkippedFrame", false, 0, true, ORV_NONE_E, ORV_NONE_E, ORV_E4(CopySkipped, Frame_Eighth), true,
               [=](const Component& k, auto, int, bool, bool) {
                 return all(k, false, {{kF, 0, -1}});
               }});
  v.push_back({"AddZeroMvFrame", false, 0, true, ORV_NONE_E, ORV_NONE_E, ORV_E4(AddZeroMv, Frame_Eighth), false,
               [=](const Component& k, auto, int, bool, bool) {
                 return all(k, false, {{kF, 0, -1}});
               }});
  return v;
}

void CheckOne(const Kind& kind, int ci, std::mt19937& rng, int trial, int edge) {
  const Component& k = *kComponents[ci];
  World w(8, 8, kFormatOf[ci]);
  const int structure = kind.fieldPicture ? 1 + int(rng() % 2) : 3;
  const bool pPicture = rng() % 2, second = kind.fieldPicture && rng() % 2;
  w.SetPicture(structure, pPicture ? 2 : 3, second);
  w.fwd.Fill(rng);
  w.bwd.Fill(rng);
  w.cur.Fill(rng);
  w.firstField.Fill(rng);
  w.stream->firstFieldCopy = rng() % 2 ? w.firstField.frame.get() : nullptr;
  uint8_t(*sel)[2] = w.ctx->macroblock.motionVerticalFieldSelect;
  for (int r = 0; r < 2; ++r)
    for (int s = 0; s < 2; ++s) sel[r][s] = uint8_t(rng() % 2);
  const int parity = structure == 3 ? 0 : structure - 1;

  const VideoPlane& tp = k.chroma ? w.cur.frame->chroma : w.cur.frame->luma;
  const int unit = k.chroma ? 2 : 1;
  const int mbBytes = k.cols * unit;
  const int rows = kind.fieldPicture ? k.fieldRows : k.frameRows;
  const int planeRows = tp.size / tp.stride;
  Scene s{&k, kind.fieldPicture, 0, 0, {}, {}, {}};
  const int mx = edge == 1 ? 0 : (edge == 2 ? tp.stride / mbBytes - 1 : int(rng() % (tp.stride / mbBytes)));
  s.dstByte = mx * mbBytes;
  s.dstLine = rows * int(rng() % (planeRows / rows));
  for (int v = 0; v < 4; ++v) {
    const int fyRange = kind.frameVectors ? 16 : 8;
    s.frac[2 * v] = v == 0 ? trial % 16 : int(rng() % 16);
    s.frac[2 * v + 1] = v == 0 ? (trial / 16) % fyRange : int(rng() % fyRange);
    int line = int(rng() % (planeRows - rows));
    int byte = unit * int(rng() % (tp.stride / unit - k.cols));
    if (edge == 1) byte = -unit;
    if (edge == 2) byte = tp.stride - unit;
    // A footprint that straddles the edge (a one-pair block needs its
    // right neighbour for that).
    if (edge == 1 || edge == 2) s.frac[2 * v] |= 1;
    if (edge == 3 || edge == 4) byte = s.dstByte;
    if (edge == 3) line = -30 - int(rng() % 3);
    if (edge == 4) line = planeRows + int(rng() % 20);
    s.srcLine[v] = line;
    s.srcByte[v] = byte;
  }
  if (kind.vectors == 0) {
    for (int v = 0; v < 4; ++v)
      s.srcLine[v] = s.dstLine, s.srcByte[v] = s.dstByte, s.frac[2 * v] = s.frac[2 * v + 1] = 0;
  }
  // A current-frame term that reads its own destination area is defined by
  // the sample order; the model follows it, so any select is fine.
  int32_t offsets[4];
  for (int v = 0; v < 4; ++v) offsets[v] = s.srcLine[v] * tp.stride + s.srcByte[v];
  // The prediction knows its source only as that offset, read as (offset /
  // stride, offset % stride): a source left of a line's start is the end of
  // the line above (the handlers keep blocks inside the lines).
  for (int v = 0; v < 4; ++v)
    if (s.srcByte[v] < 0) s.srcLine[v] -= 1, s.srcByte[v] += tp.stride;
  const int32_t dst = s.dstLine * tp.stride + s.dstByte;

  int16_t* res = w.Kept();
  for (int i = 0; i < 64; ++i) res[i] = int16_t(int(rng() % 401) - 200);
  const std::vector<int16_t> zeros(64, 0);
  std::vector<uint8_t> want = k.chroma ? w.cur.chroma : w.cur.luma;
  const bool averageOld = kind.fieldPicture && !k.chroma && second;
  RunModel(s, kind.terms(k, sel, parity, pPicture, second), w, want, kind.zeroResidual ? zeros.data() : res, averageOld,
           edge == 0);

  if (kind.vectors == 0)
    kind.block[ci](w.ctx.get(), dst);
  else if (kind.single[ci] != nullptr)
    kind.single[ci](w.ctx.get(), offsets[0], dst, s.frac);
  else
    kind.multi[ci](w.ctx.get(), offsets, dst, s.frac);
  const std::vector<uint8_t>& got = k.chroma ? w.cur.chroma : w.cur.luma;
  ASSERT_EQ(got, want) << kind.name << " component " << ci << " trial " << trial << " edge " << edge;
}

TEST(EighthMc, EveryPredictionMatchesTheModelAtEveryFraction) {
  std::mt19937 rng(9);
  for (const Kind& kind : Kinds())
    for (int ci = 0; ci < 4; ++ci)
      for (int trial = 0; trial < (kind.vectors == 0 ? 16 : 256); ++trial) CheckOne(kind, ci, rng, trial, 0);
}

TEST(EighthMc, VectorsOutsideTheReferenceReadTheExtendedEdge) {
  std::mt19937 rng(13);
  for (const Kind& kind : Kinds()) {
    if (kind.vectors == 0) continue;
    for (int ci = 0; ci < 4; ++ci)
      for (int edge = 1; edge <= 4; ++edge)
        for (int trial = 0; trial < 24; ++trial) CheckOne(kind, ci, rng, trial * 11, edge);
  }
}

TEST(EighthMc, DefinedExamples) {
  World w(8, 8, 1);
  // Second field: old 10, prediction 13, residual 0 stores 12.
  w.SetPicture(1, 2, true);
  std::fill(w.fwd.luma.begin(), w.fwd.luma.end(), 13);
  std::fill(w.cur.luma.begin(), w.cur.luma.end(), 10);
  std::memset(w.Kept(), 0, 128);
  const int32_t frac[2] = {0, 0};
  PredictLumaFieldFwd_Eighth(w.ctx.get(), 0, 0, frac);
  EXPECT_EQ(w.cur.luma[0], 12);
  // One rounding over all terms: four terms summing to 511 give 0, to 512 give 1.
  World f(8, 8, 1);
  f.SetPicture(3, 2, false);
  std::memset(f.Kept(), 0, 128);
  std::fill(f.fwd.luma.begin(), f.fwd.luma.end(), 0);
  f.fwd.luma[0] = 1;
  const int32_t offsets[4] = {0, 0, 0, 0}, zero[8] = {};
  PredictLumaFrameDualPrime_Eighth(f.ctx.get(), offsets, 0, zero);
  // Terms: phases 0, 1, 1, 0 on p[0] = 1, p[pitch] = 0: 256 + 240 + 240 + 256 = 992 -> (992 + 512) >> 10 = 1.
  EXPECT_EQ(f.cur.luma[0], 1);
}

// The SSE2 kernel of the blocks two bytes wide against the portable
// one-group kernel: luma, 4:2:0 and 4:2:2 chroma with their frame maps, 1, 2
// and 4 terms, every fraction of every term (the others random), random
// samples, residuals across the whole 16-bit range. The sources lie at the
// bottom right of their buffer, so a read of a tap of weight 0 past the
// last row or byte would leave it (and ASan would say so).
template <int kTerms, int kUnit, int kRows>
void ExpectTwoByteTwins(std::mt19937& rng, const orv::emc::Component& k) {
  constexpr ptrdiff_t kStep = 7;
  constexpr int kBytes = 2 + kUnit;  // a row's taps with a fraction
  std::vector<std::vector<uint8_t>> sources;
  orv::emc::Term terms[kTerms];
  const uint8_t* firstRows[kTerms];
  int fractions[kTerms];
  std::vector<int16_t> residual(64);
  for (auto& v : residual) {
    const unsigned pick = rng() % 4;
    v = static_cast<int16_t>(pick == 0 ? 32767 : pick == 1 ? -32768 : pick == 2 ? static_cast<int>(rng() % 601) - 300
                                                                                 : static_cast<int16_t>(rng()));
  }
  std::vector<uint8_t> start(kStep * 3);
  for (auto& v : start) v = static_cast<uint8_t>(rng());
  for (int t = 0; t < kTerms; ++t) {
    std::vector<uint8_t> src(kStep * kRows + kBytes);
    for (auto& v : src) v = static_cast<uint8_t>(rng() % 8 == 0 ? 255 * (rng() % 2) : rng());
    sources.push_back(std::move(src));
  }
  for (int which = 0; which < kTerms; ++which) {
    for (int f = 0; f < 256; ++f) {
      for (int t = 0; t < kTerms; ++t) {
        const int fx = t == which ? f & 15 : static_cast<int>(rng() % 16);
        const int fy = t == which ? f >> 4 : static_cast<int>(rng() % 16);
        // Without a fraction the last byte (row) is not read: start one on.
        const std::vector<uint8_t>& src = sources[t];
        const size_t at = (fx == 0 ? kUnit : 0) + (fy == 0 ? kStep : 0);
        terms[t] = orv::emc::Term{src.data() + at, kStep, fx, fy};
        firstRows[t] = terms[t].p;
        fractions[t] = fx + 16 * fy;
      }
      std::vector<uint8_t> want = start, got = start;
      orv::emc::PredictOneGroup<kTerms, 2 / kUnit, kUnit, kUnit, kUnit == 2, orv::emc::Rule::Replace>(
          terms, want.data() + 1, kStep, residual.data(), k.frame, kRows);
      orv::emc::PredictTwoByteRowsSse2<kTerms, kUnit, kRows>(firstRows, fractions, kStep, got.data() + 1, kStep,
                                                             residual.data(), k.frame);
      ASSERT_EQ(got, want) << kTerms << " terms, unit " << kUnit << ", rows " << kRows << ", term " << which
                           << " fraction " << f;
    }
  }
}

template <int kTerms>
void ExpectTwoByteTwinsAllShapes(std::mt19937& rng) {
  ExpectTwoByteTwins<kTerms, 1, 2>(rng, orv::emc::kLuma);
  ExpectTwoByteTwins<kTerms, 2, 1>(rng, orv::emc::kChroma420);
  ExpectTwoByteTwins<kTerms, 2, 2>(rng, orv::emc::kChroma422);
}

TEST(EighthMcKernels, Sse2MatchesPortable) {
  std::mt19937 rng(47);
  for (int trial = 0; trial < 8; ++trial) {
    ExpectTwoByteTwinsAllShapes<1>(rng);
    ExpectTwoByteTwinsAllShapes<2>(rng);
    ExpectTwoByteTwinsAllShapes<4>(rng);
  }
}

}  // namespace
