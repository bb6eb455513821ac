// Clearing the reduced scales' residual slots of one macroblock.
//
// The areas are a few dozen to a few hundred bytes. Left to the compiler a
// clear of that size (even a constant one) becomes a string store, whose
// start-up alone costs more than the clearing; here it is a run of 16-byte
// stores (SSE2, the x86-64 baseline; memset on other targets).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orv {

// Clears `count` slots of SlotValues int16 values each from `p`; the 4:2:0
// count (6) is unrolled. SlotValues x 2 bytes is a multiple of 8.
#if defined(__SSE2__)
// Bytes bytes of zeros as straight-line 16-byte stores (8 for a remainder):
// a loop of them the compiler would turn back into a string store.
template <size_t Bytes, size_t... i>
__attribute__((always_inline)) inline void ZeroStores(uint8_t* b, std::index_sequence<i...>) {
  const __m128i zero = _mm_setzero_si128();
  (_mm_storeu_si128(reinterpret_cast<__m128i*>(b + 16 * i), zero), ...);
  if constexpr (Bytes % 16 != 0) _mm_storel_epi64(reinterpret_cast<__m128i*>(b + Bytes - 8), zero);
}
template <size_t Bytes>
__attribute__((always_inline)) inline void ZeroBytes(uint8_t* b) {
  ZeroStores<Bytes>(b, std::make_index_sequence<Bytes / 16>());
}
#endif

// Clears `count` (0..12) slots of SlotValues int16 values each from `p`.
template <int SlotValues>
inline void ClearResidualSlots(int16_t* p, int count) {
  constexpr size_t kSlotBytes = sizeof(int16_t) * SlotValues;
  static_assert(kSlotBytes % 8 == 0);
#if defined(__SSE2__)
  auto* b = reinterpret_cast<uint8_t*>(p);
  switch (count) {
    case 6: ZeroBytes<6 * kSlotBytes>(b); return;   // 4:2:0
    case 8: ZeroBytes<8 * kSlotBytes>(b); return;   // 4:2:2
    case 12: ZeroBytes<12 * kSlotBytes>(b); return; // 4:4:4
    default: break;
  }
#endif
  std::memset(p, 0, kSlotBytes * static_cast<size_t>(count < 0 ? 0 : count));
}

}  // namespace orv
