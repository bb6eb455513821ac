// AVX2 twins of the quarter-scale inverse transforms
// (recon/quarter/quarter_idct.h): the passes of recon/reduced_idct_avx2.h,
// the sums, clamps and stores of the SSE2 kernels
// (recon/quarter/quarter_idct_vector.h). Chosen at run time when the
// processor has AVX2.
//
// The build compiles this whole file for AVX2. Its kernels have internal
// linkage and the one exported function, which hands out the table, is
// called only once the processor is known to have AVX2.
#include <immintrin.h>

#include "recon/quarter/quarter_idct.h"
#include "recon/quarter/quarter_idct_vector.h"
#include "recon/reduced_idct_avx2.h"

namespace orv {
namespace {

constexpr QuarterIdctKernels kAvx2 = QuarterVectorKernels<ReducedAvx2Passes>();

}  // namespace

const QuarterIdctKernels& QuarterIdctKernelsAvx2() { return kAvx2; }

}  // namespace orv
