// The variable-length code tables against a listing of every code of
// ISO/IEC 13818-2 Annex B written out here, independently of the library's
// own listings: every bit pattern of each table's width must decode to the
// listed code it starts with, or to the invalid marker when it starts with
// none, both through DecodeVlc and through a literal walk over the raw
// entries as the bit reader and the coefficient parsers perform it.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/vlc_decode.h"
#include "engine/vlc_tables.h"

namespace {

using orv::VlcDecodeTable;
using orv::VlcEntry;

// A row for the tables whose entries hold a plain number. FromListed turns it into a Code without
// changing the value.
struct Listed {
  const char* code;  // '0'/'1' with spaces as printed in the standard
  int value;
};

// macroblock_type rows: the standard's columns quant, motion_forward,
// motion_backward, pattern, intra, spatial_temporal_weight_code_flag, and the
// permitted classes (0, 123 for "1, 2, 3", or 4).
struct MbTypeRow {
  const char* code;
  int q, f, b, p, i, w, classes;
};

// DCT rows: run and level; the code ends in " s" for the sign bit. EOB and
// escape are listed with run -1 and level 0 (EOB) or 1 (escape).
struct DctRow {
  const char* code;
  int run, level;
};

// The common form of all three row kinds: bits without spaces, and the value exactly as the
// library's entry should hold it. CheckTable and Lookup work on this form alone, so the packing
// rules stay in the From... functions.
struct Code {
  std::string bits;
  int value;
};

// Drops the printed spaces, so "0001 1" becomes "00011" and the string's size is the code length.
// The 's' is kept as a character because FromDct checks for it and then replaces it with a real
// bit.
std::string Bits(const char* printed) {
  std::string s;
  for (const char* p = printed; *p; ++p) {
    if (*p == '0' || *p == '1' || *p == 's') s += *p;
  }
  return s;
}

std::vector<Code> FromListed(const std::vector<Listed>& rows) {
  std::vector<Code> out;
  for (const Listed& r : rows) out.push_back({Bits(r.code), r.value});
  return out;
}

// Packs the columns into one value, with quant in bit 7 down to the weight flag in bit 2 and the
// class in bits 0 and 1. A row with quant, forward, pattern, weight flag and classes 123 gives 128
// + 64 + 16 + 4 + 1 = 213.
std::vector<Code> FromMbTypes(const std::vector<MbTypeRow>& rows) {
  std::vector<Code> out;
  for (const MbTypeRow& r : rows) {
    // Two bits are enough for the permitted classes: 0 stays 0, 123 becomes 1, and 4 becomes 2.
    const int classBits = r.classes == 0 ? 0 : r.classes == 123 ? 1 : 2;
    out.push_back({Bits(r.code), r.q << 7 | r.f << 6 | r.b << 5 | r.p << 4 | r.i << 3 | r.w << 2 | classBits});
  }
  return out;
}

// Turns each run/level row into two codes, one for each sign, and each marker row into one code
// without a sign. The value is level * 32 + run, so the run sits in the low five bits and the
// signed level above them.
std::vector<Code> FromDct(const std::vector<DctRow>& rows) {
  std::vector<Code> out;
  for (const DctRow& r : rows) {
    std::string bits = Bits(r.code);
    if (r.run < 0) {
      // Neither marker can be mistaken for a pair. With runs up to 31 and levels from 1 to 40,
      // positive pairs span 32 to 1280 and negative ones -1280 to -1, which leaves 0 free for end
      // of block and 2046 for escape.
      out.push_back({bits, r.level == 0 ? 0 : 2046});
      continue;
    }
    // This does not end the function, so a row without its sign mark is reported by its code and
    // the conversion goes on with the next rows.
    EXPECT_EQ(bits.back(), 's') << r.code;
    bits.pop_back();
    // The sign bit is part of the code and counts in its length. "011 s" with run 1 and level 1
    // yields 0110 with value 33 and 0111 with value -32 + 1 = -31; the low five bits of both still
    // give run 1.
    out.push_back({bits + "0", r.level * 32 + r.run});
    out.push_back({bits + "1", -r.level * 32 + r.run});
  }
  return out;
}

// What a listing says about one pattern of `width` bits.
struct Expect {
  bool valid;
  int value;
  int length;
};

// The listed code that the pattern starts with, if any; fails the test when
// two listed codes are prefixes of the same pattern (a listing typo).
Expect Lookup(const std::vector<Code>& codes, uint32_t pattern, int width) {
  // Starts as invalid with length 0, which is what remains when no listed code matches. CheckTable
  // then expects the invalid marker and does not use this length.
  Expect e{false, 0, 0};
  for (const Code& c : codes) {
    const int l = static_cast<int>(c.bits.size());
    // Keeps the first l bits of the pattern. The caller's width is the longest listed length, so
    // the shift is never negative. With width 2, pattern 01 shifted by 1 gives 0, which matches
    // the one-bit code "0".
    const uint32_t prefix = pattern >> (width - l);
    // Comparing as numbers loses no leading zeros, since both sides stand for exactly l bits.
    if (prefix != std::stoul(c.bits, nullptr, 2)) continue;
    // The loop goes on after a match so that a second matching code is noticed. Stopping at the
    // first would hide two overlapping rows and make the result depend on their order.
    EXPECT_FALSE(e.valid) << "listing not prefix-free at " << c.bits;
    e = {true, c.value, l};
  }
  return e;
}

// Result of reading one code.
struct Read {
  int value;
  int length;
};

// The walk of the bit reader over the raw entries: read the block's width of
// bits, take the entry at 1 + bits; length 0 makes the entry's value the new
// block (a position from entry 0 of the table); otherwise the code ends here
// and width - length bits go back. Every index is checked against the table's
// size and the walk is bounded, so a malformed table fails instead of looping.
Read WalkCodeBits(const VlcDecodeTable& t, uint32_t window) {
  int block = 0;
  int consumed = 0;
  for (int level = 0; level < 4; ++level) {
    // A block begins with a cell holding its own width in bits, and its 2^w entries follow. That
    // is why the index below adds 1.
    const int w = t.entries[block];
    EXPECT_GE(w, 1);
    EXPECT_LE(w, 10);
    // The 64-bit shift followed by the cut to 32 bits drops what earlier levels consumed and
    // brings the next unread bit to the top. Shifting down by 32 - w then leaves the next w bits
    // as the index.
    const uint32_t bits = static_cast<uint32_t>(uint64_t{window} << consumed) >> (32 - w);
    const int index = block + 1 + static_cast<int>(bits);
    EXPECT_LT(index, t.size);
    // The expectation above records the failure but does not stop, so this return is what prevents
    // a read past the table. The value field has 12 signed bits, -2048 to 2047, so -9999 cannot
    // equal a decoded value.
    if (index >= t.size) return {-9999, 0};
    const VlcEntry e = t.entries[index];
    // The cast to a signed 16-bit type comes before the shift so that negative values keep their
    // sign. A motion code of -16 with length field 1 is stored as -255, and -255 >> 4 gives -16
    // again.
    const int value = static_cast<int16_t>(e) >> 4;
    const int length = e & 15;
    consumed += w;
    if (length == 0) {
      // A code may span two blocks at most. The loop's larger bound lets a deeper chain be
      // reported and still end.
      EXPECT_EQ(level, 0) << "pointer below the first level";
      // Pointers have to lead forward; one to the same or an earlier block could bring the walk
      // back to where it was.
      EXPECT_GT(value, block);
      block = value;
      continue;
    }
    // The length field counts the bits used within this block, and the unused ones are given back.
    // If the first block is 4 bits wide, "011" gives 4 - (4 - 3) = 3. "0000 111" uses 3 bits of
    // its second block and gives 4 + 3 = 7, whatever that block's width is.
    return {value, consumed - (w - length)};
  }
  ADD_FAILURE() << "walk did not end";
  return {-9999, 0};
}

// The walk of the coefficient parsers: 17 bits, the upper 9 index the first
// level; a pointer selects a block indexed by its width's bits of the
// remaining 8; the code length is 10 - s at the first level and 18 - s at
// the second (s the entry's length field).
Read WalkDct(const VlcDecodeTable& t, uint32_t window) {
  // Seventeen bits hold the longest coefficient code, 16 bits plus its sign. The remaining 15 bits
  // of the window cannot influence this walk.
  const uint32_t w17 = window >> 15;
  // The first level's width is fixed in this walk, not read from the table, so the shifts below
  // are right only if the width cell says 9.
  EXPECT_EQ(t.entries[0], 9);
  VlcEntry e = t.entries[1 + (w17 >> 8)];
  // Subtracting from 10 instead of 9 keeps the field nonzero for a code that fills all 9 bits: it
  // stores 1, while 0 remains the mark of a pointer. The two-bit end of block "10" stores 8,
  // giving 10 - 8 = 2.
  if ((e & 15) != 0) return {static_cast<int16_t>(e) >> 4, 10 - (e & 15)};
  const int block = static_cast<int16_t>(e) >> 4;
  // The first level fills positions 0 to 512, its width cell and 512 entries, so a second-level
  // block cannot begin before 513.
  EXPECT_GT(block, 512);
  const int m = t.entries[block];
  EXPECT_GE(m, 1);
  EXPECT_LE(m, 8);
  // The low 8 bits of the 17 are those the first level did not use. The block takes the top m of
  // them: with m = 3 the shift is 5 and the index lies between 0 and 7 past the width cell.
  const int index = block + 1 + static_cast<int>((w17 & 255) >> (8 - m));
  EXPECT_LT(index, t.size);
  if (index >= t.size) return {-9999, 0};
  e = t.entries[index];
  EXPECT_NE(e & 15, 0) << "pointer below the first level";
  // The longest code has 17 bits and stores 1, and "0000 0010 10 s" with its 11 bits stores 7. As
  // at the first level, 0 stays reserved, which the expectation above checks.
  return {static_cast<int16_t>(e) >> 4, 18 - (e & 15)};
}

// Every pattern of the table's width, under three different tails of the
// 32-bit window (zeros, ones, random), through DecodeVlc and the raw walk.
void CheckTable(const VlcDecodeTable& t, const std::vector<Code>& codes, bool dct) {
  int width = 0;
  // The longest listed code sets how many bits are enumerated. For the coefficient tables that is
  // 17, which makes 131072 patterns with three windows each.
  for (const Code& c : codes) width = std::max(width, static_cast<int>(c.bits.size()));
  // Checks the header fields before any decoding: maxLength is the longest code, while width is
  // the size of the first level and may be smaller. The length form must match the walk chosen
  // below, because the two forms store lengths differently.
  ASSERT_EQ(t.maxLength, width);
  ASSERT_EQ(t.entries[0], t.width);
  ASSERT_EQ(t.lengthForm, dct ? orv::VlcLengthForm::kDctGiveBack : orv::VlcLengthForm::kCodeBits);
  // A fixed seed makes the random tails the same in each run, so a failure can be repeated.
  std::mt19937 rng(12345);
  const uint32_t tailMask = width == 32 ? 0 : (uint32_t{1} << (32 - width)) - 1;
  int validPatterns = 0;
  for (uint32_t p = 0; p < (uint32_t{1} << width); ++p) {
    const Expect x = Lookup(codes, p, width);
    validPatterns += x.valid;
    // Codes are read from the top bit of the window downwards, so the pattern is moved up against
    // bit 31. For width 2, pattern 10 becomes 0x80000000.
    const uint32_t head = p << (32 - width);
    // Bits after the pattern belong to whatever follows in the stream. Changing them while
    // expecting the same answer catches a decoder that lets them affect its result.
    for (uint32_t tail : {uint32_t{0}, tailMask, static_cast<uint32_t>(rng()) & tailMask}) {
      const uint32_t window = head | tail;
      int length = -1;
      const int value = orv::DecodeVlc(t, window, &length);
      const Read walk = dct ? WalkDct(t, window) : WalkCodeBits(t, window);
      if (x.valid) {
        ASSERT_EQ(value, x.value) << "pattern " << p;
        ASSERT_EQ(length, x.length) << "pattern " << p;
        ASSERT_EQ(walk.value, x.value) << "pattern " << p;
        ASSERT_EQ(walk.length, x.length) << "pattern " << p;
      } else {
        // The listing gives no length for an invalid pattern, so just its range is checked. It
        // must be at least 1 and within the pattern, and both decoders must report the same
        // number.
        ASSERT_EQ(value, orv::kVlcInvalid) << "pattern " << p;
        ASSERT_EQ(walk.value, orv::kVlcInvalid) << "pattern " << p;
        ASSERT_GE(length, 1);
        ASSERT_LE(length, width);
        ASSERT_EQ(walk.length, length) << "pattern " << p;
      }
    }
  }
  // A check that the loop compared real codes and did not merely find everything invalid.
  EXPECT_GT(validPatterns, 0);
}

// ---------------------------------------------------------------------------
// The listings.
// ---------------------------------------------------------------------------

const std::vector<Listed> kAddressIncrement = {
    {"1", 1},
    {"011", 2},
    {"010", 3},
    {"0011", 4},
    {"0010", 5},
    {"0001 1", 6},
    {"0001 0", 7},
    {"0000 111", 8},
    {"0000 110", 9},
    {"0000 1011", 10},
    {"0000 1010", 11},
    {"0000 1001", 12},
    {"0000 1000", 13},
    {"0000 0111", 14},
    {"0000 0110", 15},
    {"0000 0101 11", 16},
    {"0000 0101 10", 17},
    {"0000 0101 01", 18},
    {"0000 0101 00", 19},
    {"0000 0100 11", 20},
    {"0000 0100 10", 21},
    {"0000 0100 011", 22},
    {"0000 0100 010", 23},
    {"0000 0100 001", 24},
    {"0000 0100 000", 25},
    {"0000 0011 111", 26},
    {"0000 0011 110", 27},
    {"0000 0011 101", 28},
    {"0000 0011 100", 29},
    {"0000 0011 011", 30},
    {"0000 0011 010", 31},
    {"0000 0011 001", 32},
    {"0000 0011 000", 33},
    // macroblock_stuffing 0000 0001 111 is not a table code.
    {"0000 0001 000", -1},  // macroblock_escape
};

// With the packing of FromMbTypes these two rows become 8 and 136, the intra bit without and with
// the quant bit. The pattern 00 starts with neither code and must decode as invalid.
const std::vector<MbTypeRow> kTypeI = {
    {"1", 0, 0, 0, 0, 1, 0, 0},
    {"01", 1, 0, 0, 0, 1, 0, 0},
};

// The first row packs to 64 + 16 = 80. The longest code has 6 bits, and 000000 is the one 6-bit
// pattern that must come out invalid.
const std::vector<MbTypeRow> kTypeP = {
    {"1", 0, 1, 0, 1, 0, 0, 0},
    {"01", 0, 0, 0, 1, 0, 0, 0},
    {"001", 0, 1, 0, 0, 0, 0, 0},
    {"0001 1", 0, 0, 0, 0, 1, 0, 0},
    {"0001 0", 1, 1, 0, 1, 0, 0, 0},
    {"0000 1", 1, 0, 0, 1, 0, 0, 0},
    {"0000 01", 1, 0, 0, 0, 1, 0, 0},
};

const std::vector<MbTypeRow> kTypeB = {
    {"10", 0, 1, 1, 0, 0, 0, 0},
    {"11", 0, 1, 1, 1, 0, 0, 0},
    {"010", 0, 0, 1, 0, 0, 0, 0},
    {"011", 0, 0, 1, 1, 0, 0, 0},
    {"0010", 0, 1, 0, 0, 0, 0, 0},
    {"0011", 0, 1, 0, 1, 0, 0, 0},
    {"0001 1", 0, 0, 0, 0, 1, 0, 0},
    {"0001 0", 1, 1, 1, 1, 0, 0, 0},
    {"0000 11", 1, 1, 0, 1, 0, 0, 0},
    {"0000 10", 1, 0, 1, 1, 0, 0, 0},
    {"0000 01", 1, 0, 0, 0, 1, 0, 0},
};

// Rows for class 4 carry a weight flag of 0, so the class bits alone set them apart from ordinary
// rows: "1" packs to 16 + 2 = 18, and "0001" to 2.
const std::vector<MbTypeRow> kTypeISpatial = {
    {"1", 0, 0, 0, 1, 0, 0, 4},
    {"01", 1, 0, 0, 1, 0, 0, 4},
    {"0011", 0, 0, 0, 0, 1, 0, 0},
    {"0010", 1, 0, 0, 0, 1, 0, 0},
    {"0001", 0, 0, 0, 0, 0, 0, 4},
};

// In this table and the next, the rows with the weight flag set are those with classes 123, and
// together the two columns add 4 + 1 = 5 to the value. "0001 00" has nothing else set and packs to
// exactly 5.
const std::vector<MbTypeRow> kTypePSpatial = {
    {"10", 0, 1, 0, 1, 0, 0, 0},
    {"011", 0, 1, 0, 1, 0, 1, 123},
    {"0000 100", 0, 0, 0, 1, 0, 0, 0},
    {"0001 11", 0, 0, 0, 1, 0, 1, 123},
    {"0010", 0, 1, 0, 0, 0, 0, 0},
    {"0000 111", 0, 0, 0, 0, 1, 0, 0},
    {"0011", 0, 1, 0, 0, 0, 1, 123},
    {"010", 1, 1, 0, 1, 0, 0, 0},
    {"0000 010", 1, 0, 0, 1, 0, 0, 0},
    {"0001 10", 1, 0, 0, 0, 1, 0, 0},
    {"11", 1, 1, 0, 1, 0, 1, 123},
    {"0001 01", 1, 0, 0, 1, 0, 1, 123},
    {"0001 00", 0, 0, 0, 0, 0, 1, 123},
    {"0000 110", 0, 0, 0, 1, 0, 0, 4},
    {"0000 011", 1, 0, 0, 1, 0, 0, 4},
    {"0000 101", 0, 0, 0, 0, 0, 0, 4},
};

const std::vector<MbTypeRow> kTypeBSpatial = {
    {"10", 0, 1, 1, 0, 0, 0, 0},
    {"11", 0, 1, 1, 1, 0, 0, 0},
    {"010", 0, 0, 1, 0, 0, 0, 0},
    {"011", 0, 0, 1, 1, 0, 0, 0},
    {"0010", 0, 1, 0, 0, 0, 0, 0},
    {"0011", 0, 1, 0, 1, 0, 0, 0},
    {"0001 10", 0, 0, 1, 0, 0, 1, 123},
    {"0001 11", 0, 0, 1, 1, 0, 1, 123},
    {"0001 00", 0, 1, 0, 0, 0, 1, 123},
    {"0001 01", 0, 1, 0, 1, 0, 1, 123},
    {"0000 110", 0, 0, 0, 0, 1, 0, 0},
    {"0000 111", 1, 1, 1, 1, 0, 0, 0},
    {"0000 100", 1, 1, 0, 1, 0, 0, 0},
    {"0000 101", 1, 0, 1, 1, 0, 0, 0},
    {"0000 0100", 1, 0, 0, 0, 1, 0, 0},
    {"0000 0101", 1, 1, 0, 1, 0, 1, 123},
    {"0000 0110 0", 1, 0, 1, 1, 0, 1, 123},
    {"0000 0111 0", 0, 0, 0, 0, 0, 0, 4},
    {"0000 0110 1", 1, 0, 0, 1, 0, 0, 4},
    {"0000 0111 1", 0, 0, 0, 1, 0, 0, 4},
};

// The last row has no column set and packs to 0. That is a valid result here, so a caller has to
// test for the invalid marker and not for zero.
const std::vector<MbTypeRow> kTypeSnr = {
    {"1", 0, 0, 0, 1, 0, 0, 0},
    {"01", 1, 0, 0, 1, 0, 0, 0},
    {"001", 0, 0, 0, 0, 0, 0, 0},
};

// The values 0 to 63 each appear once, with 0 on the longest length, 9 bits. Nine zero bits start
// no listed code, so that pattern must be invalid.
const std::vector<Listed> kCodedBlockPattern = {
    {"111", 60},          {"1101", 4},          {"1100", 8},          {"1011", 16},
    {"1010", 32},         {"1001 1", 12},       {"1001 0", 48},       {"1000 1", 20},
    {"1000 0", 40},       {"0111 1", 28},       {"0111 0", 44},       {"0110 1", 52},
    {"0110 0", 56},       {"0101 1", 1},        {"0101 0", 61},       {"0100 1", 2},
    {"0100 0", 62},       {"0011 11", 24},      {"0011 10", 36},      {"0011 01", 3},
    {"0011 00", 63},      {"0010 111", 5},      {"0010 110", 9},      {"0010 101", 17},
    {"0010 100", 33},     {"0010 011", 6},      {"0010 010", 10},     {"0010 001", 18},
    {"0010 000", 34},     {"0001 1111", 7},     {"0001 1110", 11},    {"0001 1101", 19},
    {"0001 1100", 35},    {"0001 1011", 13},    {"0001 1010", 49},    {"0001 1001", 21},
    {"0001 1000", 41},    {"0001 0111", 14},    {"0001 0110", 50},    {"0001 0101", 22},
    {"0001 0100", 42},    {"0001 0011", 15},    {"0001 0010", 51},    {"0001 0001", 23},
    {"0001 0000", 43},    {"0000 1111", 25},    {"0000 1110", 37},    {"0000 1101", 26},
    {"0000 1100", 38},    {"0000 1011", 29},    {"0000 1010", 45},    {"0000 1001", 53},
    {"0000 1000", 57},    {"0000 0111", 30},    {"0000 0110", 46},    {"0000 0101", 54},
    {"0000 0100", 58},    {"0000 0011 1", 31},  {"0000 0011 0", 47},  {"0000 0010 1", 55},
    {"0000 0010 0", 59},  {"0000 0001 1", 27},  {"0000 0001 0", 39},  {"0000 0000 1", 0},
};

// Codes for n and -n differ in their last bit, which is 1 for the negative one: "010" is 1 and
// "011" is -1. The negative values also exercise the sign extension in the raw walk.
const std::vector<Listed> kMotionCode = {
    {"0000 0011 001", -16}, {"0000 0011 011", -15}, {"0000 0011 101", -14}, {"0000 0011 111", -13},
    {"0000 0100 001", -12}, {"0000 0100 011", -11}, {"0000 0100 11", -10},  {"0000 0101 01", -9},
    {"0000 0101 11", -8},   {"0000 0111", -7},      {"0000 1001", -6},      {"0000 1011", -5},
    {"0000 111", -4},       {"0001 1", -3},         {"0011", -2},           {"011", -1},
    {"1", 0},               {"010", 1},             {"0010", 2},            {"0001 0", 3},
    {"0000 110", 4},        {"0000 1010", 5},       {"0000 1000", 6},       {"0000 0110", 7},
    {"0000 0101 10", 8},    {"0000 0101 00", 9},    {"0000 0100 10", 10},   {"0000 0100 010", 11},
    {"0000 0100 000", 12},  {"0000 0011 110", 13},  {"0000 0011 100", 14},  {"0000 0011 010", 15},
    {"0000 0011 000", 16},
};

// These three codes cover all two-bit patterns, so nothing is invalid here. Both 00 and 01 must
// give 0 with length 1, leaving the second bit unread.
const std::vector<Listed> kDmvector = {{"11", -1}, {"0", 0}, {"10", 1}};

// Each longer code extends a run of ones, and the final pair uses up both values of the last bit,
// so all 9-bit patterns are valid.
const std::vector<Listed> kDcSizeLuminance = {
    {"100", 0},    {"00", 1},      {"01", 2},       {"101", 3},         {"110", 4},         {"1110", 5},
    {"1111 0", 6}, {"1111 10", 7}, {"1111 110", 8}, {"1111 1110", 9},   {"1111 1111 0", 10}, {"1111 1111 1", 11},
};

// Also complete, but one bit longer than the luminance sizes: sizes 10 and 11 need 10 bits.
const std::vector<Listed> kDcSizeChrominance = {
    {"00", 0},       {"01", 1},        {"10", 2},          {"110", 3},
    {"1110", 4},     {"1111 0", 5},    {"1111 10", 6},     {"1111 110", 7},
    {"1111 1110", 8}, {"1111 1111 0", 9}, {"1111 1111 10", 10}, {"1111 1111 11", 11},
};

// Table B-14 without the first-coefficient form "1s".
const std::vector<DctRow> kDctZero = {
    {"10", -1, 0},  // end of block
    {"0000 01", -1, 1},  // escape
    {"11 s", 0, 1},
    {"0100 s", 0, 2},
    {"0010 1 s", 0, 3},
    {"0000 110 s", 0, 4},
    {"0010 0110 s", 0, 5},
    {"0010 0001 s", 0, 6},
    {"0000 0010 10 s", 0, 7},
    {"0000 0001 1101 s", 0, 8},
    {"0000 0001 1000 s", 0, 9},
    {"0000 0001 0011 s", 0, 10},
    {"0000 0001 0000 s", 0, 11},
    {"0000 0000 1101 0 s", 0, 12},
    {"0000 0000 1100 1 s", 0, 13},
    {"0000 0000 1100 0 s", 0, 14},
    {"0000 0000 1011 1 s", 0, 15},
    {"0000 0000 0111 11 s", 0, 16},
    {"0000 0000 0111 10 s", 0, 17},
    {"0000 0000 0111 01 s", 0, 18},
    {"0000 0000 0111 00 s", 0, 19},
    {"0000 0000 0110 11 s", 0, 20},
    {"0000 0000 0110 10 s", 0, 21},
    {"0000 0000 0110 01 s", 0, 22},
    {"0000 0000 0110 00 s", 0, 23},
    {"0000 0000 0101 11 s", 0, 24},
    {"0000 0000 0101 10 s", 0, 25},
    {"0000 0000 0101 01 s", 0, 26},
    {"0000 0000 0101 00 s", 0, 27},
    {"0000 0000 0100 11 s", 0, 28},
    {"0000 0000 0100 10 s", 0, 29},
    {"0000 0000 0100 01 s", 0, 30},
    {"0000 0000 0100 00 s", 0, 31},
    {"0000 0000 0011 000 s", 0, 32},
    {"0000 0000 0010 111 s", 0, 33},
    {"0000 0000 0010 110 s", 0, 34},
    {"0000 0000 0010 101 s", 0, 35},
    {"0000 0000 0010 100 s", 0, 36},
    {"0000 0000 0010 011 s", 0, 37},
    {"0000 0000 0010 010 s", 0, 38},
    {"0000 0000 0010 001 s", 0, 39},
    {"0000 0000 0010 000 s", 0, 40},
    {"011 s", 1, 1},
    {"0001 10 s", 1, 2},
    {"0010 0101 s", 1, 3},
    {"0000 0011 00 s", 1, 4},
    {"0000 0001 1011 s", 1, 5},
    {"0000 0000 1011 0 s", 1, 6},
    {"0000 0000 1010 1 s", 1, 7},
    {"0000 0000 0011 111 s", 1, 8},
    {"0000 0000 0011 110 s", 1, 9},
    {"0000 0000 0011 101 s", 1, 10},
    {"0000 0000 0011 100 s", 1, 11},
    {"0000 0000 0011 011 s", 1, 12},
    {"0000 0000 0011 010 s", 1, 13},
    {"0000 0000 0011 001 s", 1, 14},
    {"0000 0000 0001 0011 s", 1, 15},
    {"0000 0000 0001 0010 s", 1, 16},
    {"0000 0000 0001 0001 s", 1, 17},
    {"0000 0000 0001 0000 s", 1, 18},
    {"0101 s", 2, 1},
    {"0000 100 s", 2, 2},
    {"0000 0010 11 s", 2, 3},
    {"0000 0001 0100 s", 2, 4},
    {"0000 0000 1010 0 s", 2, 5},
    {"0011 1 s", 3, 1},
    {"0010 0100 s", 3, 2},
    {"0000 0001 1100 s", 3, 3},
    {"0000 0000 1001 1 s", 3, 4},
    {"0011 0 s", 4, 1},
    {"0000 0011 11 s", 4, 2},
    {"0000 0001 0010 s", 4, 3},
    {"0001 11 s", 5, 1},
    {"0000 0010 01 s", 5, 2},
    {"0000 0000 1001 0 s", 5, 3},
    {"0001 01 s", 6, 1},
    {"0000 0001 1110 s", 6, 2},
    {"0000 0000 0001 0100 s", 6, 3},
    {"0001 00 s", 7, 1},
    {"0000 0001 0101 s", 7, 2},
    {"0000 111 s", 8, 1},
    {"0000 0001 0001 s", 8, 2},
    {"0000 101 s", 9, 1},
    {"0000 0000 1000 1 s", 9, 2},
    {"0010 0111 s", 10, 1},
    {"0000 0000 1000 0 s", 10, 2},
    {"0010 0011 s", 11, 1},
    {"0000 0000 0001 1010 s", 11, 2},
    {"0010 0010 s", 12, 1},
    {"0000 0000 0001 1001 s", 12, 2},
    {"0010 0000 s", 13, 1},
    {"0000 0000 0001 1000 s", 13, 2},
    {"0000 0011 10 s", 14, 1},
    {"0000 0000 0001 0111 s", 14, 2},
    {"0000 0011 01 s", 15, 1},
    {"0000 0000 0001 0110 s", 15, 2},
    {"0000 0010 00 s", 16, 1},
    {"0000 0000 0001 0101 s", 16, 2},
    {"0000 0001 1111 s", 17, 1},
    {"0000 0001 1010 s", 18, 1},
    {"0000 0001 1001 s", 19, 1},
    {"0000 0001 0111 s", 20, 1},
    {"0000 0001 0110 s", 21, 1},
    {"0000 0000 1111 1 s", 22, 1},
    {"0000 0000 1111 0 s", 23, 1},
    {"0000 0000 1110 1 s", 24, 1},
    {"0000 0000 1110 0 s", 25, 1},
    {"0000 0000 1101 1 s", 26, 1},
    {"0000 0000 0001 1111 s", 27, 1},
    {"0000 0000 0001 1110 s", 28, 1},
    {"0000 0000 0001 1101 s", 29, 1},
    {"0000 0000 0001 1100 s", 30, 1},
    {"0000 0000 0001 1011 s", 31, 1},
};

// The short codes differ from the listing above, while those starting with eight zeros are the
// same in both. End of block takes 4 bits here instead of 2. The escape row covers its 6-bit
// prefix and nothing of what follows it in a stream.
const std::vector<DctRow> kDctOne = {
    {"0110", -1, 0},  // end of block
    {"0000 01", -1, 1},  // escape
    {"10 s", 0, 1},
    {"110 s", 0, 2},
    {"0111 s", 0, 3},
    {"1110 0 s", 0, 4},
    {"1110 1 s", 0, 5},
    {"0001 01 s", 0, 6},
    {"0001 00 s", 0, 7},
    {"1111 011 s", 0, 8},
    {"1111 100 s", 0, 9},
    {"0010 0011 s", 0, 10},
    {"0010 0010 s", 0, 11},
    {"1111 1010 s", 0, 12},
    {"1111 1011 s", 0, 13},
    {"1111 1110 s", 0, 14},
    {"1111 1111 s", 0, 15},
    {"0000 0000 0111 11 s", 0, 16},
    {"0000 0000 0111 10 s", 0, 17},
    {"0000 0000 0111 01 s", 0, 18},
    {"0000 0000 0111 00 s", 0, 19},
    {"0000 0000 0110 11 s", 0, 20},
    {"0000 0000 0110 10 s", 0, 21},
    {"0000 0000 0110 01 s", 0, 22},
    {"0000 0000 0110 00 s", 0, 23},
    {"0000 0000 0101 11 s", 0, 24},
    {"0000 0000 0101 10 s", 0, 25},
    {"0000 0000 0101 01 s", 0, 26},
    {"0000 0000 0101 00 s", 0, 27},
    {"0000 0000 0100 11 s", 0, 28},
    {"0000 0000 0100 10 s", 0, 29},
    {"0000 0000 0100 01 s", 0, 30},
    {"0000 0000 0100 00 s", 0, 31},
    {"0000 0000 0011 000 s", 0, 32},
    {"0000 0000 0010 111 s", 0, 33},
    {"0000 0000 0010 110 s", 0, 34},
    {"0000 0000 0010 101 s", 0, 35},
    {"0000 0000 0010 100 s", 0, 36},
    {"0000 0000 0010 011 s", 0, 37},
    {"0000 0000 0010 010 s", 0, 38},
    {"0000 0000 0010 001 s", 0, 39},
    {"0000 0000 0010 000 s", 0, 40},
    {"010 s", 1, 1},
    {"0011 0 s", 1, 2},
    {"1111 001 s", 1, 3},
    {"0010 0111 s", 1, 4},
    {"0010 0000 s", 1, 5},
    {"0000 0000 1011 0 s", 1, 6},
    {"0000 0000 1010 1 s", 1, 7},
    {"0000 0000 0011 111 s", 1, 8},
    {"0000 0000 0011 110 s", 1, 9},
    {"0000 0000 0011 101 s", 1, 10},
    {"0000 0000 0011 100 s", 1, 11},
    {"0000 0000 0011 011 s", 1, 12},
    {"0000 0000 0011 010 s", 1, 13},
    {"0000 0000 0011 001 s", 1, 14},
    {"0000 0000 0001 0011 s", 1, 15},
    {"0000 0000 0001 0010 s", 1, 16},
    {"0000 0000 0001 0001 s", 1, 17},
    {"0000 0000 0001 0000 s", 1, 18},
    {"0010 1 s", 2, 1},
    {"0000 111 s", 2, 2},
    {"1111 1100 s", 2, 3},
    {"0000 0011 00 s", 2, 4},
    {"0000 0000 1010 0 s", 2, 5},
    {"0011 1 s", 3, 1},
    {"0010 0110 s", 3, 2},
    {"0000 0001 1100 s", 3, 3},
    {"0000 0000 1001 1 s", 3, 4},
    {"0001 10 s", 4, 1},
    {"1111 1101 s", 4, 2},
    {"0000 0001 0010 s", 4, 3},
    {"0001 11 s", 5, 1},
    {"0000 0010 0 s", 5, 2},
    {"0000 0000 1001 0 s", 5, 3},
    {"0000 110 s", 6, 1},
    {"0000 0001 1110 s", 6, 2},
    {"0000 0000 0001 0100 s", 6, 3},
    {"0000 100 s", 7, 1},
    {"0000 0001 0101 s", 7, 2},
    {"0000 101 s", 8, 1},
    {"0000 0001 0001 s", 8, 2},
    {"1111 000 s", 9, 1},
    {"0000 0000 1000 1 s", 9, 2},
    {"1111 010 s", 10, 1},
    {"0000 0000 1000 0 s", 10, 2},
    {"0010 0001 s", 11, 1},
    {"0000 0000 0001 1010 s", 11, 2},
    {"0010 0101 s", 12, 1},
    {"0000 0000 0001 1001 s", 12, 2},
    {"0010 0100 s", 13, 1},
    {"0000 0000 0001 1000 s", 13, 2},
    {"0000 0010 1 s", 14, 1},
    {"0000 0000 0001 0111 s", 14, 2},
    {"0000 0011 1 s", 15, 1},
    {"0000 0000 0001 0110 s", 15, 2},
    {"0000 0011 01 s", 16, 1},
    {"0000 0000 0001 0101 s", 16, 2},
    {"0000 0001 1111 s", 17, 1},
    {"0000 0001 1010 s", 18, 1},
    {"0000 0001 1001 s", 19, 1},
    {"0000 0001 0111 s", 20, 1},
    {"0000 0001 0110 s", 21, 1},
    {"0000 0000 1111 1 s", 22, 1},
    {"0000 0000 1111 0 s", 23, 1},
    {"0000 0000 1110 1 s", 24, 1},
    {"0000 0000 1110 0 s", 25, 1},
    {"0000 0000 1101 1 s", 26, 1},
    {"0000 0000 0001 1111 s", 27, 1},
    {"0000 0000 0001 1110 s", 28, 1},
    {"0000 0000 0001 1101 s", 29, 1},
    {"0000 0000 0001 1100 s", 30, 1},
    {"0000 0000 0001 1011 s", 31, 1},
};

// Pairs one library table with the listing it must match. The table is a pointer to the library's
// own object, while the codes are held by value; dct selects both the expected length form and the
// raw walk.
struct TableCase {
  const char* name;
  const VlcDecodeTable* table;
  std::vector<Code> codes;
  bool dct;
};

// Builds the code lists anew at each call. FromDct makes expectations while converting, so this
// belongs inside a running test, where their failures are counted.
std::vector<TableCase> AllTables() {
  return {
      {"MacroblockAddressIncrement", &orv::MacroblockAddressIncrementVlc, FromListed(kAddressIncrement), false},
      {"MacroblockTypeI", &orv::MacroblockTypeIVlc, FromMbTypes(kTypeI), false},
      {"MacroblockTypeP", &orv::MacroblockTypePVlc, FromMbTypes(kTypeP), false},
      {"MacroblockTypeB", &orv::MacroblockTypeBVlc, FromMbTypes(kTypeB), false},
      {"MacroblockTypeISpatial", &orv::MacroblockTypeISpatialVlc, FromMbTypes(kTypeISpatial), false},
      {"MacroblockTypePSpatial", &orv::MacroblockTypePSpatialVlc, FromMbTypes(kTypePSpatial), false},
      {"MacroblockTypeBSpatial", &orv::MacroblockTypeBSpatialVlc, FromMbTypes(kTypeBSpatial), false},
      {"MacroblockTypeSnr", &orv::MacroblockTypeSnrVlc, FromMbTypes(kTypeSnr), false},
      {"CodedBlockPattern", &orv::CodedBlockPatternVlc, FromListed(kCodedBlockPattern), false},
      {"MotionCode", &orv::MotionCodeVlc, FromListed(kMotionCode), false},
      {"Dmvector", &orv::DmvectorVlc, FromListed(kDmvector), false},
      {"DcSizeLuminance", &orv::DcSizeLuminanceVlc, FromListed(kDcSizeLuminance), false},
      {"DcSizeChrominance", &orv::DcSizeChrominanceVlc, FromListed(kDcSizeChrominance), false},
      {"DctCoefficientsZero", &orv::DctCoefficientsZeroVlc, FromDct(kDctZero), true},
      {"DctCoefficientsOne", &orv::DctCoefficientsOneVlc, FromDct(kDctOne), true},
  };
}

TEST(VlcTables, EveryPatternDecodesToItsListedCodeOrInvalid) {
  for (const TableCase& c : AllTables()) {
    // Adds the table's name to failures raised within CheckTable, whose own messages give just the
    // pattern number. The trace ends with each iteration.
    SCOPED_TRACE(c.name);
    // A fatal assertion in there returns from CheckTable and not from this test, so the tables
    // after a broken one are still checked.
    CheckTable(*c.table, c.codes, c.dct);
  }
}

TEST(VlcTables, ListingsHoldTheStandardsCodeCounts) {
  // Guards the listings above against a dropped row: 33 increments and the
  // escape, 64 patterns, 33 motion codes, 12 sizes, 111 run/level pairs.
  EXPECT_EQ(kAddressIncrement.size(), 34u);
  EXPECT_EQ(kCodedBlockPattern.size(), 64u);
  EXPECT_EQ(kMotionCode.size(), 33u);
  EXPECT_EQ(kDcSizeLuminance.size(), 12u);
  EXPECT_EQ(kDcSizeChrominance.size(), 12u);
  // End of block and escape are rows of their own, hence the 2. A pair counts once here although
  // FromDct makes two codes of it.
  EXPECT_EQ(kDctZero.size(), 2u + 111u);
  EXPECT_EQ(kDctOne.size(), 2u + 111u);
}

// Pins the storage layout as well as the contents: each table must begin where the one before it
// ends, with no gap. Changing a table's size or order means changing both arrays here.
TEST(VlcTables, TablesLieBackToBackInTheArenaWithTheirSizes) {
  const int sizes[orv::kVlcTableCount] = {152, 6, 66, 66, 18, 130, 514, 10, 110, 110, 6, 514, 1026, 866, 860};
  const int widths[orv::kVlcTableCount] = {4, 2, 6, 6, 4, 7, 9, 3, 4, 5, 2, 9, 10, 9, 9};
  int pos = 0;
  for (int t = 0; t < orv::kVlcTableCount; ++t) {
    const VlcDecodeTable& table = *orv::VlcTables[t];
    // Compares addresses, not contents. The first table must start at 0, the second at 152 and the
    // third at 152 + 6 = 158.
    EXPECT_EQ(table.entries, orv::StaticVlcTables.data() + pos) << t;
    EXPECT_EQ(table.size, sizes[t]) << t;
    EXPECT_EQ(table.width, widths[t]) << t;
    // Advances by the expected size and not by the table's own, so one wrong size does not shift
    // the positions expected of later tables.
    pos += sizes[t];
  }
  // The listed sizes add up to 4454 entries, which the arena's used count has to equal. The loop
  // below then requires zeros from there to the end of the arena.
  EXPECT_EQ(pos, orv::kVlcArenaUsed);
  for (int i = pos; i < orv::kVlcArenaSize; ++i) ASSERT_EQ(orv::StaticVlcTables[i], 0) << i;

  // The coefficient parsers' and the slice layer's views of the same tables.
  EXPECT_EQ(orv::CoefficientVlcTables[0], orv::DcSizeLuminanceVlc.entries);
  EXPECT_EQ(orv::CoefficientVlcTables[1], orv::DcSizeChrominanceVlc.entries);
  EXPECT_EQ(orv::CoefficientVlcTables[2], orv::DctCoefficientsZeroVlc.entries);
  EXPECT_EQ(orv::CoefficientVlcTables[3], orv::DctCoefficientsOneVlc.entries);
  // The second index selects the picture type, with P at 1 and B at 2 in the rows sampled here.
  // The third row has the same table at both its ends.
  EXPECT_EQ(orv::MacroblockTypeVlcTables[0][2], &orv::MacroblockTypeBVlc);
  EXPECT_EQ(orv::MacroblockTypeVlcTables[1][1], &orv::MacroblockTypePSpatialVlc);
  EXPECT_EQ(orv::MacroblockTypeVlcTables[2][0], &orv::MacroblockTypeSnrVlc);
  EXPECT_EQ(orv::MacroblockTypeVlcTables[2][2], &orv::MacroblockTypeSnrVlc);
}

TEST(VlcTables, MacroblockStuffingIsLeftToTheSliceLayer) {
  // Eleven bits reading 00000001111 have the value 15. Taking it from the printed form ties the
  // library's constant to the code as it is written in the listing's comment.
  EXPECT_EQ(orv::kMacroblockStuffingCode, std::stoul(Bits("0000 0001 111"), nullptr, 2));
  int length = 0;
  // Moves the code to the top of the window as DecodeVlc expects; for 11 bits the shift is 21 and
  // the window is 0x01E00000. The escape code shares its first eight bits, so this also checks
  // that the two are told apart.
  const uint32_t window = orv::kMacroblockStuffingCode << (32 - orv::kMacroblockStuffingLength);
  EXPECT_EQ(orv::DecodeVlc(orv::MacroblockAddressIncrementVlc, window, &length), orv::kVlcInvalid);
}

// A table left all zero (what a failed run-time build into a zeroed arena
// would leave) must still end every lookup with the invalid marker and a
// length of at least one bit: no loop, no shift out of range.
TEST(VlcTables, LookupInAZeroedTableEndsInvalid) {
  // The widest case below reads 10 bits and reaches index 1 + 1023 = 1024, which 1100 entries
  // cover.
  static const VlcEntry zeros[1100] = {};
  std::mt19937 rng(7);
  for (uint8_t width : {uint8_t{1}, uint8_t{4}, uint8_t{9}, uint8_t{10}}) {
    for (auto form : {orv::VlcLengthForm::kCodeBits, orv::VlcLengthForm::kDctGiveBack}) {
      // The header gives a real width while the width cell in entry 0 reads 0, so the two disagree
      // on purpose. A zero entry also looks like a pointer back to block 0, which a lookup that
      // simply followed pointers would never leave.
      const VlcDecodeTable t{zeros, 1100, width, 17, form};
      for (int k = 0; k < 64; ++k) {
        // The first two windows are all zeros and all ones, and the other 62 are random but
        // repeatable through the fixed seed.
        const uint32_t window = k < 2 ? (k ? ~0u : 0u) : static_cast<uint32_t>(rng());
        int length = 0;
        EXPECT_EQ(orv::DecodeVlc(t, window, &length), orv::kVlcInvalid);
        EXPECT_GE(length, 1);
      }
    }
  }
}

}  // namespace
