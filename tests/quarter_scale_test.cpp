// Quarter scale (reduce coefficient 4): reduced inverse DCTs, block drivers
// and motion compensation.
//
// The kernels are held against models written here from the definitions:
//   * the reduced transforms against an integer model of the two-pass AAN
//     flow (bit-exact, random and extreme inputs) and against a
//     double-precision model of what they approximate, the means of the four
//     4x4 regions (by field or by frame line grouping) of the exact 8x8 IDCT;
//   * every prediction function against a per-sample model of its passes
//     (frame-row weights, field-row bilinear, put / accumulate / average),
//     over every fine position, with the references, selects and second
//     field chosen at random; the whole picture is compared, so a write
//     outside the macroblock fails too;
//   * vectors far outside the reference at each edge against the same model
//     reading an edge-extended reference (a source left of a line's start,
//     which the handlers never pass on, is read as the end of the line
//     above). The planes are allocated to their exact size, so an
//     out-of-plane read fails under ASan.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "block/block_order.h"
#include "block/idct_functions.h"
#include "engine/slice_context.h"
#include "engine/video_stream.h"
#include "recon/quarter/block_drivers.h"
#include "recon/quarter/quarter_idct.h"
#include "recon/quarter/quarter_mc_components.h"
#include "recon/quarter/quarter_mc.h"
#include "recon/quarter/quarter_mc_kernels.h"
#include "recon/quarter/quarter_mc_kernels_sse2.h"
#include "support/reduced_idct_twins.h"
#include "support/reduced_world.h"

namespace {

using orv::SliceContext;

// --- Reduced inverse DCT models ----------------------------------------------

// rnd(x, n): x / 2^n, halves away from zero, in wrapping 32-bit arithmetic.
int32_t Rnd(uint32_t x, int n) {
  const int32_t s = int32_t(x);
  const uint32_t bias = (1u << (n - 1)) - (s < 0 ? 1u : 0u);
  return int32_t(x + bias) >> n;
}
uint32_t MulR(uint32_t x, int32_t k, int n) { return uint32_t(Rnd(x * uint32_t(k), n)); }

// The eight-point flow T and its four-input form T4, written from the
// definition (32-bit wrapping).
void FlowT(uint32_t (&x)[8], bool low) {
  uint32_t a0, a1, a2, a3;
  if (low) {
    a0 = x[0];
    a1 = x[0];
    a3 = x[2];
    a2 = MulR(x[2], 27146, 16);
  } else {
    a0 = x[0] + x[4];
    a1 = x[0] - x[4];
    a3 = x[2] + x[6];
    a2 = MulR(x[2] - x[6], 23170, 14) - a3;
  }
  const uint32_t e0 = a0 + a3, e3 = a0 - a3, e1 = a1 + a2, e2 = a1 - a2;
  const uint32_t x5 = low ? 0 : x[5], x7 = low ? 0 : x[7];
  const uint32_t z13 = x5 + x[3], z10 = x5 - x[3], z11 = x[1] + x7, z12 = x[1] - x7;
  const uint32_t b7 = z11 + z13, b11 = MulR(z11 - z13, 23170, 14), z5 = MulR(z10 + z12, 30274, 14);
  const uint32_t b10 = MulR(z12, 17734, 14) - z5, b12 = MulR(z10, -21407, 13) + z5;
  const uint32_t b6 = b12 - b7, b5 = b11 - b6, b4 = b10 + b5;
  x[0] = e0 + b7, x[7] = e0 - b7, x[1] = e1 + b6, x[6] = e1 - b6;
  x[2] = e2 + b5, x[5] = e2 - b5, x[4] = e3 + b4, x[3] = e3 - b4;
}

// The quarter kernel: out[r][c] before the clamp or the 16-bit store.
void ModelQuarter(const int16_t* in, int groupStride, bool fieldRows, bool low, int32_t (&out)[2][2]) {
  const int size = low ? 4 : 8;
  uint32_t w[2][8] = {};
  for (int u = 0; u < size; ++u) {
    uint32_t x[8] = {};
    for (int v = 0; v < size; ++v) x[v] = uint32_t(int32_t(in[u * groupStride + v])) * 2u;
    FlowT(x, low);
    const int g[2][4] = {{0, 2, 4, 6}, {1, 3, 5, 7}};
    const int f[2][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}};
    for (int r = 0; r < 2; ++r) {
      const int* idx = fieldRows ? f[r] : g[r];
      w[r][u] = uint32_t(int32_t(x[idx[0]] + x[idx[1]] + x[idx[2]] + x[idx[3]] + 2u) >> 2);
    }
  }
  for (int r = 0; r < 2; ++r) {
    uint32_t x[8] = {};
    for (int u = 0; u < size; ++u) x[u] = w[r][u];
    FlowT(x, low);
    out[r][0] = (Rnd(x[0] + x[1] + x[2] + x[3], 5) + 2) >> 2;
    out[r][1] = (Rnd(x[4] + x[5] + x[6] + x[7], 5) + 2) >> 2;
  }
}

uint8_t Clamp(int v) { return uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// The exact IDCT of the block the prescaled values stand for, reduced to the
// means of its four regions.
void ExactQuarter(const int16_t* in, bool fieldRows, double (&out)[2][2]) {
  auto a = [](int k) { return k == 0 ? 1.0 : std::sqrt(2.0) * std::cos(k * M_PI / 16); };
  double pix[8][8] = {};
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      double s = 0;
      for (int u = 0; u < 8; ++u)
        for (int v = 0; v < 8; ++v) {
          const double f = in[8 * u + v] / (2.0 * a(u) * a(v));
          const double cu = u == 0 ? std::sqrt(0.5) : 1.0, cv = v == 0 ? std::sqrt(0.5) : 1.0;
          s += cu * cv * f * std::cos((2 * x + 1) * u * M_PI / 16) * std::cos((2 * y + 1) * v * M_PI / 16);
        }
      pix[y][x] = s / 4;
    }
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c) {
      double s = 0;
      for (int i = 0; i < 4; ++i)
        for (int x = 4 * c; x < 4 * c + 4; ++x) s += pix[fieldRows ? 4 * r + i : 2 * i + r][x];
      out[r][c] = s / 16;
    }
}

struct KernelCase {
  bool low, fieldRows;
};
const KernelCase kKernelCases[] = {{false, false}, {true, false}, {false, true}, {true, true}};

TEST(QuarterIdct, KernelsMatchTheFlowModelBitExactly) {
  std::mt19937 rng(7);
  for (int trial = 0; trial < 3000; ++trial) {
    alignas(16) int16_t block[128];
    // Small, large and extreme values (the arithmetic wraps; no UB).
    const int range = trial % 3 == 0 ? 64 : (trial % 3 == 1 ? 2048 : 32768);
    for (int16_t& v : block) v = int16_t(int(rng() % (2 * range)) - range);
    for (int kc = 0; kc < 4; ++kc) {
      const KernelCase k = kKernelCases[kc];
      int32_t want[2][2], wantInterleaved[2][2];
      ModelQuarter(block, 8, k.fieldRows, k.low, want);
      ModelQuarter(block, 16, k.fieldRows, k.low, wantInterleaved);
      const int index = (k.low ? 1 : 0) + (k.fieldRows ? 2 : 0);
      uint8_t luma[2][4], chroma[2][4];
      std::memset(luma, 0xAA, sizeof luma);
      std::memset(chroma, 0xAA, sizeof chroma);
      orv::QuarterIntraKernels[index](block, &luma[0][0], 4);
      orv::QuarterIntraKernels[index + 4](block, &chroma[0][0], 4);
      int16_t res[8], resI[8];
      for (int16_t& v : res) v = 0x5555;
      for (int16_t& v : resI) v = 0x5555;
      orv::QuarterInterKernels[index](reinterpret_cast<uintptr_t>(block), res);
      orv::QuarterInterKernels[index](reinterpret_cast<uintptr_t>(block) | 1, resI);
      for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c) {
          ASSERT_EQ(luma[r][c], Clamp(want[r][c])) << kc;
          ASSERT_EQ(chroma[r][2 * c], Clamp(want[r][c])) << kc;
          ASSERT_EQ(res[2 * r + c], int16_t(want[r][c])) << kc;
          ASSERT_EQ(resI[4 * r + c], int16_t(wantInterleaved[r][c])) << kc;
        }
      // Nothing else is written: the other chroma component, the residual
      // values between and after the interleaved rows.
      for (int r = 0; r < 2; ++r) EXPECT_TRUE(luma[r][2] == 0xAA && chroma[r][1] == 0xAA && chroma[r][3] == 0xAA);
      EXPECT_TRUE(res[4] == 0x5555 && resI[2] == 0x5555 && resI[3] == 0x5555 && resI[6] == 0x5555);
    }
  }
}

TEST(QuarterIdct, KernelsApproximateTheMeansOfTheExactTransform) {
  // Prescaled blocks as a parser leaves them: F x 2 a(u) a(v), moderate F,
  // non-zero only where the low kernels read when the block is low.
  std::mt19937 rng(11);
  auto a = [](int k) { return k == 0 ? 1.0 : std::sqrt(2.0) * std::cos(k * M_PI / 16); };
  double worst = 0;
  for (int trial = 0; trial < 400; ++trial) {
    const bool low = trial & 1;
    int16_t block[64] = {};
    for (int u = 0; u < 8; ++u)
      for (int v = 0; v < 8; ++v) {
        if (low && (u > 3 || v > 3)) continue;
        const int f = (u == 0 && v == 0) ? int(rng() % 2048) : int(rng() % 81) - 40;
        block[8 * u + v] = int16_t(std::lround(f * 2 * a(u) * a(v)));
      }
    for (bool fieldRows : {false, true}) {
      double exact[2][2];
      ExactQuarter(block, fieldRows, exact);
      int16_t res[4];
      orv::QuarterInterKernels[(low ? 1 : 0) + (fieldRows ? 2 : 0)](reinterpret_cast<uintptr_t>(block), res);
      for (int i = 0; i < 4; ++i) worst = std::max(worst, std::fabs(res[i] - exact[i / 2][i % 2]));
    }
  }
  // Fixed-point roundings of two passes and two averaging steps.
  EXPECT_LT(worst, 1.5);
}

TEST(QuarterIdct, DefinedExamples) {
  struct Case {
    std::vector<std::pair<int, int>> values;  // (index, value)
    int kernel;                               // put table index
    int want[2][2];
  };
  const Case cases[] = {
      {{{0, 2048}}, 0, {{128, 128}, {128, 128}}},
      {{{0, 2048}}, 3, {{128, 128}, {128, 128}}},
      {{{0, 2048}}, 6, {{128, 128}, {128, 128}}},
      {{{0, 16 * 255}}, 2, {{255, 255}, {255, 255}}},
      {{{0, -500}}, 1, {{0, 0}, {0, 0}}},
      {{{0, 2048}, {1, 400}}, 0, {{131, 131}, {125, 125}}},
      {{{0, 2048}, {1, 400}}, 2, {{144, 144}, {112, 112}}},
      {{{56, 200}}, 0, {{0, 8}, {0, 8}}},
      // The low kernel never reads u >= 4 or v >= 4.
      {{{0, 2048}, {4, 999}, {32, -999}, {63, 5000}}, 1, {{128, 128}, {128, 128}}},
  };
  for (const Case& c : cases) {
    int16_t block[64] = {};
    for (auto [i, v] : c.values) block[i] = int16_t(v);
    uint8_t out[2][4] = {};
    orv::QuarterIntraKernels[c.kernel](block, &out[0][0], 4);
    const int step = c.kernel >= 4 ? 2 : 1;
    for (int r = 0; r < 2; ++r)
      for (int x = 0; x < 2; ++x) EXPECT_EQ(out[r][step * x], c.want[r][x]) << "kernel " << c.kernel;
  }
  int16_t block[64] = {};
  block[56] = 200;
  int16_t res[4];
  orv::QuarterInterKernels[0](reinterpret_cast<uintptr_t>(block), res);
  EXPECT_EQ(std::vector<int16_t>(res, res + 4), (std::vector<int16_t>{-8, 8, -8, 8}));
}

// --- Pictures and contexts ---------------------------------------------------

// The quarter scale's residual is the reduced one.
struct World : orvtest::ReducedWorld {
  World(int w, int h, int chromaFormat) : ReducedWorld(w, h, chromaFormat) { ctx->residual = ctx->reducedResidual; }
};

// --- Block drivers -------------------------------------------------------------

TEST(QuarterBlockDrivers, IntraBlocksLandWhereTheFieldStructureSays) {
  // Block k's DC alone, 2048 + 64 k, so every block writes a value of its own
  // (128 + 4 k) and the written places can be read back.
  struct Case {
    int structure, dctType, chromaFormat, lumaX, lumaY;
    int block;
    int rows[2], column;  // plane rows and first byte written
    bool chroma;
  };
  const Case cases[] = {
      {3, 0, 1, 2, 2, 2, {6, 7}, 4, false},   // frame DCT: rows 6 and 7, columns 4 and 5
      {3, 1, 1, 2, 2, 2, {5, 7}, 4, false},   // field DCT: rows 5 and 7
      {2, 0, 1, 0, 4, 0, {9, 11}, 0, false},  // bottom field: rows 9 and 11
      {1, 0, 1, 2, 4, 3, {12, 14}, 6, false},
      {3, 1, 1, 2, 2, 4, {2, 3}, 4, true},    // 4:2:0 chroma stays frame-row at normal pitch
      {3, 1, 1, 2, 2, 5, {2, 3}, 5, true},    // Cr on the odd byte
      {3, 1, 2, 0, 2, 6, {5, 7}, 0, true},    // 4:2:2 field DCT: lower Cb block on the odd rows
      {3, 0, 3, 2, 2, 8, {4, 5}, 12, true},   // 4:4:4 right-hand Cb block
      {2, 0, 3, 0, 4, 7, {13, 15}, 1, true},  // 4:4:4 bottom field, Cr lower-left
  };
  // Through the full kernels or as DC-only blocks (every block, and Cb/Cr
  // pairs split or whole).
  for (const uint32_t dcOnly : {0u, 0xFFF00000u, 0xAAA00000u, 0x33300000u})
  for (const Case& c : cases) {
    World w(16, 16, c.chromaFormat);
    w.SetPicture(c.structure, 1, false);
    w.ctx->dcOnlyMask = dcOnly;
    std::fill(w.cur.luma.begin(), w.cur.luma.end(), 0);
    std::fill(w.cur.chroma.begin(), w.cur.chroma.end(), 0);
    MacroblockRecord& mb = w.ctx->macroblock;
    mb.dctType = uint8_t(c.dctType);
    for (int k = 0; k < 12; ++k) mb.coefficients[k][0] = int16_t(2048 + 64 * k);
    w.ctx->lumaX = c.lumaX;
    w.ctx->lumaY = c.lumaY;
    orv::ReconstructIntraMb_Quarter(w.ctx.get());
    const std::vector<uint8_t>& plane = c.chroma ? w.cur.chroma : w.cur.luma;
    const int stride = c.chroma ? w.cur.frame->chroma.stride : w.cur.frame->luma.stride;
    const int step = c.chroma ? 2 : 1;
    const uint8_t want = uint8_t(128 + 4 * c.block);
    int hits = 0;
    for (size_t i = 0; i < plane.size(); ++i) hits += plane[i] == want;
    for (int r : c.rows)
      for (int x = 0; x < 2; ++x)
        EXPECT_EQ(plane[r * stride + c.column + step * x], want) << "block " << c.block << " DC-only " << dcOnly;
    EXPECT_EQ(hits, 4) << "block " << c.block << " writes only its own four samples, DC-only " << dcOnly;
  }
}

TEST(QuarterBlockDrivers, IntraMacroblockOutsideThePictureWritesNothing) {
  World w(16, 16, 3);
  w.SetPicture(1, 1, false);
  std::vector<uint8_t> before = w.cur.luma;
  for (auto [x, y] : {std::pair{8, 0}, {0, 6}, {-2, 0}, {0, -4}, {1 << 28, 1 << 28}}) {
    w.ctx->lumaX = x;
    w.ctx->lumaY = y;
    orv::ReconstructIntraMb_Quarter(w.ctx.get());
  }
  EXPECT_EQ(w.cur.luma, before);
}

TEST(QuarterBlockDrivers, InterResidualPlacesBlocksInReducedRowOrder) {
  // One coded block at a time with DC 2048 + 64 k (residual 128 + 4 k);
  // every other value must be zero, the block's own four where its
  // block-order entry and DCT type put them.
  struct Case {
    int structure, dctType, chromaFormat, block;
    int values[4];
  };
  const Case cases[] = {
      {3, 0, 1, 2, {4, 5, 6, 7}},      // left column, lower slot
      {3, 1, 1, 2, {2, 3, 6, 7}},      // field DCT: bottom-field rows 1 and 3
      {3, 1, 1, 0, {0, 1, 4, 5}},      // top-field rows 0 and 2
      {3, 1, 1, 4, {16, 17, 18, 19}},  // 4:2:0 chroma: no interleave
      {3, 1, 2, 7, {26, 27, 30, 31}},  // 4:2:2 Cr lower (field DCT)
      {3, 0, 3, 9, {40, 41, 42, 43}},  // 4:4:4 Cr top-right: slot 10
      {1, 0, 2, 6, {24, 25, 26, 27}},  // field pictures keep bitstream order
  };
  // The stream's own order row (the blocks' places tile the slots), and the
  // same row elsewhere in memory, which the driver takes through its general
  // block loop; the block through the full kernels and marked DC-only.
  for (int copy = 0; copy < 2; ++copy)
  for (const uint32_t dcOnly : {0u, 0xFFF00000u})
  for (const Case& c : cases) {
    World w(16, 16, c.chromaFormat);
    w.SetPicture(c.structure, 2, false);
    w.ctx->dcOnlyMask = dcOnly;
    uint8_t rowCopy[orv::kBlockOrderRowLength];
    std::memcpy(rowCopy, orv::BlockOrderRow(c.structure, c.chromaFormat), sizeof rowCopy);
    w.stream->blockOrderTable = copy ? rowCopy : orv::BlockOrderRow(c.structure, c.chromaFormat);
    for (int16_t& v : w.ctx->reducedResidual) v = 0x4444;
    MacroblockRecord& mb = w.ctx->macroblock;
    mb.dctType = uint8_t(c.dctType);
    mb.codedBlockMask = 0x80000000u >> c.block;
    std::memset(mb.coefficients, 0, sizeof mb.coefficients);
    // Where the parser puts the block (slot, odd row, interleave).
    const int n = w.stream->blocksPerMacroblock;
    const uint8_t t = w.stream->blockOrderTable[(c.structure == 3 && c.dctType ? n : 0) + c.block];
    (&mb.coefficients[0][0])[64 * (t >> 4) + ((t & 2) ? 8 : 0)] = int16_t(2048 + 64 * c.block);
    orv::ComputeInterResidual_Quarter(w.ctx.get());
    for (int i = 0; i < 4 * n; ++i) {
      const bool own = std::count(c.values, c.values + 4, i) != 0;
      EXPECT_EQ(w.ctx->reducedResidual[i], own ? 128 + 4 * c.block : 0)
          << "block " << c.block << " value " << i << " copy " << copy;
    }
    // Past the macroblock's slots nothing is written.
    for (int i = 4 * n; i < 4 * orv::kMaxBlocksPerMacroblock; ++i) EXPECT_EQ(w.ctx->reducedResidual[i], 0x4444) << i;
  }
}

// The low-frequency flag of a block chooses the kernel that reads only the
// block's low frequencies: with the flag set a block holding a high
// coefficient as well gives what the low coefficients alone give, with it
// clear the high coefficient counts. Both drivers, every block of a 4:2:0
// macroblock.
TEST(QuarterBlockDrivers, LowFrequencyFlagChoosesTheKernel) {
  struct Run {
    std::vector<int16_t> residual;
    std::vector<uint8_t> luma, chroma;
  };
  auto run = [](bool high, uint32_t lowMask) {
    World w(16, 16, 1);
    w.SetPicture(3, 2, false);
    w.stream->blockOrderTable = orv::BlockOrderRow(3, 1);
    MacroblockRecord& mb = w.ctx->macroblock;
    std::memset(mb.coefficients, 0, sizeof mb.coefficients);
    for (int k = 0; k < 6; ++k) {
      mb.coefficients[k][0] = int16_t(600 + 40 * k);
      mb.coefficients[k][1] = int16_t(-300);
      mb.coefficients[k][8] = int16_t(200);
      if (high) mb.coefficients[k][63] = int16_t(1500);
    }
    mb.codedBlockMask = 0xFC000000u;
    mb.lowFrequencyMask = lowMask;
    orv::ComputeInterResidual_Quarter(w.ctx.get());
    orv::ReconstructIntraMb_Quarter(w.ctx.get());
    return Run{std::vector<int16_t>(w.ctx->reducedResidual, w.ctx->reducedResidual + 24), w.cur.luma, w.cur.chroma};
  };
  const Run low = run(false, 0);
  const Run flagged = run(true, 0xFC000000u);
  EXPECT_EQ(flagged.residual, low.residual);
  EXPECT_EQ(flagged.luma, low.luma);
  EXPECT_EQ(flagged.chroma, low.chroma);
  const Run unflagged = run(true, 0);
  EXPECT_NE(unflagged.residual, low.residual);
  EXPECT_NE(unflagged.luma, low.luma);
  // One block flagged: some residual values (its own) follow the low
  // coefficients, the others (the other blocks') the whole blocks.
  for (int k = 0; k < 6; ++k) {
    SCOPED_TRACE(k);
    const Run one = run(true, 0x80000000u >> k);
    int same = 0, differ = 0;
    for (int i = 0; i < 24; ++i) {
      const size_t j = size_t(i);
      same += one.residual[j] == low.residual[j] && one.residual[j] != unflagged.residual[j];
      differ += one.residual[j] == unflagged.residual[j] && one.residual[j] != low.residual[j];
    }
    EXPECT_GT(same, 0);
    EXPECT_GT(differ, 0);
  }
}

TEST(QuarterBlockDrivers, CallbackPathReconstructsFromTheReportedCoefficients) {
  // With a callback the reporting parser leaves true coefficients in the
  // event record and nothing in the macroblock's area; both drivers must use
  // the reported ones (a flat block of F = 256 is 128 per sample, by the
  // residual path and the intra path alike).
  World w(16, 16, 1);
  w.SetPicture(3, 2, false);
  w.stream->userCallback = [](UserCallbackEvent*) { return 0; };
  w.stream->blockOrderTable = orv::BlockOrderRow(3, 1);
  MacroblockRecord& mb = w.ctx->macroblock;
  std::memset(mb.coefficients, 0, sizeof mb.coefficients);
  for (int k = 0; k < 6; ++k) w.ctx->callbackEvent.blockCoefficients[k][0] = 1024;
  mb.codedBlockMask = 0xFC000000u;
  for (int16_t& v : w.ctx->reducedResidual) v = 0x4444;
  orv::ComputeInterResidual_Quarter(w.ctx.get());
  for (int i = 0; i < 24; ++i) EXPECT_EQ(w.ctx->reducedResidual[i], 128) << i;
  orv::ReconstructIntraMb_Quarter(w.ctx.get());
  for (int r = 0; r < 4; ++r)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(w.cur.luma[r * 16 + x], 128);
}

// --- Motion-compensation model -----------------------------------------------

const int32_t kTop[16][4] = {{8, 0, 0, 0}, {4, 4, 0, 0}, {0, 8, 0, 0}, {3, 4, 1, 0}, {6, 0, 2, 0}, {3, 3, 1, 1},
                             {0, 6, 0, 2}, {2, 3, 2, 1}, {4, 0, 4, 0}, {2, 2, 2, 2}, {0, 4, 0, 4}, {1, 2, 3, 2},
                             {2, 0, 6, 0}, {1, 1, 3, 3}, {0, 2, 0, 6}, {0, 1, 4, 3}};
const int32_t kBottom[16][4] = {{0, 8, 0, 0}, {3, 4, 1, 0}, {6, 0, 2, 0}, {3, 3, 1, 1}, {0, 6, 0, 2}, {2, 3, 2, 1},
                                {4, 0, 4, 0}, {2, 2, 2, 2}, {0, 4, 0, 4}, {1, 2, 3, 2}, {2, 0, 6, 0}, {1, 1, 3, 3},
                                {0, 2, 0, 6}, {0, 1, 4, 3}, {0, 0, 8, 0}, {0, 0, 4, 4}};

using orvtest::ModelPlane;

enum Op { kPut, kAcc, kAvg };
enum Ref { kF, kB, kCur, kOppositeDual, kForwardRule };

struct Component {
  bool chroma;
  int cols, frameRows, fieldRows;
  // residual index of (r, c, q): frame, one field of a frame macroblock, field pictures
  std::function<int(int, int, int)> frame, frameField, field;
};

const Component kLuma{false,
                      4,
                      4,
                      4,
                      [](int r, int c, int) { return 8 * (c >> 1) + 2 * r + (c & 1); },
                      [](int o, int c, int) { return 8 * (c >> 1) + 4 * o + (c & 1); },
                      [](int r, int c, int) { return 4 * (2 * (r >= 2) + (c >= 2)) + 2 * (r % 2) + (c % 2); }};
const Component k444{true,
                     4,
                     4,
                     4,
                     [](int r, int c, int q) { return 16 + 16 * q + 8 * (c >> 1) + 2 * r + (c & 1); },
                     [](int o, int c, int q) { return 16 + 16 * q + 8 * (c >> 1) + 4 * o + (c & 1); },
                     [](int r, int c, int q) {
                       const int block = 4 + q + 2 * (r >= 2) + 4 * (c >= 2);
                       return 4 * block + 2 * (r % 2) + (c % 2);
                     }};
const Component k422{true,
                     2,
                     4,
                     4,
                     [](int r, int c, int q) { return 16 + 8 * q + 2 * r + (c & 1); },
                     [](int o, int c, int q) { return 16 + 8 * q + 4 * o + (c & 1); },
                     [](int r, int c, int q) { return 4 * (4 + q + 2 * (r >= 2)) + 2 * (r % 2) + c; }};
const Component k420{true,
                     2,
                     2,
                     2,
                     [](int r, int c, int q) { return 16 + 4 * q + 2 * r + c; },
                     [](int, int c, int q) { return 16 + 4 * q + c; },
                     [](int r, int c, int q) { return 4 * (4 + q) + 2 * r + c; }};

// One pass of a model prediction, in coordinates.
struct ModelPass {
  Op op;
  bool frameRows;
  Ref ref;
  int vector;    // which (offset, fine) pair
  int select;    // added source line
  int outField;  // frame pictures, field passes: 0 top, 1 bottom; else 0
  int rowBegin, rows;
};

struct Scene {
  const Component* comp;
  int dstLine, dstByte;        // the macroblock in the current plane
  int srcLine[4], srcByte[4];  // per vector, before the fine parts
  int32_t fine[8];
  bool fieldPicture;
};

void RunModel(const Scene& s, const std::vector<ModelPass>& passes, const World& w, std::vector<uint8_t>& dst,
              int16_t* res) {
  const Component& k = *s.comp;
  const int unit = k.chroma ? 2 : 1, comps = k.chroma ? 2 : 1;
  for (const ModelPass& p : passes) {
    const orvtest::ExactPicture& pic = p.ref == kF ? w.fwd : p.ref == kB ? w.bwd : w.cur;
    const VideoPlane& vp = k.chroma ? pic.frame->chroma : pic.frame->luma;
    // The current picture is read as it stands before the pass (the model
    // never predicts a macroblock from its own rows).
    const std::vector<uint8_t> snapshot = k.chroma ? pic.chroma : pic.luma;
    const ModelPlane plane{&snapshot, vp.stride, vp.size / vp.stride, unit};
    const int32_t* f = s.fine + 2 * p.vector;
    const int fx = f[0] & 7, fy = f[1];
    int line0 = s.srcLine[p.vector] + p.select;
    int byte0 = s.srcByte[p.vector] + (f[0] >> 3) * unit;
    // The prediction knows its source only as a byte offset, read as
    // (offset / stride, offset % stride): a source left of a line's start is
    // the end of the line above (the handlers keep blocks inside the lines).
    if (byte0 < 0) {
      const int lines = (byte0 - vp.stride + 1) / vp.stride;
      line0 += lines;
      byte0 -= lines * vp.stride;
    }
    const int dstStep = (s.fieldPicture || !p.frameRows) ? 2 : 1;
    for (int r = p.rowBegin; r < p.rowBegin + p.rows; ++r)
      for (int c = 0; c < k.cols; ++c)
        for (int q = 0; q < comps; ++q) {
          const int b = byte0 + unit * c + q;
          int pred;
          if (p.frameRows) {
            const int32_t* wgt = (r & 1) ? kBottom[fy] : kTop[fy];
            int sum = 0;
            for (int i = 0; i < 4; ++i) {
              const int line = line0 + 2 * (r >> 1) + i;
              sum += wgt[i] * ((8 - fx) * plane.At(line, b) + fx * plane.At(line, b + unit));
            }
            pred = (sum + 32) >> 6;
          } else {
            const int la = line0 + 2 * r, lc = la + 2;
            pred = ((8 - fx) * (8 - fy) * plane.At(la, b, true, line0) +
                    fx * (8 - fy) * plane.At(la, b + unit, true, line0) + (8 - fx) * fy * plane.At(lc, b, true, line0) +
                    fx * fy * plane.At(lc, b + unit, true, line0) + 32) >>
                   6;
          }
          int ri;
          if (s.fieldPicture)
            ri = k.field(r, c, q);
          else if (p.frameRows)
            ri = k.frame(r, c, q);
          else
            ri = k.frameField(r, c, q) + 2 * p.outField;
          const int stride = k.chroma ? w.cur.frame->chroma.stride : w.cur.frame->luma.stride;
          uint8_t& d = dst[size_t(s.dstLine + p.outField + dstStep * r) * stride + s.dstByte + unit * c + q];
          if (p.op == kPut)
            d = Clamp(pred + res[ri]);
          else if (p.op == kAcc)
            res[ri] = int16_t(2 * res[ri] + pred);
          else
            d = Clamp((res[ri] + pred) >> 1);
        }
  }
}

// --- Prediction kinds ----------------------------------------------------------

using Single = void (*)(SliceContext*, int32_t, int32_t, const int32_t*);
using Multi = void (*)(SliceContext*, const int32_t*, int32_t, const int32_t*);
using Block = void (*)(SliceContext*, int32_t);

struct Kind {
  const char* name;
  bool fieldPicture;
  int vectors;       // 0: skipped copy / zero vector
  Single single[4];  // per component: luma, 444, 422, 420
  Multi multi[4];
  Block block[4];
  bool copy;
  // The passes for a picture state: (selects [r][s], parity, P picture, second field).
  std::function<std::vector<ModelPass>(const Component&, const uint8_t (*sel)[2], int parity, bool p, bool second)>
      passes;
};

#define ORV_Q4(prefix, suffix) \
  { prefix##Luma##suffix, prefix##Chroma444##suffix, prefix##Chroma422##suffix, prefix##Chroma420##suffix }
#define ORV_NONE_S \
  { nullptr, nullptr, nullptr, nullptr }

using namespace orv;  // the entry points

std::vector<Kind> Kinds() {
  auto frameAll = [](Op op, Ref ref, int v) { return ModelPass{op, true, ref, v, 0, 0, 0, 0}; };
  auto ff = [](Op op, Ref ref, int v, int sel, int field, const Component& k) {
    return ModelPass{op, false, ref, v, sel, field, 0, k.frameRows / 2};
  };
  auto fp = [](Op op, Ref ref, int v, int sel, int begin, int rows) {
    return ModelPass{op, false, ref, v, sel, 0, begin, rows};
  };
  std::vector<Kind> kinds;
  kinds.push_back({"FrameFwd", false, 1, ORV_Q4(Predict, FrameFwd_Quarter), ORV_NONE_S, ORV_NONE_S, false,
                   [=](const Component& k, auto, int, bool, bool) {
                     auto p = frameAll(kPut, kF, 0);
                     p.rows = k.frameRows;
                     return std::vector<ModelPass>{p};
                   }});
  kinds.push_back({"FrameBwd", false, 1, ORV_Q4(Predict, FrameBwd_Quarter), ORV_NONE_S, ORV_NONE_S, false,
                   [=](const Component& k, auto, int, bool, bool) {
                     auto p = frameAll(kPut, kB, 0);
                     p.rows = k.frameRows;
                     return std::vector<ModelPass>{p};
                   }});
  kinds.push_back({"FrameBidir", false, 2, ORV_NONE_S, ORV_Q4(Predict, FrameBidir_Quarter), ORV_NONE_S, false,
                   [=](const Component& k, auto, int, bool, bool) {
                     auto a = frameAll(kAcc, kF, 0), b = frameAll(kAvg, kB, 1);
                     a.rows = b.rows = k.frameRows;
                     return std::vector<ModelPass>{a, b};
                   }});
  kinds.push_back({"FrameFieldFwd", false, 2, ORV_NONE_S, ORV_Q4(Predict, FrameFieldFwd_Quarter), ORV_NONE_S, false,
                   [=](const Component& k, const uint8_t(*s)[2], int, bool, bool) {
                     return std::vector<ModelPass>{ff(kPut, kF, 0, s[0][0], 0, k), ff(kPut, kF, 1, s[1][0], 1, k)};
                   }});
  kinds.push_back({"FrameFieldBwd", false, 2, ORV_NONE_S, ORV_Q4(Predict, FrameFieldBwd_Quarter), ORV_NONE_S, false,
                   [=](const Component& k, const uint8_t(*s)[2], int, bool, bool) {
                     return std::vector<ModelPass>{ff(kPut, kB, 0, s[0][1], 0, k), ff(kPut, kB, 1, s[1][1], 1, k)};
                   }});
  kinds.push_back({"FrameFieldBidir", false, 4, ORV_NONE_S, ORV_Q4(Predict, FrameFieldBidir_Quarter), ORV_NONE_S, false,
                   [=](const Component& k, const uint8_t(*s)[2], int, bool, bool) {
                     return std::vector<ModelPass>{ff(kAcc, kF, 0, s[0][0], 0, k), ff(kAvg, kB, 1, s[0][1], 0, k),
                                                   ff(kAcc, kF, 2, s[1][0], 1, k), ff(kAvg, kB, 3, s[1][1], 1, k)};
                   }});
  kinds.push_back({"FrameDualPrime", false, 4, ORV_NONE_S, ORV_Q4(Predict, FrameDualPrime_Quarter), ORV_NONE_S, false,
                   [=](const Component& k, auto, int, bool, bool) {
                     return std::vector<ModelPass>{ff(kAcc, kF, 0, 0, 0, k), ff(kAvg, kF, 1, 1, 0, k),
                                                   ff(kAcc, kF, 2, 1, 1, k), ff(kAvg, kF, 3, 0, 1, k)};
                   }});
  kinds.push_back(
      {"CopySkippedFrame", false, 0, ORV_NONE_S, ORV_NONE_S, ORV_Q4(CopySkipped, Frame_Quarter), true, nullptr});
  kinds.push_back({"AddZeroMvFrame", false, 0, ORV_NONE_S, ORV_NONE_S, ORV_Q4(AddZeroMv, Frame_Quarter), false,
                   [=](const Component& k, auto, int, bool, bool) {
                     auto p = frameAll(kPut, kF, 0);
                     p.rows = k.frameRows;
                     return std::vector<ModelPass>{p};
                   }});
  kinds.push_back({"FieldFwd", true, 1, ORV_Q4(Predict, FieldFwd_Quarter), ORV_NONE_S, ORV_NONE_S, false,
                   [=](const Component& k, const uint8_t(*s)[2], int, bool, bool) {
                     return std::vector<ModelPass>{fp(kPut, kF, 0, s[0][0], 0, k.fieldRows)};
                   }});
  kinds.push_back({"FieldFromCurrentFrame", true, 1, ORV_Q4(Predict, FieldFromCurrentFrame_Quarter), ORV_NONE_S,
                   ORV_NONE_S, false, [=](const Component& k, const uint8_t(*s)[2], int, bool, bool) {
                     return std::vector<ModelPass>{fp(kPut, kCur, 0, s[0][0], 0, k.fieldRows)};
                   }});
  kinds.push_back({"FieldBwd", true, 1, ORV_Q4(Predict, FieldBwd_Quarter), ORV_NONE_S, ORV_NONE_S, false,
                   [=](const Component& k, const uint8_t(*s)[2], int, bool, bool) {
                     return std::vector<ModelPass>{fp(kPut, kB, 0, s[0][1], 0, k.fieldRows)};
                   }});
  kinds.push_back({"FieldBidir", true, 2, ORV_NONE_S, ORV_Q4(Predict, FieldBidir_Quarter), ORV_NONE_S, false,
                   [=](const Component& k, const uint8_t(*s)[2], int, bool, bool) {
                     return std::vector<ModelPass>{fp(kAcc, kF, 0, s[0][0], 0, k.fieldRows),
                                                   fp(kAvg, kB, 1, s[0][1], 0, k.fieldRows)};
                   }});
  kinds.push_back({"Field16x8Fwd", true, 2, ORV_NONE_S, ORV_Q4(Predict, Field16x8Fwd_Quarter), ORV_NONE_S, false,
                   [=](const Component& k, const uint8_t(*s)[2], int parity, bool p, bool second) {
                     const int h = k.fieldRows / 2;
                     auto ref = [&](int sel) { return p && second && sel != parity ? kCur : kF; };
                     return std::vector<ModelPass>{fp(kPut, ref(s[0][0]), 0, s[0][0], 0, h),
                                                   fp(kPut, ref(s[1][0]), 1, s[1][0], h, h)};
                   }});
  kinds.push_back({"Field16x8Bwd", true, 2, ORV_NONE_S, ORV_Q4(Predict, Field16x8Bwd_Quarter), ORV_NONE_S, false,
                   [=](const Component& k, const uint8_t(*s)[2], int, bool, bool) {
                     const int h = k.fieldRows / 2;
                     return std::vector<ModelPass>{fp(kPut, kB, 0, s[0][1], 0, h), fp(kPut, kB, 1, s[1][1], h, h)};
                   }});
  kinds.push_back({"Field16x8Bidir", true, 4, ORV_NONE_S, ORV_Q4(Predict, Field16x8Bidir_Quarter), ORV_NONE_S, false,
                   [=](const Component& k, const uint8_t(*s)[2], int, bool, bool) {
                     const int h = k.fieldRows / 2;
                     return std::vector<ModelPass>{fp(kAcc, kF, 0, s[0][0], 0, h), fp(kAvg, kB, 1, s[0][1], 0, h),
                                                   fp(kAcc, kF, 2, s[1][0], h, h), fp(kAvg, kB, 3, s[1][1], h, h)};
                   }});
  kinds.push_back({"FieldDualPrime", true, 2, ORV_NONE_S, ORV_Q4(Predict, FieldDualPrime_Quarter), ORV_NONE_S, false,
                   [=](const Component& k, auto, int parity, bool, bool second) {
                     return std::vector<ModelPass>{fp(kAcc, kF, 0, parity, 0, k.fieldRows),
                                                   fp(kAvg, second ? kCur : kF, 1, 1 - parity, 0, k.fieldRows)};
                   }});
  kinds.push_back(
      {"CopySkippedField", true, 0, ORV_NONE_S, ORV_NONE_S, ORV_Q4(CopySkipped, Field_Quarter), true, nullptr});
  kinds.push_back({"AddZeroMvField", true, 0, ORV_NONE_S, ORV_NONE_S, ORV_Q4(AddZeroMv, Field_Quarter), false,
                   [=](const Component& k, auto, int, bool, bool) {
                     return std::vector<ModelPass>{fp(kPut, kF, 0, 0, 0, k.fieldRows)};
                   }});
  return kinds;
}

const Component* const kComponents[4] = {&kLuma, &k444, &k422, &k420};
const int kFormatOf[4] = {1, 3, 2, 1};

// Runs one prediction call and its model; vectors displaced by `reach`
// planes' worth in the given direction go far outside the reference.
void CheckOne(const Kind& kind, int ci, std::mt19937& rng, int trial, int edge) {
  const Component& k = *kComponents[ci];
  const int format = kFormatOf[ci];
  World w(16, 16, format);
  const int structure = kind.fieldPicture ? 1 + int(rng() % 2) : 3;
  const bool pPicture = rng() % 2, second = kind.fieldPicture && rng() % 2;
  w.SetPicture(structure, pPicture ? 2 : 3, second);
  w.fwd.Fill(rng);
  w.bwd.Fill(rng);
  w.cur.Fill(rng);
  uint8_t(*sel)[2] = w.ctx->macroblock.motionVerticalFieldSelect;
  for (int r = 0; r < 2; ++r)
    for (int s = 0; s < 2; ++s) sel[r][s] = uint8_t(rng() % 2);
  const int parity = structure == 3 ? 0 : structure - 1;

  const VideoPlane& tp = k.chroma ? w.cur.frame->chroma : w.cur.frame->luma;
  const int unit = k.chroma ? 2 : 1;
  const int mbBytes = k.cols * unit;
  const int mbCols = tp.stride / mbBytes;
  const int mbLines = kind.fieldPicture ? 2 * k.fieldRows : k.frameRows;
  const int mbRows = tp.size / tp.stride / mbLines;
  Scene s{&k, 0, 0, {}, {}, {}, kind.fieldPicture};
  // Edge cases put the macroblock at the edge they leave by.
  const int mx = edge == 1 ? 0 : (edge == 2 ? mbCols - 1 : int(rng() % mbCols));
  const int my = int(rng() % mbRows);
  s.dstByte = mx * mbBytes;
  s.dstLine = my * mbLines + (kind.fieldPicture ? parity : 0);
  if (std::strcmp(kind.name, "FieldFromCurrentFrame") == 0) sel[0][0] = uint8_t(1 - parity);
  const int planeRows = tp.size / tp.stride;
  const bool frameVectors = std::strcmp(kind.name, "FrameFwd") == 0 || std::strcmp(kind.name, "FrameBwd") == 0 ||
                            std::strcmp(kind.name, "FrameBidir") == 0;
  // Lines a legal footprint needs below its first line (select included).
  const int passRows = kind.fieldPicture ? k.fieldRows : k.frameRows / 2;
  const int need = frameVectors ? k.frameRows + 2 : 2 * passRows + 2;
  for (int v = 0; v < 4; ++v) {
    // Every fine position over the trials (vector 0); coarse positions
    // anywhere the whole footprint stays inside, or leaving by one edge.
    s.fine[2 * v] = v == 0 ? trial % 16 : int(rng() % 16);
    const int fyRange = frameVectors ? 16 : 8;
    s.fine[2 * v + 1] = v == 0 ? (trial / 16) % fyRange : int(rng() % fyRange);
    int line = 2 * int(rng() % ((planeRows - need) / 2 + 1));  // a top-field line
    int byte = unit * int(rng() % (tp.stride / unit - k.cols - 1));
    const int into = 1 + int(rng() % (k.cols - 1));  // samples past the edge, < the block width
    if (edge == 1) byte = -unit * into;
    if (edge == 2) byte = tp.stride - unit * (k.cols - into);
    // At the right edge no whole sample from the fine part: a source exactly
    // one line on would be a legal position of the next line.
    if (edge == 2) s.fine[2 * v] &= 7;
    if (edge == 3 || edge == 4) byte = s.dstByte;
    if (edge == 3) line = -40 - 2 * int(rng() % 3);
    if (edge == 4) line = planeRows + 30;
    s.srcLine[v] = line;
    s.srcByte[v] = byte;
  }
  int32_t offsets[4];
  for (int v = 0; v < 4; ++v) offsets[v] = s.srcLine[v] * tp.stride + s.srcByte[v];
  const int32_t dst = s.dstLine * tp.stride + s.dstByte;
  if (kind.vectors == 0) {
    for (int v = 0; v < 4; ++v) {
      s.srcLine[v] = s.dstLine;
      s.srcByte[v] = s.dstByte;
      s.fine[2 * v] = s.fine[2 * v + 1] = 0;
    }
  }

  int16_t* res = w.ctx->reducedResidual;
  for (int i = 0; i < 64; ++i) res[i] = int16_t(int(rng() % 401) - 200);
  std::vector<int16_t> wantRes(res, res + 64);
  std::vector<uint8_t> want = k.chroma ? w.cur.chroma : w.cur.luma;
  if (kind.copy) {
    const std::vector<uint8_t>& src = k.chroma ? w.fwd.chroma : w.fwd.luma;
    const int step = kind.fieldPicture ? 2 : 1;
    const int rows = kind.fieldPicture ? k.fieldRows : k.frameRows;
    for (int r = 0; r < rows; ++r)
      for (int b = 0; b < mbBytes; ++b) {
        const size_t at = size_t(s.dstLine + step * r) * tp.stride + s.dstByte + b;
        want[at] = src[at];
      }
  } else {
    RunModel(s, kind.passes(k, sel, parity, pPicture, second), w, want, wantRes.data());
  }

  if (kind.vectors == 0)
    kind.block[ci](w.ctx.get(), dst);
  else if (kind.single[ci] != nullptr)
    kind.single[ci](w.ctx.get(), offsets[0], dst, s.fine);
  else
    kind.multi[ci](w.ctx.get(), offsets, dst, s.fine);

  const std::vector<uint8_t>& got = k.chroma ? w.cur.chroma : w.cur.luma;
  ASSERT_EQ(got, want) << kind.name << " component " << ci << " trial " << trial << " edge " << edge;
  ASSERT_EQ(std::vector<int16_t>(res, res + 64), wantRes) << kind.name << " residual";
}

TEST(QuarterMc, EveryPredictionMatchesTheModelAtEveryFinePosition) {
  std::mt19937 rng(3);
  for (const Kind& kind : Kinds())
    for (int ci = 0; ci < 4; ++ci)
      for (int trial = 0; trial < (kind.vectors == 0 ? 8 : 256); ++trial) CheckOne(kind, ci, rng, trial, 0);
}

TEST(QuarterMc, VectorsOutsideTheReferenceReadTheExtendedEdge) {
  std::mt19937 rng(5);
  for (const Kind& kind : Kinds()) {
    if (kind.vectors == 0) continue;
    for (int ci = 0; ci < 4; ++ci)
      for (int edge = 1; edge <= 4; ++edge)
        for (int trial = 0; trial < 24; ++trial) CheckOne(kind, ci, rng, trial * 11, edge);
  }
}

TEST(QuarterMc, DefinedExamples) {
  // The row weights follow from the displacement rule; the table typed in
  // above is the one every kernel must use.
  World w(16, 16, 1);
  w.SetPicture(3, 2, false);
  // fx = 3, fy = 5 on columns (10, 20), (30, 40), (50, 60), (70, 80) of rows
  // 0..3 gives 34 (row 0) and 39 (row 1) before the residual.
  for (int r = 0; r < 6; ++r)
    for (int x = 0; x < 16; ++x) w.fwd.luma[r * 16 + x] = uint8_t(r < 4 ? 10 + 20 * r + 10 * (x % 2) : 0);
  std::memset(w.ctx->reducedResidual, 0, sizeof w.ctx->reducedResidual);
  const int32_t fine[2] = {3, 5};
  PredictLumaFrameFwd_Quarter(w.ctx.get(), 0, 0, fine);
  EXPECT_EQ(w.cur.luma[0], 34);
  EXPECT_EQ(w.cur.luma[16], 39);
  // Bidirectional: residual 3, both predictions 7 store 10 and leave 13.
  std::fill(w.fwd.luma.begin(), w.fwd.luma.end(), 7);
  std::fill(w.bwd.luma.begin(), w.bwd.luma.end(), 7);
  for (int i = 0; i < 16; ++i) w.ctx->reducedResidual[i] = 3;
  const int32_t offsets[2] = {0, 0}, zero[4] = {};
  PredictLumaFrameBidir_Quarter(w.ctx.get(), offsets, 0, zero);
  EXPECT_EQ(w.cur.luma[0], 10);
  EXPECT_EQ(w.ctx->reducedResidual[0], 13);
}

// The vector tables against the portable one (tests/support/reduced_idct_twins.h),
// and the processor's choice.
TEST(QuarterIdct, VectorKernelsEqualTheirPortableTwins) {
  const bool avx2 = orv::BestIdctIsa() >= orv::IdctIsa::Avx2;
  EXPECT_EQ(orv::ProcessorQuarterIdctKernels, avx2 ? &orv::QuarterIdctKernelsAvx2() : &orv::QuarterIdctKernelsSse2());
  orvtest::ExpectReducedIdctTwins(orv::QuarterIdctKernelsPortable(), orv::QuarterIdctKernelsSse2(), 77);
  if (!avx2) GTEST_SKIP() << "no AVX2 on this processor";
  orvtest::ExpectReducedIdctTwins(orv::QuarterIdctKernelsPortable(), orv::QuarterIdctKernelsAvx2(), 76);
}

// No chroma put, portable or vector, reads or writes past its own pairs.
TEST(QuarterIdct, ChromaPutsStayInTheirPairs) {
  orvtest::ExpectChromaPutsStayInTheirPairs(orv::QuarterIdctKernelsPortable(), 2, 2);
  orvtest::ExpectChromaPutsStayInTheirPairs(orv::QuarterIdctKernelsSse2(), 2, 2);
  if (orv::BestIdctIsa() < orv::IdctIsa::Avx2) GTEST_SKIP() << "no AVX2 on this processor";
  orvtest::ExpectChromaPutsStayInTheirPairs(orv::QuarterIdctKernelsAvx2(), 2, 2);
}

// The SSE2 sample kernels against their portable twins: every op, every
// block shape with the residual maps the components use, every fine
// position, random samples and residuals across the whole 16-bit range.
template <orv::qmc::Op op, int kCols, int kUnit, int kComps>
void ExpectMcKernelTwins(std::mt19937& rng, const orv::qmc::ResidualMap& map, int rows) {
  using orv::qmc::FieldRowsKernel;
  using orv::qmc::FieldRowsKernelSse2;
  using orv::qmc::FrameRowsKernel;
  using orv::qmc::FrameRowsKernelSse2;
  constexpr bool kAccumulate = op == orv::qmc::Op::Accumulate;
  constexpr ptrdiff_t kStep = 24;
  std::vector<uint8_t> src(kStep * 12);
  for (auto& v : src) v = static_cast<uint8_t>(rng());
  std::vector<int16_t> residual(64);
  for (auto& v : residual) {
    const unsigned pick = rng() % 4;
    v = static_cast<int16_t>(pick == 0 ? 32767 : pick == 1 ? -32768 : pick == 2 ? static_cast<int>(rng() % 601) - 300
                                                                                 : static_cast<int16_t>(rng()));
  }
  std::vector<uint8_t> start(kStep * 8);
  for (auto& v : start) v = static_cast<uint8_t>(rng());
  for (int fy = 0; fy < 16; ++fy) {
    for (int fx = 0; fx < 8; ++fx) {
      std::vector<uint8_t> da = start, db = start;
      std::vector<int16_t> ra = residual, rb = residual;
      uint8_t* pa = kAccumulate ? nullptr : da.data() + 1;
      uint8_t* pb = kAccumulate ? nullptr : db.data() + 1;
      FrameRowsKernel<op, kCols, kUnit, kComps>(src.data() + 2, kStep, pa, kStep, ra.data(), map, rows / 2, fx, fy);
      FrameRowsKernelSse2<op, kCols, kUnit, kComps>(src.data() + 2, kStep, pb, kStep, rb.data(), map, rows / 2, fx,
                                                    fy);
      ASSERT_EQ(da, db) << "frame rows fx " << fx << " fy " << fy;
      ASSERT_EQ(ra, rb) << "frame rows fx " << fx << " fy " << fy;
      if (fy >= 8) continue;
      const int begin = static_cast<int>(rng() % 2);
      const int count = rows - begin;
      FieldRowsKernel<op, kCols, kUnit, kComps>(src.data() + 2, 2 * kStep, pa, 2 * kStep, ra.data(), map, begin, count,
                                                fx, fy);
      FieldRowsKernelSse2<op, kCols, kUnit, kComps>(src.data() + 2, 2 * kStep, pb, 2 * kStep, rb.data(), map, begin,
                                                    count, fx, fy);
      ASSERT_EQ(da, db) << "field rows fx " << fx << " fy " << fy;
      ASSERT_EQ(ra, rb) << "field rows fx " << fx << " fy " << fy;
    }
  }
}

template <orv::qmc::Op op>
void ExpectMcKernelTwinsAllShapes(std::mt19937& rng) {
  // Luma, 4:4:4, 4:2:2 and 4:2:0 chroma with their frame and field maps.
  ExpectMcKernelTwins<op, 4, 1, 1>(rng, {0, 8, 4, 2}, 4);
  ExpectMcKernelTwins<op, 4, 1, 1>(rng, {0, 4, 8, 2}, 4);
  ExpectMcKernelTwins<op, 4, 2, 2>(rng, {16, 8, 4, 2}, 4);
  ExpectMcKernelTwins<op, 4, 2, 2>(rng, {4, 16, 8, 2}, 4);
  ExpectMcKernelTwins<op, 2, 2, 2>(rng, {8, 0, 4, 2}, 4);
  ExpectMcKernelTwins<op, 2, 2, 2>(rng, {4, 0, 0, 2}, 2);
}

// The inputs of the block twins: sources with many extreme samples,
// residuals across the whole 16-bit range, a random destination.
constexpr ptrdiff_t kBlockTwinStep = 24;
struct BlockTwinInputs {
  std::vector<uint8_t> src, start;
  std::vector<int16_t> residual;
  explicit BlockTwinInputs(std::mt19937& rng) : src(kBlockTwinStep * 12), start(kBlockTwinStep * 8), residual(64) {
    for (auto& v : src) v = static_cast<uint8_t>(rng() % 8 == 0 ? 255 * (rng() % 2) : rng());
    for (auto& v : residual) {
      const unsigned pick = rng() % 4;
      v = static_cast<int16_t>(pick == 0   ? 32767
                               : pick == 1 ? -32768
                               : pick == 2 ? static_cast<int>(rng() % 601) - 300
                                           : static_cast<int16_t>(rng()));
    }
    for (auto& v : start) v = static_cast<uint8_t>(rng());
  }
};

template <int kPreds, int kCols, int kUnit, int kRows>
void ExpectFieldBlockTwins(std::mt19937& rng, const orv::qmc::Component& k) {
  using orv::qmc::Op;
  constexpr ptrdiff_t kStep = kBlockTwinStep;
  BlockTwinInputs in(rng);
  const std::vector<uint8_t>& src = in.src;
  const std::vector<uint8_t>& start = in.start;
  const std::vector<int16_t>& residual = in.residual;
  const uint8_t* sources[2] = {src.data() + 3, src.data() + 4 + kStep};
  for (int part = 0; part < 2; ++part) {
    for (int which = 0; which < kPreds; ++which) {
      for (int f = 0; f < 64; ++f) {
        int fx[2], fy[2];
        for (int i = 0; i < kPreds; ++i) {
          fx[i] = i == which ? f & 7 : static_cast<int>(rng() % 8);
          fy[i] = i == which ? f >> 3 : static_cast<int>(rng() % 8);
        }
        std::vector<uint8_t> want = start, got = start;
        std::vector<int16_t> work = residual, mine = residual;
        int16_t* res = work.data() + k.resBase + 2 * part;
        uint8_t* dw = want.data() + 1 + part * kStep;
        if constexpr (kPreds == 1) {
          orv::qmc::FieldRowsKernel<Op::Put, kCols, kUnit, kUnit>(sources[0], 2 * kStep, dw, 2 * kStep, res,
                                                                   k.frameField, 0, kRows, fx[0], fy[0]);
        } else {
          orv::qmc::FieldRowsKernel<Op::Accumulate, kCols, kUnit, kUnit>(sources[0], 2 * kStep, nullptr, 2 * kStep,
                                                                          res, k.frameField, 0, kRows, fx[0], fy[0]);
          orv::qmc::FieldRowsKernel<Op::Average, kCols, kUnit, kUnit>(sources[1], 2 * kStep, dw, 2 * kStep, res,
                                                                       k.frameField, 0, kRows, fx[1], fy[1]);
        }
        orv::qmc::FieldRowsBlockSse2<kPreds, kCols, kUnit, kUnit, kRows>(
            sources, fx, fy, 2 * kStep, got.data() + 1 + part * kStep, 2 * kStep,
            mine.data() + k.resBase + 2 * part, k.frameField);
        ASSERT_EQ(mine, work);
        ASSERT_EQ(got, want) << "field rows: " << kPreds << " predictions, " << kCols << " x " << kUnit << ", "
                             << kRows << " rows, part " << part << " prediction " << which << " position " << f;
      }
    }
  }
}

// The direct path's frame-rows and field-rows blocks against the portable
// row kernels: put for one prediction; accumulate with the first, then
// average with the second for two. Every shape with its frame-picture maps,
// every fine position of each prediction (the other's random), random
// samples and residuals across the whole 16-bit range.
template <int kPreds, int kCols, int kUnit, int kPairs>
void ExpectFrameBlockTwins(std::mt19937& rng, const orv::qmc::Component& k) {
  ExpectFieldBlockTwins<kPreds, kCols, kUnit, kPairs>(rng, k);
  using orv::qmc::Op;
  constexpr ptrdiff_t kStep = kBlockTwinStep;
  BlockTwinInputs in(rng);
  const std::vector<uint8_t>& src = in.src;
  const std::vector<uint8_t>& start = in.start;
  const std::vector<int16_t>& residual = in.residual;
  const uint8_t* sources[2] = {src.data() + 2, src.data() + 5 + kStep};
  for (int which = 0; which < kPreds; ++which) {
    for (int f = 0; f < 128; ++f) {
      int fx[2], fy[2];
      for (int i = 0; i < kPreds; ++i) {
        fx[i] = i == which ? f & 7 : static_cast<int>(rng() % 8);
        fy[i] = i == which ? f >> 3 : static_cast<int>(rng() % 16);
      }
      std::vector<uint8_t> want = start, got = start;
      std::vector<int16_t> work = residual, mine = residual;
      int16_t* res = work.data() + k.resBase;
      if constexpr (kPreds == 1) {
        orv::qmc::FrameRowsKernel<Op::Put, kCols, kUnit, kUnit>(sources[0], kStep, want.data() + 1, kStep, res,
                                                                 k.frame, kPairs, fx[0], fy[0]);
      } else {
        orv::qmc::FrameRowsKernel<Op::Accumulate, kCols, kUnit, kUnit>(sources[0], kStep, nullptr, kStep, res,
                                                                        k.frame, kPairs, fx[0], fy[0]);
        orv::qmc::FrameRowsKernel<Op::Average, kCols, kUnit, kUnit>(sources[1], kStep, want.data() + 1, kStep, res,
                                                                     k.frame, kPairs, fx[1], fy[1]);
      }
      orv::qmc::FrameRowsBlockSse2<kPreds, kCols, kUnit, kUnit, kPairs>(
          sources, fx, fy, kStep, got.data() + 1, kStep, mine.data() + k.resBase, k.frame);
      ASSERT_EQ(mine, work);
      ASSERT_EQ(got, want) << kPreds << " predictions, " << kCols << " x " << kUnit << ", " << kPairs
                           << " pairs, prediction " << which << " position " << f;
    }
  }
}

template <int kPreds>
void ExpectFrameBlockTwinsAllShapes(std::mt19937& rng) {
  ExpectFrameBlockTwins<kPreds, 4, 1, 2>(rng, orv::qmc::kLuma);
  ExpectFrameBlockTwins<kPreds, 4, 2, 2>(rng, orv::qmc::kChroma444);
  ExpectFrameBlockTwins<kPreds, 2, 2, 2>(rng, orv::qmc::kChroma422);
  ExpectFrameBlockTwins<kPreds, 2, 2, 1>(rng, orv::qmc::kChroma420);
}

TEST(QuarterMcKernels, FrameBlockMatchesTheRowKernels) {
  static_assert(orv::qmc::kLuma.frameRows == 4 && orv::qmc::kChroma444.frameRows == 4 &&
                orv::qmc::kChroma422.frameRows == 4 && orv::qmc::kChroma420.frameRows == 2);
  std::mt19937 rng(53);
  for (int trial = 0; trial < 8; ++trial) {
    ExpectFrameBlockTwinsAllShapes<1>(rng);
    ExpectFrameBlockTwinsAllShapes<2>(rng);
  }
}

TEST(QuarterMcKernels, Sse2MatchesPortable) {
  std::mt19937 rng(31);
  for (int trial = 0; trial < 20; ++trial) {
    ExpectMcKernelTwinsAllShapes<orv::qmc::Op::Put>(rng);
    ExpectMcKernelTwinsAllShapes<orv::qmc::Op::Accumulate>(rng);
    ExpectMcKernelTwinsAllShapes<orv::qmc::Op::Average>(rng);
  }
}

}  // namespace
