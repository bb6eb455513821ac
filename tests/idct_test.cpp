// Full-scale inverse DCTs: vector kernels against their portable twins,
// accuracy against a double-precision IDCT written from the definition, and
// the fixed values and layout rules the transforms are defined by.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "block/idct_float.h"
#include "block/idct_functions.h"
#include "block/idct_int.h"

namespace {

using orv::IdctFunctions;
using orv::IdctInPlaceFn;
using orv::IdctIsa;
using orv::IdctPutFn;
using orv::IdctToResidualFn;

using Block = std::vector<int16_t>;  // 64 coefficients, index 8u + v

constexpr double kPi = 3.14159265358979323846;

double BasisScale(int k) { return k == 0 ? std::sqrt(0.5) : 1.0; }

// a(k) of the AAN prescale: 1 for k = 0, sqrt(2) cos(k pi / 16) otherwise.
double AanFactor(int k) { return k == 0 ? 1.0 : std::sqrt(2.0) * std::cos(k * kPi / 16); }

// C(k) cos((2x + 1) k pi / 16) / 2: one factor of the separable definition.
struct Basis {
  double m[8][8];  // [k][x]
  Basis() {
    for (int k = 0; k < 8; ++k) {
      for (int x = 0; x < 8; ++x) m[k][x] = BasisScale(k) * std::cos((2 * x + 1) * k * kPi / 16) / 2.0;
    }
  }
};
const Basis& TheBasis() {
  static const Basis basis;
  return basis;
}

// The textbook 8 x 8 inverse DCT in double precision,
//   f(r, c) = 1/4 sum_u sum_v C(u) C(v) F(u, v) cos((2c+1)u pi/16) cos((2r+1)v pi/16),
// out[8r + c] for row r, column c, from F at index 8u + v (u horizontal).
std::vector<double> ReferenceIdct(const Block& f) {
  const auto& b = TheBasis().m;
  double columns[8][8];  // [u][r]: the vertical sum over v
  for (int u = 0; u < 8; ++u) {
    for (int r = 0; r < 8; ++r) {
      double sum = 0.0;
      for (int v = 0; v < 8; ++v) sum += b[v][r] * f[8 * u + v];
      columns[u][r] = sum;
    }
  }
  std::vector<double> out(64);
  for (int r = 0; r < 8; ++r) {
    for (int c = 0; c < 8; ++c) {
      double sum = 0.0;
      for (int u = 0; u < 8; ++u) sum += b[u][c] * columns[u][r];
      out[8 * r + c] = sum;
    }
  }
  return out;
}

// The matching forward DCT, rounded and saturated to the coefficient range.
Block ForwardDct(const std::vector<int>& pixels) {
  const auto& b = TheBasis().m;
  double rows[8][8];  // [r][u]: the horizontal sum over c
  for (int r = 0; r < 8; ++r) {
    for (int u = 0; u < 8; ++u) {
      double sum = 0.0;
      for (int c = 0; c < 8; ++c) sum += b[u][c] * pixels[8 * r + c];
      rows[r][u] = sum;
    }
  }
  Block f(64);
  for (int u = 0; u < 8; ++u) {
    for (int v = 0; v < 8; ++v) {
      double sum = 0.0;
      for (int r = 0; r < 8; ++r) sum += b[v][r] * rows[r][u];
      f[8 * u + v] = static_cast<int16_t>(std::clamp(std::round(sum), -2048.0, 2047.0));
    }
  }
  return f;
}

// What the integer coefficient parser stores for true coefficients F:
// 2 x F x a(u) x a(v), the fraction dropped toward minus infinity. With
// `nearest` the fraction is rounded instead, which isolates the error of the
// transform itself from the parser's rounding.
Block Prescale(const Block& f, bool nearest = false) {
  Block out(64);
  for (int u = 0; u < 8; ++u) {
    for (int v = 0; v < 8; ++v) {
      const double exact = 2.0 * f[8 * u + v] * AanFactor(u) * AanFactor(v);
      out[8 * u + v] = static_cast<int16_t>(nearest ? std::round(exact) : std::floor(exact));
    }
  }
  return out;
}

std::vector<IdctIsa> OptimisedLevels() {
  std::vector<IdctIsa> levels{IdctIsa::Sse2};
  if (orv::BestIdctIsa() >= IdctIsa::Avx2) levels.push_back(IdctIsa::Avx2);
  return levels;
}

const char* LevelName(IdctIsa isa) { return isa == IdctIsa::Avx2 ? "avx2" : "sse2"; }

// The kernels in a uniform shape for the table-driven tests.
enum class Kind { Put, PutChroma, InPlace, ToResidual };
struct KernelRef {
  const char* name;
  Kind kind;
  IdctPutFn IdctFunctions::*put;
  IdctInPlaceFn IdctFunctions::*inPlace;
  IdctToResidualFn IdctFunctions::*toResidual;
};
const KernelRef kKernels[] = {
    {"putLuma", Kind::Put, &IdctFunctions::putLuma, nullptr, nullptr},
    {"putLumaLow", Kind::Put, &IdctFunctions::putLumaLow, nullptr, nullptr},
    {"putChroma", Kind::PutChroma, &IdctFunctions::putChroma, nullptr, nullptr},
    {"putChromaLow", Kind::PutChroma, &IdctFunctions::putChromaLow, nullptr, nullptr},
    {"residual", Kind::InPlace, nullptr, &IdctFunctions::residual, nullptr},
    {"residualLow", Kind::InPlace, nullptr, &IdctFunctions::residualLow, nullptr},
    {"putLumaDc", Kind::Put, &IdctFunctions::putLumaDc, nullptr, nullptr},
    {"residualDc", Kind::InPlace, nullptr, &IdctFunctions::residualDc, nullptr},
    {"prescalePutLuma", Kind::Put, &IdctFunctions::prescalePutLuma, nullptr, nullptr},
    {"prescalePutChroma", Kind::PutChroma, &IdctFunctions::prescalePutChroma, nullptr, nullptr},
    {"prescaleResidual", Kind::ToResidual, nullptr, nullptr, &IdctFunctions::prescaleResidual},
    {"floatPutLuma", Kind::Put, &IdctFunctions::floatPutLuma, nullptr, nullptr},
    {"floatPutChroma", Kind::PutChroma, &IdctFunctions::floatPutChroma, nullptr, nullptr},
    {"floatInPlace", Kind::InPlace, nullptr, &IdctFunctions::floatInPlace, nullptr},
    {"floatToResidual", Kind::ToResidual, nullptr, nullptr, &IdctFunctions::floatToResidual},
};

// Runs one kernel on `coefficients` over a background of `fill`, with
// `variant` choosing the pitch (puts: 8-byte rows or a wider plane; residuals:
// plain or field-interleaved layout). Returns the whole touched area, so
// bytes a kernel must leave alone are compared too.
std::vector<uint8_t> RunKernel(const IdctFunctions& table, const KernelRef& k, const Block& coefficients,
                               const std::vector<uint8_t>& fill, int variant) {
  std::vector<uint8_t> area = fill;  // 1024 bytes
  switch (k.kind) {
    case Kind::Put:
    case Kind::PutChroma: {
      const int pitch = variant ? 40 : 16;
      (table.*k.put)(coefficients.data(), area.data() + 3 + (k.kind == Kind::PutChroma ? variant : 0), pitch);
      break;
    }
    case Kind::InPlace: {
      // The block lives inside a 16-value-stride column when interleaved.
      int16_t column[128];
      std::memcpy(column, area.data(), sizeof column);
      const int stride = variant ? 16 : 8;
      for (int g = 0; g < 8; ++g) {
        for (int v = 0; v < 8; ++v) column[g * stride + v] = coefficients[8 * g + v];
      }
      (table.*k.inPlace)(orv::IdctBlockAddress(column, variant != 0));
      std::memcpy(area.data(), column, sizeof column);
      break;
    }
    case Kind::ToResidual: {
      int16_t out[128];
      std::memcpy(out, area.data(), sizeof out);
      (table.*k.toResidual)(coefficients.data(), out, variant ? 16 : 8);
      std::memcpy(area.data(), out, sizeof out);
      break;
    }
  }
  return area;
}

// Random coefficient blocks of the shapes the decoder meets and of the
// shapes that stress the arithmetic.
Block RandomBlock(std::mt19937& rng, int shape) {
  Block b(64, 0);
  auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  switch (shape % 6) {
    case 0:  // every value anywhere in the int16 range: wrap-around territory
      for (auto& c : b) c = static_cast<int16_t>(uniform(-32768, 32767));
      break;
    case 1:  // only the extremes
      for (auto& c : b) c = static_cast<int16_t>(uniform(0, 3) == 0 ? -32768 : (uniform(0, 1) ? 32767 : 0));
      break;
    case 2:  // typical dequantised blocks, prescaled as the parser leaves them
    {
      Block f(64, 0);
      const int count = uniform(1, 20);
      for (int i = 0; i < count; ++i) f[uniform(0, 63)] = static_cast<int16_t>(uniform(-300, 300));
      f[0] = static_cast<int16_t>(uniform(-2048, 2047));
      b = uniform(0, 1) ? Prescale(f) : f;
      break;
    }
    case 3:  // top-left 4 x 4 only, with garbage elsewhere half of the time
      for (int u = 0; u < 4; ++u) {
        for (int v = 0; v < 4; ++v) b[8 * u + v] = static_cast<int16_t>(uniform(-4000, 4000));
      }
      if (uniform(0, 1)) {
        for (int i = 0; i < 64; ++i) {
          if ((i >> 3) >= 4 || (i & 7) >= 4) b[i] = static_cast<int16_t>(uniform(-32768, 32767));
        }
      }
      break;
    case 4:  // DC only, any DC
      b[0] = static_cast<int16_t>(uniform(-32768, 32767));
      break;
    default:  // one or two lone coefficients anywhere
      b[uniform(0, 63)] = static_cast<int16_t>(uniform(-32768, 32767));
      if (uniform(0, 1)) b[uniform(0, 63)] = static_cast<int16_t>(uniform(-2048, 2047));
      break;
  }
  return b;
}

TEST(IdctTest, OptimisedKernelsMatchPortableByteForByte) {
  const IdctFunctions portable = orv::MakeIdctFunctions(IdctIsa::Portable);
  std::mt19937 rng(20240611);
  for (IdctIsa level : OptimisedLevels()) {
    const IdctFunctions optimised = orv::MakeIdctFunctions(level);
    for (const KernelRef& k : kKernels) {
      int mismatches = 0;
      for (int i = 0; i < 6000 && mismatches < 3; ++i) {
        const Block b = RandomBlock(rng, i);
        std::vector<uint8_t> fill(1024);
        for (auto& x : fill) x = static_cast<uint8_t>(rng());
        const int variant = i & 1;
        if (RunKernel(optimised, k, b, fill, variant) != RunKernel(portable, k, b, fill, variant)) {
          ADD_FAILURE() << LevelName(level) << " " << k.name << " differs on block " << i << " (variant "
                        << variant << ")";
          ++mismatches;
        }
      }
    }
  }
}

// The public entry points go through the table of this processor.
TEST(IdctTest, EntryPointsUseTheSelectedKernels) {
  const IdctFunctions& table = orv::GetIdctFunctions();
  const IdctFunctions best = orv::MakeIdctFunctions(orv::BestIdctIsa());
  EXPECT_EQ(std::memcmp(&table, &best, sizeof table), 0);
  std::mt19937 rng(7);
  Block b = RandomBlock(rng, 2);
  uint8_t a[64], c[64];
  orv::IdctPutLuma_Full(b.data(), a, 8);
  orv::portable::IdctPutLuma_Full(b.data(), c, 8);
  EXPECT_EQ(std::memcmp(a, c, 64), 0);
  orv::IdctFloatPutLuma(b.data(), a, 8);
  orv::portable::IdctFloatPutLuma(b.data(), c, 8);
  EXPECT_EQ(std::memcmp(a, c, 64), 0);
}

// IEEE-1180-style accuracy figures of one transform over true coefficients.
struct Accuracy {
  int peak = 0;
  double worstPositionMse = 0, overallMse = 0, worstPositionMean = 0, overallMean = 0;
};

// IEEE-1180-style test blocks: random pixels in [-low, high] (times sign),
// their forward DCT, and the exact inverse of those coefficients.
struct AccuracySet {
  std::vector<Block> coefficients;
  std::vector<std::vector<double>> reference;
};

AccuracySet MakeAccuracySet(int low, int high, int sign, int blocks, bool lowFrequencyOnly) {
  std::mt19937 rng(static_cast<unsigned>(low * 1000 + high * 10 + sign + 5));
  std::uniform_int_distribution<int> pixel(-low, high);
  AccuracySet set;
  for (int n = 0; n < blocks; ++n) {
    std::vector<int> pixels(64);
    for (auto& p : pixels) p = sign * pixel(rng);
    Block f = ForwardDct(pixels);
    if (lowFrequencyOnly) {
      for (int i = 0; i < 64; ++i) {
        if ((i >> 3) >= 4 || (i & 7) >= 4) f[i] = 0;
      }
    }
    set.reference.push_back(ReferenceIdct(f));
    set.coefficients.push_back(std::move(f));
  }
  return set;
}

template <class Transform>
Accuracy MeasureAccuracy(const AccuracySet& set, Transform transform) {
  const int blocks = static_cast<int>(set.coefficients.size());
  std::vector<double> sumErr(64, 0), sumSq(64, 0);
  Accuracy a;
  for (int n = 0; n < blocks; ++n) {
    int16_t out[64];
    transform(set.coefficients[n], out);
    for (int i = 0; i < 64; ++i) {
      const int expect = static_cast<int>(std::clamp(std::round(set.reference[n][i]), -256.0, 255.0));
      const int got = std::clamp<int>(out[i], -256, 255);
      const int e = got - expect;
      a.peak = std::max(a.peak, std::abs(e));
      sumErr[i] += e;
      sumSq[i] += e * e;
    }
  }
  double totalErr = 0, totalSq = 0;
  for (int i = 0; i < 64; ++i) {
    a.worstPositionMse = std::max(a.worstPositionMse, sumSq[i] / blocks);
    a.worstPositionMean = std::max(a.worstPositionMean, std::abs(sumErr[i]) / blocks);
    totalErr += sumErr[i];
    totalSq += sumSq[i];
  }
  a.overallMse = totalSq / (64.0 * blocks);
  a.overallMean = std::abs(totalErr) / (64.0 * blocks);
  return a;
}

TEST(IdctTest, AccuracyAgainstDoublePrecisionReference) {
  struct Candidate {
    const char* name;
    void (*run)(const Block& f, int16_t* out);
    bool lowFrequencyOnly;
    int peakLimit;
    double positionMseLimit, overallMseLimit;
  };
  // The fixed-point and floating-point transforms are defined with constants
  // that are not held to the standard's accuracy rule (14-bit integer
  // products; three-decimal butterfly constants), so the limits here are the
  // guards of this design, not the rule's 0.06 / 0.02: every transform stays
  // within one of the exact result (two for the integer transform, three
  // with the parser's rounding toward minus infinity).
  const Candidate candidates[] = {
      {"integer, prescaled (nearest)", [](const Block& f, int16_t* out) {
         Block p = Prescale(f, true);
         orv::IdctResidual_Full(orv::IdctBlockAddress(p.data(), false));
         std::copy(p.begin(), p.end(), out);
       }, false, 2, 0.6, 0.35},
      {"integer, prescaled as parsed (floor)", [](const Block& f, int16_t* out) {
         Block p = Prescale(f);
         orv::IdctResidual_Full(orv::IdctBlockAddress(p.data(), false));
         std::copy(p.begin(), p.end(), out);
       }, false, 3, 5.0, 1.0},
      {"integer, true input", [](const Block& f, int16_t* out) { orv::IdctPrescaleResidual_Full(f.data(), out, 8); },
       false, 2, 0.3, 0.2},
      {"integer low member, 4x4 (nearest)", [](const Block& f, int16_t* out) {
         Block p = Prescale(f, true);
         orv::IdctResidualLow_Full(orv::IdctBlockAddress(p.data(), false));
         std::copy(p.begin(), p.end(), out);
       }, true, 2, 0.3, 0.2},
      {"integer full member, 4x4 (nearest)", [](const Block& f, int16_t* out) {
         Block p = Prescale(f, true);
         orv::IdctResidual_Full(orv::IdctBlockAddress(p.data(), false));
         std::copy(p.begin(), p.end(), out);
       }, true, 2, 0.3, 0.2},
      {"floating point", [](const Block& f, int16_t* out) { orv::IdctFloatToResidual(f.data(), out, 8); }, false,
       1, 0.2, 0.1},
  };
  struct Range {
    int low, high, sign;
  };
  const Range ranges[] = {{256, 255, 1}, {256, 255, -1}, {5, 5, 1}, {5, 5, -1}, {300, 300, 1}, {300, 300, -1}};
  for (const Range& r : ranges) {
    const AccuracySet full = MakeAccuracySet(r.low, r.high, r.sign, 10000, false);
    const AccuracySet quarter = MakeAccuracySet(r.low, r.high, r.sign, 10000, true);
    for (const Candidate& c : candidates) {
      const Accuracy a = MeasureAccuracy(c.lowFrequencyOnly ? quarter : full, c.run);
      std::printf("%-34s L=%3d H=%3d sign=%+d: peak %d, worst position mse %.4f, overall mse %.4f, worst position "
                  "mean %.4f, overall mean %.5f\n",
                  c.name, r.low, r.high, r.sign, a.peak, a.worstPositionMse, a.overallMse, a.worstPositionMean,
                  a.overallMean);
      EXPECT_LE(a.peak, c.peakLimit) << c.name;
      EXPECT_LE(a.worstPositionMse, c.positionMseLimit) << c.name;
      EXPECT_LE(a.overallMse, c.overallMseLimit) << c.name;
    }
  }
}

// Fixed results every member must give (a table of block, kernel, expected).
TEST(IdctTest, DcBlocksGiveDefinedValues) {
  struct Case {
    const char* kernel;
    int dc;
    int expect;  // at every position
  };
  const Case cases[] = {
      {"putLuma", 0, 0},          {"residual", 0, 0},        {"floatPutLuma", 0, 0},
      {"putLuma", 1600, 100},     {"putLumaLow", 1600, 100}, {"putChroma", 1600, 100},
      {"putChromaLow", 1600, 100}, {"residual", 1600, 100},  {"residualLow", 1600, 100},
      {"prescalePutLuma", 800, 100}, {"prescalePutChroma", 800, 100}, {"prescaleResidual", 800, 100},
      {"floatPutLuma", 800, 100}, {"floatPutChroma", 800, 100}, {"floatInPlace", 800, 100},
      {"floatToResidual", 800, 100},
      // Halves round away from zero in the integer transforms.
      {"residual", 8, 1},         {"residual", -8, -1},      {"residual", 7, 0},
      {"residual", -7, 0},        {"residualLow", 8, 1},     {"residualLow", -8, -1},
      {"residualLow", 7, 0},      {"residualLow", -7, 0},
      {"putLuma", -160, 0},       {"putLumaLow", -160, 0},   {"putLuma", 32767, 255},
      {"putChromaLow", 32767, 255}, {"putLumaDc", 1600, 100}, {"residualDc", 1600, 100},
      {"residualDc", 8, 1},       {"residualDc", -8, -1},    {"residualDc", 7, 0},
      {"residualDc", -7, 0},      {"putLumaDc", -160, 0},    {"putLumaDc", 32767, 255},
      // Exact halves round upward in the floating-point transform.
      {"floatToResidual", 4, 1},  {"floatToResidual", -4, 0}, {"floatToResidual", 12, 2},
      {"floatToResidual", -12, -1}, {"floatToResidual", 20, 3}, {"floatToResidual", -20, -2},
      {"floatInPlace", -20, -2},  {"floatPutLuma", 4, 1},    {"floatPutLuma", -4, 0},
      {"floatPutLuma", 12, 2},    {"floatPutLuma", -12, 0},  {"floatPutLuma", 20, 3},
      {"floatPutLuma", -20, 0},
  };
  std::vector<IdctIsa> levels = OptimisedLevels();
  levels.insert(levels.begin(), IdctIsa::Portable);
  for (IdctIsa level : levels) {
    const IdctFunctions table = orv::MakeIdctFunctions(level);
    for (const Case& c : cases) {
      const KernelRef* k = std::find_if(std::begin(kKernels), std::end(kKernels),
                                        [&](const KernelRef& r) { return std::string(r.name) == c.kernel; });
      ASSERT_NE(k, std::end(kKernels));
      Block b(64, 0);
      b[0] = static_cast<int16_t>(c.dc);
      std::vector<uint8_t> fill(1024, 0xA5);
      const std::vector<uint8_t> area = RunKernel(table, *k, b, fill, 0);
      for (int r = 0; r < 8; ++r) {
        for (int col = 0; col < 8; ++col) {
          int got;
          if (k->kind == Kind::Put) {
            got = area[3 + r * 16 + col];
          } else if (k->kind == Kind::PutChroma) {
            got = area[3 + r * 16 + 2 * col];
          } else {
            int16_t v;
            std::memcpy(&v, area.data() + 2 * (r * 8 + col), 2);
            got = v;
          }
          ASSERT_EQ(got, c.expect) << c.kernel << " dc " << c.dc << " at " << r << "," << col << " level "
                                   << static_cast<int>(level);
        }
      }
    }
  }
}

// Every DC value: the low-frequency members (and the DC-only shortcut of the
// vector kernels) give what the full transform gives, and both give the DC
// value over 8 (16 for prescaled input) rounded half away from zero.
TEST(IdctTest, DcOnlyBlocksAgreeAcrossMembers) {
  std::vector<IdctIsa> levels = OptimisedLevels();
  levels.insert(levels.begin(), IdctIsa::Portable);
  const IdctFunctions portable = orv::MakeIdctFunctions(IdctIsa::Portable);
  for (IdctIsa level : levels) {
    const IdctFunctions t = orv::MakeIdctFunctions(level);
    for (int dc = -32768; dc <= 32767; dc += (level == IdctIsa::Portable ? 7 : 1)) {
      int16_t block[64] = {};
      block[0] = static_cast<int16_t>(dc);
      const int twice = 2 * dc;
      const int expect = twice < 0 ? -((-twice + 16) >> 5) : (twice + 16) >> 5;
      uint8_t full[64], low[64];
      portable.putLuma(block, full, 8);
      t.putLumaLow(block, low, 8);
      ASSERT_EQ(std::memcmp(full, low, 64), 0) << "dc " << dc;
      ASSERT_EQ(full[27], std::clamp(expect, 0, 255)) << "dc " << dc;
      int16_t res[64];
      std::memcpy(res, block, sizeof res);
      t.residualLow(orv::IdctBlockAddress(res, false));
      for (int i = 0; i < 64; ++i) ASSERT_EQ(res[i], expect) << "dc " << dc;
    }
  }
}

// The DC-only kernels against the full transform of the portable code, over
// every int16 DC value and every layout they write: luma put, in-place
// residual (plain and field-interleaved) and the Cb/Cr pair put with either
// block DC-only.
TEST(IdctTest, DcOnlyKernelsEqualTheFullTransformForEveryDc) {
  std::vector<IdctIsa> levels = OptimisedLevels();
  levels.insert(levels.begin(), IdctIsa::Portable);
  const IdctFunctions portable = orv::MakeIdctFunctions(IdctIsa::Portable);
  for (IdctIsa level : levels) {
    const IdctFunctions t = orv::MakeIdctFunctions(level);
    for (int dc = -32768; dc <= 32767; ++dc) {
      int16_t block[64] = {};
      block[0] = static_cast<int16_t>(dc);
      uint8_t full[8 * 24], got[8 * 24];
      std::memset(full, 0x3C, sizeof full);
      std::memset(got, 0x3C, sizeof got);
      portable.putLuma(block, full, 24);
      t.putLumaDc(block, got, 24);
      ASSERT_EQ(std::memcmp(full, got, sizeof full), 0) << LevelName(level) << " dc " << dc;
      for (int interleave = 0; interleave < 2; ++interleave) {
        const int stride = interleave ? 16 : 8;
        int16_t a[128], b[128];
        for (int i = 0; i < 128; ++i) a[i] = static_cast<int16_t>(i * 977 + dc);
        for (int g = 0; g < 8; ++g) {
          for (int v = 0; v < 8; ++v) a[g * stride + v] = block[8 * g + v];
        }
        std::memcpy(b, a, sizeof a);
        portable.residual(orv::IdctBlockAddress(a, interleave != 0));
        t.residualDc(orv::IdctBlockAddress(b, interleave != 0));
        ASSERT_EQ(std::memcmp(a, b, sizeof a), 0) << LevelName(level) << " dc " << dc << " interleave " << interleave;
      }
      // The pair with the DC-only block as Cb, then as Cr, beside a full block.
      int16_t other[64];
      for (int i = 0; i < 64; ++i) other[i] = static_cast<int16_t>((i * 131 + dc) % 700 - 350);
      for (int side = 0; side < 2; ++side) {
        std::memset(full, 0x3C, sizeof full);
        std::memset(got, 0x3C, sizeof got);
        const int16_t* cb = side ? other : block;
        const int16_t* cr = side ? block : other;
        portable.putChroma(cb, full + 4, 24);
        portable.putChroma(cr, full + 5, 24);
        t.putChromaPair(cb, cr, got + 4, 24, side ? orv::kIdctDcOnly << 2 : orv::kIdctDcOnly);
        ASSERT_EQ(std::memcmp(full, got, sizeof full), 0) << LevelName(level) << " dc " << dc << " side " << side;
      }
    }
  }
}

// The pair put is the two single chroma puts of its kinds, for every pair of
// kinds and every block shape, and writes nothing outside its 16-byte rows.
TEST(IdctTest, ChromaPairEqualsTwoSinglePuts) {
  const IdctFunctions portable = orv::MakeIdctFunctions(IdctIsa::Portable);
  std::vector<IdctIsa> levels = OptimisedLevels();
  levels.insert(levels.begin(), IdctIsa::Portable);
  std::mt19937 rng(31337);
  for (IdctIsa level : levels) {
    const IdctFunctions t = orv::MakeIdctFunctions(level);
    for (int i = 0; i < 3000; ++i) {
      const unsigned kinds[2] = {static_cast<unsigned>(i % 3), static_cast<unsigned>((i / 3) % 3)};
      Block blocks[2];
      for (int b = 0; b < 2; ++b) {
        blocks[b] = RandomBlock(rng, i / 9 + b);
        if (kinds[b] == orv::kIdctDcOnly) std::fill(blocks[b].begin() + 1, blocks[b].end(), int16_t{0});
      }
      const int pitch = (i & 1) ? 40 : 16;
      std::vector<uint8_t> expect(8 * 40 + 32), got;
      for (auto& x : expect) x = static_cast<uint8_t>(rng());
      got = expect;
      for (int b = 0; b < 2; ++b) {
        const IdctPutFn single = kinds[b] == orv::kIdctFull ? portable.putChroma : portable.putChromaLow;
        single(blocks[b].data(), expect.data() + 8 + b, pitch);
      }
      t.putChromaPair(blocks[0].data(), blocks[1].data(), got.data() + 8, pitch, kinds[0] | kinds[1] << 2);
      ASSERT_EQ(expect, got) << LevelName(level) << " block " << i << " kinds " << kinds[0] << "," << kinds[1];
    }
  }
}

// The low-frequency members read only the top-left 4 x 4 coefficients, and
// on such blocks stay within one of the full member (their own even constant
// rounds differently).
TEST(IdctTest, LowFrequencyMembersReadOnlyTheTopLeftQuarter) {
  std::mt19937 rng(99);
  std::uniform_int_distribution<int> typical(-600, 600), any(-32768, 32767);
  int differing = 0;
  for (int n = 0; n < 2000; ++n) {
    Block clean(64, 0);
    for (int u = 0; u < 4; ++u) {
      for (int v = 0; v < 4; ++v) clean[8 * u + v] = static_cast<int16_t>(typical(rng));
    }
    Block dirty = clean;
    for (int i = 0; i < 64; ++i) {
      if ((i >> 3) >= 4 || (i & 7) >= 4) dirty[i] = static_cast<int16_t>(any(rng));
    }
    uint8_t a[64], b[64], full[64];
    orv::IdctPutLumaLow_Full(clean.data(), a, 8);
    orv::IdctPutLumaLow_Full(dirty.data(), b, 8);
    ASSERT_EQ(std::memcmp(a, b, 64), 0);
    Block ra = clean, rb = dirty, rf = clean;
    orv::IdctResidualLow_Full(orv::IdctBlockAddress(ra.data(), false));
    orv::IdctResidualLow_Full(orv::IdctBlockAddress(rb.data(), false));
    ASSERT_EQ(ra, rb);
    orv::IdctResidual_Full(orv::IdctBlockAddress(rf.data(), false));
    orv::IdctPutLuma_Full(clean.data(), full, 8);
    for (int i = 0; i < 64; ++i) {
      ASSERT_LE(std::abs(ra[i] - rf[i]), 1);
      ASSERT_LE(std::abs(a[i] - full[i]), 1);
    }
    differing += ra != rf;
  }
  std::printf("low-frequency member differs from the full member on %d of 2000 4x4 blocks\n", differing);
}

// Puts are the residual clamped to 0..255; chroma puts write every other
// byte and leave the bytes between alone; the interleaved residual works
// with a 16-value stride and leaves the other half of each 16 alone.
TEST(IdctTest, PutAndResidualLayouts) {
  struct Members {
    IdctPutFn putLuma, putChroma;
    IdctInPlaceFn inPlace;
  };
  const Members members[] = {
      {orv::IdctPutLuma_Full, orv::IdctPutChroma_Full, orv::IdctResidual_Full},
      {orv::IdctPutLumaLow_Full, orv::IdctPutChromaLow_Full, orv::IdctResidualLow_Full},
      {orv::IdctFloatPutLuma, orv::IdctFloatPutChroma, orv::IdctFloatInPlace},
  };
  std::mt19937 rng(5);
  for (const Members& m : members) {
    for (int n = 0; n < 300; ++n) {
      // Typical blocks, whose results fit 16 bits (beyond that the residual
      // keeps the low 16 bits while the puts clamp the full value).
      Block b(64, 0);
      std::uniform_int_distribution<int> value(-700, 700);
      const int size = n % 2 ? 8 : 4;
      for (int u = 0; u < size; ++u) {
        for (int v = 0; v < size; ++v) b[8 * u + v] = static_cast<int16_t>(value(rng) >> (u + v) / 2);
      }
      // Interleaved: the block's groups at 16-value stride inside a column.
      int16_t column[128];
      for (auto& v : column) v = static_cast<int16_t>(rng());
      int16_t untouched[128];
      for (int g = 0; g < 8; ++g) {
        for (int v = 0; v < 8; ++v) column[16 * g + v] = b[8 * g + v];
      }
      std::memcpy(untouched, column, sizeof column);
      m.inPlace(orv::IdctBlockAddress(column, true));
      Block plain = b;
      m.inPlace(orv::IdctBlockAddress(plain.data(), false));
      uint8_t luma[8 * 24];
      uint8_t chroma[8 * 24];
      std::memset(luma, 0x5A, sizeof luma);
      for (int i = 0; i < 8 * 24; ++i) chroma[i] = static_cast<uint8_t>(i * 37);
      uint8_t chromaBefore[8 * 24];
      std::memcpy(chromaBefore, chroma, sizeof chroma);
      m.putLuma(b.data(), luma, 24);
      m.putChroma(b.data(), chroma + 1, 24);
      for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 8; ++c) {
          const int16_t res = plain[8 * r + c];
          ASSERT_EQ(column[16 * r + c], res);
          ASSERT_EQ(column[16 * r + 8 + c], untouched[16 * r + 8 + c]);
          const uint8_t clamped = static_cast<uint8_t>(std::clamp<int>(res, 0, 255));
          ASSERT_EQ(luma[r * 24 + c], clamped);
          ASSERT_EQ(chroma[r * 24 + 1 + 2 * c], clamped);
          ASSERT_EQ(chroma[r * 24 + 2 + 2 * c], chromaBefore[r * 24 + 2 + 2 * c]);
        }
        ASSERT_EQ(chroma[r * 24], chromaBefore[r * 24]);
        for (int c = 8; c < 24; ++c) ASSERT_EQ(luma[r * 24 + c], 0x5A);
      }
    }
  }
}

// The true-input members are the prescaled members after the fixed-point
// prescale: rnd(F x A, 12) equals doubling the parser's 2 x F x a(u) x a(v)
// when the product is exact, e.g. for the DC, so a DC-only true block agrees
// with its prescaled twin everywhere.
TEST(IdctTest, TrueInputMembersMatchPrescaledOnDc) {
  for (int dc = -4096; dc <= 4095; ++dc) {
    int16_t f[64] = {}, p[64] = {};
    f[0] = static_cast<int16_t>(dc);
    p[0] = static_cast<int16_t>(2 * dc);
    uint8_t a[64], b[64];
    orv::IdctPrescalePutLuma_Full(f, a, 8);
    orv::IdctPutLuma_Full(p, b, 8);
    ASSERT_EQ(std::memcmp(a, b, 64), 0) << dc;
  }
}

}  // namespace
