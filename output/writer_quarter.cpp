// The quarter-scale writers: instantiations of the writer family.
#include "output/writer_quarter.h"

#include "output/writer_family.h"
#include "output/writer_layout.h"

namespace orv {
namespace {

// Reduce is 4, so B = 2 and n = 4: lumaX 6 covers columns 12 to 15.
template <int Mode, int ChromaFormat, bool Field>
void WriteQuarter(SliceContext* context) {
  // The SSE2 kernels would forward rows this short to these portable ones anyway.
  WriteMacroblockOutput<PortableWriterRows, Mode, 4, ChromaFormat, Field>(context);
}

}  // namespace

// Output rows 0 to 3 take chroma rows 0, 0, 1, 1.
void WriteMbYuy2Frame420_Quarter(SliceContext* context) { WriteQuarter<DirectOutputYuy2, 1, false>(context); }
void WriteMbYuy2Frame422_Quarter(SliceContext* context) { WriteQuarter<DirectOutputYuy2, 2, false>(context); }
// Each pixel pair averages two CbCr pairs, dropping the remainder: Cb 10 and 13 give 11.
void WriteMbYuy2Frame444_Quarter(SliceContext* context) { WriteQuarter<DirectOutputYuy2, 3, false>(context); }
// Rows are 2 apart from the parity row: lumaY 4 with parity 1 writes rows 9, 11, 13 and 15.
void WriteMbYuy2Field420_Quarter(SliceContext* context) { WriteQuarter<DirectOutputYuy2, 1, true>(context); }
void WriteMbYuy2Field422_Quarter(SliceContext* context) { WriteQuarter<DirectOutputYuy2, 2, true>(context); }
void WriteMbYuy2Field444_Quarter(SliceContext* context) { WriteQuarter<DirectOutputYuy2, 3, true>(context); }
void WriteMbUyvyFrame420_Quarter(SliceContext* context) { WriteQuarter<DirectOutputUyvy, 1, false>(context); }
void WriteMbUyvyFrame422_Quarter(SliceContext* context) { WriteQuarter<DirectOutputUyvy, 2, false>(context); }
// Takes the first of each two CbCr pairs, so its chroma can differ from the averaged YUY2 output.
void WriteMbUyvyFrame444_Quarter(SliceContext* context) { WriteQuarter<DirectOutputUyvy, 3, false>(context); }
void WriteMbUyvyField420_Quarter(SliceContext* context) { WriteQuarter<DirectOutputUyvy, 1, true>(context); }
void WriteMbUyvyField422_Quarter(SliceContext* context) { WriteQuarter<DirectOutputUyvy, 2, true>(context); }
void WriteMbUyvyField444_Quarter(SliceContext* context) { WriteQuarter<DirectOutputUyvy, 3, true>(context); }
void WriteMbYv12Frame420_Quarter(SliceContext* context) { WriteQuarter<DirectOutputYv12, 1, false>(context); }
// rowStep is 2, so chroma rows 0 and 2 are used and 1 and 3 skipped.
void WriteMbYv12Frame422_Quarter(SliceContext* context) { WriteQuarter<DirectOutputYv12, 2, false>(context); }
void WriteMbYv12Frame444_Quarter(SliceContext* context) { WriteQuarter<DirectOutputYv12, 3, false>(context); }
// Halving within the field keeps the parity: top 8 with parity 1 gives oy0 = 5, so chroma goes to
// rows 5 and 7.
void WriteMbYv12Field420_Quarter(SliceContext* context) { WriteQuarter<DirectOutputYv12, 1, true>(context); }
void WriteMbYv12Field422_Quarter(SliceContext* context) { WriteQuarter<DirectOutputYv12, 2, true>(context); }
void WriteMbYv12Field444_Quarter(SliceContext* context) { WriteQuarter<DirectOutputYv12, 3, true>(context); }
// count is 1, so only the macroblock's first CbCr pair is read, whatever the chroma format.
void WriteMbYvu9Frame420_Quarter(SliceContext* context) { WriteQuarter<DirectOutputYvu9, 1, false>(context); }
void WriteMbYvu9Frame422_Quarter(SliceContext* context) { WriteQuarter<DirectOutputYvu9, 2, false>(context); }
void WriteMbYvu9Frame444_Quarter(SliceContext* context) { WriteQuarter<DirectOutputYvu9, 3, false>(context); }
void WriteMbYvu9Field420_Quarter(SliceContext* context) { WriteQuarter<DirectOutputYvu9, 1, true>(context); }
void WriteMbYvu9Field422_Quarter(SliceContext* context) { WriteQuarter<DirectOutputYvu9, 2, true>(context); }
void WriteMbYvu9Field444_Quarter(SliceContext* context) { WriteQuarter<DirectOutputYvu9, 3, true>(context); }

}  // namespace orv
