// The fifteen decode tables, built by the compiler into one constant arena.
#include "engine/vlc_tables.h"

#include <array>
#include <cstddef>
#include <iterator>

#include "engine/vlc_code_lists.h"
#include "engine/vlc_table_builder.h"

namespace orv {
namespace {

using vlcbuild::Code;

// One table's listing, flattened (the DCT listings with both signs).
struct Listing {
  int width;
  VlcLengthForm form;
  const Code* codes;
  size_t count;
};

// N is deduced from the array, so a listing's count cannot drift from its contents. Tables made
// this way use the kCodeBits form; the two coefficient tables are spelled out as Listing instead
// because they need kDctGiveBack.
template <size_t N>
constexpr Listing Plain(int width, const Code (&codes)[N]) {
  return Listing{width, VlcLengthForm::kCodeBits, codes, N};
}

constexpr size_t kRunLevelCount = std::size(vlclist::kDctZero);
static_assert(kRunLevelCount == 111);
// Table one has its own head but takes its tail from kDctZero. These checks tie the two parts
// together: head plus tail gives 111 pairs, and the tail runs exactly to the end of kDctZero.
static_assert(std::size(vlclist::kDctOneHead) + vlclist::kDctSharedTailCount == kRunLevelCount);
static_assert(vlclist::kDctSharedTailStart + vlclist::kDctSharedTailCount == kRunLevelCount);
// The shared tail must begin exactly where the code lengths, still without the sign bit, step from
// 13 to 14. Inserting or removing a pair before it would shift that border and stop the build.
static_assert(vlclist::kDctZero[vlclist::kDctSharedTailStart].length == 14 &&
              vlclist::kDctZero[vlclist::kDctSharedTailStart - 1].length == 13);

// Holds 2 + 2 * 111 = 224 codes. The two special codes are copied as they are, while every
// run/level pair becomes two codes one bit longer. Level 2 with run 1 gives 65 and -63; DctRun and
// DctLevel read the latter back as 1 and -2.
constexpr auto kDctZeroCodes = [] {
  std::array<Code, 2 + 2 * kRunLevelCount> a{};
  a[0] = vlclist::kDctZeroSpecial[0];
  a[1] = vlclist::kDctZeroSpecial[1];
  vlcbuild::AppendSignedRunLevels(&a[2], vlclist::kDctZero, kRunLevelCount);
  return a;
}();

constexpr auto kDctOneCodes = [] {
  std::array<Code, 2 + 2 * kRunLevelCount> a{};
  a[0] = vlclist::kDctOneSpecial[0];
  a[1] = vlclist::kDctOneSpecial[1];
  size_t k = 2;
  // The return value is the number of codes written, twice the number of pairs, so k then stands
  // at the first free slot for the shared tail.
  k += vlcbuild::AppendSignedRunLevels(&a[k], vlclist::kDctOneHead, std::size(vlclist::kDctOneHead));
  vlcbuild::AppendSignedRunLevels(&a[k], vlclist::kDctZero + vlclist::kDctSharedTailStart,
                                  vlclist::kDctSharedTailCount);
  return a;
}();

// The position in this list is the table number. kExpectedSizes, the offsets in Arena and the
// kVlc... indices passed to TableView all rely on this order, so a table must be moved or added in
// all of them together.
constexpr Listing kListings[kVlcTableCount] = {
    Plain(4, vlclist::kMacroblockAddressIncrement),
    Plain(2, vlclist::kMacroblockTypeI),
    Plain(6, vlclist::kMacroblockTypeP),
    Plain(6, vlclist::kMacroblockTypeB),
    Plain(4, vlclist::kMacroblockTypeISpatial),
    Plain(7, vlclist::kMacroblockTypePSpatial),
    Plain(9, vlclist::kMacroblockTypeBSpatial),
    Plain(3, vlclist::kMacroblockTypeSnr),
    Plain(4, vlclist::kCodedBlockPattern),
    Plain(5, vlclist::kMotionCode),
    Plain(2, vlclist::kDmvector),
    Plain(9, vlclist::kDcSizeLuminance),
    Plain(10, vlclist::kDcSizeChrominance),
    Listing{9, VlcLengthForm::kDctGiveBack, kDctZeroCodes.data(), kDctZeroCodes.size()},
    Listing{9, VlcLengthForm::kDctGiveBack, kDctOneCodes.data(), kDctOneCodes.size()},
};

// The size every table must have; the tables lie back to back in this order,
// so the sizes also fix every table's place in the arena.
constexpr int kExpectedSizes[kVlcTableCount] = {152, 6,  66,  66,   18,  130, 514, 10,
                                                110, 110, 6, 514, 1026, 866, 860};

// The per-table arrays are indexed by table number, and offsets count entries, not bytes. Entries
// past `used` stay 0.
struct Arena {
  std::array<VlcEntry, kVlcArenaSize> entries{};
  std::array<int, kVlcTableCount> offset{};
  std::array<int, kVlcTableCount> size{};
  std::array<int, kVlcTableCount> maxLength{};
  int used = 0;
};

constexpr Arena BuildArena() {
  Arena a;
  int pos = 0;
  for (int t = 0; t < kVlcTableCount; ++t) {
    const Listing& l = kListings[t];
    const vlcbuild::BuiltTable built =
        vlcbuild::BuildTable(a.entries.data() + pos, kVlcArenaSize - pos, l.width, l.form, l.codes, l.count);
    // A table without second-level blocks has 2^n + 2 entries, such as 18 for width 4. Anything
    // above that is blocks: 866 for width 9 is 514 plus 352 entries of blocks.
    if (built.size != kExpectedSizes[t]) throw "table size differs from its layout";
    if (!vlcbuild::TableIsWellFormed(a.entries.data() + pos, built.size, l.width)) throw "malformed table";
    a.offset[t] = pos;
    a.size[t] = built.size;
    a.maxLength[t] = built.maxLength;
    // The next table starts right behind this one: the first three offsets are 0, 152 and 158.
    pos += built.size;
  }
  a.used = pos;
  return a;
}

constexpr Arena kArena = BuildArena();
// The expected sizes add up to 4454, so kVlcArenaUsed has to change with any of them.
static_assert(kArena.used == kVlcArenaUsed);
// The sign bit is included in these 17 bits, which are also the most that reads of 9 and then 8
// bits can cover.
static_assert(kArena.maxLength[kVlcDctCoefficientsZero] == 17 && kArena.maxLength[kVlcDctCoefficientsOne] == 17);

// Takes only the address of StaticVlcTables; the figures come from kArena, whose contents can be
// read in constant evaluation. The casts are required because braces reject narrowing from int.
constexpr VlcDecodeTable TableView(int t) {
  return VlcDecodeTable{StaticVlcTables.data() + kArena.offset[t], static_cast<uint16_t>(kArena.size[t]),
                        static_cast<uint8_t>(kListings[t].width), static_cast<uint8_t>(kArena.maxLength[t]),
                        kListings[t].form};
}

}  // namespace

constinit const std::array<VlcEntry, kVlcArenaSize> StaticVlcTables = kArena.entries;

constinit const VlcDecodeTable MacroblockAddressIncrementVlc = TableView(kVlcMacroblockAddressIncrement);
constinit const VlcDecodeTable MacroblockTypeIVlc = TableView(kVlcMacroblockTypeI);
constinit const VlcDecodeTable MacroblockTypePVlc = TableView(kVlcMacroblockTypeP);
constinit const VlcDecodeTable MacroblockTypeBVlc = TableView(kVlcMacroblockTypeB);
constinit const VlcDecodeTable MacroblockTypeISpatialVlc = TableView(kVlcMacroblockTypeISpatial);
constinit const VlcDecodeTable MacroblockTypePSpatialVlc = TableView(kVlcMacroblockTypePSpatial);
constinit const VlcDecodeTable MacroblockTypeBSpatialVlc = TableView(kVlcMacroblockTypeBSpatial);
constinit const VlcDecodeTable MacroblockTypeSnrVlc = TableView(kVlcMacroblockTypeSnr);
constinit const VlcDecodeTable CodedBlockPatternVlc = TableView(kVlcCodedBlockPattern);
constinit const VlcDecodeTable MotionCodeVlc = TableView(kVlcMotionCode);
constinit const VlcDecodeTable DmvectorVlc = TableView(kVlcDmvector);
constinit const VlcDecodeTable DcSizeLuminanceVlc = TableView(kVlcDcSizeLuminance);
constinit const VlcDecodeTable DcSizeChrominanceVlc = TableView(kVlcDcSizeChrominance);
constinit const VlcDecodeTable DctCoefficientsZeroVlc = TableView(kVlcDctCoefficientsZero);
constinit const VlcDecodeTable DctCoefficientsOneVlc = TableView(kVlcDctCoefficientsOne);

constinit const VlcDecodeTable* const VlcTables[kVlcTableCount] = {
    &MacroblockAddressIncrementVlc, &MacroblockTypeIVlc,        &MacroblockTypePVlc,
    &MacroblockTypeBVlc,            &MacroblockTypeISpatialVlc, &MacroblockTypePSpatialVlc,
    &MacroblockTypeBSpatialVlc,     &MacroblockTypeSnrVlc,      &CodedBlockPatternVlc,
    &MotionCodeVlc,                 &DmvectorVlc,               &DcSizeLuminanceVlc,
    &DcSizeChrominanceVlc,          &DctCoefficientsZeroVlc,    &DctCoefficientsOneVlc,
};

// These are bare pointers to entry 0, so the caller must know width and length form itself: widths
// 9, 10, 9 and 9, with kCodeBits for the first two and kDctGiveBack for the last two.
constinit const VlcEntry* const CoefficientVlcTables[4] = {
    StaticVlcTables.data() + kArena.offset[kVlcDcSizeLuminance],
    StaticVlcTables.data() + kArena.offset[kVlcDcSizeChrominance],
    StaticVlcTables.data() + kArena.offset[kVlcDctCoefficientsZero],
    StaticVlcTables.data() + kArena.offset[kVlcDctCoefficientsOne],
};

namespace {

// A window table from a listing: every code fills the windows that start
// with it. A code longer than the window or codes that overlap stop the
// build; a window left at 0 starts no valid code (no entry is 0: every code
// has a length).
template <int kBits, size_t N>
constexpr std::array<int16_t, 1 << kBits> WindowEntries(const Code (&codes)[N]) {
  std::array<int16_t, 1 << kBits> a{};
  for (const Code& c : codes) {
    if (c.length < 1 || c.length > kBits) throw "code longer than its window";
    if (c.value < -2048 || c.value > 2047) throw "value outside the entry range";
    // With a 10-bit window, the 4-bit code 0011 starts at 3 << 6 = 192 and fills windows 192 to
    // 255. The length check above keeps this shift count from going negative.
    const uint32_t first = c.bits << (kBits - c.length);
    for (uint32_t w = first; w < first + (1u << (kBits - c.length)); ++w) {
      if (a[w] != 0) throw "codes overlap";
      // The length here is that of the whole code, not of one level, so a single lookup gives both
      // value and bits to consume. Multiplying keeps negative values well defined, and an
      // arithmetic shift right by 4 restores them.
      a[w] = static_cast<int16_t>(c.value * 16 + c.length);
    }
  }
  return a;
}

// Every macroblock_type table is a single first level (no pointers), so one
// lookup of the table's width decodes a code (engine/macroblock_header.cpp).
constexpr bool MacroblockTypeTablesAreFlat() {
  for (int t = kVlcMacroblockTypeI; t <= kVlcMacroblockTypeSnr; ++t) {
    // Even the smallest second-level block would add 4 entries, so a size of exactly 2^n + 2
    // proves there is none. The loop needs the macroblock type indices to be consecutive.
    if (kArena.size[t] != (1 << kListings[t].width) + 2) return false;
  }
  return true;
}
static_assert(MacroblockTypeTablesAreFlat());
static_assert(kListings[kVlcCodedBlockPattern].width == kCodedBlockPatternFirstWidth);

}  // namespace

constinit const std::array<int16_t, 1 << kMotionCodeWindowBits> MotionCodeWindowTable =
    WindowEntries<kMotionCodeWindowBits>(vlclist::kMotionCode);
constinit const std::array<int16_t, 1 << kCodedBlockPatternWindowBits> CodedBlockPatternWindowTable =
    WindowEntries<kCodedBlockPatternWindowBits>(vlclist::kCodedBlockPattern);

// Columns run I, P, B. The last row repeats one table, so the lookup needs no special case for it.
constinit const VlcDecodeTable* const MacroblockTypeVlcTables[3][3] = {
    {&MacroblockTypeIVlc, &MacroblockTypePVlc, &MacroblockTypeBVlc},
    {&MacroblockTypeISpatialVlc, &MacroblockTypePSpatialVlc, &MacroblockTypeBSpatialVlc},
    {&MacroblockTypeSnrVlc, &MacroblockTypeSnrVlc, &MacroblockTypeSnrVlc},
};

}  // namespace orv
