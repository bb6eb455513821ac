// SSE2 twins of the half-scale inverse transforms (recon/half/idct_half.h):
// the same flows, line means and column pairs, four lanes at a time (the
// passes of recon/reduced_idct_sse2.h, the rest recon/half/idct_half_vector.h).
#include <emmintrin.h>

#include "recon/half/idct_half.h"
#include "recon/half/idct_half_vector.h"
#include "recon/reduced_idct_sse2.h"

namespace orv {
namespace {

constexpr HalfIdctKernels kSse2 = HalfVectorKernels<ReducedSse2Passes>();

}  // namespace

const HalfIdctKernels& HalfIdctKernelsSse2() { return kSse2; }

}  // namespace orv
