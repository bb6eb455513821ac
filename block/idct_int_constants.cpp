/*
 * Defines the constant table that vector kernels load by slot, and checks at compile time that the
 * multipliers and rounding biases sit where IdctMultiplierSlot and IdctBiasSlot look for them.
 * Rows are positional, so adding or moving one means changing the enumerators in the header to
 * match. A mismatch then stops the build instead of giving wrong samples.
 */
#include "block/idct_int_constants.h"

namespace orv {

namespace {

constexpr IdctIntConstantRow Splat(uint32_t value) {
  return IdctIntConstantRow{{value, value, value, value, value, value, value, value}};
}

}  // namespace

// In the order of IdctIntConstant (checked below).
constexpr IdctIntConstantRow IdctIntConstants[kIdctConstantCount] = {
    Splat(23170u),
    Splat(30274u),
    Splat(static_cast<uint32_t>(-21407)),
    Splat(21407u),
    Splat(17734u),
    Splat(27146u),
    Splat(46340u),
    Splat(60548u),
    Splat(static_cast<uint32_t>(-42814)),
    Splat(35468u),
    Splat(1u << 4),
    Splat(1u << 11),
    Splat(1u << 12),
    Splat(1u << 13),
    Splat(1u << 15),
    IdctIntConstantRow{{0x0C080400u, 0x0D090501u, 0x0E0A0602u, 0x0F0B0703u,  //
                        0x0C080400u, 0x0D090501u, 0x0E0A0602u, 0x0F0B0703u}},
};

namespace {

constexpr bool MultiplierIsInItsSlot(int32_t k) {
  // A multiplier without a slot gives index -1, which is not a constant expression, so that also
  // fails the build.
  for (uint32_t lane : IdctIntConstants[IdctMultiplierSlot(k)].lane) {
    // Negative multipliers compare in wrapped form: -21407 is stored as 4294945889.
    if (lane != static_cast<uint32_t>(k)) return false;
  }
  return true;
}

constexpr bool BiasIsInItsSlot(int shift) {
  for (uint32_t lane : IdctIntConstants[IdctBiasSlot(shift)].lane) {
    // The bias is half the divisor: shift 5 divides by 32 and needs 16.
    if (lane != 1u << (shift - 1)) return false;
  }
  return true;
}

static_assert(MultiplierIsInItsSlot(23170) && MultiplierIsInItsSlot(30274) && MultiplierIsInItsSlot(-21407) &&
              MultiplierIsInItsSlot(21407) && MultiplierIsInItsSlot(17734) && MultiplierIsInItsSlot(27146) &&
              MultiplierIsInItsSlot(46340) && MultiplierIsInItsSlot(60548) && MultiplierIsInItsSlot(-42814) &&
              MultiplierIsInItsSlot(35468));
static_assert(BiasIsInItsSlot(5) && BiasIsInItsSlot(12) && BiasIsInItsSlot(13) && BiasIsInItsSlot(14) &&
              BiasIsInItsSlot(16));

}  // namespace

}  // namespace orv
