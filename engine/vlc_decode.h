// The two-level decode-table format of the macroblock- and block-layer
// variable-length codes, and the portable lookup over it.
//
// Table layout (u16 entries, one table per code):
//   entry 0           first-level width n (1..10)
//   entries 1..2^n    indexed by the next n stream bits
//   entry 2^n + 1     free (holds the invalid entry)
//   then the second-level blocks, each: its width m (1..8), 2^m entries
//   indexed by the m bits that follow the first n, one free entry.
//
// Every entry is value << 4 | length, read back with an arithmetic shift, so
// values are signed 12-bit (-2048..2047):
//   length 0          pointer: value is the position of a second-level block,
//                     counted in entries from entry 0 of the table. Only
//                     first-level entries are pointers; a second-level entry
//                     always has a length of 1..15.
//   0x7FF1            (value 2047, length 1) the invalid entry; it fills every
//                     slot that no code reaches.
//   otherwise         a code. Its length field depends on the table's form:
//     kCodeBits       the code bits that belong to this level (L at the first
//                     level, L - n at the second); the reader gives back the
//                     level's read width minus this.
//     kDctGiveBack    for the coefficient parsers' fixed reads of 9 bits and
//                     then 8 more: n + 1 - L at the first level and
//                     n + 9 - L at the second (10 - L and 18 - L for n = 9), so
//                     the bits to give back after the read are this minus 1.
//
// A code of L bits fills 2^(w - l) consecutive entries of its block (w the
// block width, l its bits at that level). The invariants below are checked at
// compile time for every built table (engine/vlc_table_builder.h), so a walk
// over a table always ends after at most two lookups, never loops and never
// yields a code length of 0.
//
// Bit alignment for DecodeVlc: `window` holds the next stream bits
// left-aligned, the next unread bit in bit 31. At least the table's
// `maxLength` bits must be valid; the bits below them are never looked at
// beyond what the code needs and may hold anything. The result is the value
// and, through `length`, the number of bits the caller consumes. For the
// invalid entry the length is what the entry accounts for (kCodeBits: 1 at the
// first level, n + 1 at the second; kDctGiveBack: n, or n + 8), always >= 1.
//
// A reader's ReadVlc over this is a peek, one lookup and a skip:
//   const uint32_t window = PeekBits(reader, 32);  // next bit in bit 31
//   int length;
//   const int value = DecodeVlc(table, window, &length);
//   if (value == kVlcInvalid) { bad-code event; slice jump }
//   SkipBits(reader, length);
// With a table whose first-level width is known at the call (motion_code: 5),
// DecodeVlcEntries<VlcLengthForm::kCodeBits>(table.entries, 5, ...) lets the
// compiler fold the shifts.
#pragma once

#include <cstdint>

namespace orv {

using VlcEntry = uint16_t;

inline constexpr VlcEntry kVlcInvalidEntry = 0x7FF1;
inline constexpr int kVlcInvalid = 2047;  // value of the invalid entry
inline constexpr int kVlcMaxFirstWidth = 10;
inline constexpr int kVlcMaxBlockWidth = 8;

// Run/level values of the DCT coefficient tables: level x 32 + run, level
// signed (the sign bit is part of the codes).
inline constexpr int kDctEndOfBlock = 0;
inline constexpr int kDctEscape = 2046;
constexpr int DctRun(int value) { return value & 31; }
constexpr int DctLevel(int value) { return value >> 5; }

enum class VlcLengthForm : uint8_t { kCodeBits = 0, kDctGiveBack = 1 };

// One decode table: where its entries lie in the shared arena and the
// figures a reader needs without touching the entries.
struct VlcDecodeTable {
  const VlcEntry* entries;   // entry 0 of the table (the first-level width)
  uint16_t size;             // entries the table occupies
  uint8_t width;             // first-level width n (= entries[0])
  uint8_t maxLength;         // longest code in bits: peek at least this many
  VlcLengthForm lengthForm;
};

constexpr int VlcEntryValue(VlcEntry e) { return static_cast<int16_t>(e) >> 4; }
constexpr unsigned VlcEntryLength(VlcEntry e) { return e & 15u; }

// The lookup of one code in a table of the given form, over the raw entries
// (entries[0] is not read; n is the first-level width). Shifts are done in
// 64 bits and widths masked, so even a table that broke the invariants could
// not make this loop or shift out of range.
template <VlcLengthForm Form>
inline int DecodeVlcEntries(const VlcEntry* entries, unsigned n, uint32_t window, int* length) {
  VlcEntry e = entries[1 + (uint64_t{window} >> (32 - (n & 15)))];
  unsigned s = VlcEntryLength(e);
  if (s != 0) [[likely]] {
    *length = Form == VlcLengthForm::kCodeBits ? int(s) : int(n + 1 - s);
    return VlcEntryValue(e);
  }
  const VlcEntry* block = entries + (e >> 4);
  const unsigned m = block[0] & 15u;
  const uint32_t rest = static_cast<uint32_t>(uint64_t{window} << (n & 15));
  e = block[1 + (uint64_t{rest} >> (32 - m))];
  s = VlcEntryLength(e);
  if (s == 0) [[unlikely]] {
    // A pointer below the first level: no built table has one.
    *length = Form == VlcLengthForm::kCodeBits ? int(n + 1) : int(n + 8);
    return kVlcInvalid;
  }
  *length = Form == VlcLengthForm::kCodeBits ? int(n + s) : int(n + 9 - s);
  return VlcEntryValue(e);
}

// One value from a table; `length` gets the bits to consume (see above).
inline int DecodeVlc(const VlcDecodeTable& table, uint32_t window, int* length) {
  if (table.lengthForm == VlcLengthForm::kDctGiveBack) {
    return DecodeVlcEntries<VlcLengthForm::kDctGiveBack>(table.entries, table.width, window, length);
  }
  return DecodeVlcEntries<VlcLengthForm::kCodeBits>(table.entries, table.width, window, length);
}

}  // namespace orv
