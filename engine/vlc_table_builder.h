// Compile-time construction of the two-level decode tables (format in
// engine/vlc_decode.h) from code listings.
//
// Everything here runs in constant evaluation. A listing that cannot be
// built (overlapping or duplicate codes, a code too long for the format, a
// value outside the 12-bit range or equal to the invalid marker, a table
// that does not fit) reaches a throw, which makes the constant evaluation,
// and with it the build of the library, fail. A table that is half built or
// that could make a reader loop therefore cannot exist at run time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/vlc_code_lists.h"
#include "engine/vlc_decode.h"

namespace orv::vlcbuild {

using vlclist::Code;
using vlclist::RunLevel;

constexpr VlcEntry PackEntry(int value, unsigned length) {
  if (value < -2048 || value > 2046) throw "value outside the entry range";
  if (length == 0 || length > 15) throw "length outside the entry range";
  return static_cast<VlcEntry>((static_cast<unsigned>(value) << 4 | length) & 0xFFFFu);
}

// Appends each run/level code twice, with sign bit 0 (positive level) and 1
// (negative level) as its last bit; values are level x 32 + run.
constexpr size_t AppendSignedRunLevels(Code* out, const RunLevel* codes, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const RunLevel& c = codes[i];
    if (c.run > 31 || c.level == 0 || c.level > 63) throw "run/level out of range";
    const int magnitude = c.level * 32;
    out[2 * i] = Code{static_cast<uint8_t>(c.length + 1), c.bits << 1,
                      static_cast<int16_t>(magnitude + c.run)};
    out[2 * i + 1] = Code{static_cast<uint8_t>(c.length + 1), c.bits << 1 | 1u,
                          static_cast<int16_t>(-magnitude + c.run)};
  }
  return 2 * count;
}

struct BuiltTable {
  int size;
  int maxLength;
};

// Builds one table of first-level width n into out[0 .. room), following the
// layout of engine/vlc_decode.h: second-level blocks in first-level index
// order after the first level, each as wide as the longest remainder of the
// codes that share its first n bits.
constexpr BuiltTable BuildTable(VlcEntry* out, int room, int n, VlcLengthForm form, const Code* codes,
                                size_t count) {
  if (n < 1 || n > kVlcMaxFirstWidth) throw "first-level width out of range";
  const int first = 1 << n;
  std::array<uint8_t, 1 << kVlcMaxFirstWidth> remainder{};
  std::array<int, 1 << kVlcMaxFirstWidth> blockPos{};
  int maxLength = 0;
  for (size_t i = 0; i < count; ++i) {
    const Code& c = codes[i];
    if (c.length < 1 || c.length > n + kVlcMaxBlockWidth) throw "code length out of range";
    if ((c.bits >> c.length) != 0) throw "code bits wider than its length";
    if (c.length > maxLength) maxLength = c.length;
    if (c.length > n) {
      const uint32_t index = c.bits >> (c.length - n);
      const int r = c.length - n;
      if (r > remainder[index]) remainder[index] = static_cast<uint8_t>(r);
    }
  }
  int pos = first + 2;
  for (int index = 0; index < first; ++index) {
    if (remainder[index] != 0) {
      blockPos[index] = pos;
      pos += (1 << remainder[index]) + 2;
    }
  }
  const int size = pos;
  if (size > room || size > 2047) throw "table does not fit";
  for (int i = 0; i < size; ++i) out[i] = kVlcInvalidEntry;
  out[0] = static_cast<VlcEntry>(n);
  for (int index = 0; index < first; ++index) {
    if (remainder[index] != 0) {
      out[blockPos[index]] = remainder[index];
      out[1 + index] = static_cast<VlcEntry>(blockPos[index] << 4);  // pointer: length 0
    }
  }
  for (size_t i = 0; i < count; ++i) {
    const Code& c = codes[i];
    int start, span;
    VlcEntry entry;
    if (c.length <= n) {
      start = 1 + static_cast<int>(c.bits << (n - c.length));
      span = 1 << (n - c.length);
      const unsigned length = form == VlcLengthForm::kCodeBits ? c.length : n + 1 - c.length;
      entry = PackEntry(c.value, length);
    } else {
      const int r = c.length - n;
      const uint32_t index = c.bits >> r;
      const int m = remainder[index];
      const uint32_t low = c.bits & ((1u << r) - 1);
      start = blockPos[index] + 1 + static_cast<int>(low << (m - r));
      span = 1 << (m - r);
      const unsigned length = form == VlcLengthForm::kCodeBits ? unsigned(r) : n + 9 - c.length;
      entry = PackEntry(c.value, length);
    }
    for (int k = start; k < start + span; ++k) {
      if (out[k] != kVlcInvalidEntry) throw "codes overlap";
      out[k] = entry;
    }
  }
  return BuiltTable{size, maxLength};
}

// The invariants a reader relies on, checked over a built table: entry 0 is
// n; every first-level entry is a code or a pointer to a block inside the
// table, after the first level, of width 1..8; no block entry is a pointer.
constexpr bool TableIsWellFormed(const VlcEntry* t, int size, int n) {
  const int first = 1 << n;
  if (t[0] != n || size < first + 2) return false;
  for (int i = 1; i <= first; ++i) {
    const VlcEntry e = t[i];
    if (VlcEntryLength(e) != 0) continue;
    const int block = e >> 4;
    if (block < first + 2 || block >= size) return false;
    const int m = t[block];
    if (m < 1 || m > kVlcMaxBlockWidth || block + (1 << m) + 2 > size) return false;
    for (int k = 1; k <= (1 << m); ++k) {
      if (VlcEntryLength(t[block + k]) == 0) return false;
    }
  }
  return true;
}

}  // namespace orv::vlcbuild
