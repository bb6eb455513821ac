#include "file_source/container_sniff.h"

#include <algorithm>

namespace orv_tools {
namespace {

constexpr uint8_t kTransportSync = 0x47;
constexpr int kPacketsChecked = 8;
// The first start code byte of the system layer (program end, pack header,
// system header, then the PES stream ids).
constexpr uint8_t kFirstSystemCode = 0xB9;

// A sync byte at `first` and every `spacing` bytes after it, over the packets
// the data holds (at most kPacketsChecked, at least one whole packet).
bool SyncEvery(const uint8_t* data, size_t size, size_t first, size_t spacing) {
  if (size < first + spacing) return false;
  const size_t packets = std::min<size_t>(kPacketsChecked, (size - first) / spacing);
  for (size_t k = 0; k < packets; ++k) {
    if (data[first + k * spacing] != kTransportSync) return false;
  }
  return true;
}

}  // namespace

Container SniffContainer(const uint8_t* data, size_t size, const StartCodeMap& map) {
  if (SyncEvery(data, size, 0, 188) || SyncEvery(data, size, 4, 192)) return Container::kTransport;
  if (map.size() > 0 && map.codes[0] >= kFirstSystemCode) return Container::kProgram;
  return Container::kElementary;
}

}  // namespace orv_tools
