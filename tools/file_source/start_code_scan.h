// Finding the start codes of an MPEG video elementary stream.
//
// A start code is the prefix 00 00 01 followed by one code byte. The scan is
// done once per stream; everything the file source later hands to the
// decoder (chunk boundaries, start-code lists, seek targets) is looked up in
// the resulting map instead of searching the bytes again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orv_tools {

// Start-code bytes the source cares about (the value listed to the library
// is 0x100 plus the byte).
enum : uint8_t {
  CodePicture = 0x00,
  CodeSliceFirst = 0x01,
  CodeSliceLast = 0xAF,
  CodeUserData = 0xB2,
  CodeSequenceHeader = 0xB3,
  CodeExtension = 0xB5,
  CodeSequenceEnd = 0xB7,
  CodeGroupOfPictures = 0xB8,
};

inline bool IsSliceCode(uint8_t code) { return code >= CodeSliceFirst && code <= CodeSliceLast; }

// Every start code of a byte range, in stream order. offsets[i] is the byte
// offset of the first 0x00 of the prefix; codes[i] the code byte that follows
// the prefix. Start codes never overlap: a prefix is looked for only after
// the code byte of the previous start code, so offsets rise by at least 4.
struct StartCodeMap {
  std::vector<uint32_t> offsets;
  std::vector<uint8_t> codes;

  size_t size() const { return offsets.size(); }
  // Index of the first start code whose offset is >= position (size() when none).
  size_t FirstAtOrAfter(uint64_t position) const;
};

// Scans size bytes. Streams of 4 GiB or more do not fit 32-bit offsets; the
// caller refuses them before scanning (the scan stops at 4 GiB - 1).
StartCodeMap FindStartCodes(const uint8_t* data, size_t size);

}  // namespace orv_tools
