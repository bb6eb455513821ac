// Forward DCT and quantisation of one 8x8 block for the JPEG encoder.
#pragma once

#include <cstdint>

namespace orv {

// samples: 8 rows of 8 bytes, rows stride apart. out: 64 coefficients in
// column order (8u + v), each the block's DCT coefficient divided by its
// step, rounded to nearest. reciprocals: JpegReciprocals of the component.
void FdctQuantizeJpegBlock(const uint8_t* samples, int stride, const uint16_t* reciprocals,
                           int16_t out[64]);

}  // namespace orv
