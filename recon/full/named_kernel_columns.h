// The column operations of the full scale's named kernels (the plain-pointer
// kernels of luma_mc.cpp and chroma_mc.cpp): a put or a bidirectional
// prediction of one 16-byte column, so that each named kernel's block shape
// is written once for both. A shape calls
//   op(at, resA, resB, resStep, rows)
// for each of its columns: `at` bytes into the source(s) and the
// destination, which share one row step; resA, resB and resStep as the
// column kernels take them (mc_kernels.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "recon/full/mc_kernels.h"

namespace orv::named {

struct PutColumns {
  const McKernelTable& k;
  int layout;
  const uint8_t* s;
  uint8_t* d;
  ptrdiff_t step;
  int halfCase;
  void operator()(ptrdiff_t at, const int16_t* resA, const int16_t* resB, ptrdiff_t resStep, int rows) const {
    k.put[layout][halfCase](s + at, step, d + at, step, resA, resB, resStep, rows);
  }
};

struct BidirColumns {
  const McKernelTable& k;
  int layout;
  const uint8_t* sa;
  const uint8_t* sb;
  uint8_t* d;
  ptrdiff_t step;
  int caseA, caseB;
  void operator()(ptrdiff_t at, const int16_t* resA, const int16_t* resB, ptrdiff_t resStep, int rows) const {
    PutBidirColumn(k, layout, sa + at, step, caseA, sb + at, step, caseB, d + at, step, resA, resB, resStep, rows);
  }
};

// The operations over the table chosen for this processor (the named kernels
// take no worker context).
inline PutColumns Put(int layout, const uint8_t* s, uint8_t* d, ptrdiff_t step, int c) {
  return {ActiveMcKernels(), layout, s, d, step, c};
}
inline BidirColumns Bidir(int layout, const uint8_t* sa, const uint8_t* sb, uint8_t* d, ptrdiff_t step, int ca,
                          int cb) {
  return {ActiveMcKernels(), layout, sa, sb, d, step, ca, cb};
}

}  // namespace orv::named
