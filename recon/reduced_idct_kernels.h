// The kernel table of a reduced scale's inverse transforms (half and quarter
// scale) at one instruction-set level, every level byte-identical to the
// portable one: put[low + 2 x fieldRows + 4 x chroma],
// residual[low + 2 x fieldRows], putDc[chroma] and residualDc (the kernels
// for a block that holds only its DC value).
#pragma once

namespace orv {

template <class PutFn, class ResidualFn>
struct ReducedIdctKernels {
  PutFn put[8];
  ResidualFn residual[4];
  PutFn putDc[2];
  ResidualFn residualDc;
};

}  // namespace orv
