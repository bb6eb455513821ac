// The half-scale block layer: the reduced inverse DCTs against a
// double-precision model (the mean over each 2x2 reduced area of the exact
// 8x8 inverse DCT), their documented roundings, and where the two hooks put
// every block of a macroblock for every chroma format and picture layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "block/block_order.h"
#include "block/idct_functions.h"
#include "engine/slice_context.h"
#include "engine/video_stream.h"
#include "recon/half/block_hooks.h"
#include "recon/half/idct_half.h"
#include "support/reduced_idct_twins.h"

namespace {

using orv::HalfInterKernels;
using orv::HalfIntraKernels;

// ---------------------------------------------------------------------------
// Double-precision model: stored value s = F x 2 a(u) a(v) (index 8u + v,
// u horizontal); f(x, y) the exact inverse DCT; the reduced sample at (row r,
// column c) the mean of columns 2c, 2c + 1 over the two lines of row r.
// ---------------------------------------------------------------------------

double A(int k) { return k == 0 ? 1.0 : std::sqrt(2.0) * std::cos(k * M_PI / 16.0); }

// out[r][c] for a put kernel (put) or a residual kernel. A reduced sample is
// the mean of the two full-size columns of its pair over the two lines of
// its row; a put kernel clamps the first-stored column of the pair (columns
// 0, 3, 4, 7) before the mean and the sample after it.
void ModelReduced(const int16_t* block, bool fieldRows, bool put, double (&out)[4][4]) {
  double f[8][8] = {};  // [y][x]
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      double sum = 0;
      for (int u = 0; u < 8; ++u) {
        for (int v = 0; v < 8; ++v) {
          const double F = block[8 * u + v] / (2.0 * A(u) * A(v));
          const double cu = u == 0 ? std::sqrt(0.5) : 1.0, cv = v == 0 ? std::sqrt(0.5) : 1.0;
          sum += cu * cv * F * std::cos((2 * x + 1) * u * M_PI / 16.0) * std::cos((2 * y + 1) * v * M_PI / 16.0);
        }
      }
      f[y][x] = sum / 4.0;
    }
  }
  static const int kFrameLines[4][2] = {{0, 2}, {1, 3}, {4, 6}, {5, 7}};
  static const int kFieldLines[4][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}};
  static const int kFirst[4] = {0, 3, 4, 7}, kSecond[4] = {1, 2, 5, 6};
  auto clamp = [](double v) { return std::min(255.0, std::max(0.0, v)); };
  for (int r = 0; r < 4; ++r) {
    const int* lines = fieldRows ? kFieldLines[r] : kFrameLines[r];
    for (int c = 0; c < 4; ++c) {
      const double first = (f[lines[0]][kFirst[c]] + f[lines[1]][kFirst[c]]) / 2.0;
      const double second = (f[lines[0]][kSecond[c]] + f[lines[1]][kSecond[c]]) / 2.0;
      out[r][c] = put ? clamp((clamp(first) + second) / 2.0) : (first + second) / 2.0;
    }
  }
}

// A block of moderate random content: a DC level and AC terms that keep the
// picture inside 0..255 (no clamping, so the model applies directly).
void RandomBlock(std::mt19937& rng, bool lowOnly, int16_t* block) {
  std::uniform_int_distribution<int> dc(60 * 16, 190 * 16);
  std::uniform_int_distribution<int> ac(-120, 120);
  for (int i = 0; i < 64; ++i) {
    const int u = i / 8, v = i % 8;
    block[i] = (lowOnly && (u >= 4 || v >= 4)) ? 0 : static_cast<int16_t>(std::lround(ac(rng) * A(u) * A(v)));
  }
  block[0] = static_cast<int16_t>(dc(rng));
}

struct KernelCase {
  int index;  // into HalfIntraKernels (put) or HalfInterKernels (residual)
  bool residual;
  bool low;
  bool fieldRows;
  bool chroma;
};

// Runs one kernel on `block`; out[r][c] is the produced value.
void RunKernel(const KernelCase& k, const int16_t* block, int (&out)[4][4]) {
  if (k.residual) {
    alignas(16) int16_t coefficients[64];
    std::memcpy(coefficients, block, sizeof(coefficients));
    int16_t res[16];
    HalfInterKernels[k.index](orv::IdctBlockAddress(coefficients, false), res);
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) out[r][c] = res[4 * r + c];
    return;
  }
  uint8_t picture[4 * 16];
  std::memset(picture, 0, sizeof(picture));
  HalfIntraKernels[k.index](block, picture, 16);
  const int step = k.chroma ? 2 : 1;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) out[r][c] = picture[16 * r + step * c];
}

std::vector<KernelCase> AllKernels() {
  std::vector<KernelCase> all;
  for (int i = 0; i < 8; ++i) all.push_back({i, false, (i & 1) != 0, (i & 2) != 0, (i & 4) != 0});
  for (int i = 0; i < 4; ++i) all.push_back({i, true, (i & 1) != 0, (i & 2) != 0, false});
  return all;
}

// The fixed-point flow rounds its products, each pass, each pair of lines
// and each pair of columns, so a sample may stray from the exact mean by a
// little over 1; on average it stays well within half a level. A wrong line
// or column pairing, a wrong constant or a lost scale shows up as errors of
// tens of levels on these blocks.
TEST(HalfIdct, EveryKernelFollowsTheReducedInverseTransform) {
  std::mt19937 rng(7);
  for (const KernelCase& k : AllKernels()) {
    double worst = 0, total = 0;
    int count = 0;
    for (int trial = 0; trial < 300; ++trial) {
      int16_t block[64];
      RandomBlock(rng, k.low, block);
      double model[4][4];
      ModelReduced(block, k.fieldRows, !k.residual, model);
      int got[4][4];
      RunKernel(k, block, got);
      for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
          const double error = std::fabs(got[r][c] - model[r][c]);
          worst = std::max(worst, error);
          total += error;
          ++count;
        }
      }
    }
    EXPECT_LE(worst, 1.5) << "kernel " << k.index << (k.residual ? " residual" : " put");
    EXPECT_LE(total / count, 0.6) << "kernel " << k.index << (k.residual ? " residual" : " put");
  }
}

TEST(HalfIdct, DcAloneGivesItsLevelEverywhere) {
  struct Case {
    int dc;
    int put;       // every put kernel
    int residual;  // every residual kernel
  };
  const Case cases[] = {{2048, 128, 128}, {16 * 255, 255, 255}, {100, 6, 6},
                        {32767, 255, 2048}, {-16, 0, -1},     {-2048, 0, -128}};
  for (const Case& t : cases) {
    for (const KernelCase& k : AllKernels()) {
      int16_t block[64] = {};
      block[0] = static_cast<int16_t>(t.dc);
      int got[4][4];
      RunKernel(k, block, got);
      for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
          ASSERT_EQ(got[r][c], k.residual ? t.residual : t.put) << "dc " << t.dc << " kernel " << k.index;
    }
  }
}

// Horizontal frequency 7 alone: d = 13, -36, 53, -63, 63, -53, 36, -13 in
// every row; the first member of each pair is clamped (put) or cut to 16
// bits (residual) before it is averaged with the second.
TEST(HalfIdct, ColumnPairsClampTheirFirstMemberOnly) {
  int16_t block[64] = {};
  block[56] = 200;
  for (const KernelCase& k : AllKernels()) {
    if (k.low) continue;  // frequency 7 lies outside the low-frequency quarter
    int got[4][4];
    RunKernel(k, block, got);
    const int put[4] = {0, 27, 5, 18}, residual[4] = {-11, -5, 5, 12};
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) EXPECT_EQ(got[r][c], k.residual ? residual[c] : put[c]) << "kernel " << k.index;
  }
}

TEST(HalfIdct, LowFrequencyKernelsIgnoreTheRestOfTheBlock) {
  std::mt19937 rng(3);
  for (const KernelCase& k : AllKernels()) {
    if (!k.low) continue;
    int16_t block[64];
    RandomBlock(rng, true, block);
    int clean[4][4];
    RunKernel(k, block, clean);
    for (int i = 0; i < 64; ++i)
      if (i / 8 >= 4 || i % 8 >= 4) block[i] = static_cast<int16_t>(rng());
    int noisy[4][4];
    RunKernel(k, block, noisy);
    EXPECT_EQ(std::memcmp(clean, noisy, sizeof(clean)), 0) << "kernel " << k.index;
  }
}

TEST(HalfIdct, KernelsWriteOnlyTheirOwnSamples) {
  std::mt19937 rng(5);
  int16_t block[64];
  RandomBlock(rng, false, block);
  for (int i = 0; i < 8; ++i) {
    uint8_t picture[8 * 24];
    std::memset(picture, 0xA5, sizeof(picture));
    HalfIntraKernels[i](block, picture + 24 + 2, 24);
    const bool chroma = (i & 4) != 0;
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 24; ++x) {
        const int r = y - 1, c = x - 2;
        const bool mine = r >= 0 && r < 4 && c >= 0 && (chroma ? (c < 8 && c % 2 == 0) : c < 4);
        if (!mine) {
          EXPECT_EQ(picture[24 * y + x], 0xA5) << "kernel " << i << " wrote (" << y << ", " << x << ")";
        }
      }
    }
  }
  // Residual kernels, interleaved: groups 16 values apart, rows 8 apart.
  for (int i = 0; i < 4; ++i) {
    alignas(16) int16_t pair[128];
    for (int u = 0; u < 8; ++u)
      for (int v = 0; v < 8; ++v) {
        pair[16 * u + v] = block[8 * u + v];
        pair[16 * u + 8 + v] = 0x1234;  // the partner block must not be read
      }
    int16_t residual[40];
    for (auto& v : residual) v = 0x5555;
    HalfInterKernels[i](orv::IdctBlockAddress(pair, true), residual + 4);
    int16_t plain[16];
    HalfInterKernels[i](orv::IdctBlockAddress(block, false), plain);
    for (int k = 0; k < 40; ++k) {
      const int at = k - 4;
      const bool mine = at >= 0 && at < 32 && (at % 8) < 4;
      if (mine) {
        EXPECT_EQ(residual[k], plain[4 * (at / 8) + at % 8]) << "kernel " << i;
      } else {
        EXPECT_EQ(residual[k], 0x5555) << "kernel " << i << " wrote value " << k;
      }
    }
  }
}

// ---------------------------------------------------------------------------
// The hooks. Every block is DC-only with its own level (DC 16 v gives v
// everywhere), so the picture or residual shows which block landed where.
// ---------------------------------------------------------------------------

constexpr int kLumaWidth = 32, kLumaHeight = 32;

struct Hook {
  std::unique_ptr<VideoStream> stream = std::make_unique<VideoStream>();
  std::unique_ptr<orv::SliceContext> ctx = std::make_unique<orv::SliceContext>();
  std::unique_ptr<VideoFrame> frame = std::make_unique<VideoFrame>();
  std::vector<uint8_t> luma, chroma;
  int format;

  Hook(int chromaFormat, int structure) : format(chromaFormat) {
    const int cStride = chromaFormat == 3 ? 2 * kLumaWidth : kLumaWidth;
    const int cRows = chromaFormat == 1 ? kLumaHeight / 2 : kLumaHeight;
    luma.assign(kLumaWidth * kLumaHeight, 0xEE);
    chroma.assign(static_cast<size_t>(cStride) * cRows, 0xEE);
    frame->luma = VideoPlane{kLumaWidth, kLumaHeight, kLumaWidth, kLumaWidth * kLumaHeight, luma.data()};
    frame->chroma = VideoPlane{cStride, cRows, cStride, cStride * cRows, chroma.data()};
    stream->chromaFormat = chromaFormat;
    stream->blocksPerMacroblock = chromaFormat == 1 ? 6 : (chromaFormat == 2 ? 8 : 12);
    stream->pictureStructure = structure;
    stream->currentFrame = frame.get();
    stream->blockOrderTable = orv::BlockOrderRow(structure, chromaFormat);
    ctx->stream = stream.get();
    ctx->lumaPitch = kLumaWidth;
    ctx->chromaPitch = cStride;
  }
  int Blocks() const { return stream->blocksPerMacroblock; }
  // SetMacroblockPosition's rule.
  void Position(int column, int row) {
    const bool field = stream->pictureStructure != 3;
    ctx->lumaX = 2 * column;
    ctx->lumaY = (field ? 4 : 2) * row;
    ctx->chromaX = format == 3 ? 2 * ctx->lumaX : ctx->lumaX;
    ctx->chromaY = format == 1 ? ctx->lumaY / 2 : ctx->lumaY;
  }
};

int Level(int k) { return 10 + 17 * k; }

// Where block k of an intra macroblock lands, written from the geometry of the
// reduced picture: (plane line, byte) of its sample (r, c).
struct Place {
  bool chroma;
  int line, byte;
};
Place IntraPlace(int format, int structure, bool fieldDct, int column, int row, int k, int r, int c) {
  const bool field = structure != 3;
  const int parity = structure == 2 ? 1 : 0;
  if (k < 4) {
    const int x = 8 * column + 4 * (k & 1) + c;
    const int h = k >> 1;
    int line;
    if (field)
      line = 16 * row + parity + 2 * (4 * h + r);
    else if (fieldDct)
      line = 8 * row + h + 2 * r;
    else
      line = 8 * row + 4 * h + r;
    return {false, line, x};
  }
  const int j = k - 4;
  const int cr = j & 1;
  const int right = format == 3 ? (j >> 2) : 0;
  const int lower = format == 1 ? 0 : (j >> 1) & 1;
  const int pairs = format == 3 ? 8 : 4;
  const int x = 2 * (pairs * column + 4 * right + c) + cr;
  const int rows = format == 1 ? 4 : 8;  // chroma rows of a macroblock (of its field)
  int line;
  if (field)
    line = 2 * rows * row + parity + 2 * (4 * lower + r);
  else if (fieldDct && format != 1)
    line = rows * row + lower + 2 * r;
  else
    line = rows * row + 4 * lower + r;
  return {true, line, x};
}

TEST(HalfHooks, IntraBlocksLandWhereTheReducedPictureHasThem) {
  struct Layout {
    int structure;
    bool fieldDct;
  };
  const Layout layouts[] = {{3, false}, {3, true}, {1, false}, {2, false}};
  for (int format = 1; format <= 3; ++format) {
    for (const Layout& l : layouts) {
      // Every block's DC alone, through the low-frequency kernels or as a
      // DC-only block (every block, none, and Cb/Cr pairs split or whole).
      for (int callback = 0; callback < 2; ++callback)
      for (const uint32_t dcOnly : {0u, 0xFFF00000u, 0xAAA00000u, 0x33300000u}) {
        Hook h(format, l.structure);
        h.ctx->dcOnlyMask = dcOnly;
        const int column = 2, row = 1;
        h.Position(column, row);
        h.ctx->macroblock.dctType = l.fieldDct ? 1 : 0;
        h.ctx->macroblock.codedBlockMask = 0;  // intra: every block, coded or not
        h.ctx->macroblock.lowFrequencyMask = 0xFFF00000u;
        for (int k = 0; k < h.Blocks(); ++k) {
          // Prescaled DC 16 v; the callback record holds the true F = 8 v.
          h.ctx->macroblock.coefficients[k][0] = static_cast<int16_t>(callback ? 0 : 16 * Level(k));
          h.ctx->callbackEvent.blockCoefficients[k][0] = static_cast<int16_t>(8 * Level(k));
        }
        if (callback) h.stream->userCallback = [](UserCallbackEvent*) { return 0; };
        const std::vector<uint8_t> lumaBefore = h.luma, chromaBefore = h.chroma;
        std::vector<uint8_t> lumaWant = lumaBefore, chromaWant = chromaBefore;
        for (int k = 0; k < h.Blocks(); ++k)
          for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) {
              const Place p = IntraPlace(format, l.structure, l.fieldDct, column, row, k, r, c);
              (p.chroma ? chromaWant : lumaWant)[p.line * (p.chroma ? h.frame->chroma.stride : kLumaWidth) + p.byte] =
                  static_cast<uint8_t>(Level(k));
            }
        orv::ReconstructIntraMb_Half(h.ctx.get());
        EXPECT_EQ(h.luma, lumaWant) << "format " << format << " structure " << l.structure << " field DCT "
                                    << l.fieldDct << " callback " << callback << " DC-only " << std::hex << dcOnly;
        EXPECT_EQ(h.chroma, chromaWant) << "format " << format << " structure " << l.structure << " field DCT "
                                        << l.fieldDct << " callback " << callback << " DC-only " << std::hex
                                        << dcOnly;
      }
    }
  }
}

TEST(HalfHooks, IntraRecordsTheMacroblockOffsets) {
  Hook h(1, 3);
  h.Position(3, 2);
  orv::ReconstructIntraMb_Half(h.ctx.get());
  EXPECT_EQ(h.ctx->lumaOffset, 536);  // 4 x (32 x 4 + 6)
  EXPECT_EQ(h.ctx->chromaOffset, 4 * (32 * 2 + 6));
  // A bottom field picture: the parity line is not part of the offsets.
  Hook f(1, 2);
  f.Position(1, 1);
  orv::ReconstructIntraMb_Half(f.ctx.get());
  EXPECT_EQ(f.ctx->lumaOffset, 4 * (32 * 4 + 2));
}

TEST(HalfHooks, IntraMacroblockOutsideThePictureWritesNothing) {
  for (int format = 1; format <= 3; ++format) {
    Hook h(format, 3);
    const std::vector<uint8_t> luma = h.luma, chroma = h.chroma;
    const int positions[][2] = {{4, 0}, {0, 4}, {-1, 0}, {0, -1}, {1000000, 3}, {3, 1 << 28}};
    for (const auto& p : positions) {
      h.ctx->lumaX = 2 * p[0];
      h.ctx->lumaY = 2 * p[1];
      orv::ReconstructIntraMb_Half(h.ctx.get());
    }
    EXPECT_EQ(h.luma, luma);
    EXPECT_EQ(h.chroma, chroma);
  }
}

// Residual slot of block k (frame DCT), and the column of a field-DCT block,
// as the residual layout of frame pictures has them; field pictures use slot k.
int FrameSlot(int format, int k) {
  static const int k420[6] = {0, 2, 1, 3, 4, 5};
  static const int k422[8] = {0, 2, 1, 3, 4, 6, 5, 7};
  static const int k444[12] = {0, 2, 1, 3, 4, 8, 5, 9, 6, 10, 7, 11};
  return format == 1 ? k420[k] : (format == 2 ? k422[k] : k444[k]);
}
// Field DCT: (first slot of the column, 0 top field / 1 bottom field).
void FieldDctPlace(int format, int k, int& columnSlot, int& bottom) {
  static const int kColumn[12] = {0, 2, 0, 2, 4, 8, 4, 8, 6, 10, 6, 10};
  static const int k422Column[8] = {0, 2, 0, 2, 4, 6, 4, 6};
  static const int kBottom[12] = {0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1};
  columnSlot = format == 2 ? k422Column[k] : kColumn[k];
  bottom = kBottom[k];
}

TEST(HalfHooks, InterResidualTakesTheLayoutMotionCompensationReads) {
  struct Layout {
    int structure;
    bool fieldDct;
  };
  const Layout layouts[] = {{3, false}, {3, true}, {1, false}, {2, false}};
  std::mt19937 rng(11);
  for (int format = 1; format <= 3; ++format) {
    for (const Layout& l : layouts) {
      for (int variant = 0; variant < 4; ++variant) {
        const int callback = variant & 1;
        Hook h(format, l.structure);
        const int n = h.Blocks();
        // The stream's own order row (the blocks' places tile the slots), or
        // the same row elsewhere in memory, which the hook takes through its
        // general block loop.
        uint8_t rowCopy[orv::kBlockOrderRowLength];
        std::memcpy(rowCopy, orv::BlockOrderRow(l.structure, format), sizeof rowCopy);
        if (variant & 2) h.stream->blockOrderTable = rowCopy;
        MacroblockRecord& mb = h.ctx->macroblock;
        mb.dctType = l.fieldDct ? 1 : 0;
        const uint32_t coded = static_cast<uint32_t>(rng()) & (0xFFF00000u << (12 - n));
        mb.codedBlockMask = coded;
        mb.lowFrequencyMask = static_cast<uint32_t>(rng()) & 0xFFF00000u;
        // Blocks of a DC alone may come marked DC-only, or not.
        h.ctx->dcOnlyMask = static_cast<uint32_t>(rng()) & 0xFFF00000u;
        const bool frameDct = l.structure == 3 && l.fieldDct;
        const uint8_t* order = orv::BlockOrderRow(l.structure, format) + (frameDct ? n : 0);
        std::memset(mb.coefficients, 0, sizeof(mb.coefficients));
        for (int k = 0; k < n; ++k) {
          const int at = 64 * orv::BlockOrderSlot(order[k]) + 8 * orv::BlockOrderOdd(order[k]);
          (&mb.coefficients[0][0])[at] = static_cast<int16_t>(callback ? 0 : 16 * Level(k));
          h.ctx->callbackEvent.blockCoefficients[k][0] = static_cast<int16_t>(8 * Level(k));
        }
        if (callback) h.stream->userCallback = [](UserCallbackEvent*) { return 0; };
        for (auto& v : h.ctx->reducedResidual) v = 0x7777;

        int16_t want[192];
        for (auto& v : want) v = 0x7777;
        for (int k = 0; k < n; ++k) {
          const bool isCoded = (coded & (0x80000000u >> k)) != 0;
          const int16_t value = static_cast<int16_t>(isCoded ? Level(k) : 0);
          const bool interleaved = frameDct && (k < 4 || format != 1);
          for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) {
              int index;
              if (l.structure != 3) {
                index = 16 * k + 4 * r + c;
              } else if (interleaved) {
                int columnSlot, bottom;
                FieldDctPlace(format, k, columnSlot, bottom);
                index = 16 * columnSlot + 4 * (2 * r + bottom) + c;
              } else {
                index = 16 * FrameSlot(format, k) + 4 * r + c;
              }
              want[index] = value;
            }
        }
        orv::ComputeInterResidual_Half(h.ctx.get());
        for (int i = 0; i < 192; ++i)
          ASSERT_EQ(h.ctx->reducedResidual[i], want[i]) << "format " << format << " structure " << l.structure
                                                        << " field DCT " << l.fieldDct << " variant " << variant
                                                        << " value " << i;
      }
    }
  }
}

// The vector tables against the portable one (tests/support/reduced_idct_twins.h),
// and the processor's choice.
TEST(HalfIdct, VectorKernelsEqualTheirPortableTwins) {
  const bool avx2 = orv::BestIdctIsa() >= orv::IdctIsa::Avx2;
  EXPECT_EQ(orv::ProcessorHalfIdctKernels, avx2 ? &orv::HalfIdctKernelsAvx2() : &orv::HalfIdctKernelsSse2());
  orvtest::ExpectReducedIdctTwins(orv::HalfIdctKernelsPortable(), orv::HalfIdctKernelsSse2(), 99);
  if (!avx2) GTEST_SKIP() << "no AVX2 on this processor";
  orvtest::ExpectReducedIdctTwins(orv::HalfIdctKernelsPortable(), orv::HalfIdctKernelsAvx2(), 98);
}

// No chroma put, portable or vector, reads or writes past its own pairs.
TEST(HalfIdct, ChromaPutsStayInTheirPairs) {
  orvtest::ExpectChromaPutsStayInTheirPairs(orv::HalfIdctKernelsPortable(), 4, 6);
  orvtest::ExpectChromaPutsStayInTheirPairs(orv::HalfIdctKernelsSse2(), 4, 6);
  if (orv::BestIdctIsa() < orv::IdctIsa::Avx2) GTEST_SKIP() << "no AVX2 on this processor";
  orvtest::ExpectChromaPutsStayInTheirPairs(orv::HalfIdctKernelsAvx2(), 4, 6);
}

}  // namespace
