// Vector constants of the integer inverse transforms, kept in memory.
//
// The table is defined in its own unit so that the kernels cannot see its
// values: the compiler then reads each constant straight from memory (often
// as an operand of the instruction that uses it) instead of building it in
// registers on every call, which costs three instructions per constant and
// extra register pressure in the eight-lane kernels.
#pragma once

#include <cstdint>

namespace orv {

enum IdctIntConstant : int {
  kIdctMul23170,
  kIdctMul30274,
  kIdctMulMinus21407,
  kIdctMul21407,
  kIdctMul17734,
  kIdctMul27146,
  kIdctMul46340,
  kIdctMul60548,
  kIdctMulMinus42814,
  kIdctMul35468,
  kIdctBias5,
  kIdctBias12,
  kIdctBias13,
  kIdctBias14,
  kIdctBias16,
  kIdctRowsOfColumnBytes,  // byte shuffle: lane byte 4r + c from byte 4c + r
  kIdctConstantCount
};

// Eight 32-bit lanes per constant (equal ones but for the shuffle), 32-byte
// aligned.
struct alignas(32) IdctIntConstantRow {
  uint32_t lane[8];
};
extern const IdctIntConstantRow IdctIntConstants[kIdctConstantCount];

constexpr int IdctMultiplierSlot(int32_t k) {
  switch (k) {
    case 23170: return kIdctMul23170;
    case 30274: return kIdctMul30274;
    case -21407: return kIdctMulMinus21407;
    case 21407: return kIdctMul21407;
    case 17734: return kIdctMul17734;
    case 27146: return kIdctMul27146;
    case 46340: return kIdctMul46340;
    case 60548: return kIdctMul60548;
    case -42814: return kIdctMulMinus42814;
    case 35468: return kIdctMul35468;
    default: return -1;
  }
}

constexpr int IdctBiasSlot(int shift) {
  switch (shift) {
    case 5: return kIdctBias5;
    case 12: return kIdctBias12;
    case 13: return kIdctBias13;
    case 14: return kIdctBias14;
    case 16: return kIdctBias16;
    default: return -1;
  }
}

}  // namespace orv
