#include "file_source/content_stamp.h"

#include <cstring>

namespace orv_tools {

namespace {

constexpr uint64_t kMulA = 0x9E3779B97F4A7C15ull;
constexpr uint64_t kMulB = 0xC2B2AE3D27D4EB4Full;

inline uint64_t Rotl(uint64_t v, int r) { return (v << r) | (v >> (64 - r)); }

inline uint64_t Mix(uint64_t h, uint64_t word) { return Rotl(h ^ (word * kMulB), 29) * kMulA; }

inline uint64_t Finalise(uint64_t h) {
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ull;
  h ^= h >> 33;
  return h;
}

}  // namespace

uint64_t ContentStamp(const uint8_t* data, size_t size) {
  // Four independent lanes keep the multiplies of neighbouring words apart,
  // so hundreds of megabytes hash in a fraction of a second.
  uint64_t lane[4] = {kMulA, kMulB, ~kMulA, ~kMulB};
  size_t i = 0;
  for (; i + 32 <= size; i += 32) {
    uint64_t w[4];
    std::memcpy(w, data + i, sizeof w);
    for (int k = 0; k < 4; ++k) lane[k] = Mix(lane[k], w[k]);
  }
  uint64_t h = static_cast<uint64_t>(size) * kMulA;
  for (int k = 0; k < 4; ++k) h = Mix(h, lane[k]);
  uint8_t tail[32] = {};
  if (size > i) std::memcpy(tail, data + i, size - i);
  for (size_t k = 0; k < 32; k += 8) {
    uint64_t w;
    std::memcpy(&w, tail + k, sizeof w);
    h = Mix(h, w);
  }
  return Finalise(h);
}

}  // namespace orv_tools
