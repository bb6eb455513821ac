// The portable conversion kernels: one template per kind (RGB, packed YUV,
// planar YUV) over the pixel layout, channel order and chroma format. The
// named entry points of the tables are instances of these templates.
#include "output/convert.h"
#include "output/convert_pixels.h"

namespace orv {

namespace {

// Luma rows share one chroma row: two rows for 4:2:0, one otherwise.
template <class Pack, bool RedFirst, int ChromaFormat>
void ConvertRgb(const ConversionParams* p) {
  // Both the coefficients and the column count hold for the whole frame, so they are worked out
  // once, outside the row loop.
  const RgbCoefficients k(*p->components);
  const int cols = RgbColumns<Pack, ChromaFormat>(p->width);
  // The vector kernels take their row count from the same ConvertedRows call and step through it
  // in pairs for 4:2:0, so both kinds stop at the same row.
  for (int r = 0; r < ConvertedRows<ChromaFormat>(p->height); ++r) {
    // For 4:2:0, luma rows 6 and 7 both read chroma row 3; the other formats pair row r with row
    // r. Widening r to ptrdiff_t first keeps the row offset from being computed in int, where a
    // large frame could overflow.
    const uint8_t* c = p->chroma + ptrdiff_t(ChromaFormat == 1 ? r / 2 : r) * p->chromaStride;
    // The span gets row starts plus a column range. Here the range is the whole row; the vector
    // kernels call the same span from their last full register to cols, so it has to work from a
    // nonzero start column.
    RgbSpan<Pack, RedFirst, ChromaFormat>(k, p->luma + ptrdiff_t(r) * p->lumaStride, c,
                                          p->dst0 + ptrdiff_t(r) * p->pitch, 0, cols);
  }
}

// Walks the rows and hands each to PackedSpan with the chroma row chosen for it. FieldChroma
// affects nothing but that choice, and is set just for the two 4:2:0 interlaced instances.
template <bool Uyvy, int ChromaFormat, bool FieldChroma>
void ConvertPacked(const ConversionParams* p) {
  // A group is four pixels, rounded up: a width of 6 gives 2 groups, which is 8 luma bytes read
  // and 16 bytes written per row. Stride and pitch must leave room for the rounded width.
  const int groups = (p->width + 3) / 4;
  for (int r = 0; r < ConvertedRows<ChromaFormat>(p->height); ++r) {
    const uint8_t* c =
        p->chroma + ptrdiff_t(PackedChromaRow<ChromaFormat, FieldChroma>(r)) * p->chromaStride;
    PackedSpan<Uyvy, ChromaFormat>(*p->components, p->luma + ptrdiff_t(r) * p->lumaStride, c,
                                   p->dst0 + ptrdiff_t(r) * p->pitch, 0, groups);
  }
}

// ---------------------------------------------------------------------------
// Planar YUV
// ---------------------------------------------------------------------------

// Luma: the whole stored row up to the output pitch. Chroma: one output
// sample per 2x2 (YV12) or 4x4 (YVU9) pixels, taken from every rowStep-th
// CbCr row and every sampleStep-th sample; Cr to dst1, Cb to dst2.
template <bool Yvu9, int ChromaFormat>
void ConvertPlanar(const ConversionParams* p) {
  const ComponentBlock& k = *p->components;
  // The smaller of the two strides bounds both the read and the write; width plays no part. With a
  // stride of 736 and a pitch of 720, 720 bytes are copied; with a pitch of 800, 736 are copied
  // and the last 64 of each output row stay untouched.
  const int n = p->lumaStride < p->pitch ? p->lumaStride : p->pitch;
  const int words = n & ~3;  // library frames have strides of 32, so this is all of n
  for (int r = 0; r < p->height; ++r) {
    const uint8_t* y = p->luma + ptrdiff_t(r) * p->lumaStride;
    uint8_t* out = p->dst0 + ptrdiff_t(r) * p->pitch;
    int x = 0;
    // A mask byte of 0xFF with a fill of 0 passes the sample through; a mask byte of 0 leaves just
    // the fill, giving a constant plane.
    for (; x < words; x += 4) Store32(out + x, (Load32(y + x) & k.lumaMask) ^ k.lumaFill);
    // The cast keeps the low byte of mask and fill, so the tail matches the word loop as long as
    // the four bytes of each luma word are equal.
    for (; x < n; ++x) out[x] = uint8_t((y[x] & k.lumaMask) ^ k.lumaFill);
  }
  constexpr int kDiv = Yvu9 ? 4 : 2;
  // Steps are counted in stored chroma rows and samples, so they shrink where the source is
  // already subsampled. YVU9 from 4:4:4 steps by 4 both ways: output row 2, sample 3 comes from
  // chroma row 8, sample 12. From 4:2:0 both steps are 2. Samples are picked, not averaged.
  constexpr int kRowStep = Yvu9 ? (ChromaFormat == 1 ? 2 : 4) : (ChromaFormat == 1 ? 1 : 2);
  constexpr int kSampleStep = Yvu9 ? (ChromaFormat == 3 ? 4 : 2) : (ChromaFormat == 3 ? 2 : 1);
  // The division drops a remainder: a height of 486 gives 121 YVU9 rows, and the last two luma
  // rows have no chroma row of their own.
  const int outRows = p->height / kDiv;
  // Derived from n, not width, so chroma covers the same stored row as luma. As n never exceeds
  // pitch, samples never exceeds chromaPitch and output rows cannot overlap.
  const int samples = n / kDiv;
  const int chromaPitch = p->pitch / kDiv;
  // Cb is the even byte of a pair and Cr the odd one, hence the low and second bytes of the word.
  // A chromaMask of 0x00FF00FF keeps Cb and replaces Cr with its fill.
  const uint8_t cbMask = uint8_t(k.chromaMask), crMask = uint8_t(k.chromaMask >> 8);
  const uint8_t cbFill = uint8_t(k.chromaFill), crFill = uint8_t(k.chromaFill >> 8);
  for (int j = 0; j < outRows; ++j) {
    const uint8_t* c = p->chroma + ptrdiff_t(j) * kRowStep * p->chromaStride;
    uint8_t* outCr = p->dst1 + ptrdiff_t(j) * chromaPitch;
    uint8_t* outCb = p->dst2 + ptrdiff_t(j) * chromaPitch;
    for (int s = 0; s < samples; ++s) {
      // Each chroma sample is a two-byte CbCr pair, so the index is doubled.
      const uint8_t* sample = c + 2 * s * kSampleStep;
      outCb[s] = uint8_t((sample[0] & cbMask) ^ cbFill);
      outCr[s] = uint8_t((sample[1] & crMask) ^ crFill);
    }
  }
}

// ---------------------------------------------------------------------------
// Named entry points
// ---------------------------------------------------------------------------

constexpr ConversionKernel ConvertFrameToBgr555_420 = &ConvertRgb<Pack555, false, 1>;
constexpr ConversionKernel ConvertFrameToBgr555_422 = &ConvertRgb<Pack555, false, 2>;
constexpr ConversionKernel ConvertFrameToBgr555_444 = &ConvertRgb<Pack555, false, 3>;
constexpr ConversionKernel ConvertFrameToBgr565_420 = &ConvertRgb<Pack565, false, 1>;
constexpr ConversionKernel ConvertFrameToBgr565_422 = &ConvertRgb<Pack565, false, 2>;
constexpr ConversionKernel ConvertFrameToBgr565_444 = &ConvertRgb<Pack565, false, 3>;
constexpr ConversionKernel ConvertFrameToBgr24_420 = &ConvertRgb<Pack24, false, 1>;
constexpr ConversionKernel ConvertFrameToBgr24_422 = &ConvertRgb<Pack24, false, 2>;
constexpr ConversionKernel ConvertFrameToBgr24_444 = &ConvertRgb<Pack24, false, 3>;
constexpr ConversionKernel ConvertFrameToBgr32_420 = &ConvertRgb<Pack32, false, 1>;
constexpr ConversionKernel ConvertFrameToBgr32_422 = &ConvertRgb<Pack32, false, 2>;
constexpr ConversionKernel ConvertFrameToBgr32_444 = &ConvertRgb<Pack32, false, 3>;

// Same kernels with RedFirst set, which puts red in the low bits of 15 and 16-bit pixels and in
// the first byte of the larger ones.
constexpr ConversionKernel ConvertFrameToRgb555_420 = &ConvertRgb<Pack555, true, 1>;
constexpr ConversionKernel ConvertFrameToRgb555_422 = &ConvertRgb<Pack555, true, 2>;
constexpr ConversionKernel ConvertFrameToRgb555_444 = &ConvertRgb<Pack555, true, 3>;
constexpr ConversionKernel ConvertFrameToRgb565_420 = &ConvertRgb<Pack565, true, 1>;
constexpr ConversionKernel ConvertFrameToRgb565_422 = &ConvertRgb<Pack565, true, 2>;
constexpr ConversionKernel ConvertFrameToRgb565_444 = &ConvertRgb<Pack565, true, 3>;
constexpr ConversionKernel ConvertFrameToRgb24_420 = &ConvertRgb<Pack24, true, 1>;
constexpr ConversionKernel ConvertFrameToRgb24_422 = &ConvertRgb<Pack24, true, 2>;
constexpr ConversionKernel ConvertFrameToRgb24_444 = &ConvertRgb<Pack24, true, 3>;
constexpr ConversionKernel ConvertFrameToRgb32_420 = &ConvertRgb<Pack32, true, 1>;
constexpr ConversionKernel ConvertFrameToRgb32_422 = &ConvertRgb<Pack32, true, 2>;
constexpr ConversionKernel ConvertFrameToRgb32_444 = &ConvertRgb<Pack32, true, 3>;

constexpr ConversionKernel ConvertFrameToYuy2_420 = &ConvertPacked<false, 1, false>;
constexpr ConversionKernel ConvertFrameToYuy2_422 = &ConvertPacked<false, 2, false>;
constexpr ConversionKernel ConvertFrameToYuy2_444 = &ConvertPacked<false, 3, false>;
constexpr ConversionKernel ConvertFrameToUyvy_420 = &ConvertPacked<true, 1, false>;
constexpr ConversionKernel ConvertFrameToUyvy_422 = &ConvertPacked<true, 2, false>;
constexpr ConversionKernel ConvertFrameToUyvy_444 = &ConvertPacked<true, 3, false>;

constexpr ConversionKernel ConvertFrameToYv12_420 = &ConvertPlanar<false, 1>;
constexpr ConversionKernel ConvertFrameToYv12_422 = &ConvertPlanar<false, 2>;
constexpr ConversionKernel ConvertFrameToYv12_444 = &ConvertPlanar<false, 3>;
constexpr ConversionKernel ConvertFrameToYvu9_420 = &ConvertPlanar<true, 1>;
constexpr ConversionKernel ConvertFrameToYvu9_422 = &ConvertPlanar<true, 2>;
constexpr ConversionKernel ConvertFrameToYvu9_444 = &ConvertPlanar<true, 3>;

}  // namespace

// Defined outside the unnamed namespace because the header declares them extern. They have no slot
// in the 24-entry tables, whose index carries no field information, and are reached through
// separate table members.
const ConversionKernel ConvertFrameToYuy2_420Interlaced = &ConvertPacked<false, 1, true>;
const ConversionKernel ConvertFrameToUyvy_420Interlaced = &ConvertPacked<true, 1, true>;

// Entries 12 to 23, shared by both tables because YUV output has no channel order. The sequence
// must follow families 4 to 7, with chroma formats 1 to 3 inside each.
#define ORV_YUV_KERNELS                                                                         \
  ConvertFrameToYuy2_420, ConvertFrameToYuy2_422, ConvertFrameToYuy2_444, ConvertFrameToUyvy_420, \
      ConvertFrameToUyvy_422, ConvertFrameToUyvy_444, ConvertFrameToYv12_420,                     \
      ConvertFrameToYv12_422, ConvertFrameToYv12_444, ConvertFrameToYvu9_420,                     \
      ConvertFrameToYvu9_422, ConvertFrameToYvu9_444

// Position is the lookup key: 24-bit RGB from 4:2:2 is 2 * 3 + 2 - 1 = 7, the eighth entry. A
// dropped entry would still compile, shifting later kernels and leaving a null pointer at the end.
const ConversionKernel ConversionKernelsBgr[24] = {
    ConvertFrameToBgr555_420, ConvertFrameToBgr555_422, ConvertFrameToBgr555_444,
    ConvertFrameToBgr565_420, ConvertFrameToBgr565_422, ConvertFrameToBgr565_444,
    ConvertFrameToBgr24_420,  ConvertFrameToBgr24_422,  ConvertFrameToBgr24_444,
    ConvertFrameToBgr32_420,  ConvertFrameToBgr32_422,  ConvertFrameToBgr32_444,
    ORV_YUV_KERNELS,
};

const ConversionKernel ConversionKernelsRgb[24] = {
    ConvertFrameToRgb555_420, ConvertFrameToRgb555_422, ConvertFrameToRgb555_444,
    ConvertFrameToRgb565_420, ConvertFrameToRgb565_422, ConvertFrameToRgb565_444,
    ConvertFrameToRgb24_420,  ConvertFrameToRgb24_422,  ConvertFrameToRgb24_444,
    ConvertFrameToRgb32_420,  ConvertFrameToRgb32_422,  ConvertFrameToRgb32_444,
    ORV_YUV_KERNELS,
};

#undef ORV_YUV_KERNELS

const ConversionKernelTable& ConversionKernelsPortable() {
  // Built on the first call and kept for the life of the program, so the returned reference stays
  // valid. The vector sets start from a copy of this table and overwrite their RGB and packed
  // entries, so the planar entries they use are the ones filled in here.
  static const ConversionKernelTable table = [] {
    ConversionKernelTable t{};
    for (int i = 0; i < 24; ++i) {
      t.bgr[i] = ConversionKernelsBgr[i];
      t.rgb[i] = ConversionKernelsRgb[i];
    }
    t.yuy2Interlaced = ConvertFrameToYuy2_420Interlaced;
    t.uyvyInterlaced = ConvertFrameToUyvy_420Interlaced;
    return t;
  }();
  return table;
}

}  // namespace orv
