/*
 * Holds the constant tables of the JPEG encoder and derives from them the forms the encoder works
 * with. The quantisation tables are turned from raster into column order and halved; the DHT byte
 * lists are expanded into arrays that give code and length directly by value. Both happen at
 * compile time. The reciprocals need floating-point cosines, so they are computed at run time on
 * first use and kept. The halved steps feed both the DQT segments and the reciprocals, and the DHT
 * lists feed both the file header and the encode tables, which keeps what is declared and what is
 * coded in agreement.
 */
#include "output/jpeg_tables.h"

#include <cmath>

namespace orv {

namespace {

// The Annex K quantisation tables in the standard's raster order (row =
// vertical frequency); transposed below into column order.
constexpr uint8_t kLumaRaster[64] = {
    16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
    14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
    18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99,
};
constexpr uint8_t kChromaRaster[64] = {
    17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99,
    24, 26, 56, 99, 99, 99, 99, 99, 47, 66, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
};

// Moves the entry at raster position 8v + u to 8u + v: the luma value 11 at u = 1, v = 0 goes from
// index 1 to index 8. With halve set, 11 becomes 24 >> 2 = 6, 16 becomes 34 >> 2 = 8 and 99
// becomes 200 >> 2 = 50.
constexpr QuantTable Transpose(bool halve) {
  QuantTable t{};
  for (int u = 0; u < 8; ++u)
    for (int v = 0; v < 8; ++v) {
      const int l = kLumaRaster[8 * v + u], c = kChromaRaster[8 * v + u];
      t[0][8 * u + v] = uint8_t(halve ? (2 * l + 2) >> 2 : l);
      t[1][8 * u + v] = uint8_t(halve ? (2 * c + 2) >> 2 : c);
    }
  return t;
}

// Same call as JpegQuantSteps below. The two must stay equal, because the reciprocals divide by
// these steps while the file declares the others.
constexpr QuantTable kSteps = Transpose(true);

// DHT forms.
constexpr uint8_t kDcLuma[16 + 12] = {0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0,
                                      0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
constexpr uint8_t kDcChroma[16 + 12] = {0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0,
                                        0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
// Each AC value packs a run of zeros in the high nibble and a bit size in the low one: 0x32 is
// three zeros, then a 2-bit value. 0x00 ends a block and 0xf0 is sixteen zeros.
constexpr uint8_t kAcLuma[16 + 162] = {
    0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7d,
    0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61,
    0x07, 0x22, 0x71, 0x14, 0x32, 0x81, 0x91, 0xa1, 0x08, 0x23, 0x42, 0xb1, 0xc1, 0x15, 0x52,
    0xd1, 0xf0, 0x24, 0x33, 0x62, 0x72, 0x82, 0x09, 0x0a, 0x16, 0x17, 0x18, 0x19, 0x1a, 0x25,
    0x26, 0x27, 0x28, 0x29, 0x2a, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44, 0x45,
    0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5a, 0x63, 0x64,
    0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a, 0x83,
    0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99,
    0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5, 0xb6,
    0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3,
    0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe1, 0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8,
    0xe9, 0xea, 0xf1, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa,
};
constexpr uint8_t kAcChroma[16 + 162] = {
    0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77,
    0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51, 0x07, 0x61,
    0x71, 0x13, 0x22, 0x32, 0x81, 0x08, 0x14, 0x42, 0x91, 0xa1, 0xb1, 0xc1, 0x09, 0x23, 0x33,
    0x52, 0xf0, 0x15, 0x62, 0x72, 0xd1, 0x0a, 0x16, 0x24, 0x34, 0xe1, 0x25, 0xf1, 0x17, 0x18,
    0x19, 0x1a, 0x26, 0x27, 0x28, 0x29, 0x2a, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44,
    0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5a, 0x63,
    0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a,
    0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97,
    0x98, 0x99, 0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4,
    0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca,
    0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7,
    0xe8, 0xe9, 0xea, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa,
};

// Canonical code assignment: within a length the values take consecutive
// codes in their listed order; the code doubles from one length to the next.
constexpr JpegHuffmanEncodeTable BuildEncodeTable(const uint8_t* table) {
  // All codes start at 0, which PutHuffmanCode takes as "no code" and refuses. minValue stays 0,
  // so the array index is the value itself.
  JpegHuffmanEncodeTable t{0, 0, {}};
  uint32_t code = 0;
  // The values begin after the 16 counts.
  int k = 16;
  for (int length = 1; length <= 16; ++length) {
    // For DC luminance, length 2 gives value 0 the code 00. The code then steps to 1 and doubles
    // to 2, so length 3 gives values 1 to 5 the codes 010 to 110; 7 doubles to 14, and value 6
    // gets 1110.
    for (int i = 0; i < table[length - 1]; ++i, ++k, ++code) {
      const int value = table[k];
      // The length sits in the low byte and is at least 1, so even the all-zero code 00 gives a
      // nonzero entry.
      t.codes[value] = code << 8 | uint32_t(length);
      if (value > t.maxValue) t.maxValue = value;
    }
    code <<= 1;
  }
  return t;
}

constexpr JpegHuffmanEncodeTable kEncodeTables[4] = {
    BuildEncodeTable(kDcLuma), BuildEncodeTable(kDcChroma),
    BuildEncodeTable(kAcLuma), BuildEncodeTable(kAcChroma)};

// Compile-time checks on the first and last DC luminance codes and on the largest AC value; a
// wrong count or a broken code assignment would stop the build.
static_assert(kEncodeTables[0].codes[0] == (0u << 8 | 2), "DC luminance 0 is 00");
static_assert(kEncodeTables[0].codes[11] == (0x1FEu << 8 | 9), "DC luminance 11 is 1111 1111 0");
static_assert(kEncodeTables[2].maxValue == 0xFA && kEncodeTables[3].maxValue == 0xFA);

struct ReciprocalTables {
  // Column order, 14 fractional bits. The largest factor is about 1.387 squared, or 1.92, which
  // gives roughly 31500 and still fits int16_t.
  int16_t aan[64];
  // First index 0 for luma, 1 for chroma; the second is the column-order coefficient position.
  uint16_t reciprocal[2][64];
};

ReciprocalTables BuildReciprocals() {
  ReciprocalTables t{};
  const double pi = std::acos(-1.0);
  for (int u = 0; u < 8; ++u)
    for (int v = 0; v < 8; ++v) {
      // Frequency 0 has factor 1, because the cosine formula would give sqrt(2) there.
      const double au = u == 0 ? 1.0 : std::sqrt(2.0) * std::cos(u * pi / 16);
      const double av = v == 0 ? 1.0 : std::sqrt(2.0) * std::cos(v * pi / 16);
      t.aan[8 * u + v] = int16_t(std::lround(16384.0 * au * av));
    }
  // The transform's output for step d is 16384 a(u) a(v) (2d) / 2^28 times
  // the quantised value; 2x = 2 A (2d) and (2x + 2^29) div 2x rounds the
  // reciprocal 2^28 / x to nearest. Using the declared step d rather than
  // q / 2 keeps the coefficients on the grid the DQT segment announces.
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < 64; ++i) {
      const int64_t x = int64_t(t.aan[i]) * (2 * kSteps[c][i]);
      t.reciprocal[c][i] = uint16_t((2 * x + (int64_t(1) << 29)) / (2 * x));
    }
  return t;
}

const ReciprocalTables& Reciprocals() {
  // Initialised once, even when several threads ask first at the same time; the pointers handed
  // out below stay valid until program exit.
  static const ReciprocalTables tables = BuildReciprocals();
  return tables;
}

}  // namespace

const QuantTable JpegQuantTables = Transpose(false);
const QuantTable JpegQuantSteps = Transpose(true);

// These point at the same byte lists the encode tables are built from. The order, DC before AC and
// luma before chroma, is what lets the encoder pick its tables as p.table and 2 + p.table.
const JpegHuffmanTable JpegHuffmanTables[4] = {
    {kDcLuma, 12}, {kDcChroma, 12}, {kAcLuma, 162}, {kAcChroma, 162}};

const JpegHuffmanEncodeTable JpegHuffmanEncodeTables[4] = {kEncodeTables[0], kEncodeTables[1],
                                                            kEncodeTables[2], kEncodeTables[3]};

const int16_t* JpegAanScaleTable() { return Reciprocals().aan; }

// table is used as an index without a check and must be 0 or 1.
const uint16_t* JpegReciprocals(int table) { return Reciprocals().reciprocal[table]; }

}  // namespace orv
