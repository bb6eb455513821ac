// The block clears: 16-byte stores for every x86-64 processor, 32-byte
// stores where AVX2 is present.
#include "block/coefficients_clear.h"

#include <immintrin.h>

namespace orv::coeff {

void ClearBlocksSse2(int16_t (*blocks)[64], int count) {
  const __m128i zero = _mm_setzero_si128();
  for (int k = 0; k < count; ++k) {
    int16_t* block = blocks[k];
    // Hides the blocks' adjacency, so that the loop is not turned back into
    // one memset (a string instruction whose start-up costs more than these
    // short areas).
    __asm__("" : "+r"(block));
    for (int i = 0; i < 64; i += 8) _mm_storeu_si128(reinterpret_cast<__m128i*>(block + i), zero);
  }
}

void ClearSlotsSse2(int16_t (*blocks)[64], uint32_t slots) {
  const __m128i zero = _mm_setzero_si128();
  for (slots &= 0xFFFu; slots != 0; slots &= slots - 1) {
    int16_t* block = blocks[__builtin_ctz(slots)];
    for (int i = 0; i < 64; i += 8) _mm_storeu_si128(reinterpret_cast<__m128i*>(block + i), zero);
  }
}

namespace {

__attribute__((target("avx2"))) void ClearSlotsAvx2(int16_t (*blocks)[64], uint32_t slots) {
  const __m256i zero = _mm256_setzero_si256();
  for (slots &= 0xFFFu; slots != 0; slots &= slots - 1) {
    int16_t* block = blocks[__builtin_ctz(slots)];
    for (int i = 0; i < 64; i += 16) _mm256_storeu_si256(reinterpret_cast<__m256i*>(block + i), zero);
  }
}

__attribute__((target("avx2"))) void ClearBlocksAvx2(int16_t (*blocks)[64], int count) {
  const __m256i zero = _mm256_setzero_si256();
  for (int k = 0; k < count; ++k) {
    int16_t* block = blocks[k];
    __asm__("" : "+r"(block));
    for (int i = 0; i < 64; i += 16) _mm256_storeu_si256(reinterpret_cast<__m256i*>(block + i), zero);
  }
}

}  // namespace

ClearBlocksFn ClearBlocksAvx2OrNull() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") ? ClearBlocksAvx2 : nullptr;
}

ClearSlotsFn ClearSlotsAvx2OrNull() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") ? ClearSlotsAvx2 : nullptr;
}

const ClearSlotsFn ProcessorClearSlots = [] {
  const ClearSlotsFn wide = ClearSlotsAvx2OrNull();
  return wide != nullptr ? wide : ClearSlotsSse2;
}();

const ClearBlocksFn ProcessorClearBlocks = [] {
  const ClearBlocksFn wide = ClearBlocksAvx2OrNull();
  return wide != nullptr ? wide : ClearBlocksSse2;
}();

}  // namespace orv::coeff
