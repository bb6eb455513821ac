// The output writer table built from the portable row kernels only, the
// twin the optimised table is held against.
#include <array>

#include "output/mb_output_writers.h"
#include "output/writer_eighth.h"
#include "output/writer_family.h"
#include "output/writer_quarter.h"

namespace orv {

namespace {

// Layout carries two choices: Layout % 3 + 1 is the chroma format and Layout >= 3 marks field
// pictures, so Layout 4 means field 4:2:2. All choices are template arguments, which makes each
// instance a plain function whose address fits a table slot.
template <int Mode, int Layout, int Reduce = 1>
void WritePortableFull(SliceContext* context) {
  WriteMacroblockOutput<PortableWriterRows, Mode, Reduce, Layout % 3 + 1, (Layout >= 3)>(context);
}

// Fills scales 0 and 1 of one mode. Template arguments must be constants, so the arrays spell out
// the six layouts and the loops only copy pointers. For mode 2, layout 4 lands in slots 104 and
// 105 at full scale and in 116 and 117 at half scale.
template <int Mode>
constexpr void PlaceMode(std::array<OutputWriterFn, kMbOutputWriterSlots>& table) {
  const OutputWriterFn row[6] = {WritePortableFull<Mode, 0>, WritePortableFull<Mode, 1>, WritePortableFull<Mode, 2>,
                                 WritePortableFull<Mode, 3>, WritePortableFull<Mode, 4>, WritePortableFull<Mode, 5>};
  for (int layout = 0; layout < 6; ++layout) {
    table[MbOutputWriterSlot(Mode, 0, layout, 0)] = row[layout];
    table[MbOutputWriterSlot(Mode, 0, layout, 1)] = row[layout];
  }
  const OutputWriterFn half[6] = {WritePortableFull<Mode, 0, 2>, WritePortableFull<Mode, 1, 2>,
                                  WritePortableFull<Mode, 2, 2>, WritePortableFull<Mode, 3, 2>,
                                  WritePortableFull<Mode, 4, 2>, WritePortableFull<Mode, 5, 2>};
  for (int layout = 0; layout < 6; ++layout) {
    table[MbOutputWriterSlot(Mode, 1, layout, 0)] = half[layout];
    table[MbOutputWriterSlot(Mode, 1, layout, 1)] = half[layout];
  }
}

constexpr std::array<OutputWriterFn, kMbOutputWriterSlots> BuildPortableTable() {
  std::array<OutputWriterFn, kMbOutputWriterSlots> table{};
  PlaceMode<DirectOutputYuy2>(table);
  PlaceMode<DirectOutputUyvy>(table);
  PlaceMode<DirectOutputYv12>(table);
  PlaceMode<DirectOutputYvu9>(table);
  // The quarter- and eighth-scale writers are portable code already: they
  // are their own twins.
  for (int mode = 0; mode < 4; ++mode)
    for (int layout = 0; layout < 6; ++layout)
      for (int b = 0; b < 2; ++b) {
        // These tables are indexed by mode and layout alone, so b only repeats the pointer. With
        // the two scales from PlaceMode, the 4 * 4 * 6 * 2 = 192 slots are covered and no null
        // from the empty initialiser remains.
        table[MbOutputWriterSlot(mode, 2, layout, b)] = kQuarterScaleWriters[mode][layout];
        table[MbOutputWriterSlot(mode, 3, layout, b)] = kEighthScaleWriters[mode][layout];
      }
  return table;
}

}  // namespace

// constinit forces the table to be built at compile time, so it is ready before any dynamic
// initialiser runs.
constinit const std::array<OutputWriterFn, kMbOutputWriterSlots> MbOutputWritersPortable = BuildPortableTable();

}  // namespace orv
