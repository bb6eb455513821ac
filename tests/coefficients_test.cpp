// Coefficient parsing and inverse quantisation.
//
// Blocks are written bit by bit from code listings typed in from the
// standard's tables (not taken from the decoder's tables), and the expected
// coefficients are computed here from the standard's rules: intra DC with
// intra_dc_mult, inverse scan, weighting by matrix and quantiser scale,
// saturation, MPEG-1 oddification and MPEG-2 mismatch control. The integer
// path's prescaled values are derived from the same true values and the
// AAN factors computed from their cosine definition.
//
// Where the decoder deliberately differs from the standard (the integer path
// keeps the low 16 bits unsaturated and rounds the scaled product toward
// minus infinity; runs past position 63 wrap around), the expectations follow
// the decoder's contract, and the test says so.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "block/block_order.h"
#include "block/coefficients_clear.h"
#include "block/coefficients_fast_table.h"
#include "block/parse_coefficients.h"
#include "block/quant_tables.h"
#include "block/scan_tables.h"
#include "engine/bit_reader.h"
#include "engine/slice_context.h"
#include "engine/video_stream.h"
#include "engine/vlc_code_lists.h"
#include "engine/vlc_tables.h"
#include "recon/full/block_hooks.h"

namespace {

using orv::SliceContext;

// --- Bit writer --------------------------------------------------------------

class Bits {
 public:
  void Put(uint32_t value, int n) {
    for (int i = n - 1; i >= 0; --i) PutBit((value >> i) & 1);
  }
  void Put(const std::string& code) {
    for (char c : code) PutBit(c == '1');
  }
  size_t bitCount() const { return bits_; }
  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> b = bytes_;
    b.resize(b.size() + 16, 0);  // a start-code-like run of zeros after the data
    return b;
  }

 private:
  void PutBit(int bit) {
    if (bits_ % 8 == 0) bytes_.push_back(0);
    if (bit) bytes_.back() |= uint8_t(0x80 >> (bits_ % 8));
    ++bits_;
  }
  std::vector<uint8_t> bytes_;
  size_t bits_ = 0;
};

// --- Code listings (ISO/IEC 13818-2 Tables B-12 to B-15) ----------------------

const char* const kDcLumaCodes[12] = {"100",      "00",        "01",        "101",
                                      "110",      "1110",      "11110",     "111110",
                                      "1111110",  "11111110",  "111111110", "111111111"};
const char* const kDcChromaCodes[12] = {"00",        "01",         "10",        "110",
                                        "1110",      "11110",      "111110",    "1111110",
                                        "11111110",  "111111110",  "1111111110", "1111111111"};

struct RunLevelCode {
  int run, level;  // level > 0; the sign bit follows the code
  const char* code;
};

// Table B-14 (a selection covering every code length, 2 to 16 bits + sign).
const RunLevelCode kTableZero[] = {
    {0, 1, "11"},          {1, 1, "011"},         {0, 2, "0100"},        {2, 1, "0101"},
    {0, 3, "00101"},       {3, 1, "00111"},       {4, 1, "00110"},       {1, 2, "000110"},
    {5, 1, "000111"},      {6, 1, "000101"},      {7, 1, "000100"},      {0, 4, "0000110"},
    {2, 2, "0000100"},     {8, 1, "0000111"},     {9, 1, "0000101"},     {0, 5, "00100110"},
    {0, 6, "00100001"},    {1, 3, "00100101"},    {3, 2, "00100100"},    {10, 1, "00100111"},
    {11, 1, "00100011"},   {12, 1, "00100010"},   {13, 1, "00100000"},   {0, 7, "0000001010"},
    {1, 4, "0000001100"},  {2, 3, "0000001011"},  {4, 2, "0000001111"},  {5, 2, "0000001001"},
    {14, 1, "0000001110"}, {15, 1, "0000001101"}, {16, 1, "0000001000"}, {0, 8, "000000011101"},
    {0, 9, "000000011000"}, {1, 5, "000000011011"}, {17, 1, "000000011111"},
    {21, 1, "000000010110"}, {1, 15, "0000000000010011"}, {1, 18, "0000000000010000"},
    {6, 3, "0000000000010100"}, {31, 1, "0000000000011011"}, {27, 1, "0000000000011111"},
};

// Table B-15 (a selection; the codes of 12 bits and more are those of B-14).
const RunLevelCode kTableOne[] = {
    {0, 1, "10"},         {1, 1, "010"},        {0, 2, "110"},        {2, 1, "00101"},
    {0, 3, "0111"},       {3, 1, "00111"},      {4, 1, "000110"},     {1, 2, "00110"},
    {5, 1, "000111"},     {6, 1, "0000110"},    {7, 1, "0000100"},    {0, 4, "11100"},
    {2, 2, "0000111"},    {8, 1, "0000101"},    {9, 1, "1111000"},    {0, 5, "11101"},
    {0, 6, "000101"},     {1, 3, "1111001"},    {3, 2, "00100110"},   {10, 1, "1111010"},
    {0, 7, "000100"},     {2, 3, "11111100"},   {4, 2, "11111101"},   {5, 2, "000000100"},
    {14, 1, "000000101"}, {0, 8, "1111011"},    {0, 9, "1111100"},    {1, 5, "00100000"},
    {17, 1, "000000011111"}, {1, 18, "0000000000010000"}, {31, 1, "0000000000011011"},
};

const char* const kEobZero = "10";
const char* const kEobOne = "0110";
const char* const kEscape = "000001";

// --- The standard's rules -----------------------------------------------------

// Figures 7-2 and 7-3 as raster positions (8 x row + column).
const int kZigzagRaster[64] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};
const int kAlternateRaster[64] = {
    0,  8,  16, 24, 1,  9,  2,  10, 17, 25, 32, 40, 48, 56, 57, 49, 41, 33, 26, 18, 3,  11,
    4,  12, 19, 27, 34, 42, 50, 58, 35, 43, 51, 59, 20, 28, 5,  13, 6,  14, 21, 29, 36, 44,
    52, 60, 37, 45, 53, 61, 22, 30, 7,  15, 23, 31, 38, 46, 54, 62, 39, 47, 55, 63};

int Transposed(int raster) { return 8 * (raster & 7) + (raster >> 3); }

int Aan(int i) {  // round(16384 a(u) a(v)) at transposed index 8u + v
  auto a = [](int k) { return k == 0 ? 1.0 : std::sqrt(2.0) * std::cos(k * M_PI / 16); };
  return int(std::lround(16384.0 * a(i >> 3) * a(i & 7)));
}

int Sgn(int v) { return (v > 0) - (v < 0); }

struct Coef {
  int run, level;
};

struct Params {
  int streamType = 2;
  int precision = 0;    // intra_dc_precision
  int alternate = 0;
  int vlcFormat = 0;
  int qScaleType = 0;
  int qCode = 8;
  int pictureStructure = 3;
  int chromaFormat = 1;
  int dctType = 0;
};

// Weight matrices (transposed layout): distinct per kind so a wrong choice shows.
uint8_t Weight(int kind, int i) { return uint8_t(8 + ((i * 7 + kind * 13) % 60)); }

int QuantiserScale(const Params& s) {
  if (s.qScaleType == 0) return 2 * s.qCode;
  static const int kNonLinear[32] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  10, 12,
                                     14, 16, 18, 20, 22, 24, 28, 32, 36, 40, 44,
                                     48, 52, 56, 64, 72, 80, 88, 96, 104, 112};
  return kNonLinear[s.qCode];
}

// The true (unsaturated) values of one block's AC / non-intra coefficients in
// transposed order, position by position as the codes place them.
struct TrueBlock {
  int value[64] = {};
  bool set[64] = {};
  int lastPos = -1;
};

TrueBlock Dequantise(const Params& s, bool intra, int kind, const std::vector<Coef>& coefs) {
  TrueBlock b;
  const int* raster = s.alternate ? kAlternateRaster : kZigzagRaster;
  const int qs = QuantiserScale(s);
  int pos = intra ? 0 : -1;
  for (const Coef& c : coefs) {
    pos = (pos + c.run + 1) & 63;  // the decoder wraps where the standard forbids
    const int i = Transposed(raster[pos]);
    const int w = Weight(kind, i);
    // ISO/IEC 13818-2 7.4.2.3: (2 QF + k) W qs / 32, k = 0 intra, Sign(QF) non-intra.
    b.value[i] = (2 * c.level + (intra ? 0 : Sgn(c.level))) * w * qs / 32;
    b.set[i] = true;
    b.lastPos = pos;
  }
  return b;
}

// Prescaled form of a true AC value: floor(2 F a(u) a(v)), F before truncation,
// computed exactly from level, weight and scale.
int16_t Prescaled(const Params& s, bool intra, int kind, int i, int level) {
  const int64_t w = Weight(kind, i), qs = QuantiserScale(s);
  const int64_t num = (2 * int64_t{level} + (intra ? 0 : Sgn(level))) * w * qs * Aan(i);
  // 2 x num / 32 / 16384 = num / 2^18, rounded toward minus infinity.
  const int64_t q = num >= 0 ? num >> 18 : -((-num + (int64_t{1} << 18) - 1) >> 18);
  return int16_t(uint16_t(uint64_t(q)));
}

// --- Fixture --------------------------------------------------------------------

class Coefficients : public ::testing::Test {
 protected:
  void SetUp() override {
    stream_.reset(new VideoStream{});
    ctx_.reset(new SliceContext{});
    ctx_->stream = stream_.get();
  }

  void Configure(const Params& s) {
    setup_ = s;
    VideoStream& v = *stream_;
    v.streamType = s.streamType;
    v.chromaFormat = s.chromaFormat;
    v.blocksPerMacroblock = int8_t((1 << s.chromaFormat) + 4);
    v.intraDcPrecision = uint8_t(s.precision);
    v.pictureStructure = uint8_t(s.pictureStructure);
    v.qScaleType = uint8_t(s.qScaleType);
    v.intraVlcFormat = uint8_t(s.vlcFormat);
    v.alternateScan = uint8_t(s.alternate);
    std::memcpy(v.scanTables, orv::ScanTables, sizeof orv::ScanTables);
    v.blockOrderTable = orv::BlockOrderRow(s.pictureStructure, s.chromaFormat);
    uint8_t* raw[4] = {v.quantMatrices.intraQuantiserMatrix, v.quantMatrices.nonIntraQuantiserMatrix,
                       v.quantMatrices.chromaIntraQuantiserMatrix,
                       v.quantMatrices.chromaNonIntraQuantiserMatrix};
    int32_t* scaled[4] = {v.intraQuantiserMatrixScaled, v.nonIntraQuantiserMatrixScaled,
                          v.chromaIntraQuantiserMatrixScaled, v.chromaNonIntraQuantiserMatrixScaled};
    for (int kind = 0; kind < 4; ++kind)
      for (int i = 0; i < 64; ++i) {
        raw[kind][i] = Weight(kind, i);
        scaled[kind][i] = int32_t(Weight(kind, i)) * Aan(i) * 128;
      }
    MacroblockRecord& mb = ctx_->macroblock;
    mb.quantiserScaleCode = uint8_t(s.qCode);
    mb.dctType = uint8_t(s.dctType);
    const int32_t reset = 1 << (s.precision + 7);
    for (int& p : ctx_->dcDctPred) p = reset;
  }

  // Points the worker's reader at the written bits.
  void Load(const Bits& bits) {
    data_ = bits.Bytes();
    orv::BitReader& r = ctx_->reader;
    r = orv::BitReader{};
    r.data = data_.data();
    r.dataBytes = data_.size();
    r.stream = stream_.get();
    r.source = &source_;
  }

  // A source whose chunk starts at stream byte 1000 (block positions).
  static StreamSource MakeSource() {
    StreamSource src{};
    src.getPosition = [](StreamSource*, int, int byteOffset, StreamPosition* position) {
      position->words[1] = 1000 + uint32_t(byteOffset);
      return 0;
    };
    return src;
  }

  uint64_t BitsRead() const { return orv::GetBitCount(&ctx_->reader); }

  // Writes one block's run/level codes (escape where the listing has no code).
  void PutCoefficients(Bits& b, bool intra, const std::vector<Coef>& coefs) {
    const bool one = intra && setup_.vlcFormat == 1;
    bool first = !intra;
    for (const Coef& c : coefs) {
      if (first && c.run == 0 && (c.level == 1 || c.level == -1)) {
        b.Put(c.level > 0 ? "10" : "11");  // the first-coefficient form 1s
        first = false;
        continue;
      }
      first = false;
      const RunLevelCode* hit = nullptr;
      if (one) {
        for (const auto& e : kTableOne)
          if (e.run == c.run && e.level == std::abs(c.level)) hit = &e;
      } else {
        for (const auto& e : kTableZero)
          if (e.run == c.run && e.level == std::abs(c.level)) hit = &e;
      }
      if (hit != nullptr) {
        b.Put(hit->code);
        b.Put(c.level < 0 ? 1 : 0, 1);
      } else {
        PutEscape(b, c.run, c.level);
      }
    }
    b.Put(one ? kEobOne : kEobZero);
  }

  void PutEscape(Bits& b, int run, int level) {
    b.Put(kEscape);
    b.Put(uint32_t(run), 6);
    if (setup_.streamType == 2) {
      b.Put(uint32_t(level) & 0xFFF, 12);
    } else if (level >= -127 && level <= 127) {
      b.Put(uint32_t(level) & 0xFF, 8);
    } else {
      b.Put(level < 0 ? 0x80 : 0x00, 8);
      b.Put(uint32_t(level < 0 ? level + 256 : level) & 0xFF, 8);
    }
  }

  void PutDc(Bits& b, bool luma, int differential) {
    int size = 0;
    while (size < 11 && std::abs(differential) >= (1 << size)) ++size;
    b.Put(luma ? kDcLumaCodes[size] : kDcChromaCodes[size]);
    if (size > 0) {
      const int bits = differential > 0 ? differential : differential + (1 << size) - 1;
      b.Put(uint32_t(bits), size);
    }
  }

  const int16_t* Block(int slot) const { return ctx_->macroblock.coefficients[slot]; }

  std::unique_ptr<VideoStream> stream_;
  std::unique_ptr<SliceContext> ctx_;
  std::vector<uint8_t> data_;
  StreamSource source_ = MakeSource();
  Params setup_;
};

// --- Tables -------------------------------------------------------------------------

TEST(CoefficientTables, ScansAreTheStandardsInTransposedOrder) {
  // Zigzag by its construction: anti-diagonals, alternating direction.
  int n = 0;
  for (int d = 0; d < 15; ++d) {
    for (int k = 0; k <= d; ++k) {
      const int row = (d % 2 == 0) ? d - k : k;  // even diagonals run upward
      const int col = d - row;
      if (row > 7 || col > 7) continue;
      EXPECT_EQ(orv::ScanTables[0][n], 8 * col + row) << "zigzag position " << n;
      ++n;
    }
  }
  ASSERT_EQ(n, 64);
  for (int pos = 0; pos < 64; ++pos)
    EXPECT_EQ(orv::ScanTables[1][pos], Transposed(kAlternateRaster[pos])) << pos;
  // Positions 0..9 of both scans lie in the top-left 4 x 4 (the low-frequency
  // flag relies on it); zigzag position 10 is the fifth row of the first column.
  for (int scan = 0; scan < 2; ++scan)
    for (int pos = 0; pos < 10; ++pos) {
      EXPECT_LT(orv::ScanTables[scan][pos] >> 3, 4);
      EXPECT_LT(orv::ScanTables[scan][pos] & 7, 4);
    }
  EXPECT_EQ(orv::ScanTables[0][10], 4);
}

// The parsers' one-lookup entries must decode every window exactly as the
// two-level tables do, whatever bits follow the code: every 10-bit prefix,
// each with many random tails. Windows they leave to the two-level lookup
// must be the ones it alone can read (escape, invalid, longer codes).
TEST(CoefficientTables, FastEntriesAgreeWithTheTwoLevelLookup) {
  namespace c = orv::coeff;
  std::mt19937 rng(7);
  for (int t = 2; t < 4; ++t) {
    const orv::VlcEntry* table = orv::CoefficientVlcTables[t];
    const int32_t* fast = c::FastRunLevelEntries(table);
    // The non-intra entries differ only in holding 2 x level + sign(level).
    const int32_t* inter = c::FastInterRunLevelEntries(table);
    for (uint32_t w = 0; w < (1u << c::kFastBits); ++w) {
      const int32_t e = fast[w], f = inter[w];
      ASSERT_EQ(f & 0xffff, e & 0xffff) << "table " << t << " window " << w;
      const int level = c::FastLevel(e);
      const bool coefficient = (e & c::kFastKindMask) == c::kFastCoefficient ||
                               (e & c::kFastKindMask) == c::kFastLastCoefficient;
      ASSERT_EQ(c::FastLevel(f), coefficient ? 2 * level + (level > 0) - (level < 0) : level)
          << "table " << t << " window " << w;
    }
    int fastWindows = 0;
    for (uint32_t prefix = 0; prefix < (1u << c::kFastBits); ++prefix) {
      const int32_t e = fast[prefix];
      if ((e & c::kFastKindMask) != c::kFastSlow) ++fastWindows;
      for (int k = 0; k < 64; ++k) {
        const uint32_t window = (prefix << (32 - c::kFastBits)) | (uint32_t(rng()) >> c::kFastBits);
        int length = 0;
        const int value = orv::DecodeVlcEntries<orv::VlcLengthForm::kDctGiveBack>(table, 9, window, &length);
        const unsigned consumed = unsigned(length) & 31;
        SCOPED_TRACE(testing::Message() << "table " << t << " window " << std::hex << window);
        // A coefficient entry says whether the end-of-block code follows
        // inside the window, and then consumes both.
        int nextLength = 0;
        const int next = consumed < 32 ? orv::DecodeVlcEntries<orv::VlcLengthForm::kDctGiveBack>(
                                              table, 9, window << consumed, &nextLength)
                                        : -1;
        const bool endFits = next == orv::kDctEndOfBlock && consumed + (unsigned(nextLength) & 31) <= 10u;
        switch (e & c::kFastKindMask) {
          case c::kFastCoefficient:
          case c::kFastLastCoefficient:
            ASSERT_EQ((e & c::kFastKindMask) == c::kFastLastCoefficient, endFits);
            ASSERT_EQ(c::FastLength(e), consumed + (endFits ? unsigned(nextLength) & 31 : 0u));
            ASSERT_EQ(c::FastRun(e), orv::DctRun(value));
            ASSERT_EQ(c::FastLevel(e), orv::DctLevel(value));
            ASSERT_NE(value, orv::kDctEndOfBlock);
            break;
          case c::kFastEndOfBlock:
            ASSERT_EQ(value, orv::kDctEndOfBlock);
            ASSERT_EQ(c::FastLength(e), consumed);
            break;
          default:
            ASSERT_TRUE(value == orv::kDctEscape || value == orv::kVlcInvalid || consumed > unsigned(c::kFastBits));
            break;
        }
      }
    }
    // Most windows start a short code (sanity: the table is not all slow).
    EXPECT_GT(fastWindows, 900) << "table " << t;
  }
  // Any other table goes entirely through the two-level lookup.
  const int32_t* other = c::FastRunLevelEntries(orv::CoefficientVlcTables[0]);
  for (uint32_t w = 0; w < (1u << c::kFastBits); ++w) ASSERT_EQ(other[w] & c::kFastKindMask, c::kFastSlow);
  const int32_t* otherInter = c::FastInterRunLevelEntries(orv::CoefficientVlcTables[0]);
  for (uint32_t w = 0; w < (1u << c::kFastBits); ++w) ASSERT_EQ(otherInter[w] & c::kFastKindMask, c::kFastSlow);
}

// The first code of a non-intra block: "1s" is run 0, level +-1 (2 x level
// + sign = +-3), followed or not by the end of block; a window starting with
// 0 reads as any later code does.
TEST(CoefficientTables, FirstNonIntraEntries) {
  namespace c = orv::coeff;
  const int32_t* first = c::FastRunLevel.interFirstEntries;
  const int32_t* inter = c::FastRunLevel.interEntries[0];
  for (uint32_t w = 0; w < (1u << c::kFastBits); ++w) {
    SCOPED_TRACE(testing::Message() << "window " << w);
    if ((w >> 9) == 0) {
      ASSERT_EQ(first[w], inter[w]);
      continue;
    }
    const bool endFollows = ((w >> 6) & 3) == 2;  // "10", the end of block of table 0
    ASSERT_EQ(first[w] & c::kFastKindMask, endFollows ? c::kFastLastCoefficient : c::kFastCoefficient);
    ASSERT_EQ(c::FastLength(first[w]), endFollows ? 4u : 2u);
    ASSERT_EQ(c::FastRun(first[w]), 0);
    ASSERT_EQ(c::FastLevel(first[w]), ((w >> 8) & 1) ? -3 : 3);
  }
}

// The long-code rows and the one-lookup dct_dc_size entries against the
// two-level lookup, over every prefix they see and random bits after it; the
// escape is the only code with five zeros and a one, in both tables. The
// dct_dc_size and differential entries against the code lists.
TEST(CoefficientTables, LongAndDcSizeEntriesAgreeWithTheTwoLevelLookup) {
  namespace c = orv::coeff;
  std::mt19937 rng(11);
  for (int format = 0; format < 2; ++format) {
    const orv::VlcEntry* table = orv::CoefficientVlcTables[2 + format];
    const int32_t* longEntries = c::FastRunLevel.longEntries[format];
    int settled = 0, windows = 0;
    for (int k = 0; k < 20000; ++k) {
      // Six to eleven leading zeros (and a few with five: the escape).
      const unsigned zeros = 5 + unsigned(rng()) % 7;
      const uint32_t window = (0x80000000u >> zeros) | (uint32_t(rng()) >> (zeros + 1));
      int length = 0;
      const int value = orv::DecodeVlcEntries<orv::VlcLengthForm::kDctGiveBack>(table, 9, window, &length);
      const unsigned consumed = unsigned(length) & 31;
      const int32_t e = c::LongEntry(longEntries, window);
      SCOPED_TRACE(testing::Message() << "format " << format << " window " << std::hex << window);
      if (zeros == 5) {
        ASSERT_EQ(value, orv::kDctEscape);
        ASSERT_EQ(consumed, 6u);
        ASSERT_EQ(e, c::kFastSlow);
        continue;
      }
      ++windows;
      if (e == c::kFastSlow) {
        ASSERT_EQ(value, orv::kVlcInvalid);
        continue;
      }
      ++settled;
      ASSERT_EQ(e & c::kFastKindMask, c::kFastCoefficient);
      ASSERT_EQ(c::FastLength(e), consumed);
      ASSERT_EQ(c::FastRun(e), orv::DctRun(value));
      ASSERT_EQ(c::FastLevel(e), orv::DctLevel(value));
      const int32_t inter = c::LongEntry(c::FastRunLevel.interLongEntries, window);
      if (format == 0) {
        const int level = orv::DctLevel(value);
        ASSERT_EQ(inter & 0xffff, e & 0xffff);
        ASSERT_EQ(c::FastLevel(inter), 2 * level + (level > 0) - (level < 0));
      }
    }
    // Only the invalid codes are left to the two-level lookup.
    EXPECT_GT(settled, windows * 3 / 4) << "format " << format;
    // Windows the long rows do not cover.
    EXPECT_EQ(c::LongEntry(longEntries, 0x0F000000u), c::kFastSlow);
    EXPECT_EQ(c::LongEntry(longEntries, 0x00000000u), c::kFastSlow);
    EXPECT_EQ(c::LongEntry(longEntries, 0x00080000u), c::kFastSlow);
  }

  const orv::VlcEntry* dcTables[2] = {orv::CoefficientVlcTables[0], orv::CoefficientVlcTables[1]};
  const uint8_t* dcEntries[2] = {c::DcSizeEntries.luma, c::DcSizeEntries.chroma};
  for (int chroma = 0; chroma < 2; ++chroma) {
    const unsigned width = 9 + unsigned(chroma);
    for (uint32_t w = 0; w < (1u << width); ++w) {
      const uint32_t window = (w << (32 - width)) | (uint32_t(rng()) >> width);
      int length = 0;
      const int size =
          orv::DecodeVlcEntries<orv::VlcLengthForm::kCodeBits>(dcTables[chroma], width, window, &length);
      ASSERT_EQ(c::DcSize(dcEntries[chroma][w]), unsigned(size)) << chroma << " " << w;
      ASSERT_EQ(c::DcSizeLength(dcEntries[chroma][w]), unsigned(length)) << chroma << " " << w;
    }
  }

  // The differential entries against the code lists: every window starts
  // with exactly one size code; a window that holds the code and all of
  // its differential has them, any other says 0.
  const orv::vlclist::Code* lists[2] = {orv::vlclist::kDcSizeLuminance, orv::vlclist::kDcSizeChrominance};
  const size_t listSizes[2] = {std::size(orv::vlclist::kDcSizeLuminance),
                               std::size(orv::vlclist::kDcSizeChrominance)};
  const int16_t* differentials[2] = {c::DcSizeEntries.lumaDifferentials, c::DcSizeEntries.chromaDifferentials};
  constexpr unsigned kBits = unsigned(c::kDcWindowBits);
  for (int chroma = 0; chroma < 2; ++chroma) {
    int settled = 0;
    for (uint32_t w = 0; w < (1u << kBits); ++w) {
      SCOPED_TRACE(testing::Message() << "chroma " << chroma << " window " << w);
      int matches = 0;
      unsigned length = 0, size = 0;
      for (size_t i = 0; i < listSizes[chroma]; ++i) {
        const orv::vlclist::Code& code = lists[chroma][i];
        ASSERT_LE(code.length, kBits);
        if ((w >> (kBits - code.length)) == code.bits) {
          ++matches;
          length = code.length;
          size = unsigned(code.value);
        }
      }
      ASSERT_EQ(matches, 1);
      const int16_t e = differentials[chroma][w];
      if (length + size > kBits) {
        ASSERT_EQ(e, 0);
        continue;
      }
      ++settled;
      int expected = 0;
      if (size != 0) {
        const int b = int((w >> (kBits - length - size)) & ((1u << size) - 1));
        expected = b >= (1 << (size - 1)) ? b : b - ((1 << size) - 1);
      }
      ASSERT_EQ(c::DcDifferentialLength(e), length + size);
      ASSERT_EQ(c::DcDifferential(e), expected);
    }
    EXPECT_GT(settled, 1 << (kBits - 1)) << "chroma " << chroma;
  }
}

// Both clears zero exactly the blocks asked for, wherever the area lies.
TEST(CoefficientTables, BlockClearsTouchOnlyTheirBlocks) {
  namespace c = orv::coeff;
  std::vector<c::ClearBlocksFn> clears{c::ClearBlocksSse2};
  if (c::ClearBlocksAvx2OrNull() != nullptr) clears.push_back(c::ClearBlocksAvx2OrNull());
  for (c::ClearBlocksFn clear : clears) {
    for (int offset = 0; offset < 3; ++offset) {  // 32-byte aligned, 2-byte and 6-byte off
      for (int count = 0; count <= 12; ++count) {
        std::vector<int16_t> area(14 * 64 + 8, 0x5555);
        auto* blocks = reinterpret_cast<int16_t(*)[64]>(area.data() + 64 + offset);
        clear(blocks, count);
        for (size_t i = 0; i < area.size(); ++i) {
          const ptrdiff_t inBlocks = ptrdiff_t(i) - (64 + offset);
          const bool cleared = inBlocks >= 0 && inBlocks < 64 * count;
          ASSERT_EQ(area[i], cleared ? 0 : 0x5555) << "count " << count << " offset " << offset << " at " << i;
        }
      }
    }
  }
}

// Both slot clears zero exactly the slots named, and ignore bits past slot 11.
TEST(CoefficientTables, SlotClearsTouchOnlyTheirSlots) {
  namespace c = orv::coeff;
  std::vector<c::ClearSlotsFn> clears{c::ClearSlotsSse2};
  if (c::ClearSlotsAvx2OrNull() != nullptr) clears.push_back(c::ClearSlotsAvx2OrNull());
  std::mt19937 rng(11);
  for (c::ClearSlotsFn clear : clears) {
    for (int trial = 0; trial < 200; ++trial) {
      const uint32_t slots = trial < 2 ? (trial == 0 ? 0u : ~0u) : uint32_t(rng());
      const int offset = trial % 3;  // 32-byte aligned, 2-byte and 6-byte off
      std::vector<int16_t> area(14 * 64 + 8, 0x5555);
      auto* blocks = reinterpret_cast<int16_t(*)[64]>(area.data() + 64 + offset);
      clear(blocks, slots);
      for (size_t i = 0; i < area.size(); ++i) {
        const ptrdiff_t at = ptrdiff_t(i) - (64 + offset);
        const bool cleared = at >= 0 && at < 64 * 12 && ((slots >> (at / 64)) & 1);
        ASSERT_EQ(area[i], cleared ? 0 : 0x5555) << std::hex << "slots " << slots << " at " << std::dec << i;
      }
    }
  }
}

TEST(CoefficientTables, QuantiserScaleAndBlockOrder) {
  for (int code = 0; code < 32; ++code) EXPECT_EQ(orv::QuantiserScaleTable[0][code], 2 * code);
  const int nonLinear[] = {0, 1, 8, 10, 22, 24, 28, 56, 64, 72, 112};
  const int codes[] = {0, 1, 8, 9, 15, 16, 17, 24, 25, 26, 31};
  for (size_t i = 0; i < std::size(codes); ++i)
    EXPECT_EQ(orv::QuantiserScaleTable[1][codes[i]], nonLinear[i]);

  // Entries 16 x slot + 2 x odd: frame DCT row, then field DCT row.
  const std::vector<int> frame420 = {0, 32, 16, 48, 64, 80, 0, 32, 2, 34, 64, 80};
  const std::vector<int> frame422 = {0, 32, 16, 48, 64, 96, 80, 112, 0, 32, 2, 34, 64, 96, 66, 98};
  const std::vector<int> frame444 = {0,  32, 16, 48, 64, 128, 80, 144, 96, 160, 112, 176,
                                     0,  32, 2,  34, 64, 128, 66, 130, 96, 160, 98,  162};
  const std::vector<int>* rows[3] = {&frame420, &frame422, &frame444};
  for (int cf = 1; cf <= 3; ++cf) {
    const uint8_t* frame = orv::BlockOrderRow(3, cf);
    const uint8_t* field = orv::BlockOrderRow(2, cf);
    const int n = (1 << cf) + 4;
    for (int k = 0; k < 2 * n; ++k) {
      EXPECT_EQ(frame[k], (*rows[cf - 1])[k]) << cf << " " << k;
      EXPECT_EQ(field[k], 16 * (k % n)) << cf << " " << k;
    }
  }
  // Reserved values never index outside the table.
  EXPECT_EQ(orv::BlockOrderRow(0, 0), orv::BlockOrderRow(3, 1));
}

// --- Intra blocks ----------------------------------------------------------------------

struct IntraCase {
  const char* name;
  Params setup;
};

class IntraBlocks : public Coefficients, public ::testing::WithParamInterface<IntraCase> {};

// Six intra blocks with DC differentials and AC codes of every length, escapes
// included, against the standard's values on all three paths.
TEST_P(IntraBlocks, MatchTheStandard) {
  const Params s = GetParam().setup;
  const std::vector<int> dcDiff = {37, -5, 0, 1000, -255, 2};
  std::vector<std::vector<Coef>> ac(6);
  ac[0] = {{0, 1}, {1, -1}, {0, 2}, {2, 1}, {0, 8}, {1, 18}, {31, -1}, {3, 2}};
  ac[1] = {{0, 40}, {5, -300}, {0, -1}};    // escapes
  ac[2] = {};                               // DC only
  ac[3] = {{62, 3}};                        // last position 63
  ac[4] = {{0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}};  // last at 9
  ac[5] = {{9, 1}};                         // last at 10
  if (s.streamType != 2) ac[1] = {{0, 40}, {5, -200}, {0, 133}, {0, -1}};

  for (int path = 0; path < 2; ++path) {
    Configure(s);
    ctx_->macroblock.macroblockIntra = 1;
    ctx_->macroblock.lowFrequencyMask = 0x12345678;
    ctx_->dcOnlyMask = 0x12345678;
    Bits b;
    for (int k = 0; k < 6; ++k) {
      PutDc(b, k < 4, dcDiff[k]);
      PutCoefficients(b, true, ac[k]);
    }
    Load(b);
    const int result = path == 0 ? orv::ParseBlocks(ctx_.get()) : orv::ParseBlocksFloat(ctx_.get());
    ASSERT_EQ(result, 0);
    EXPECT_EQ(BitsRead(), b.bitCount());

    int32_t pred[3];
    for (int& p : pred) p = 1 << (s.precision + 7);
    uint32_t lowFlags = 0, dcFlags = 0;
    for (int k = 0; k < 6; ++k) {
      const int c = k < 4 ? 0 : 1 + (k & 1);
      const int kind = k < 4 ? 0 : 2;
      pred[c] += dcDiff[k];
      const int dcMult = 8 >> s.precision;
      const TrueBlock t = Dequantise(s, true, kind, ac[k]);
      if (t.lastPos <= 9) lowFlags |= 0x80000000u >> k;
      if (ac[k].empty()) dcFlags |= 0x80000000u >> k;
      if (path == 0) {
        // 2 x intra_dc_mult x predictor, then floor(2 F a a) for the AC.
        EXPECT_EQ(Block(k)[0], int16_t(2 * dcMult * pred[c])) << "block " << k;
        for (int i = 1; i < 64; ++i) {
          int16_t want = 0;
          if (t.set[i]) {
            int level = 0, pos = 0;
            for (const Coef& co : ac[k]) {
              pos = (pos + co.run + 1) & 63;
              if (Transposed((s.alternate ? kAlternateRaster : kZigzagRaster)[pos]) == i)
                level = co.level;
            }
            want = Prescaled(s, true, kind, i, level);
            // Within one unit of 2 F a a (F the standard's truncated value),
            // modulo 2^16.
            const double off = std::remainder(want - 2.0 * t.value[i] * Aan(i) / 16384.0, 65536.0);
            EXPECT_LE(std::abs(off), 2.0 * Aan(i) / 16384.0 + 1) << "block " << k << " index " << i;
          }
          EXPECT_EQ(Block(k)[i], want) << "block " << k << " index " << i;
        }
      } else {
        int f[64];
        f[0] = dcMult * pred[c];
        for (int i = 1; i < 64; ++i) f[i] = t.value[i];
        int sum = 0;
        for (int i = 0; i < 64; ++i) {
          f[i] = std::clamp(f[i], -2048, 2047);
          // ISO/IEC 11172-2: non-DC intra values are made odd.
          if (s.streamType != 2 && i != 0 && f[i] != 0 && f[i] % 2 == 0) f[i] -= Sgn(f[i]);
          sum += f[i];
        }
        if (s.streamType == 2 && sum % 2 == 0) f[63] += (f[63] & 1) ? -1 : 1;
        for (int i = 0; i < 64; ++i) EXPECT_EQ(Block(k)[i], f[i]) << "block " << k << " index " << i;
      }
    }
    if (path == 0) EXPECT_EQ(ctx_->macroblock.lowFrequencyMask, lowFlags);
    else EXPECT_EQ(ctx_->macroblock.lowFrequencyMask, 0x12345678u);
    if (path == 0) {
      EXPECT_EQ(ctx_->dcOnlyMask, dcFlags);  // only DC-only blocks take the DC kernels
    }
    for (int c = 0; c < 3; ++c) EXPECT_EQ(ctx_->dcDctPred[c], pred[c]);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IntraBlocks,
    ::testing::Values(IntraCase{"mpeg2_zigzag_b14", {2, 0, 0, 0, 0, 8}},
                      IntraCase{"mpeg2_alternate_b15_p3", {2, 3, 1, 1, 0, 5}},
                      IntraCase{"mpeg2_nonlinear_p2", {2, 2, 0, 1, 1, 31}},
                      IntraCase{"mpeg2_p1_large_scale", {2, 1, 1, 0, 0, 31}},
                      IntraCase{"mpeg1", {1, 0, 0, 0, 0, 7}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Non-intra blocks -----------------------------------------------------------------

struct InterCase {
  const char* name;
  Params setup;
};

class InterBlocks : public Coefficients, public ::testing::WithParamInterface<InterCase> {};

// Coded blocks placed by the block order, with the field-DCT interleave, and
// uncoded blocks left zero; the first-coefficient form 1s included, alone and
// with others, and long codes and escapes in the first place.
TEST_P(InterBlocks, PlacedAndWeighted) {
  const Params s = GetParam().setup;
  const int n = (1 << s.chromaFormat) + 4;
  std::vector<std::vector<Coef>> blocks(n);
  uint32_t cbp = 0;
  for (int k = 0; k < n; ++k) {
    if (k % 3 == 1) continue;  // not coded
    cbp |= 0x80000000u >> k;
    blocks[k] = {{0, (k & 1) ? -1 : 1}, {k, 2}, {0, -3}, {1, 1}};
    if (k == 2) blocks[k].push_back({40, s.streamType == 2 ? 500 : 200});  // escape
    // First codes of other kinds: "1s" with the end of block right after it,
    // a 16-bit code, an escape.
    if (k == 3) blocks[k] = {{0, -1}};
    if (k == 5) blocks[k] = {{1, 18}, {0, 1}, {31, -1}};
    if (k == 6) blocks[k] = {{2, s.streamType == 2 ? -700 : 100}, {0, 1}};
  }
  for (int path = 0; path < 2; ++path) {
    Configure(s);
    MacroblockRecord& mb = ctx_->macroblock;
    mb.macroblockIntra = 0;
    mb.codedBlockMask = cbp;
    for (auto& blk : mb.coefficients) std::fill(std::begin(blk), std::end(blk), int16_t(0x5A5A));
    ctx_->dirtyCoefficientSlots = 0xFFFu;  // the area may hold anything
    Bits b;
    for (int k = 0; k < n; ++k)
      if (cbp & (0x80000000u >> k)) PutCoefficients(b, false, blocks[k]);
    Load(b);
    ASSERT_EQ(path == 0 ? orv::ParseBlocks(ctx_.get()) : orv::ParseBlocksFloat(ctx_.get()), 0);
    EXPECT_EQ(BitsRead(), b.bitCount());

    // Expected area, built by placing each block by hand.
    int16_t want[12][64];
    std::memset(want, 0, sizeof want);
    for (int k = n; k < 12; ++k) std::fill(std::begin(want[k]), std::end(want[k]), int16_t(0x5A5A));
    const bool fieldDct = s.pictureStructure == 3 && s.dctType == 1;
    for (int k = 0; k < n; ++k) {
      if (!(cbp & (0x80000000u >> k))) continue;
      const int kind = k < 4 ? 1 : 3;
      const uint8_t t = orv::BlockOrderRow(s.pictureStructure, s.chromaFormat)[k + (fieldDct ? n : 0)];
      const bool interleave = fieldDct && (k < 4 || n > 6);
      int16_t* base = &want[0][0] + 64 * (t >> 4) + ((t & 2) ? 8 : 0);
      const TrueBlock tb = Dequantise(s, false, kind, blocks[k]);
      int f[64];
      int sum = 0;
      for (int i = 0; i < 64; ++i) {
        f[i] = tb.value[i];
        if (path == 1) {
          f[i] = std::clamp(f[i], -2048, 2047);
          if (s.streamType != 2 && f[i] != 0 && f[i] % 2 == 0) f[i] -= Sgn(f[i]);
          sum += f[i];
        }
      }
      if (path == 1 && s.streamType == 2 && sum % 2 == 0) f[63] += (f[63] & 1) ? -1 : 1;
      int pos = -1;
      for (const Coef& co : blocks[k]) {
        pos = (pos + co.run + 1) & 63;
        const int i = Transposed(
            (s.alternate ? kAlternateRaster : kZigzagRaster)[pos]);
        if (path == 0) f[i] = Prescaled(s, false, kind, i, co.level);
      }
      for (int i = 0; i < 64; ++i) {
        // Interleaved: a column's two blocks alternate row by row in its slots.
        const int at = interleave ? i + (i & ~7) : i;
        if (f[i] != 0 || path == 1) base[at] = int16_t(f[i]);
      }
    }
    for (int slot = 0; slot < 12; ++slot)
      for (int i = 0; i < 64; ++i)
        ASSERT_EQ(mb.coefficients[slot][i], want[slot][i])
            << "path " << path << " slot " << slot << " value " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InterBlocks,
    ::testing::Values(InterCase{"frame420_frame_dct", {2, 0, 0, 0, 0, 6, 3, 1, 0}},
                      InterCase{"frame420_field_dct", {2, 0, 1, 0, 1, 9, 3, 1, 1}},
                      InterCase{"frame422_field_dct", {2, 0, 0, 0, 0, 12, 3, 2, 1}},
                      InterCase{"frame444_field_dct", {2, 0, 0, 0, 0, 3, 3, 3, 1}},
                      InterCase{"field444_ignores_dct_type", {2, 0, 1, 0, 0, 4, 1, 3, 1}},
                      InterCase{"mpeg1", {1, 0, 0, 0, 0, 15, 3, 1, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Single values -------------------------------------------------------------------

// Hand-worked values on the true-value path: escapes of both standards,
// saturation, oddification, mismatch control and the "11" first code.
TEST_F(Coefficients, WorkedValues) {
  struct Case {
    const char* name;
    int streamType;
    std::string bits;  // codes after the block's start (non-intra)
    int index;         // transposed index checked
    int want;
  };
  // W = Weight(1, i), qs 16 (code 8). Non-intra: ((2 l + sgn l) W qs) / 32.
  auto value = [](int level, int i) { return (2 * level + Sgn(level)) * Weight(1, i) * 16 / 32; };
  const Case cases[] = {
      {"mpeg1_escape_0x00_0x85", 1, std::string(kEscape) + "000000" + "00000000" + "10000101", 0,
       std::clamp(value(133, 0), -2048, 2047) | 1},
      {"mpeg1_escape_0x80_0x7b", 1, std::string(kEscape) + "000000" + "10000000" + "01111011", 0,
       -(std::clamp(-value(-133, 0), -2048, 2047) | 1)},
      {"mpeg2_escape_fff_is_minus_1", 2, std::string(kEscape) + "000000" + "111111111111", 0,
       value(-1, 0)},
      {"first_code_11_is_minus_1", 2, "11", 0, value(-1, 0)},
      {"saturates_to_2047", 2, std::string(kEscape) + "000000" + "011111111111", 0, 2047},
  };
  for (const Case& c : cases) {
    Params s;
    s.streamType = c.streamType;
    Configure(s);
    ctx_->macroblock.codedBlockMask = 0x80000000u;
    Bits b;
    b.Put(c.bits);
    b.Put(kEobZero);
    Load(b);
    ASSERT_EQ(orv::ParseBlocksFloat(ctx_.get()), 0) << c.name;
    int want = c.want;
    if (c.streamType == 2) {
      // A block with one value: its parity decides the toggle of index 63.
      const int toggle = (want % 2 == 0) ? 1 : 0;
      EXPECT_EQ(Block(0)[63], toggle) << c.name;
    }
    EXPECT_EQ(Block(0)[c.index], want) << c.name;
  }

  // MPEG-1: 14 becomes 13, 0 stays 0 (W = 14 at index 0, qs 2, level 1:
  // (3 x 14 x 2) / 32 = 2 -> 1; escape level 0 gives 0).
  Params s;
  s.streamType = 1;
  s.qCode = 1;
  Configure(s);
  stream_->quantMatrices.nonIntraQuantiserMatrix[0] = 14;
  stream_->quantMatrices.nonIntraQuantiserMatrix[8] = 14;
  ctx_->macroblock.codedBlockMask = 0x80000000u;
  Bits b;
  b.Put("10");  // first coefficient +1 at index 0
  b.Put(std::string(kEscape) + "000000" + "00000000" + "00000000");  // level 0 at position 1
  b.Put(kEobZero);
  Load(b);
  ASSERT_EQ(orv::ParseBlocksFloat(ctx_.get()), 0);
  EXPECT_EQ(Block(0)[0], 1);
  EXPECT_EQ(Block(0)[8], 0);
}

// An invalid code ends the parse: -1, earlier blocks kept, later blocks zero,
// low-frequency flags untouched; the reporting path raises the bad-code event
// and then the blocks event.
TEST_F(Coefficients, InvalidCodeEndsTheMacroblock) {
  Params s;
  Configure(s);
  for (int path = 0; path < 3; ++path) {
    Configure(s);
    MacroblockRecord& mb = ctx_->macroblock;
    mb.macroblockIntra = 0;
    mb.codedBlockMask = 0xFC000000u;  // all six
    mb.lowFrequencyMask = 0xABCD0000u;
    ctx_->dcOnlyMask = 0xFFF00000u;
    for (auto& blk : mb.coefficients) std::fill(std::begin(blk), std::end(blk), int16_t(7));
    ctx_->dirtyCoefficientSlots = 0xFFFu;  // the area may hold anything
    Bits b;
    PutCoefficients(b, false, {{0, 1}, {2, 3}});
    const uint64_t block0Bits = b.bitCount();
    b.Put("11");                    // block 1: first coefficient -1
    b.Put("0000000000000001");      // then 16 bits that are no code
    b.Put("1");
    PutCoefficients(b, false, {{0, 5}});  // never read
    Load(b);

    std::vector<uint32_t> events;
    static std::vector<uint32_t>* sink;
    sink = &events;
    stream_->userCallback = path == 2 ? +[](UserCallbackEvent* e) {
      sink->push_back(e->eventCode);
      return 0;
    } : nullptr;
    int result;
    if (path == 0) result = orv::ParseBlocks(ctx_.get());
    else if (path == 1) result = orv::ParseBlocksFloat(ctx_.get());
    else result = orv::ParseBlocksAndReport(ctx_.get());
    EXPECT_EQ(result, path == 2 ? 0 : -1);

    const int16_t* area = path == 2 ? &ctx_->callbackEvent.blockCoefficients[0][0]
                                    : &mb.coefficients[0][0];
    // Block 0 complete; block 1 holds its first value; blocks 2..5 zero.
    const int slot1 = path == 2 ? 1 : 2;  // frame order puts block 1 in slot 2
    EXPECT_NE(area[0], 0);
    EXPECT_NE(area[64 * slot1], 0);
    for (int i = 1; i < 64; ++i) EXPECT_EQ(area[64 * slot1 + i], 0);
    for (int k = 2; k < 6; ++k) {
      const int slot = path == 2 ? k : orv::BlockOrderSlot(orv::BlockOrderRow(3, 1)[k]);
      for (int i = 0; i < 64; ++i) ASSERT_EQ(area[64 * slot + i], 0) << path << " " << k;
    }
    EXPECT_EQ(mb.lowFrequencyMask, 0xABCD0000u);
    // No block of a failed parse may pass for DC-only.
    if (path == 0) {
      EXPECT_EQ(ctx_->dcOnlyMask, 0u);
    }
    if (path == 2) {
      EXPECT_EQ(events, (std::vector<uint32_t>{EventBadCode, EventBlocks}));
      EXPECT_EQ(ctx_->callbackEvent.blockCount, 6);
      // Block 1 starts where block 0's codes end; blocks after the bad one
      // report no position.
      const uint64_t* at = ctx_->callbackEvent.blockBitPosition;
      EXPECT_EQ(at[0], 8000u);
      EXPECT_EQ(at[1] - at[0], block0Bits);
      for (int k = 2; k < 6; ++k) EXPECT_EQ(at[k], 0u);
      // The integer path's area is not written on the reporting path.
      EXPECT_EQ(mb.coefficients[0][0], 7);
    }
  }
}

// The parser clears only what earlier macroblocks left (their coefficients
// or the residual made from them in place): macroblock after macroblock, with
// every kind of placement, the area must be what a fresh, zeroed context
// makes of the same macroblock.
TEST_F(Coefficients, LeftoversOfEarlierMacroblocksNeverShow) {
  struct Mb {
    bool intra;
    uint32_t cbp;
    int dctType;
  };
  const Mb sequence[] = {{true, 0xFC000000u, 0},  {false, 0xA4000000u, 1}, {false, 0x40000000u, 0},
                         {false, 0, 0},           {false, 0x28000000u, 1}, {true, 0xFC000000u, 1},
                         {false, 0xFC000000u, 0}, {false, 0x10000000u, 1}};
  for (int path = 0; path < 2; ++path) {
    Params s;
    Configure(s);
    ctx_->dirtyCoefficientSlots = 0;
    std::memset(ctx_->macroblock.coefficients, 0, sizeof ctx_->macroblock.coefficients);
    int n = 0;
    for (const Mb& m : sequence) {
      SCOPED_TRACE(testing::Message() << "path " << path << " macroblock " << n++);
      Bits b;
      for (int k = 0; k < 6; ++k) {
        if (m.intra) PutDc(b, k < 4, 5 * k - 7);
        if (m.intra || (m.cbp & (0x80000000u >> k)))
          PutCoefficients(b, m.intra, {{0, k + 1}, {k, -2}, {3, 1}, {40 - 3 * k, 2}});
      }
      Load(b);
      const orv::BitReader start = ctx_->reader;
      std::unique_ptr<SliceContext> fresh(new SliceContext{});
      fresh->stream = stream_.get();
      std::memcpy(fresh->dcDctPred, ctx_->dcDctPred, sizeof fresh->dcDctPred);
      for (SliceContext* c : {ctx_.get(), fresh.get()}) {
        MacroblockRecord& mb = c->macroblock;
        mb.macroblockIntra = m.intra ? 1 : 0;
        mb.codedBlockMask = m.cbp;
        mb.dctType = uint8_t(m.dctType);
        mb.quantiserScaleCode = uint8_t(s.qCode);
        c->reader = start;
        ASSERT_EQ(path == 0 ? orv::ParseBlocks(c) : orv::ParseBlocksFloat(c), 0);
        if (!m.intra) (path == 0 ? orv::ComputeInterResidual_Full : orv::ComputeInterResidualFloat_Full)(c);
      }
      for (int slot = 0; slot < 6; ++slot)
        for (int i = 0; i < 64; ++i)
          ASSERT_EQ(ctx_->macroblock.coefficients[slot][i], fresh->macroblock.coefficients[slot][i])
              << "slot " << slot << " value " << i;
    }
  }
}

// Runs that carry the position past 63 wrap around inside the block: nothing
// outside the macroblock's blocks is written, and the block is not flagged
// low-frequency even when the last position is small.
TEST_F(Coefficients, RunsPastTheEndWrapInsideTheBlock) {
  Params s;
  Configure(s);
  MacroblockRecord& mb = ctx_->macroblock;
  mb.macroblockIntra = 0;
  mb.codedBlockMask = 0x04000000u;  // block 5 only (Cr, the last slot of 4:2:0)
  for (auto& blk : mb.coefficients) std::fill(std::begin(blk), std::end(blk), int16_t(0x1111));
  ctx_->dirtyCoefficientSlots = 0xFFFu;  // the area may hold anything
  std::memset(mb.motionCode, 0x22, sizeof mb.motionCode);
  Bits b;
  std::vector<Coef> coefs;
  for (int i = 0; i < 9; ++i) coefs.push_back({63, i + 1});  // escapes with run 63
  coefs.push_back({0, 1});
  PutCoefficients(b, false, coefs);
  Load(b);
  ASSERT_EQ(orv::ParseBlocks(ctx_.get()), 0);
  EXPECT_EQ(BitsRead(), b.bitCount());
  // pos: -1 + 64 = 63, then 63 + 64 = 127 -> 63 each time; the last code lands on 0.
  const int i63 = orv::ScanTables[0][63];
  EXPECT_EQ(mb.coefficients[5][i63], Prescaled(s, false, 3, i63, 9));
  EXPECT_EQ(mb.coefficients[5][0], Prescaled(s, false, 3, 0, 1));
  EXPECT_EQ(mb.lowFrequencyMask & 0x04000000u, 0u);
  for (int k = 6; k < 12; ++k)
    for (int i = 0; i < 64; ++i) ASSERT_EQ(mb.coefficients[k][i], 0x1111);
  for (int i = 0; i < 8; ++i) EXPECT_EQ((&mb.motionCode[0][0][0])[i], 0x22222222);
}

// A parse that runs off the end of the chunk reads zero bits, which are no
// code: the parse fails instead of reading outside the data.
TEST_F(Coefficients, RunningOffTheDataFails) {
  Params s;
  Configure(s);
  ctx_->macroblock.macroblockIntra = 1;
  Bits b;
  PutDc(b, true, 3);
  b.Put("0100");  // one code, then the data ends
  data_.assign(1, 0);
  const std::vector<uint8_t> bytes = b.Bytes();
  orv::BitReader& r = ctx_->reader;
  r = orv::BitReader{};
  auto owned = std::make_unique<uint8_t[]>(1);  // exactly the coded byte, no tail
  owned[0] = bytes[0];
  r.data = owned.get();
  r.dataBytes = 1;
  EXPECT_EQ(orv::ParseBlocks(ctx_.get()), -1);
  EXPECT_EQ(orv::ParseBlocksFloat(ctx_.get()), -1);
}

}  // namespace
