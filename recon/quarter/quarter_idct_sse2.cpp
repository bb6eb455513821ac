// SSE2 twins of the quarter-scale inverse transforms
// (recon/quarter/quarter_idct.h): the same flows, four-line means and
// four-output sums, four lanes at a time (the passes of
// recon/reduced_idct_sse2.h, the rest recon/quarter/quarter_idct_vector.h).
#include <emmintrin.h>

#include "recon/quarter/quarter_idct.h"
#include "recon/quarter/quarter_idct_vector.h"
#include "recon/reduced_idct_sse2.h"

namespace orv {
namespace {

constexpr QuarterIdctKernels kSse2 = QuarterVectorKernels<ReducedSse2Passes>();

}  // namespace

const QuarterIdctKernels& QuarterIdctKernelsSse2() { return kSse2; }

}  // namespace orv
