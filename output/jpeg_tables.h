// Constant tables of the baseline JPEG encoder: the quantisation tables and
// Huffman tables of ISO/IEC 10918-1 Annex K, the encode tables made
// from them, and the reciprocals the quantiser multiplies by.
//
// The encode tables are built at compile time, so there is nothing to build
// at run time and nothing a first save could race on; the reciprocals are a
// function-local static (initialised once, thread-safe).
#pragma once

#include <array>
#include <cstdint>

namespace orv {

// Annex K Tables K.1 (luminance) and K.2 (chrominance) in column order:
// entry 8u + v holds the value of horizontal frequency u, vertical v.
using QuantTable = std::array<std::array<uint8_t, 64>, 2>;
extern const QuantTable JpegQuantTables;

// The step each coefficient is quantised with and that the DQT segments
// declare: the Annex K value halved, halves rounded up ((2q + 2) >> 2).
// Column order like JpegQuantTables.
extern const QuantTable JpegQuantSteps;

// A Huffman table in DHT form: 16 code counts per length, then the
// values in code order.
struct JpegHuffmanTable {
  const uint8_t* bytes;
  int valueCount;  // 12 for DC, 162 for AC
};

// Annex K Tables K.3 (DC luminance), K.4 (DC chrominance), K.5 (AC
// luminance), K.6 (AC chrominance).
extern const JpegHuffmanTable JpegHuffmanTables[4];

// value -> code << 8 | code length, 0 for a value without a code.
struct JpegHuffmanEncodeTable {
  int32_t minValue;
  int32_t maxValue;
  std::array<uint32_t, 256> codes;
};

extern const JpegHuffmanEncodeTable JpegHuffmanEncodeTables[4];

// round(16384 a(u) a(v)), a(0) = 1, a(k) = sqrt(2) cos(k pi / 16).
const int16_t* JpegAanScaleTable();

// For component class 0 (luma) and 1 (chroma): the 16-bit reciprocal of
// every step scaled to the transform's output, column order.
const uint16_t* JpegReciprocals(int table);

}  // namespace orv
