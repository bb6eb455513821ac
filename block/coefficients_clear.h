// Clearing the coefficient blocks of a macroblock before they are parsed.
//
// Internal to the coefficient parsers. The clear runs once per macroblock
// over up to 12 blocks of 128 bytes and is bound by store throughput, so the
// widest stores the processor has are chosen once per process.
#pragma once

#include <cstdint>

namespace orv::coeff {

// Zeroes blocks[0..count-1] (count 0..12) and nothing else.
using ClearBlocksFn = void (*)(int16_t (*blocks)[64], int count);

void ClearBlocksSse2(int16_t (*blocks)[64], int count);  // the portable twin (x86-64 baseline)
ClearBlocksFn ClearBlocksAvx2OrNull();                    // null without AVX2

// The clear of this processor.
inline ClearBlocksFn ActiveClearBlocks() {
  static const ClearBlocksFn fn = [] {
    const ClearBlocksFn wide = ClearBlocksAvx2OrNull();
    return wide != nullptr ? wide : ClearBlocksSse2;
  }();
  return fn;
}

}  // namespace orv::coeff
