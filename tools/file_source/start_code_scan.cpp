#include "file_source/start_code_scan.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace orv_tools {

size_t StartCodeMap::FirstAtOrAfter(uint64_t position) const {
  if (position > std::numeric_limits<uint32_t>::max()) return offsets.size();
  const auto it = std::lower_bound(offsets.begin(), offsets.end(), static_cast<uint32_t>(position));
  return static_cast<size_t>(it - offsets.begin());
}

StartCodeMap FindStartCodes(const uint8_t* data, size_t size) {
  StartCodeMap map;
  size = std::min<size_t>(size, std::numeric_limits<uint32_t>::max());
  if (data == nullptr || size < 4) return map;
  // Rough reservation: streams carry a start code every few hundred bytes at
  // most; growing past it is fine.
  map.offsets.reserve(size / 512 + 16);
  map.codes.reserve(size / 512 + 16);

  // Look for the 0x01 of each prefix with memchr (fast on long runs of slice
  // data), then check the two zeros before it. `from` is the first byte a new
  // prefix may start at: just after the previous code byte.
  size_t from = 0;
  size_t search = 2;  // the 0x01 sits at least two bytes into the prefix
  while (search + 1 < size) {
    const void* hit = std::memchr(data + search, 0x01, size - 1 - search);
    if (hit == nullptr) break;
    const size_t one = static_cast<size_t>(static_cast<const uint8_t*>(hit) - data);
    if (one >= from + 2 && data[one - 1] == 0 && data[one - 2] == 0) {
      map.offsets.push_back(static_cast<uint32_t>(one - 2));
      map.codes.push_back(data[one + 1]);
      from = one + 2;
      search = from + 2;
    } else {
      search = one + 1;
    }
  }
  return map;
}

}  // namespace orv_tools
