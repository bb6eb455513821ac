// AVX2 twins of the half-scale inverse transforms (recon/half/idct_half.h):
// the passes of recon/reduced_idct_avx2.h, the column pairs and stores of
// the SSE2 kernels (recon/half/idct_half_vector.h). Chosen at run time when
// the processor has AVX2.
//
// The build compiles this whole file for AVX2. Its kernels have internal
// linkage and the one exported function, which hands out the table, is
// called only once the processor is known to have AVX2.
#include <immintrin.h>

#include "recon/half/idct_half.h"
#include "recon/half/idct_half_vector.h"
#include "recon/reduced_idct_avx2.h"

namespace orv {
namespace {

constexpr HalfIdctKernels kAvx2 = HalfVectorKernels<ReducedAvx2Passes>();

}  // namespace

const HalfIdctKernels& HalfIdctKernelsAvx2() { return kAvx2; }

}  // namespace orv
