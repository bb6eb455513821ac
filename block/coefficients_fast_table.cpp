// The one-lookup run/level tables, made from the two-level tables when the
// library loads.
#include "block/coefficients_fast_table.h"

#include "engine/vlc_tables.h"

namespace orv::coeff {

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
      const uint32_t level = static_cast<uint32_t>(DctLevel(value));
      e = static_cast<int32_t>((level << 16) | (static_cast<uint32_t>(DctRun(value) + 1) << 8) | consumed);
    }
    entries[w] = e;
  }
}

namespace {

// Coefficient entries with the level replaced by 2 x level + sign(level);
// levels from the tables are never 0 and at most 40, so the result fits.
void MakeInterEntries(const int32_t (&from)[1 << kFastBits], int32_t (&to)[1 << kFastBits]) {
  for (int w = 0; w < (1 << kFastBits); ++w) {
    const int32_t e = from[w];
    if ((e & kFastKindMask) != kFastCoefficient) {
      to[w] = e;
      continue;
    }
    const int level = FastLevel(e);
    const int twice = 2 * level + (level > 0 ? 1 : -1);
    to[w] = static_cast<int32_t>((static_cast<uint32_t>(twice) << 16) | (static_cast<uint32_t>(e) & 0xffffu));
  }
}

FastRunLevelTables MakeTables() {
  FastRunLevelTables t;
  for (int format = 0; format < 2; ++format) {
    BuildFastRunLevelEntries(CoefficientVlcTables[2 + format], t.entries[format]);
    MakeInterEntries(t.entries[format], t.interEntries[format]);
  }
  for (int32_t& e : t.slow) e = kFastSlow;
  return t;
}

}  // namespace

// The two-level tables are constant data, so the order in which the
// library's globals are made does not matter here.
const FastRunLevelTables FastRunLevel = MakeTables();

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
