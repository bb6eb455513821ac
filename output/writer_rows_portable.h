// Row kernels of the macroblock output writers, portable form.
//
// A writer is a loop over the rows of one macroblock (writer_family.h); the
// work of a row is one of these kernels. They are the reference twins of the
// SSE2 kernels (writer_rows_sse2.h): both must give identical bytes.
#pragma once

#include <cstdint>
#include <cstring>

namespace orv {

// How a packed pixel pair takes its chroma from the interleaved CbCr row.
enum class PackChroma : int {
  Pairs,       // 4:2:0, 4:2:2: pair j takes CbCr pair j
  Average444,  // 4:4:4: truncating average of pairs 2j and 2j + 1
  First444,    // 4:4:4: pair 2j (the first pixel of the pixel pair)
};

struct PortableWriterRows {
  // N luma bytes of a row.
  template <int N>
  static void CopyLuma(uint8_t* out, const uint8_t* luma) {
    std::memcpy(out, luma, N);
  }

  // N pixels into N / 2 packed pixel pairs: Y0 Cb Y1 Cr, or Cb Y0 Cr Y1
  // when ChromaFirst.
  template <int N, bool ChromaFirst, PackChroma Kind>
  static void Pack(uint8_t* out, const uint8_t* luma, const uint8_t* chroma) {
    for (int j = 0; j < N / 2; ++j) {
      uint8_t cb, cr;
      if constexpr (Kind == PackChroma::Pairs) {
        cb = chroma[2 * j];
        cr = chroma[2 * j + 1];
      } else if constexpr (Kind == PackChroma::Average444) {
        cb = static_cast<uint8_t>((chroma[4 * j] + chroma[4 * j + 2]) >> 1);
        cr = static_cast<uint8_t>((chroma[4 * j + 1] + chroma[4 * j + 3]) >> 1);
      } else {
        cb = chroma[4 * j];
        cr = chroma[4 * j + 1];
      }
      uint8_t* p = out + 4 * j;
      if constexpr (ChromaFirst) {
        p[0] = cb;
        p[1] = luma[2 * j];
        p[2] = cr;
        p[3] = luma[2 * j + 1];
      } else {
        p[0] = luma[2 * j];
        p[1] = cb;
        p[2] = luma[2 * j + 1];
        p[3] = cr;
      }
    }
  }

  // Count Cb and Count Cr samples, taking CbCr pair j x Step.
  template <int Count, int Step>
  static void Split(uint8_t* cbOut, uint8_t* crOut, const uint8_t* chroma) {
    for (int j = 0; j < Count; ++j) {
      cbOut[j] = chroma[2 * j * Step];
      crOut[j] = chroma[2 * j * Step + 1];
    }
  }
};

}  // namespace orv
