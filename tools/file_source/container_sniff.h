// Recognising the two system containers that MPEG video usually travels in,
// so that a file which is not a video elementary stream can be refused with
// a reason instead of being decoded from the start codes its payload holds.
#pragma once

#include <cstddef>
#include <cstdint>

#include "file_source/start_code_scan.h"

namespace orv_tools {

enum class Container : int {
  kElementary = 0,  // none recognised: taken as a video elementary stream
  kTransport = 1,   // MPEG transport stream: sync byte 0x47 every 188 bytes (or 192 with a 4-byte prefix)
  kProgram = 2,     // MPEG program stream or bare PES: the first start code is a system code (0xB9 and above)
};

// Looks at the first packets and the first start code only.
Container SniffContainer(const uint8_t* data, size_t size, const StartCodeMap& map);

}  // namespace orv_tools
