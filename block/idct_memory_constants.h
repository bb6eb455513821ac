// The multiplication policy (see PlainMultiply in block/idct_flow.h) of the
// vector kernels that take their multipliers and rounding biases from the
// constant table (block/idct_int_constants.h) rather than building them in
// registers on every call.
//
// Internal linkage only, included by files compiled whole for one
// instruction set (see block/idct_flow.h).
#pragma once

#include <cstdint>
#include <cstring>

#include "block/idct_flow.h"
#include "block/idct_int_constants.h"

namespace orv {
namespace {

struct MemoryConstants {
  template <class V>
  static ORV_IDCT_INLINE V Load(int slot) {
    V v;
    std::memcpy(&v, IdctIntConstants[slot].lane, sizeof v);
    return v;
  }
  template <int32_t k, class V>
  static ORV_IDCT_INLINE V Mul(V x) {
    constexpr int slot = IdctMultiplierSlot(k);
    static_assert(slot >= 0);
    return x * Load<V>(slot);
  }
  template <int s, class V>
  static ORV_IDCT_INLINE V Bias() {
    constexpr int slot = IdctBiasSlot(s);
    static_assert(slot >= 0);
    return Load<V>(slot);
  }
};

}  // namespace
}  // namespace orv
