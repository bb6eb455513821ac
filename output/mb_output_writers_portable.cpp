// The output writer table built from the portable row kernels only, the
// twin the optimised table is held against.
#include <array>

#include "output/mb_output_writers.h"
#include "output/writer_family.h"

namespace orv {

namespace {

template <int Mode, int Layout>
void WritePortableFull(SliceContext* context) {
  WriteMacroblockOutput<PortableWriterRows, Mode, 1, Layout % 3 + 1, (Layout >= 3)>(context);
}

template <int Mode>
constexpr void PlaceMode(std::array<OutputWriterFn, kMbOutputWriterSlots>& table) {
  const OutputWriterFn row[6] = {WritePortableFull<Mode, 0>, WritePortableFull<Mode, 1>, WritePortableFull<Mode, 2>,
                                 WritePortableFull<Mode, 3>, WritePortableFull<Mode, 4>, WritePortableFull<Mode, 5>};
  for (int layout = 0; layout < 6; ++layout) {
    table[MbOutputWriterSlot(Mode, 0, layout, 0)] = row[layout];
    table[MbOutputWriterSlot(Mode, 0, layout, 1)] = row[layout];
  }
}

constexpr std::array<OutputWriterFn, kMbOutputWriterSlots> BuildPortableTable() {
  std::array<OutputWriterFn, kMbOutputWriterSlots> table{};
  PlaceMode<DirectOutputYuy2>(table);
  PlaceMode<DirectOutputUyvy>(table);
  PlaceMode<DirectOutputYv12>(table);
  PlaceMode<DirectOutputYvu9>(table);
  return table;
}

}  // namespace

constinit const std::array<OutputWriterFn, kMbOutputWriterSlots> MbOutputWritersPortable = BuildPortableTable();

}  // namespace orv
