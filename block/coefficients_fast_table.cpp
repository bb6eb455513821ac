// The one-lookup run/level tables, made from the two-level tables when the
// library loads.
#include "block/coefficients_fast_table.h"

#include "engine/vlc_tables.h"

namespace orv::coeff {

namespace {

// The length of the end-of-block code when `window`'s first `room` bits
// (zeros after them) start with it, else 0. As with the first code, a code
// that fits in the bits present decodes exactly whatever follows it.
unsigned EndOfBlockLength(const VlcEntry* table, uint32_t window, unsigned room) {
  int length = 0;
  const int value = DecodeVlcEntries<VlcLengthForm::kDctGiveBack>(table, 9, window, &length);
  const unsigned consumed = static_cast<unsigned>(length) & 31u;
  return (value == kDctEndOfBlock && consumed != 0 && consumed <= room) ? consumed : 0;
}

constexpr uint32_t WindowMask(unsigned bits) { return bits >= 32 ? ~0u : ~(~0u >> bits); }

// A coefficient entry, marked as the block's last when the end-of-block
// code follows it inside the window.
int32_t CoefficientEntry(const VlcEntry* table, uint32_t w, unsigned consumed, int run, int level) {
  const unsigned room = kFastBits - consumed;
  const unsigned eob = room == 0 ? 0 : EndOfBlockLength(table, (w << (32 - room)) & WindowMask(room), room);
  const int32_t kind = eob != 0 ? kFastLastCoefficient : kFastCoefficient;
  return static_cast<int32_t>((static_cast<uint32_t>(level) << 16) | (static_cast<uint32_t>(run + 1) << 8) |
                              static_cast<uint32_t>(kind) | (consumed + eob));
}

}  // namespace

void BuildFastRunLevelEntries(const VlcEntry* table, int32_t (&entries)[1 << kFastBits]) {
  for (uint32_t w = 0; w < (1u << kFastBits); ++w) {
    // The window's bits first, zeros after them. A code of at most
    // kFastBits bits decodes exactly whatever follows it; a longer one can
    // only decode to a length above kFastBits (no shorter code is a prefix
    // of it), so those windows are marked slow.
    int length = 0;
    const int value =
        DecodeVlcEntries<VlcLengthForm::kDctGiveBack>(table, 9, w << (32 - kFastBits), &length);
    const unsigned consumed = static_cast<unsigned>(length) & 31u;
    int32_t e;
    if (value == kDctEscape || value == kVlcInvalid || consumed == 0 || consumed > unsigned(kFastBits)) {
      e = kFastSlow;
    } else if (value == kDctEndOfBlock) {
      e = kFastEndOfBlock | static_cast<int32_t>(consumed);
    } else {
      e = CoefficientEntry(table, w, consumed, DctRun(value), DctLevel(value));
    }
    entries[w] = e;
  }
}

void BuildLongRunLevelEntries(const VlcEntry* table, int32_t (&entries)[kLongEntries]) {
  for (int row = 0; row < kLongRows; ++row) {
    const unsigned zeros = static_cast<unsigned>(kLongFirstZeros + row);
    const unsigned present = zeros + 1 + kLongTailBits;  // bits the entry sees
    for (uint32_t tail = 0; tail < (1u << kLongTailBits); ++tail) {
      const uint32_t window = (0x80000000u >> zeros) | (tail << (32 - present));
      int length = 0;
      const int value = DecodeVlcEntries<VlcLengthForm::kDctGiveBack>(table, 9, window, &length);
      const unsigned consumed = static_cast<unsigned>(length) & 31u;
      int32_t e = kFastSlow;
      if (value != kDctEscape && value != kVlcInvalid && value != kDctEndOfBlock && consumed != 0 &&
          consumed <= present) {
        e = static_cast<int32_t>((static_cast<uint32_t>(DctLevel(value)) << 16) |
                                 (static_cast<uint32_t>(DctRun(value) + 1) << 8) | consumed);
      }
      entries[(row << kLongTailBits) | tail] = e;
    }
  }
}

namespace {

bool HoldsCoefficient(int32_t e) {
  const int32_t kind = e & kFastKindMask;
  return kind == kFastCoefficient || kind == kFastLastCoefficient;
}

int32_t WithLevel(int32_t e, int level) {
  return static_cast<int32_t>((static_cast<uint32_t>(level) << 16) | (static_cast<uint32_t>(e) & 0xffffu));
}

// Coefficient entries with the level replaced by 2 x level + sign(level);
// levels from the tables are never 0 and at most 40, so the result fits.
template <int N>
void MakeInterEntries(const int32_t (&from)[N], int32_t (&to)[N]) {
  for (int w = 0; w < N; ++w) {
    const int32_t e = from[w];
    if (!HoldsCoefficient(e)) {
      to[w] = e;
      continue;
    }
    const int level = FastLevel(e);
    to[w] = WithLevel(e, 2 * level + (level > 0 ? 1 : -1));
  }
}

// The first code of a non-intra block: a window starting with 1 is "1s",
// run 0 and level +1 (s = 0) or -1, 2 x level + sign(level) = +-3.
void MakeInterFirstEntries(const VlcEntry* table, const int32_t (&inter)[1 << kFastBits],
                           int32_t (&to)[1 << kFastBits]) {
  for (uint32_t w = 0; w < (1u << kFastBits); ++w) {
    if ((w >> (kFastBits - 1)) == 0) {
      to[w] = inter[w];
      continue;
    }
    const int twice = ((w >> (kFastBits - 2)) & 1) ? -3 : 3;
    to[w] = WithLevel(CoefficientEntry(table, w, 2, 0, 1), twice);
  }
}

FastRunLevelTables MakeTables() {
  FastRunLevelTables t;
  for (int format = 0; format < 2; ++format) {
    BuildFastRunLevelEntries(CoefficientVlcTables[2 + format], t.entries[format]);
    MakeInterEntries(t.entries[format], t.interEntries[format]);
    BuildLongRunLevelEntries(CoefficientVlcTables[2 + format], t.longEntries[format]);
  }
  MakeInterEntries(t.longEntries[0], t.interLongEntries);
  MakeInterFirstEntries(CoefficientVlcTables[2], t.interEntries[0], t.interFirstEntries);
  for (int32_t& e : t.slow) e = kFastSlow;
  return t;
}

}  // namespace

// The two-level tables are constant data, so the order in which the
// library's globals are made does not matter here.
const FastRunLevelTables FastRunLevel = MakeTables();

namespace {

template <int N>
void MakeDcSizeEntries(const VlcEntry* table, unsigned width, uint8_t (&to)[N]) {
  for (uint32_t w = 0; w < (1u << width); ++w) {
    int length = 0;
    const int value = DecodeVlcEntries<VlcLengthForm::kCodeBits>(table, width, w << (32 - width), &length);
    // As in the two-level read, a size outside 0..11 counts as 0.
    const unsigned size = (value >= 0 && value <= 11) ? static_cast<unsigned>(value) : 0;
    to[w] = static_cast<uint8_t>(size | (static_cast<unsigned>(length) << 4));
  }
}

// The differential entries from the size entries (`width`-bit windows).
template <int N, int M>
void MakeDcDifferentialEntries(const uint8_t (&sizes)[N], unsigned width, int16_t (&to)[M]) {
  for (uint32_t w = 0; w < (1u << kDcWindowBits); ++w) {
    const uint8_t e = sizes[w >> (kDcWindowBits - width)];
    const unsigned length = DcSizeLength(e), size = DcSize(e);
    to[w] = 0;
    if (length == 0 || length + size > unsigned(kDcWindowBits)) continue;
    int differential = 0;
    if (size != 0) {
      const int b = static_cast<int>((w >> (kDcWindowBits - length - size)) & ((1u << size) - 1));
      // b >= 2^(s-1): positive; else b - (2^s - 1).
      differential = (b >> (size - 1)) != 0 ? b : b - ((1 << size) - 1);
    }
    to[w] = static_cast<int16_t>(differential * 32 + static_cast<int>(length + size));
  }
}

DcSizeTables MakeDcSizeTables() {
  DcSizeTables t;
  MakeDcSizeEntries(CoefficientVlcTables[0], 9, t.luma);
  MakeDcSizeEntries(CoefficientVlcTables[1], 10, t.chroma);
  MakeDcDifferentialEntries(t.luma, 9, t.lumaDifferentials);
  MakeDcDifferentialEntries(t.chroma, 10, t.chromaDifferentials);
  return t;
}

}  // namespace

const DcSizeTables DcSizeEntries = MakeDcSizeTables();

const int32_t* FastRunLevelEntries(const VlcEntry* table) {
  if (table == CoefficientVlcTables[2]) return FastRunLevel.entries[0];
  if (table == CoefficientVlcTables[3]) return FastRunLevel.entries[1];
  return FastRunLevel.slow;
}

const int32_t* FastInterRunLevelEntries(const VlcEntry* table) {
  if (table == CoefficientVlcTables[2]) return FastRunLevel.interEntries[0];
  if (table == CoefficientVlcTables[3]) return FastRunLevel.interEntries[1];
  return FastRunLevel.slow;
}

}  // namespace orv::coeff
