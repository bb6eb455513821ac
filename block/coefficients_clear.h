// Clearing the coefficient blocks of a macroblock before they are parsed.
//
// Internal to the coefficient parsers. The clear runs once per macroblock
// over up to 12 blocks of 128 bytes and is bound by store throughput, so the
// widest stores the processor has are chosen once per process. The parsers
// that keep track of what they wrote clear only those slots.
#pragma once

#include <cstdint>

namespace orv::coeff {

// Zeroes blocks[0..count-1] (count 0..12) and nothing else.
using ClearBlocksFn = void (*)(int16_t (*blocks)[64], int count);

void ClearBlocksSse2(int16_t (*blocks)[64], int count);  // the portable twin (x86-64 baseline)
ClearBlocksFn ClearBlocksAvx2OrNull();                    // null without AVX2

// Zeroes the slots of blocks[0..11] whose bits are set in `slots` (bit s for
// slot s; bits above 11 are ignored) and nothing else.
using ClearSlotsFn = void (*)(int16_t (*blocks)[64], uint32_t slots);

void ClearSlotsSse2(int16_t (*blocks)[64], uint32_t slots);  // the portable twin
ClearSlotsFn ClearSlotsAvx2OrNull();                          // null without AVX2

// The clears of this processor, chosen when the library loads, so that the
// per-macroblock call is a plain indirect call.
extern const ClearBlocksFn ProcessorClearBlocks;
extern const ClearSlotsFn ProcessorClearSlots;
inline ClearBlocksFn ActiveClearBlocks() { return ProcessorClearBlocks; }

}  // namespace orv::coeff
