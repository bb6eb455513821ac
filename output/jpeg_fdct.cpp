// The scaled DCT of Arai, Agui and Nakajima in 14-bit fixed point: five
// multiplications per 8-point pass; the per-coefficient scale factors are
// folded into the quantiser's reciprocals.
#include "output/jpeg_fdct.h"

namespace orv {

namespace {

// Rounds x / 2^n to nearest, halves away from zero.
inline int32_t RoundShift(int64_t x, int n) {
  return int32_t((x + (x < 0 ? -1 : 0) + (int64_t(1) << (n - 1))) >> n);
}

// One 8-point pass over x[0], x[step], ..., x[7 step], in place.
inline void Aan8(int32_t* x, int step) {
  const int32_t x0 = x[0], x1 = x[step], x2 = x[2 * step], x3 = x[3 * step];
  const int32_t x4 = x[4 * step], x5 = x[5 * step], x6 = x[6 * step], x7 = x[7 * step];
  const int32_t tmp0 = x0 + x7, tmp7 = x0 - x7;
  const int32_t tmp1 = x1 + x6, tmp6 = x1 - x6;
  const int32_t tmp2 = x2 + x5, tmp5 = x2 - x5;
  const int32_t tmp3 = x3 + x4, tmp4 = x3 - x4;

  int32_t t10 = tmp0 + tmp3, t13 = tmp0 - tmp3;
  int32_t t11 = tmp1 + tmp2, t12 = tmp1 - tmp2;
  x[0] = t10 + t11;
  x[4 * step] = t10 - t11;
  const int32_t z1 = RoundShift(int64_t(t12 + t13) * 11585, 14);
  x[2 * step] = t13 + z1;
  x[6 * step] = t13 - z1;

  t10 = tmp4 + tmp5;
  t11 = tmp5 + tmp6;
  t12 = tmp6 + tmp7;
  const int32_t z5 = RoundShift(int64_t(t10 - t12) * 6270, 14);
  const int32_t z2 = RoundShift(int64_t(t10) * 8867, 14) + z5;
  const int32_t z4 = RoundShift(int64_t(t12) * 21407, 14) + z5;
  const int32_t z3 = RoundShift(int64_t(t11) * 11585, 14);
  const int32_t z11 = tmp7 + z3, z13 = tmp7 - z3;
  x[5 * step] = z13 + z2;
  x[3 * step] = z13 - z2;
  x[1 * step] = z11 + z4;
  x[7 * step] = z11 - z4;
}

}  // namespace

void FdctQuantizeJpegBlock(const uint8_t* samples, int stride, const uint16_t* reciprocals,
                           int16_t out[64]) {
  // t[8v + u]: row v (vertical position / frequency), column u.
  int32_t t[64];
  for (int v = 0; v < 8; ++v) {
    for (int u = 0; u < 8; ++u) t[8 * v + u] = 4 * int32_t(samples[v * stride + u]) - 512;
    Aan8(t + 8 * v, 1);
  }
  for (int u = 0; u < 8; ++u) Aan8(t + u, 8);
  for (int u = 0; u < 8; ++u)
    for (int v = 0; v < 8; ++v)
      out[8 * u + v] = int16_t(RoundShift(int64_t(t[8 * v + u]) * reciprocals[8 * u + v], 18));
}

}  // namespace orv
