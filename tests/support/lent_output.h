// Direct output into buffers the test lends while decoding: the memory
// manager that lends them (filled with a seeded sentinel plus guard bytes,
// kept per decode number), and the two views the lent bytes are held
// against: the frame as conversion writes it in the same layout, and the
// mask of the picture's area in that layout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "orvvid.h"
#include "output/writer_layout.h"

namespace orvtest {

// The conversion codes of the four direct-output modes, in mode order.
inline constexpr uint32_t kOutputFourCC[4] = {0x32595559, 0x59565955, 0x32315659, 0x39555659};
inline constexpr const char* kOutputModeName[4] = {"YUY2", "UYVY", "YV12", "YVU9"};

// `size` bytes of seeded noise, the same for the same seed.
std::vector<uint8_t> Sentinel(size_t size, uint32_t seed);

// The host side of direct output. The memory manager has no user argument,
// so the host in scope is global: constructing one makes it the host of
// LendingMemoryManager until it is destroyed. One decode runs at a time.
struct LendingHost {
  static constexpr int kSlots = 4;
  LendingHost(int mode, size_t guard);
  ~LendingHost();
  LendingHost(const LendingHost&) = delete;
  LendingHost& operator=(const LendingHost&) = delete;

  VideoStream* stream = nullptr;  // given back its slots from inside the callback
  int mode = 0;
  size_t guard = 0;  // sentinel bytes after each buffer's extent
  std::vector<uint8_t> slots[kSlots];
  int owner[kSlots] = {-1, -1, -1, -1};              // decode number the slot's buffer holds
  std::map<int, std::vector<uint8_t>> filled;        // by decode number: extent + guard
  std::map<int, orv::DirectOutputLayout> layouts;    // by decode number
  int lentPictures = 0;
  int unlent = 0;  // pictures whose slot was outside the lent ones
};

// Lends slot buffers to the current LendingHost before a picture's slices
// (a second field keeps its picture's buffer), records them after and gives
// the slot back at once (allowed from inside the callback).
int LendingMemoryManager(int kind, void* argument);

// The bytes of the frame as conversion gives them, in the lent layout.
std::vector<uint8_t> ConvertedLikeLayout(VideoFrame* frame, int mode, const orv::DirectOutputLayout& layout);

// The picture area of a layout: 1 over the rows and columns the frame really has.
std::vector<uint8_t> PictureMask(const VideoFrame& frame, int mode, const orv::DirectOutputLayout& layout);

}  // namespace orvtest
