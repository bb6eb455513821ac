// A 64-bit identity of a stream's bytes (PropSourceStamp): an index file
// written for one stream is refused for another. Not cryptographic; it only
// has to tell different files apart.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orv_tools {

uint64_t ContentStamp(const uint8_t* data, size_t size);

}  // namespace orv_tools
