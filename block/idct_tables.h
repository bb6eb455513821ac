// Constant tables of the full-scale inverse transforms.
#pragma once

#include <array>
#include <cstdint>

namespace orv {

// round(16384 x a(u) x a(v)), a(0) = 1, a(k) = sqrt(2) x cos(k x pi / 16):
// the AAN scale factors, used by the integer transforms over true
// coefficients. Symmetric, so the transposed coefficient order reads it at
// the same index.
alignas(32) inline constexpr int16_t IdctAanScale[64] = {
    16384, 22725, 21407, 19266, 16384, 12873, 8867,  4520,   //
    22725, 31521, 29692, 26722, 22725, 17855, 12299, 6270,   //
    21407, 29692, 27969, 25172, 21407, 16819, 11585, 5906,   //
    19266, 26722, 25172, 22654, 19266, 15137, 10426, 5315,   //
    16384, 22725, 21407, 19266, 16384, 12873, 8867,  4520,   //
    12873, 17855, 16819, 15137, 12873, 10114, 6967,  3552,   //
    8867,  12299, 11585, 10426, 8867,  6967,  4799,  2446,   //
    4520,  6270,  5906,  5315,  4520,  3552,  2446,  1247,   //
};

// The same factors over 8192 in single precision (2 x a(u) x a(v) as rounded
// through the integer table): the prescale of the floating-point transform.
constexpr std::array<float, 64> MakeAanPrescaleTable() {
  std::array<float, 64> table{};
  for (int i = 0; i < 64; ++i) table[i] = static_cast<float>(IdctAanScale[i]) / 8192.0f;
  return table;
}
alignas(32) inline constexpr std::array<float, 64> AanPrescaleTable = MakeAanPrescaleTable();

}  // namespace orv
