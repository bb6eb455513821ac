/*
 * Lends output buffers to the decoder and builds the data to compare them with.
 * LendingMemoryManager finds its host through one global pointer, so a LendingHost must exist
 * before the callback runs, and the newest one is served. It lends a slot full of seeded noise
 * before the slices, then keeps a copy and releases the slot after them.
 */
#include "support/lent_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace orvtest {

namespace {
LendingHost* g_host = nullptr;
}  // namespace

// The same seed gives the same bytes, so the noise lent for a picture can be rebuilt from its
// decode number.
std::vector<uint8_t> Sentinel(size_t size, uint32_t seed) {
  std::vector<uint8_t> s(size);
  std::mt19937 rng(seed);
  for (auto& b : s) b = uint8_t(rng());
  return s;
}

LendingHost::LendingHost(int mode, size_t guard) : mode(mode), guard(guard) { g_host = this; }

LendingHost::~LendingHost() {
  // An older host going away must not unhook a newer one.
  if (g_host == this) g_host = nullptr;
}

int LendingMemoryManager(int kind, void* argument) {
  LendingHost& h = *g_host;
  auto* frame = static_cast<VideoFrame*>(argument);
  if (kind == MemoryBeforeSlices) {
    const int slot = frame->outputSlot;
    if (slot < 0 || slot >= LendingHost::kSlots) {
      frame->outputBuffer = nullptr;
      ++h.unlent;
      return 0;
    }
    orv::DirectOutputLayout layout;
    orv::MeasureDirectOutput(h.mode, frame->luma.width, frame->luma.height, &layout);
    // Refilling for the second field would wipe out the first.
    if (h.owner[slot] != frame->decodeNumber) {  // a new picture, not its second field
      h.slots[slot] = Sentinel(size_t(layout.extent) + h.guard, uint32_t(frame->decodeNumber));
      h.owner[slot] = frame->decodeNumber;
    }
    h.layouts[frame->decodeNumber] = layout;
    frame->outputBuffer = h.slots[slot].data();
  } else if (kind == MemoryAfterSlices && frame->outputBuffer != nullptr) {
    const int slot = frame->outputSlot;
    // Copied before the release below, after which the slot may be lent again; a second field
    // replaces the first field's copy.
    h.filled[frame->decodeNumber] = h.slots[slot];
    ++h.lentPictures;
    // Given back at once (from inside the callback, which is allowed); the
    // second field of a pair keeps its slot regardless.
    orvSetMemoryAvailable(h.stream, slot);
  }
  return 0;
}

std::vector<uint8_t> ConvertedLikeLayout(VideoFrame* frame, int mode, const orv::DirectOutputLayout& layout) {
  std::vector<uint8_t> out(size_t(layout.extent), 0);
  const int pitch = int(mode <= 1 ? 2 * layout.pitch : layout.pitch);
  uint8_t* cr = mode <= 1 ? nullptr : out.data() + layout.planeOffset[2];
  uint8_t* cb = mode <= 1 ? nullptr : out.data() + layout.planeOffset[1];
  EXPECT_EQ(orvConvertVideoFrameEx(frame, int(kOutputFourCC[mode]), out.data(), cr, cb, pitch, 7), 0);
  return out;
}

std::vector<uint8_t> PictureMask(const VideoFrame& frame, int mode, const orv::DirectOutputLayout& layout) {
  std::vector<uint8_t> mask(size_t(layout.extent), 0);
  const int w = frame.luma.width, h = frame.luma.height;
  if (mode <= 1) {
    // Two pixels share 4 bytes, so an odd width rounds up: 5 pixels cover 12 bytes.
    for (int y = 0; y < h; ++y) std::fill_n(&mask[size_t(y * 2 * layout.pitch)], 4 * ((w + 1) / 2), 1);
    return mask;
  }
  for (int y = 0; y < h; ++y) std::fill_n(&mask[size_t(y * layout.pitch)], w, 1);
  const int d = mode == 2 ? 2 : 4;
  for (int p = 1; p <= 2; ++p)
    for (int y = 0; y < h / d; ++y)
      std::fill_n(&mask[size_t(layout.planeOffset[p] + y * (layout.pitch / d))], w / d, 1);
  return mask;
}

}  // namespace orvtest
