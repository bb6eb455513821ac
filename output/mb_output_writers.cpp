// The table of macroblock output writers and the choice of a slot.
//
// The writers are instantiations of one template (writer_family.h); the
// names below are the entry points the table holds. Reduced-scale slots are
// filled as those scales are built.
#include "output/mb_output_writers.h"

#include <array>

#include "output/writer_eighth.h"
#include "output/writer_family.h"
#include "output/writer_quarter.h"
#include "output/writer_rows_sse2.h"

namespace orv {

namespace {

#if defined(__SSE2__)
using FastWriterRows = Sse2WriterRows;
#else
using FastWriterRows = PortableWriterRows;
#endif

// Full size: the scale argument of the shared template is fixed at 1. Mode, chroma format and the
// field flag remain template arguments, so every combination becomes a separate function with
// nothing left to choose at run time but the row code picked above.
template <int Mode, int ChromaFormat, bool Field>
void WriteFull(SliceContext* context) {
  WriteMacroblockOutput<FastWriterRows, Mode, 1, ChromaFormat, Field>(context);
}

// The same forwarding with a scale argument of 2.
template <int Mode, int ChromaFormat, bool Field>
void WriteHalf(SliceContext* context) {
  WriteMacroblockOutput<FastWriterRows, Mode, 2, ChromaFormat, Field>(context);
}

}  // namespace

// The second template argument is 1, 2 or 3 for 420, 422 or 444, and the last one is true for the
// Field names. All these functions share one signature, so the compiler cannot notice a name that
// disagrees with its arguments; a slip would show only as a wrongly written picture.
void WriteMbYuy2Frame420_Full(SliceContext* context) { WriteFull<DirectOutputYuy2, 1, false>(context); }
void WriteMbYuy2Frame422_Full(SliceContext* context) { WriteFull<DirectOutputYuy2, 2, false>(context); }
void WriteMbYuy2Frame444_Full(SliceContext* context) { WriteFull<DirectOutputYuy2, 3, false>(context); }
void WriteMbYuy2Field420_Full(SliceContext* context) { WriteFull<DirectOutputYuy2, 1, true>(context); }
void WriteMbYuy2Field422_Full(SliceContext* context) { WriteFull<DirectOutputYuy2, 2, true>(context); }
void WriteMbYuy2Field444_Full(SliceContext* context) { WriteFull<DirectOutputYuy2, 3, true>(context); }
void WriteMbUyvyFrame420_Full(SliceContext* context) { WriteFull<DirectOutputUyvy, 1, false>(context); }
void WriteMbUyvyFrame422_Full(SliceContext* context) { WriteFull<DirectOutputUyvy, 2, false>(context); }
void WriteMbUyvyFrame444_Full(SliceContext* context) { WriteFull<DirectOutputUyvy, 3, false>(context); }
void WriteMbUyvyField420_Full(SliceContext* context) { WriteFull<DirectOutputUyvy, 1, true>(context); }
void WriteMbUyvyField422_Full(SliceContext* context) { WriteFull<DirectOutputUyvy, 2, true>(context); }
void WriteMbUyvyField444_Full(SliceContext* context) { WriteFull<DirectOutputUyvy, 3, true>(context); }
// The digits in the name give the chroma format of the decoded picture, not of the output: YV12
// itself is a 4:2:0 format, yet it has 422 and 444 entry points too.
void WriteMbYv12Frame420_Full(SliceContext* context) { WriteFull<DirectOutputYv12, 1, false>(context); }
void WriteMbYv12Frame422_Full(SliceContext* context) { WriteFull<DirectOutputYv12, 2, false>(context); }
void WriteMbYv12Frame444_Full(SliceContext* context) { WriteFull<DirectOutputYv12, 3, false>(context); }
void WriteMbYv12Field420_Full(SliceContext* context) { WriteFull<DirectOutputYv12, 1, true>(context); }
void WriteMbYv12Field422_Full(SliceContext* context) { WriteFull<DirectOutputYv12, 2, true>(context); }
void WriteMbYv12Field444_Full(SliceContext* context) { WriteFull<DirectOutputYv12, 3, true>(context); }
void WriteMbYvu9Frame420_Full(SliceContext* context) { WriteFull<DirectOutputYvu9, 1, false>(context); }
void WriteMbYvu9Frame422_Full(SliceContext* context) { WriteFull<DirectOutputYvu9, 2, false>(context); }
void WriteMbYvu9Frame444_Full(SliceContext* context) { WriteFull<DirectOutputYvu9, 3, false>(context); }
void WriteMbYvu9Field420_Full(SliceContext* context) { WriteFull<DirectOutputYvu9, 1, true>(context); }
void WriteMbYvu9Field422_Full(SliceContext* context) { WriteFull<DirectOutputYvu9, 2, true>(context); }
void WriteMbYvu9Field444_Full(SliceContext* context) { WriteFull<DirectOutputYvu9, 3, true>(context); }

// The same 24 combinations as above, four modes by six layouts, at half scale. A new mode or
// layout needs an entry point in both groups and a place in both arrays below.
void WriteMbYuy2Frame420_Half(SliceContext* context) { WriteHalf<DirectOutputYuy2, 1, false>(context); }
void WriteMbYuy2Frame422_Half(SliceContext* context) { WriteHalf<DirectOutputYuy2, 2, false>(context); }
void WriteMbYuy2Frame444_Half(SliceContext* context) { WriteHalf<DirectOutputYuy2, 3, false>(context); }
void WriteMbYuy2Field420_Half(SliceContext* context) { WriteHalf<DirectOutputYuy2, 1, true>(context); }
void WriteMbYuy2Field422_Half(SliceContext* context) { WriteHalf<DirectOutputYuy2, 2, true>(context); }
void WriteMbYuy2Field444_Half(SliceContext* context) { WriteHalf<DirectOutputYuy2, 3, true>(context); }
void WriteMbUyvyFrame420_Half(SliceContext* context) { WriteHalf<DirectOutputUyvy, 1, false>(context); }
void WriteMbUyvyFrame422_Half(SliceContext* context) { WriteHalf<DirectOutputUyvy, 2, false>(context); }
void WriteMbUyvyFrame444_Half(SliceContext* context) { WriteHalf<DirectOutputUyvy, 3, false>(context); }
void WriteMbUyvyField420_Half(SliceContext* context) { WriteHalf<DirectOutputUyvy, 1, true>(context); }
void WriteMbUyvyField422_Half(SliceContext* context) { WriteHalf<DirectOutputUyvy, 2, true>(context); }
void WriteMbUyvyField444_Half(SliceContext* context) { WriteHalf<DirectOutputUyvy, 3, true>(context); }
void WriteMbYv12Frame420_Half(SliceContext* context) { WriteHalf<DirectOutputYv12, 1, false>(context); }
void WriteMbYv12Frame422_Half(SliceContext* context) { WriteHalf<DirectOutputYv12, 2, false>(context); }
void WriteMbYv12Frame444_Half(SliceContext* context) { WriteHalf<DirectOutputYv12, 3, false>(context); }
void WriteMbYv12Field420_Half(SliceContext* context) { WriteHalf<DirectOutputYv12, 1, true>(context); }
void WriteMbYv12Field422_Half(SliceContext* context) { WriteHalf<DirectOutputYv12, 2, true>(context); }
void WriteMbYv12Field444_Half(SliceContext* context) { WriteHalf<DirectOutputYv12, 3, true>(context); }
void WriteMbYvu9Frame420_Half(SliceContext* context) { WriteHalf<DirectOutputYvu9, 1, false>(context); }
void WriteMbYvu9Frame422_Half(SliceContext* context) { WriteHalf<DirectOutputYvu9, 2, false>(context); }
void WriteMbYvu9Frame444_Half(SliceContext* context) { WriteHalf<DirectOutputYvu9, 3, false>(context); }
void WriteMbYvu9Field420_Half(SliceContext* context) { WriteHalf<DirectOutputYvu9, 1, true>(context); }
void WriteMbYvu9Field422_Half(SliceContext* context) { WriteHalf<DirectOutputYvu9, 2, true>(context); }
void WriteMbYvu9Field444_Half(SliceContext* context) { WriteHalf<DirectOutputYvu9, 3, true>(context); }

namespace {

// Layouts 0..5 of one mode at one scale: frame 4:2:0, 4:2:2, 4:4:4, then field.
using LayoutRow = std::array<OutputWriterFn, 6>;

// The outer position is the conversion mode that SelectMbOutputWriter receives: 0 for YUY2, 1 for
// UYVY, 2 for YV12, 3 for YVU9. The inner position is the layout. Reordering either without
// changing the selection code would hand out a writer for another format.
constexpr std::array<LayoutRow, 4> kFullScale = {{
    {WriteMbYuy2Frame420_Full, WriteMbYuy2Frame422_Full, WriteMbYuy2Frame444_Full, WriteMbYuy2Field420_Full,
     WriteMbYuy2Field422_Full, WriteMbYuy2Field444_Full},
    {WriteMbUyvyFrame420_Full, WriteMbUyvyFrame422_Full, WriteMbUyvyFrame444_Full, WriteMbUyvyField420_Full,
     WriteMbUyvyField422_Full, WriteMbUyvyField444_Full},
    {WriteMbYv12Frame420_Full, WriteMbYv12Frame422_Full, WriteMbYv12Frame444_Full, WriteMbYv12Field420_Full,
     WriteMbYv12Field422_Full, WriteMbYv12Field444_Full},
    {WriteMbYvu9Frame420_Full, WriteMbYvu9Frame422_Full, WriteMbYvu9Frame444_Full, WriteMbYvu9Field420_Full,
     WriteMbYvu9Field422_Full, WriteMbYvu9Field444_Full},
}};

// Mode and layout order must match kFullScale, because PlaceScale copies every scale with the same
// two loops.
constexpr std::array<LayoutRow, 4> kHalfScale = {{
    {WriteMbYuy2Frame420_Half, WriteMbYuy2Frame422_Half, WriteMbYuy2Frame444_Half,
     WriteMbYuy2Field420_Half, WriteMbYuy2Field422_Half, WriteMbYuy2Field444_Half},
    {WriteMbUyvyFrame420_Half, WriteMbUyvyFrame422_Half, WriteMbUyvyFrame444_Half,
     WriteMbUyvyField420_Half, WriteMbUyvyField422_Half, WriteMbUyvyField444_Half},
    {WriteMbYv12Frame420_Half, WriteMbYv12Frame422_Half, WriteMbYv12Frame444_Half,
     WriteMbYv12Field420_Half, WriteMbYv12Field422_Half, WriteMbYv12Field444_Half},
    {WriteMbYvu9Frame420_Half, WriteMbYvu9Frame422_Half, WriteMbYvu9Frame444_Half,
     WriteMbYvu9Field420_Half, WriteMbYvu9Field422_Half, WriteMbYvu9Field444_Half},
}};

// Both slots of a pair (I or P, B) hold the same writer.
constexpr void PlaceScale(std::array<OutputWriterFn, kMbOutputWriterSlots>& table, int scale,
                          const std::array<LayoutRow, 4>& writers) {
  for (int mode = 0; mode < 4; ++mode) {
    for (int layout = 0; layout < 6; ++layout) {
      table[MbOutputWriterSlot(mode, scale, layout, 0)] = writers[mode][layout];
      table[MbOutputWriterSlot(mode, scale, layout, 1)] = writers[mode][layout];
    }
  }
}

// Runs during compilation, where an index past the end of the array is an error and not a stray
// write. A slot formula that outgrew kMbOutputWriterSlots would therefore stop the build.
constexpr std::array<OutputWriterFn, kMbOutputWriterSlots> BuildTable() {
  // Starts with null pointers, so a slot that none of the four calls reaches would read as "no
  // writer".
  std::array<OutputWriterFn, kMbOutputWriterSlots> table{};
  // The scale numbers 0 to 3 stand for reduction by 1, 2, 4 and 8; the switch in
  // SelectMbOutputWriter must map to the same numbers.
  PlaceScale(table, 0, kFullScale);
  PlaceScale(table, 1, kHalfScale);
  // The quarter and eighth tables come from their own headers and have to follow the same mode and
  // layout order as the two arrays above.
  PlaceScale(table, 2, kQuarterScaleWriters);
  PlaceScale(table, 3, kEighthScaleWriters);
  return table;
}

}  // namespace

// Constant-initialised: ready before any static constructor could decode.
constinit const std::array<OutputWriterFn, kMbOutputWriterSlots> MbOutputWriters = BuildTable();

// Turns the picture's parameters into a table slot and returns the writer there, or null when a
// checked parameter is out of range, so callers must test the result. For example, mode 2,
// reduction 2, chroma format 1, structure 3 and coding type 3 give scale 1, layout 0 and the B
// slot, which holds WriteMbYv12Frame420_Half.
OutputWriterFn SelectMbOutputWriter(int conversionMode, int reduceCoefficient, int chromaFormat,
                                    int pictureStructure, int pictureCodingType) {
  int scale;
  // Only the powers of two from 1 to 8 have writers; a factor of 3 or 0, for instance, ends in the
  // default case.
  switch (reduceCoefficient) {
    case 1: scale = 0; break;
    case 2: scale = 1; break;
    case 4: scale = 2; break;
    case 8: scale = 3; break;
    default: return nullptr;
  }
  // These range checks must come before the lookup, since operator[] on the array does not check
  // its index and a bad value could land on another combination's slot.
  if (conversionMode < 0 || conversionMode > 3) return nullptr;
  if (chromaFormat < 1 || chromaFormat > 3) return nullptr;
  if (pictureStructure < 1 || pictureStructure > 3) return nullptr;
  // Structure 3 is a frame picture and uses layouts 0 to 2; structures 1 and 2 are single fields
  // and use 3 to 5. A 4:2:2 field picture gets 1 + 3 = 4, the same position as Field422 in the
  // arrays.
  const int layout = (chromaFormat - 1) + (pictureStructure == 3 ? 0 : 3);
  // Coding type 3 is a B picture. Other values are not rejected; they share the first slot of the
  // pair. As both slots hold the same function, the coding type does not change the result at
  // present.
  const int b = pictureCodingType == 3 ? 1 : 0;
  return MbOutputWriters[MbOutputWriterSlot(conversionMode, scale, layout, b)];
}

}  // namespace orv
