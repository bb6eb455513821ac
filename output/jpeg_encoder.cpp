/*
 * Codes a frame as one baseline JPEG in memory and, on request, saves it to disk. The header
 * segments go into the output vector first; then a bit writer appends the scan to the same vector,
 * block by block: gather 64 samples, transform and quantise them, then write Huffman codes. The
 * quantisation steps, the Huffman tables and the scan order used for coding are the same ones the
 * headers declare, so neither side can change alone. Each component carries its previous DC value
 * from block to block, which makes the order of the blocks part of the format.
 */
#include "output/jpeg_encoder.h"

#include <algorithm>
#include <bit>
#include <new>
#include <string>

#include "block/scan_tables.h"
#include "output/jpeg_bit_writer.h"
#include "output/jpeg_fdct.h"
#include "output/jpeg_tables.h"
#include "output/save_file.h"

namespace orv {

namespace {

// The start-of-image marker, then the APP0 segment. Its length 0x0010 counts the 16 bytes after
// the marker, itself included: 20 bytes less the two 2-byte markers.
constexpr uint8_t kJfifHeader[20] = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J',  'F',  'I',  'F',
                                     0x00, 0x01, 0x02, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00};

// JPEG stores 16-bit numbers high byte first: 640 (0x0280) is written as 02 80.
void Put16(std::vector<uint8_t>& out, int v) {
  out.push_back(uint8_t(v >> 8));
  out.push_back(uint8_t(v));
}

// The length 0x43 is 67: two length bytes, the id byte and 64 steps. The steps go out through the
// same scan that EncodeJpegBlock applies to the coefficients, so each step meets its own
// coefficient in the decoder.
void WriteJpegDqt(std::vector<uint8_t>& out, int id) {
  out.insert(out.end(), {0xFF, 0xDB, 0x00, 0x43, uint8_t(id)});
  for (int k = 0; k < 64; ++k) out.push_back(JpegQuantSteps[id][ScanTables[kZigzagScan][k]]);
}

// tableClass is 0 for DC and 1 for AC. The length counts itself, the class/id byte and the table:
// 2 + 1 + 16 + 12 = 31 for a DC table.
void WriteJpegDht(std::vector<uint8_t>& out, const JpegHuffmanTable& table, int tableClass, int id) {
  const int bytes = 16 + table.valueCount;
  out.insert(out.end(), {0xFF, 0xC4});
  Put16(out, 2 + 1 + bytes);
  out.push_back(uint8_t(tableClass << 4 | id));
  out.insert(out.end(), table.bytes, table.bytes + bytes);
}

void WriteJpegSof0(std::vector<uint8_t>& out, int width, int height, int chromaFormat) {
  // Horizontal factor in the high nibble, vertical in the low one. Chroma is always 0x11, so luma
  // 0x21 means twice as many samples across and equally many down.
  const uint8_t lumaSampling = chromaFormat == 1 ? 0x22 : chromaFormat == 2 ? 0x21 : 0x11;
  out.insert(out.end(), {0xFF, 0xC0, 0x00, 0x11, 0x08});
  Put16(out, height);
  Put16(out, width);
  out.insert(out.end(), {0x03, 0x01, lumaSampling, 0x00, 0x02, 0x11, 0x01, 0x03, 0x11, 0x01});
}

void WriteJpegSos(std::vector<uint8_t>& out) {
  out.insert(out.end(),
             {0xFF, 0xDA, 0x00, 0x0C, 0x03, 0x01, 0x00, 0x02, 0x11, 0x03, 0x11, 0x00, 0x3F, 0x00});
}

// One component as the block stage reads it: sample c of row r is
// data[r * stride + c * step]. Samples beyond the stored rows or columns
// repeat the last stored one, so the padded grid of the last units never
// reads outside the plane (library frames store the whole grid anyway).
struct ComponentPlane {
  const uint8_t* data;
  int stride;
  // 1 for luma; 2 for chroma, whose Cb and Cr bytes alternate in one plane.
  int step;
  int rows;     // stored rows
  int columns;  // stored samples per row
  int table;    // 0 luma, 1 chroma
  // DC predictor: the previous block's DC value, 0 before the first block of the scan.
  int32_t lastDc;
};

void GatherBlock(const ComponentPlane& p, int x0, int y0, uint8_t block[64]) {
  // A block wholly inside the stored samples needs no clamping.
  if (x0 + 8 <= p.columns && y0 + 8 <= p.rows) {
    for (int r = 0; r < 8; ++r) {
      const uint8_t* row = p.data + ptrdiff_t(y0 + r) * p.stride + ptrdiff_t(x0) * p.step;
      for (int c = 0; c < 8; ++c) block[8 * r + c] = row[c * p.step];
    }
    return;
  }
  // Clamps each row and column index. With 20 stored columns and x0 = 16, columns 4 to 7 of the
  // block all repeat sample 19. It needs at least one stored row and column, which EncodeJpegFrame
  // checks.
  for (int r = 0; r < 8; ++r) {
    const uint8_t* row = p.data + ptrdiff_t(std::min(y0 + r, p.rows - 1)) * p.stride;
    for (int c = 0; c < 8; ++c) block[8 * r + c] = row[ptrdiff_t(std::min(x0 + c, p.columns - 1)) * p.step];
  }
}

// Number of bits in the absolute value: 0 gives 0, 5 and -5 both give 3.
inline int BitSize(int v) { return std::bit_width(unsigned(v < 0 ? -v : v)); }

// The low size bits of v, or of v - 1 for a negative v.
inline uint32_t Magnitude(int v) { return uint32_t(v < 0 ? v - 1 : v); }

void EncodeJpegBlock(JpegBitWriter& writer, ComponentPlane& p, int x0, int y0) {
  uint8_t samples[64];
  GatherBlock(p, x0, y0, samples);
  int16_t coefficient[64];
  FdctQuantizeJpegBlock(samples, 8, JpegReciprocals(p.table), coefficient);

  const JpegHuffmanEncodeTable& dc = JpegHuffmanEncodeTables[p.table];
  const JpegHuffmanEncodeTable& ac = JpegHuffmanEncodeTables[2 + p.table];
  const int diff = coefficient[0] - p.lastDc;
  p.lastDc = coefficient[0];
  const int dcSize = BitSize(diff);
  writer.PutHuffmanCode(dc, dcSize);
  // For a difference of -5 the size is 3 and Magnitude gives -6, whose low three bits are 010;
  // PutBits masks off the rest. A difference of 0 has size 0 and adds no bits.
  writer.PutBits(Magnitude(diff), dcSize);

  int run = 0;
  for (int k = 1; k < 64; ++k) {
    const int v = coefficient[ScanTables[kZigzagScan][k]];
    if (v == 0) {
      ++run;
      continue;
    }
    // 0xF0 stands for sixteen zeros. It is written only once a nonzero value follows: a run of 35
    // gives two of them and leaves 3 for the next code.
    for (; run >= 16; run -= 16) writer.PutHuffmanCode(ac, 0xF0);
    const int size = BitSize(v);
    writer.PutHuffmanCode(ac, run << 4 | size);
    writer.PutBits(Magnitude(v), size);
    run = 0;
  }
  // Trailing zeros collapse into one end-of-block code, left out when the last coefficient in scan
  // order is nonzero.
  if (run > 0) writer.PutHuffmanCode(ac, 0x00);
}

// At least one full row must be stored, or the row count below would be 0 and the clamp in
// GatherBlock would go negative.
bool PlaneUsable(const VideoPlane& p) { return p.data && p.stride > 0 && p.size >= p.stride; }

}  // namespace

int EncodeJpegFrame(const VideoFrame* frame, std::vector<uint8_t>& out) {
  if (!frame) return ErrInvalidArgument;
  const int cf = frame->chromaFormat;
  const int width = frame->luma.width, height = frame->luma.height;
  // The frame header holds width and height in 16 bits, hence 0xFFFF. A chroma stride of at least
  // 2 guarantees one CbCr pair per row.
  if (cf < 1 || cf > 3 || width < 1 || height < 1 || width > 0xFFFF || height > 0xFFFF ||
      !PlaneUsable(frame->luma) || !PlaneUsable(frame->chroma) || frame->chroma.stride < 2)
    return ErrInvalidArgument;

  const VideoPlane& l = frame->luma;
  const VideoPlane& c = frame->chroma;
  ComponentPlane comp[3] = {
      {l.data, l.stride, 1, l.size / l.stride, l.stride, 0, 0},
      {c.data, c.stride, 2, c.size / c.stride, c.stride / 2, 1, 0},
      {c.data + 1, c.stride, 2, c.size / c.stride, c.stride / 2, 1, 0},
  };

  // Reached only after the checks, so a rejected frame leaves out as it was.
  out.clear();
  out.reserve(size_t(width) * size_t(height) / 2 + 1024);
  out.insert(out.end(), kJfifHeader, kJfifHeader + sizeof kJfifHeader);
  WriteJpegDqt(out, 0);
  WriteJpegDqt(out, 1);
  WriteJpegDht(out, JpegHuffmanTables[0], 0, 0);
  WriteJpegDht(out, JpegHuffmanTables[1], 0, 1);
  WriteJpegDht(out, JpegHuffmanTables[2], 1, 0);
  WriteJpegDht(out, JpegHuffmanTables[3], 1, 1);
  WriteJpegSof0(out, width, height, cf);
  WriteJpegSos(out);

  JpegBitWriter writer(out);
  // Minimum coded units over the padded grid, rows from the top.
  const int unitWidth = cf == 3 ? 8 : 16;
  const int unitHeight = cf == 1 ? 16 : 8;
  // Rounds up to whole units: a 4:2:0 frame of 1080 rows takes 68 units down, covering 1088 rows.
  const int unitsAcross = (width + unitWidth - 1) / unitWidth;
  const int unitsDown = (height + unitHeight - 1) / unitHeight;
  for (int my = 0; my < unitsDown; ++my)
    for (int mx = 0; mx < unitsAcross; ++mx) {
      const int x = mx * unitWidth, y = my * unitHeight;
      // The interleaved scan fixes this order: luma blocks left to right and top to bottom, then
      // Cb, then Cr.
      EncodeJpegBlock(writer, comp[0], x, y);
      if (cf != 3) EncodeJpegBlock(writer, comp[0], x + 8, y);
      if (cf == 1) {
        EncodeJpegBlock(writer, comp[0], x, y + 8);
        EncodeJpegBlock(writer, comp[0], x + 8, y + 8);
      }
      const int cx = cf == 3 ? x : x / 2;
      const int cy = cf == 1 ? y / 2 : y;
      EncodeJpegBlock(writer, comp[1], cx, cy);
      EncodeJpegBlock(writer, comp[2], cx, cy);
    }
  // Must precede the end marker, since up to seven bits may still wait in the writer.
  writer.PadToByte();
  out.insert(out.end(), {0xFF, 0xD9});
  return 0;
}

int SaveFrameJpeg(const VideoFrame* frame, const char* basename) {
  if (!frame || !basename) return ErrInvalidArgument;
  // Growing the vector or building the file name can throw; the exception ends here as an error
  // code.
  try {
    std::vector<uint8_t> bytes;
    if (const int rc = EncodeJpegFrame(frame, bytes); rc != 0) return rc;
    return SaveWholeFile(std::string(basename) + ".jpg", bytes.data(), bytes.size());
  } catch (const std::bad_alloc&) {
    return ErrNoMemory;
  }
}

}  // namespace orv
