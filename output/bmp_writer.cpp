/*
 * Builds a complete BMP file in memory and hands it to SaveWholeFile in one piece. The frame is
 * first converted to 24-bit pixels in a scratch buffer whose row pitch suits the converter. Its
 * rows are then copied in reverse order behind a 54-byte header, at the narrower row size the file
 * format uses. A failed conversion returns its code before a file is touched.
 */
#include "output/bmp_writer.h"

#include <climits>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "output/convert.h"
#include "output/save_file.h"

namespace orv {

namespace {

// Writes the low byte first whatever the host's byte order, as BMP requires, and ignores the bits
// above 16. Put32 relies on that when it passes its whole value for the lower half.
void Put16(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  Put16(p, v);
  Put16(p + 2, v >> 16);
}

}  // namespace

int SaveFrameBmp(const VideoFrame* frame, const char* basename) {
  if (!frame || !basename) return ErrInvalidArgument;
  // Widened to 64 bits before the addition, so that the largest int cannot overflow. A width of 5
  // becomes 6, and 6 stays 6.
  const int64_t w2 = (int64_t(frame->luma.width) + 1) & ~int64_t(1);
  const int64_t h2 = (int64_t(frame->luma.height) + 1) & ~int64_t(1);
  // BMP rows are padded to 4 bytes, while ConvertVideoFrame accepts only a pitch that is a
  // multiple of 16. For a width of 6 the 18 pixel bytes give a stored row of 20 and a conversion
  // row of 32.
  const int64_t rowBytes = (3 * w2 + 3) & ~int64_t(3);           // stored row
  const int64_t pitch = (3 * w2 + 31) & ~int64_t(31);            // conversion row
  // A width or height of 0 rounds to 0 and is refused here. A stored row is never longer than a
  // conversion row, so this limit also keeps the image size and the file size within their 32-bit
  // header fields.
  if (w2 < 2 || h2 < 2 || pitch * h2 > INT_MAX) return ErrInvalidArgument;
  try {
    // Rows the conversion does not write (the last one of an odd-height
    // 4:2:2 or 4:4:4 frame) stay black.
    std::vector<uint8_t> pixels(size_t(pitch * h2), 0);
    if (const int rc = ConvertVideoFrame(frame, 24, pixels.data(), nullptr, nullptr, int(pitch),
                                         int(h2), ConvertEnableY | ConvertEnableCb | ConvertEnableCr);
        rc != 0)
      return rc;
    const int64_t imageBytes = rowBytes * h2;
    std::vector<uint8_t> file(size_t(54 + imageBytes), 0);
    uint8_t* h = file.data();
    h[0] = 'B';
    h[1] = 'M';
    // Header fields not written here keep the zero of the fresh vector, which for the compression
    // field means plain uncompressed pixels.
    Put32(h + 2, uint32_t(imageBytes + 54));
    Put32(h + 10, 54);
    Put32(h + 14, 40);
    Put32(h + 18, uint32_t(w2));
    Put32(h + 22, uint32_t(h2));  // positive: bottom-up
    Put16(h + 26, 1);
    Put16(h + 28, 24);
    Put32(h + 34, uint32_t(imageBytes));
    // The file starts with the bottom row: with h2 = 4, file row 0 comes from pixel row 3. Source
    // and target advance by different row sizes, and only 3 * w2 bytes are copied, so the padding
    // in the file stays zero.
    for (int64_t r = 0; r < h2; ++r)
      std::memcpy(h + 54 + r * rowBytes, pixels.data() + (h2 - 1 - r) * pitch, size_t(3 * w2));
    return SaveWholeFile(std::string(basename) + ".bmp", file.data(), file.size());
  } catch (const std::bad_alloc&) {
    return ErrNoMemory;
  }
}

}  // namespace orv
