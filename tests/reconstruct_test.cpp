// Full-scale reconstruction on synthetic pictures: where the intra hook puts
// each block, the residual layout the inter hook leaves for motion
// compensation, the prediction handlers' vector split (checked against direct
// motion-compensation calls with the expected offsets), and the
// reconstructors' positions, skipped runs, stop test and event order.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "block/block_order.h"
#include "block/idct_functions.h"
#include "engine/slice_context.h"
#include "engine/video_stream.h"
#include "frame/video_frame.h"
#include "output/mb_output_writers.h"
#include "recon/full/block_hooks.h"
#include "recon/full/chroma_mc.h"
#include "recon/full/luma_mc.h"
#include "recon/full/predict_handlers.h"
#include "recon/full/reconstruct_mb.h"
#include "recon/mb_reconstructors.h"
#include "recon/zero_residual.h"
#include "support/worker_context.h"

namespace orv {
namespace {

void FillRandom(VideoFrame* f, uint32_t seed) {
  std::mt19937 rng(seed);
  for (int32_t i = 0; i < f->luma.size; ++i) f->luma.data[i] = uint8_t(rng());
  for (int32_t i = 0; i < f->chroma.size; ++i) f->chroma.data[i] = uint8_t(rng());
}

bool SamePlanes(const VideoFrame* a, const VideoFrame* b) {
  return a->luma.size == b->luma.size && a->chroma.size == b->chroma.size &&
         std::memcmp(a->luma.data, b->luma.data, size_t(a->luma.size)) == 0 &&
         std::memcmp(a->chroma.data, b->chroma.data, size_t(a->chroma.size)) == 0;
}

// A stream, one worker context and three frames (forward, backward,
// current) with random content.
struct Picture {
  std::unique_ptr<VideoStream> stream = std::make_unique<VideoStream>();
  std::unique_ptr<SliceContext> context = orvtest::MakeWorkerContext();
  VideoFrame* frames[3] = {};
  int width, height;

  Picture(int w, int h, int chromaFormat, int structure, int codingType, int streamType = 2, uint32_t seed = 1)
      : width(w), height(h) {
    VideoStream& s = *stream;
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(AllocVideoFrame(&frames[i], w, h, chromaFormat), 0);
      FillRandom(frames[i], seed * 10 + uint32_t(i));
    }
    s.streamType = streamType;
    s.chromaFormat = chromaFormat;
    s.blocksPerMacroblock = chromaFormat == 1 ? 6 : (chromaFormat == 2 ? 8 : 12);
    s.pictureStructure = structure;
    s.pictureCodingType = codingType;
    s.mbGridWidth = (w + 15) / 16 * 2;
    s.mbGridHeight = structure == 3 ? (h + 15) / 16 * 2 : (h + 31) / 32 * 4;
    s.blockOrderTable = BlockOrderRow(structure, chromaFormat);
    s.forwardReference = frames[0];
    s.backwardReference = frames[1];
    s.currentFrame = frames[2];
    s.currentFrame->pictureCodingType = codingType;
    s.reconstructIntra = ReconstructIntraMb_Full;
    SliceContext& c = *context;
    c.stream = stream.get();
    c.fieldParity = uint8_t(structure - 1);
    c.residual = &c.macroblock.coefficients[0][0];
    // As the dispatch sets them per picture (the output writers read them).
    c.currentLuma = frames[2]->luma.data;
    c.currentChroma = frames[2]->chroma.data;
    c.lumaPitch = frames[2]->luma.stride;
    c.chromaPitch = frames[2]->chroma.stride;
    c.macroblock.frameMotionType = 2;
    c.macroblock.fieldMotionType = 1;
    c.macroblock.motionVectorCount = 1;
    c.macroblock.mvFormat = structure == 3 ? 1 : 0;
  }
  ~Picture() {
    for (VideoFrame* f : frames) FreeVideoFrame(f);
  }
  SliceContext* c() { return context.get(); }
  MacroblockRecord& mb() { return context->macroblock; }
  VideoFrame* current() { return frames[2]; }
  // A copy of the current frame's planes.
  VideoFrame* Snapshot() {
    VideoFrame* f = nullptr;
    EXPECT_EQ(DuplicateVideoFrame(current(), &f), 0);
    return f;
  }
  void SetPosition(int column, int row) {
    SliceContext& c = *context;
    const int format = stream->chromaFormat;
    const bool field = stream->pictureStructure != 3;
    c.lumaX = 2 * column;
    c.chromaX = (format == 3 ? 4 : 2) * column;
    c.lumaY = row * (field ? 4 : 2);
    c.chromaY = format == 1 ? c.lumaY / 2 : c.lumaY;
  }
};

// --- Intra hook --------------------------------------------------------------------

// The flat value a DC-only block turns into under a put kernel.
int FlatPut(IdctPutFn put, const int16_t* block, bool chroma) {
  alignas(32) uint8_t out[8 * 16] = {};
  put(block, out, 16);
  const int v = out[0];
  for (int r = 0; r < 8; ++r)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(out[r * 16 + x * (chroma ? 2 : 1)], v);
  return v;
}

struct IntraCase {
  int format, structure, dctType;
};

// Which block covers luma sample (y, x) of the macroblock, y counted in frame
// lines from the macroblock's first line; -1 for a line of the other field.
int LumaBlockAt(const IntraCase& k, int y, int x) {
  const int right = x >= 8 ? 1 : 0;
  if (k.structure != 3) {
    if ((y & 1) != k.structure - 1) return -1;
    return 2 * ((y >> 1) >= 8) + right;
  }
  if (k.dctType == 1) return 2 * (y & 1) + right;
  return 2 * (y >= 8) + right;
}

// The same for byte `b` of a chroma row.
int ChromaBlockAt(const IntraCase& k, int y, int b) {
  const int cr = b & 1;
  const int right = (b >> 1) >= 8 ? 1 : 0;
  int lower;
  if (k.structure != 3) {
    if ((y & 1) != k.structure - 1) return -1;
    lower = (y >> 1) >= 8;
  } else if (k.dctType == 1 && k.format != 1) {
    lower = y & 1;
  } else {
    lower = y >= 8;
  }
  return 4 + cr + 2 * lower + 4 * right;
}

TEST(IntraHook, PlacesEveryBlockOfTheMacroblock) {
  const IntraCase cases[] = {
      {1, 3, 0}, {1, 3, 1}, {1, 1, 0}, {1, 2, 0}, {2, 3, 0}, {2, 3, 1},
      {2, 2, 0}, {3, 3, 0}, {3, 3, 1}, {3, 1, 0}, {3, 2, 0},
  };
  const IdctFunctions& idct = GetIdctFunctions();
  for (const IntraCase& k : cases) {
    SCOPED_TRACE("format " + std::to_string(k.format) + " structure " + std::to_string(k.structure) + " dct " +
                 std::to_string(k.dctType));
    Picture p(64, 64, k.format, k.structure, 1);
    p.SetPosition(1, 1);
    p.mb().dctType = uint8_t(k.dctType);
    p.mb().macroblockIntra = 1;
    p.mb().codedBlockMask = 0xFFF00000u;
    int flat[12];
    const int n = p.stream->blocksPerMacroblock;
    for (int b = 0; b < n; ++b) {
      p.mb().coefficients[b][0] = int16_t(300 + 300 * b);
      flat[b] = FlatPut(b < 4 ? idct.putLuma : idct.putChroma, p.mb().coefficients[b], b >= 4);
      for (int a = 0; a < b; ++a) ASSERT_NE(flat[a], flat[b]) << "choose other DC values";
    }
    VideoFrame* before = p.Snapshot();
    ReconstructIntraMb_Full(p.c());

    const VideoFrame& f = *p.current();
    const int parity = k.structure == 3 ? 0 : k.structure - 1;
    const int top = 8 * p.c()->lumaY;  // the macroblock's first frame line
    EXPECT_EQ(p.c()->lumaOffset, top * f.luma.stride + 8 * p.c()->lumaX + parity * f.luma.stride);
    const int lines = k.structure == 3 ? 16 : 32;
    for (int y = 0; y < f.luma.height; ++y) {
      for (int x = 0; x < f.luma.width; ++x) {
        const int my = y - top, mx = x - 16;
        const int block = (my >= 0 && my < lines && mx >= 0 && mx < 16) ? LumaBlockAt(k, my, mx) : -1;
        const int expected = block >= 0 ? flat[block] : before->luma.data[y * f.luma.stride + x];
        ASSERT_EQ(f.luma.data[y * f.luma.stride + x], expected) << "luma line " << y << " x " << x;
      }
    }
    const int chromaTop = 8 * p.c()->chromaY;
    const int chromaLines = k.format == 1 ? lines / 2 : lines;
    const int chromaBytes = k.format == 3 ? 32 : 16;
    const int chromaLeft = 8 * p.c()->chromaX;
    EXPECT_EQ(p.c()->chromaOffset, chromaTop * f.chroma.stride + chromaLeft + parity * f.chroma.stride);
    for (int y = 0; y < f.chroma.height; ++y) {
      for (int x = 0; x < f.chroma.width; ++x) {
        const int my = y - chromaTop, mx = x - chromaLeft;
        const int block =
            (my >= 0 && my < chromaLines && mx >= 0 && mx < chromaBytes) ? ChromaBlockAt(k, my, mx) : -1;
        const int expected = block >= 0 ? flat[block] : before->chroma.data[y * f.chroma.stride + x];
        ASSERT_EQ(f.chroma.data[y * f.chroma.stride + x], expected) << "chroma line " << y << " byte " << x;
      }
    }
    FreeVideoFrame(before);
  }
}

int IgnoreEvent(UserCallbackEvent*) { return 0; }

TEST(IntraHook, CallbackPathTransformsTrueCoefficientsAndFloatPathToo) {
  // With a callback the input is the event record's true coefficients; the
  // same DC through the prescaling transform and the floating-point one
  // gives the same flat block (DC F = 8 x 100 -> 100 + 128 is not implied:
  // only that both paths agree with their own kernels).
  const IdctFunctions& idct = GetIdctFunctions();
  for (const bool useFloat : {false, true}) {
    Picture p(32, 32, 1, 3, 1);
    p.stream->userCallback = IgnoreEvent;
    p.SetPosition(0, 0);
    for (int b = 0; b < 6; ++b) {
      p.c()->callbackEvent.blockCoefficients[b][0] = int16_t(80 * b - 200);
      p.mb().coefficients[b][0] = 0x3fff;  // must not be read
    }
    (useFloat ? ReconstructIntraMbFloat_Full : ReconstructIntraMb_Full)(p.c());
    for (int b = 0; b < 6; ++b) {
      const IdctPutFn put = useFloat ? (b < 4 ? idct.floatPutLuma : idct.floatPutChroma)
                                     : (b < 4 ? idct.prescalePutLuma : idct.prescalePutChroma);
      const int v = FlatPut(put, p.c()->callbackEvent.blockCoefficients[b], b >= 4);
      const VideoFrame& f = *p.current();
      const uint8_t got = b < 4 ? f.luma.data[(8 * (b >> 1)) * f.luma.stride + 8 * (b & 1)] : f.chroma.data[b - 4];
      EXPECT_EQ(got, v) << "block " << b << (useFloat ? " float" : " integer");
    }
  }
}

TEST(IntraHook, MacroblockOutsideTheFrameWritesNothing) {
  Picture p(32, 32, 1, 3, 1);
  p.SetPosition(5, 9);  // far outside a 32 x 32 frame
  VideoFrame* before = p.Snapshot();
  ReconstructIntraMb_Full(p.c());
  EXPECT_TRUE(SamePlanes(before, p.current()));
  FreeVideoFrame(before);
}

// --- Inter hook ----------------------------------------------------------------------

// The residual value a DC-only block turns into.
int FlatResidual(const int16_t* block, bool useFloat) {
  const IdctFunctions& idct = GetIdctFunctions();
  alignas(32) int16_t out[64];
  (useFloat ? idct.floatToResidual : idct.prescaleResidual)(block, out, 8);
  for (int i = 1; i < 64; ++i) EXPECT_EQ(out[i], out[0]);
  return out[0];
}

TEST(InterHook, LeavesTheResidualInTheLayoutMotionCompensationReads) {
  struct Case {
    int format, structure, dctType;
  };
  const Case cases[] = {{1, 3, 0}, {1, 3, 1}, {2, 3, 0}, {2, 3, 1}, {3, 3, 1}, {2, 1, 0}, {1, 2, 0}};
  for (const Case& k : cases) {
    for (const bool useFloat : {false, true}) {
      SCOPED_TRACE("format " + std::to_string(k.format) + " structure " + std::to_string(k.structure) +
                   " dct " + std::to_string(k.dctType) + (useFloat ? " float" : " integer"));
      Picture p(32, 32, k.format, k.structure, 2);
      p.stream->userCallback = IgnoreEvent;  // true coefficients from the event record
      p.mb().dctType = uint8_t(k.dctType);
      const int n = p.stream->blocksPerMacroblock;
      // Every third block uncoded: its place must come out zero.
      uint32_t mask = 0;
      int value[12];
      for (int b = 0; b < n; ++b) {
        const bool coded = b % 3 != 1;
        if (coded) mask |= 0x80000000u >> b;
        p.c()->callbackEvent.blockCoefficients[b][0] = int16_t(64 * (b + 1));
        value[b] = coded ? FlatResidual(p.c()->callbackEvent.blockCoefficients[b], useFloat) : 0;
        ASSERT_TRUE(!coded || value[b] != 0);
      }
      p.mb().codedBlockMask = mask;
      for (auto& block : p.mb().coefficients)
        for (int16_t& v : block) v = 0x5555;
      (useFloat ? ComputeInterResidualFloat_Full : ComputeInterResidual_Full)(p.c());

      const int16_t* area = &p.mb().coefficients[0][0];
      auto at = [&](int index) { return int(area[index]); };
      const bool fieldDct = k.structure == 3 && k.dctType == 1;
      if (k.structure != 3) {
        // Field pictures: bitstream order, one block per slot.
        for (int b = 0; b < n; ++b)
          for (int i = 0; i < 64; ++i) ASSERT_EQ(at(64 * b + i), value[b]) << "block " << b;
        continue;
      }
      // Frame pictures, luma: column c (left, right), line y at 128c + 8y.
      for (int c = 0; c < 2; ++c)
        for (int y = 0; y < 16; ++y) {
          const int block = fieldDct ? 2 * (y & 1) + c : 2 * (y >= 8) + c;
          for (int x = 0; x < 8; ++x) ASSERT_EQ(at(128 * c + 8 * y + x), value[block]) << "luma line " << y;
        }
      // Chroma: 4:2:0 Cb 256 + 8r, Cr 320 + 8r; 4:2:2 Cb 256 + 8r, Cr 384 + 8r
      // over 16 lines; 4:4:4 Cb left 256 + 8r, right 384 + 8r, Cr 256 further.
      const int lines = k.format == 1 ? 8 : 16;
      const int crOffset = k.format == 1 ? 64 : (k.format == 2 ? 128 : 256);
      const int columns = k.format == 3 ? 2 : 1;
      for (int column = 0; column < columns; ++column)
        for (int cr = 0; cr < 2; ++cr)
          for (int y = 0; y < lines; ++y) {
            const int lower = k.format == 1 ? 0 : (fieldDct ? (y & 1) : (y >= 8));
            const int block = 4 + cr + 2 * lower + 4 * column;
            const int base = 256 + 128 * column + cr * crOffset + 8 * y;
            for (int x = 0; x < 8; ++x) ASSERT_EQ(at(base + x), value[block]) << "chroma line " << y;
          }
    }
  }
}

// --- Prediction handlers: the vector split --------------------------------------------

// Runs `handler` on one picture and `direct` on an identical one; the
// current pictures must come out the same.
template <class Setup, class Direct>
void ExpectHandlerEquals(int format, int structure, int codingType, Setup setup, void (*handler)(SliceContext*),
                         Direct direct, int streamType = 2) {
  Picture a(64, 64, format, structure, codingType, streamType, 7);
  Picture b(64, 64, format, structure, codingType, streamType, 7);
  for (Picture* p : {&a, &b}) {
    p->SetPosition(1, 1);
    p->c()->residual = const_cast<int16_t*>(ZeroResidualBlock);
    setup(*p);
  }
  handler(a.c());
  direct(b);
  EXPECT_TRUE(SamePlanes(a.current(), b.current()));
  // And the handler did predict something.
  Picture untouched(64, 64, format, structure, codingType, streamType, 7);
  EXPECT_FALSE(SamePlanes(a.current(), untouched.current()));
}

int32_t LumaRef(Picture& p, int coarseX, int coarseY) {
  const SliceContext& c = *p.c();
  return 8 * (p.current()->luma.stride * (c.lumaY + coarseY) + c.lumaX + coarseX);
}
int32_t ChromaRef(Picture& p, int coarseX, int coarseY) {
  const SliceContext& c = *p.c();
  return 8 * (p.current()->chroma.stride * (c.chromaY + coarseY) + c.chromaX + 2 * coarseX);
}
int32_t LumaDst(Picture& p) {
  const SliceContext& c = *p.c();
  const int32_t s = p.current()->luma.stride;
  return p.stream->pictureStructure == 3 ? 8 * (s * c.lumaY + c.lumaX)
                                         : (8 * c.lumaY + p.stream->pictureStructure - 1) * s + 8 * c.lumaX;
}
int32_t ChromaDst(Picture& p) {
  const SliceContext& c = *p.c();
  const int32_t s = p.current()->chroma.stride;
  return p.stream->pictureStructure == 3 ? 8 * (s * c.chromaY + c.chromaX)
                                         : (8 * c.chromaY + p.stream->pictureStructure - 1) * s + 8 * c.chromaX;
}

TEST(PredictionHandlers, Mpeg1FullPelVectorsKeepTheChromaHalfSample) {
  // Forward vector (3, -3) in whole samples: luma (6, -6) half samples,
  // chroma (3, -3) half samples (the doubled vector halved): an odd vector
  // keeps its chroma half sample.
  ExpectHandlerEquals(
      1, 3, 2,
      [](Picture& p) {
        p.stream->fullPelForwardVector = 1;
        p.c()->pmv[0][0][0] = 3;
        p.c()->pmv[0][0][1] = -3;
      },
      PredictMbP420Frame_Full,
      [](Picture& p) {
        const int32_t lumaFine[2] = {6, -6 & 15}, chromaFine[2] = {3, -3 & 15};
        PredictLumaFrameFwd_Full(p.c(), LumaRef(p, 0, -1), LumaDst(p), lumaFine);
        PredictChroma420FrameFwd_Full(p.c(), ChromaRef(p, 0, -1), ChromaDst(p), chromaFine);
      },
      1);
}

TEST(PredictionHandlers, FieldVectorsOfFramePicturesAreHalvedAndSplitInFieldRows) {
  // P frame picture, field prediction: stored verticals 13 and -7 are field
  // vectors 6 and -4; coarse in 4-row units (>> 3), fine 0..7.
  ExpectHandlerEquals(
      2, 3, 2,
      [](Picture& p) {
        p.mb().frameMotionType = 1;
        p.c()->pmv[0][0][0] = 5;
        p.c()->pmv[0][0][1] = 13;
        p.c()->pmv[1][0][0] = -9;
        p.c()->pmv[1][0][1] = -7;
        p.mb().motionVerticalFieldSelect[0][0] = 1;
      },
      PredictMbP422Frame_Full,
      [](Picture& p) {
        // 4:2:2 chroma (x / 2, y): (2, 6) and (-4, -4).
        const int32_t lumaOffsets[2] = {LumaRef(p, 0, 0), LumaRef(p, -1, -1)};
        const int32_t lumaFine[4] = {5, 6, -9 & 15, -4 & 7};
        const int32_t chromaOffsets[2] = {ChromaRef(p, 0, 0), ChromaRef(p, -1, -1)};
        const int32_t chromaFine[4] = {2, 6, -4 & 15, -4 & 7};
        PredictLumaFrameFieldFwd_Full(p.c(), lumaOffsets, LumaDst(p), lumaFine);
        PredictChroma422FrameFieldFwd_Full(p.c(), chromaOffsets, ChromaDst(p), chromaFine);
      });
}

TEST(PredictionHandlers, FrameDualPrimePassesFourPredictions) {
  // top_field_first 0, pmv (2, 6) -> field vector (2, 3), dmvector (1, -1):
  // dual-prime vectors (4, 3) and (2, 2). List: same, dp0, same, dp1.
  ExpectHandlerEquals(
      1, 3, 2,
      [](Picture& p) {
        p.mb().frameMotionType = 3;
        p.c()->pmv[0][0][0] = 2;
        p.c()->pmv[0][0][1] = 6;
        p.mb().dmvector[0] = 1;
        p.mb().dmvector[1] = -1;
      },
      PredictMbP420Frame_Full,
      [](Picture& p) {
        const int32_t lumaOffsets[4] = {LumaRef(p, 0, 0), LumaRef(p, 0, 0), LumaRef(p, 0, 0), LumaRef(p, 0, 0)};
        const int32_t lumaFine[8] = {2, 3, 4, 3, 2, 3, 2, 2};
        // chroma (x / 2, y / 2): (1, 1), (2, 1), (1, 1), (1, 1)
        const int32_t chromaOffsets[4] = {ChromaRef(p, 0, 0), ChromaRef(p, 0, 0), ChromaRef(p, 0, 0),
                                          ChromaRef(p, 0, 0)};
        const int32_t chromaFine[8] = {1, 1, 2, 1, 1, 1, 1, 1};
        PredictLumaFrameDualPrime_Full(p.c(), lumaOffsets, LumaDst(p), lumaFine);
        PredictChroma420FrameDualPrime_Full(p.c(), chromaOffsets, ChromaDst(p), chromaFine);
      });
}

TEST(PredictionHandlers, SecondPFieldPredictsFromTheCurrentFrameWhenTheSelectNamesTheFirstField) {
  for (const bool second : {true, false}) {
    SCOPED_TRACE(second ? "second field" : "first field");
    ExpectHandlerEquals(
        1, 2, 2,
        [&](Picture& p) {
          p.stream->secondField = second ? 1 : 0;
          p.mb().fieldMotionType = 1;
          p.mb().motionVerticalFieldSelect[0][0] = 0;  // the top field, the other parity
          p.c()->pmv[0][0][0] = -20;
          p.c()->pmv[0][0][1] = 9;
        },
        PredictMbP420Field_Full,
        [&](Picture& p) {
          const int32_t lumaFine[2] = {-20 & 15, 9 & 7}, chromaFine[2] = {-10 & 15, 4 & 7};
          auto luma = second ? PredictLumaFieldFromCurrentFrame_Full : PredictLumaFieldFwd_Full;
          auto chroma = second ? PredictChroma420FieldFromCurrentFrame_Full : PredictChroma420FieldFwd_Full;
          luma(p.c(), LumaRef(p, -2, 1), LumaDst(p), lumaFine);
          chroma(p.c(), ChromaRef(p, -1, 0), ChromaDst(p), chromaFine);
        });
  }
}

TEST(PredictionHandlers, BField16x8BidirListsUpperThenLower) {
  ExpectHandlerEquals(
      3, 1, 3,
      [](Picture& p) {
        p.mb().fieldMotionType = 2;
        const int v[2][2][2] = {{{1, 2}, {3, 4}}, {{-5, -6}, {7, 8}}};
        std::memcpy(p.c()->pmv, v, sizeof v);
        p.mb().motionVerticalFieldSelect[1][0] = 1;
      },
      PredictMbB444FieldBidir_Full,
      [](Picture& p) {
        const int32_t offsets[4] = {LumaRef(p, 0, 0), LumaRef(p, 0, 0), LumaRef(p, -1, -1), LumaRef(p, 0, 1)};
        const int32_t fine[8] = {1, 2, 3, 4, -5 & 15, -6 & 7, 7, 8 & 7};
        const int32_t chromaOffsets[4] = {ChromaRef(p, 0, 0), ChromaRef(p, 0, 0), ChromaRef(p, -1, -1),
                                          ChromaRef(p, 0, 1)};
        PredictLumaField16x8Bidir_Full(p.c(), offsets, LumaDst(p), fine);
        PredictChroma444Field16x8Bidir_Full(p.c(), chromaOffsets, ChromaDst(p), fine);
      });
}

TEST(PredictionHandlers, ForbiddenMotionTypePredictsNothing) {
  Picture p(64, 64, 1, 3, 3);
  p.SetPosition(1, 1);
  p.mb().frameMotionType = 3;  // not allowed in B pictures
  VideoFrame* before = p.Snapshot();
  PredictMbB420FrameBidir_Full(p.c());
  EXPECT_TRUE(SamePlanes(before, p.current()));
  FreeVideoFrame(before);
}

TEST(PredictionHandlers, DamagedVectorsStayInsideTheReferences) {
  // Vectors far outside the picture in every direction (only a damaged
  // stream makes them); the sanitizers would report any read outside.
  const int32_t vectors[][2] = {{-100000, 0}, {100000, 0}, {0, -100000}, {0, 100000}, {INT32_MAX / 4, INT32_MIN / 4}};
  for (const auto& v : vectors) {
    Picture p(48, 48, 2, 3, 3);
    p.SetPosition(1, 1);
    for (int r = 0; r < 2; ++r)
      for (int s = 0; s < 2; ++s) {
        p.c()->pmv[r][s][0] = v[0];
        p.c()->pmv[r][s][1] = v[1];
      }
    p.c()->residual = const_cast<int16_t*>(ZeroResidualBlock);
    for (int type : {1, 2}) {
      p.mb().frameMotionType = uint8_t(type);
      PredictMbB422FrameBidir_Full(p.c());
    }
  }
}

// --- Reconstructors ---------------------------------------------------------------------------

struct EventLog {
  std::string order;  // R, E, W as they happen
  std::vector<std::array<int, 5>> events;  // code, lumaX, lumaY, fieldMotionType, select[0][0]
  const SliceContext* context = nullptr;
  const VideoFrame* before = nullptr;  // the current picture before the call
  const std::vector<uint8_t>* output = nullptr;
} g_log;

constexpr uint8_t kUnwritten = 0xA7;

bool WriterHasWritten() {
  for (uint8_t b : *g_log.output)
    if (b != kUnwritten) return true;
  return false;
}

int RecordEvent(UserCallbackEvent* e) {
  const SliceContext& c = *g_log.context;
  // R before E for a predicted macroblock: the picture has changed. (The
  // writer only ever runs after the reconstruction.)
  if (g_log.before != nullptr && g_log.order.find('R') == std::string::npos &&
      !SamePlanes(g_log.before, c.stream->currentFrame))
    g_log.order += 'R';
  // W before E: the writer has already written the lent buffer.
  if (g_log.output != nullptr && g_log.order.find('W') == std::string::npos && WriterHasWritten())
    g_log.order += 'W';
  g_log.order += 'E';
  g_log.events.push_back({int(e->eventCode), c.lumaX, c.lumaY, e->macroblock->fieldMotionType,
                          e->macroblock->motionVerticalFieldSelect[0][0]});
  EXPECT_EQ(e->motionVectors, &c.pmv[0][0][0]);
  EXPECT_EQ(e->macroblock, &c.macroblock);
  return 0;
}

void RecordIntra(SliceContext* c) {
  g_log.order += 'R';
  ReconstructIntraMb_Full(c);
}

void StartLog(Picture& p) {
  g_log = EventLog{};
  g_log.context = p.c();
  p.stream->userCallback = RecordEvent;
}

TEST(Reconstructors, TableHoldsTheFullScaleFamilyInOrder) {
  const ReconstructMacroblockFn expected[14] = {
      ReconstructMbMpeg1P_Full,    ReconstructMbMpeg1B_Full,    ReconstructMbP420Frame_Full,
      ReconstructMbP420Field_Full, ReconstructMbB420Frame_Full, ReconstructMbB420Field_Full,
      ReconstructMbP422Frame_Full, ReconstructMbP422Field_Full, ReconstructMbB422Frame_Full,
      ReconstructMbB422Field_Full, ReconstructMbP444Frame_Full, ReconstructMbP444Field_Full,
      ReconstructMbB444Frame_Full, ReconstructMbB444Field_Full};
  for (int i = 0; i < 14; ++i) EXPECT_EQ(MbReconstructors[i], expected[i]) << i;
  EXPECT_EQ(MbReconstructorIndex(1, 1, 1, true, false), 1);
  EXPECT_EQ(MbReconstructorIndex(1, 2, 2, true, true), 9);
  EXPECT_EQ(MbReconstructorIndex(1, 2, 0, false, false), 2);  // reserved chroma format stays in the table
  EXPECT_EQ(MbReconstructorIndex(8, 2, 3, true, true), 3 * 14 + 13);
}

TEST(Reconstructors, PositionFromTheSliceAddress) {
  // Address 47 in a 720-wide picture: 45 macroblocks a row, column 2, row 1.
  struct Case {
    int structure, format, lumaY, chromaY, chromaX;
  };
  for (const Case& k : {Case{3, 1, 2, 1, 4}, Case{1, 1, 4, 2, 4}, Case{3, 3, 2, 2, 8}, Case{2, 2, 4, 4, 4}}) {
    Picture p(720, 96, k.format, k.structure, 2);
    p.stream->reconstructIntra = [](SliceContext*) {};
    p.mb().macroblockIntra = 1;
    p.mb().macroblockAddress = 47;
    const int index = MbReconstructorIndex(1, 2, k.format, false, k.structure != 3);
    MbReconstructors[index](p.c(), 0);
    EXPECT_EQ(p.c()->lumaX, 4);
    EXPECT_EQ(p.c()->lumaY, k.lumaY);
    EXPECT_EQ(p.c()->chromaX, k.chromaX);
    EXPECT_EQ(p.c()->chromaY, k.chromaY);
  }
}

TEST(Reconstructors, SkippedRunOfAPPictureCopiesAndResetsThePredictors) {
  // 64 x 48: 4 macroblocks a row, 3 rows. Coded macroblock 2, then 6 with
  // 3, 4, 5 skipped: the run crosses the end of row 0.
  Picture p(64, 48, 1, 3, 2);
  StartLog(p);
  p.mb().macroblockMotionForward = 1;
  p.mb().macroblockAddress = 2;
  ReconstructMbP420Frame_Full(p.c(), 0);
  p.c()->pmv[0][0][0] = 6;  // must not survive the skipped run
  VideoFrame* before = p.Snapshot();
  p.mb().previousMacroblockAddress = 2;
  p.mb().macroblockAddress = 6;
  p.mb().macroblockAddressIncrement = 4;
  p.mb().motionCode[0][0][0] = 1;  // vector 1 from the reset predictor
  ReconstructMbP420Frame_Full(p.c(), 1);
  EXPECT_EQ(p.c()->pmv[0][0][0], 1);

  const std::vector<std::array<int, 5>> expected = {
      {14, 4, 0, 1, 0}, {14, 6, 0, 1, 0}, {14, 0, 2, 1, 0}, {14, 2, 2, 1, 0}, {14, 4, 2, 1, 0}};
  ASSERT_EQ(g_log.events.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(g_log.events[i][0], expected[i][0]) << i;
    EXPECT_EQ(g_log.events[i][1], expected[i][1]) << i;
    EXPECT_EQ(g_log.events[i][2], expected[i][2]) << i;
  }

  // Each skipped macroblock is the co-located one of the forward reference.
  const VideoFrame& cur = *p.current();
  const VideoFrame& fwd = *p.frames[0];
  const int skipped[3][2] = {{3, 0}, {0, 1}, {1, 1}};
  for (const auto& mbPos : skipped) {
    for (int y = 0; y < 16; ++y) {
      const int o = (16 * mbPos[1] + y) * cur.luma.stride + 16 * mbPos[0];
      EXPECT_EQ(std::memcmp(cur.luma.data + o, fwd.luma.data + o, 16), 0);
    }
    for (int y = 0; y < 8; ++y) {
      const int o = (8 * mbPos[1] + y) * cur.chroma.stride + 16 * mbPos[0];
      EXPECT_EQ(std::memcmp(cur.chroma.data + o, fwd.chroma.data + o, 16), 0);
    }
  }
  // Macroblock 7 (after the coded one) is untouched.
  for (int y = 0; y < 16; ++y) {
    const int o = (16 + y) * cur.luma.stride + 48;
    EXPECT_EQ(std::memcmp(cur.luma.data + o, before->luma.data + o, 16), 0);
  }
  FreeVideoFrame(before);
}

TEST(Reconstructors, TheBottomOfThePictureEndsTheCall) {
  Picture p(64, 48, 1, 3, 2);
  StartLog(p);
  p.mb().macroblockMotionForward = 1;
  p.mb().macroblockAddress = 10;  // row 2, column 2
  ReconstructMbP420Frame_Full(p.c(), 0);
  VideoFrame* before = p.Snapshot();
  // 11 is the last macroblock; 12 and the coded 14 lie below the picture.
  p.mb().previousMacroblockAddress = 10;
  p.mb().macroblockAddress = 14;
  p.mb().macroblockAddressIncrement = 4;
  ReconstructMbP420Frame_Full(p.c(), 1);
  ASSERT_EQ(g_log.events.size(), 2u);
  EXPECT_EQ(g_log.events[1][1], 6);
  EXPECT_EQ(g_log.events[1][2], 4);
  FreeVideoFrame(before);

  // A slice starting below the picture is dropped silently.
  g_log.events.clear();
  before = p.Snapshot();
  p.mb().macroblockAddress = 12;
  ReconstructMbP420Frame_Full(p.c(), 0);
  EXPECT_TRUE(g_log.events.empty());
  EXPECT_TRUE(SamePlanes(before, p.current()));
  FreeVideoFrame(before);
}

TEST(Reconstructors, GridLargerThanTheFrameNeverWritesPastIt) {
  // A damaged stream could leave the grid larger than the working frames:
  // nothing outside the planes is written (the sanitizers watch), and
  // macroblocks that do not fit are dropped like those below the picture.
  Picture p(32, 32, 1, 3, 2);
  p.stream->mbGridWidth = 40;
  p.stream->mbGridHeight = 40;
  StartLog(p);
  p.mb().macroblockMotionForward = 1;
  for (int address : {0, 1, 2, 15, 19, 250}) {
    p.mb().macroblockAddress = address;
    ReconstructMbP420Frame_Full(p.c(), 0);
  }
  EXPECT_EQ(g_log.events.size(), 2u);  // macroblocks 0 and 1 fit

  // Positions reached by steps through a skipped run are bounded as well:
  // 1 is rebuilt, 2 lies past the frame's edge and ends the call before 3.
  g_log.events.clear();
  p.mb().macroblockAddress = 0;
  ReconstructMbP420Frame_Full(p.c(), 0);
  p.mb().previousMacroblockAddress = 0;
  p.mb().macroblockAddress = 3;
  p.mb().macroblockAddressIncrement = 3;
  ReconstructMbP420Frame_Full(p.c(), 1);
  ASSERT_EQ(g_log.events.size(), 2u);
  EXPECT_EQ(g_log.events[1][1], 2);  // lumaX of macroblock 1
}

TEST(Reconstructors, AReferenceOfAnotherLayoutIsNeverPredictedFrom) {
  // A backward reference left from a sequence of another size: the
  // bidirectional macroblock 0 predicts nothing, the forward-only 1 still
  // predicts (zero vector: the co-located forward samples).
  Picture p(64, 48, 1, 3, 3);
  VideoFrame* older = nullptr;
  ASSERT_EQ(AllocVideoFrame(&older, 32, 32, 1), 0);
  p.stream->backwardReference = older;
  VideoFrame* before = p.Snapshot();
  p.mb().macroblockMotionForward = 1;
  p.mb().macroblockMotionBackward = 1;
  p.mb().macroblockAddress = 0;
  ReconstructMbB420Frame_Full(p.c(), 0);
  EXPECT_TRUE(SamePlanes(before, p.current()));

  p.mb().macroblockMotionBackward = 0;
  p.mb().previousMacroblockAddress = 0;
  p.mb().macroblockAddress = 1;
  p.mb().macroblockAddressIncrement = 1;
  ReconstructMbB420Frame_Full(p.c(), 1);
  const VideoFrame& cur = *p.current();
  const VideoFrame& fwd = *p.frames[0];
  for (int y = 0; y < 16; ++y) {
    EXPECT_EQ(std::memcmp(cur.luma.data + y * cur.luma.stride, before->luma.data + y * cur.luma.stride, 16), 0);
    EXPECT_EQ(std::memcmp(cur.luma.data + y * cur.luma.stride + 16, fwd.luma.data + y * fwd.luma.stride + 16, 16), 0);
  }
  FreeVideoFrame(before);
  FreeVideoFrame(older);
}

TEST(Reconstructors, SkippedRunOfABFieldPictureRepeatsTheLastVectors) {
  // Bottom field of a 4:2:0 B picture (no such stream in the corpus). The
  // coded macroblock 0 predicts forward with a vector; 1 and 2 are skipped
  // and must equal the forward field prediction with the same vector from
  // the same-parity field and a zero residual.
  Picture p(64, 64, 1, 2, 3);
  StartLog(p);
  p.mb().macroblockMotionForward = 1;
  p.mb().fieldMotionType = 2;  // the coded one is 16x8
  p.mb().motionVerticalFieldSelect[0][0] = 0;
  p.mb().motionCode[0][0][0] = 3;
  p.mb().motionCode[0][0][1] = -2;
  p.mb().macroblockAddress = 0;
  ReconstructMbB420Field_Full(p.c(), 0);
  const int32_t vx = p.c()->pmv[0][0][0], vy = p.c()->pmv[0][0][1];
  ASSERT_EQ(vx, 3);
  ASSERT_EQ(vy, -2);

  p.mb().previousMacroblockAddress = 0;
  p.mb().macroblockAddress = 3;
  p.mb().macroblockAddressIncrement = 3;
  p.mb().macroblockMotionForward = 0;
  p.mb().macroblockIntra = 1;  // the coded macroblock ending the run is intra
  p.mb().motionCode[0][0][0] = p.mb().motionCode[0][0][1] = 0;
  ReconstructMbB420Field_Full(p.c(), 1);

  // Events: 14 for macroblock 0, 15 for each skipped one (reported with
  // field prediction from the same parity), then 14 for the intra one.
  ASSERT_EQ(g_log.events.size(), 4u);
  EXPECT_EQ(g_log.events[1][0], 15);
  EXPECT_EQ(g_log.events[1][3], 1);
  EXPECT_EQ(g_log.events[1][4], 1);
  EXPECT_EQ(g_log.events[2][0], 15);
  EXPECT_EQ(g_log.events[3][0], 14);
  EXPECT_EQ(p.mb().fieldMotionType, 2);  // put back after the run
  EXPECT_EQ(p.mb().motionVerticalFieldSelect[0][0], 0);
  EXPECT_EQ(p.c()->residual, &p.mb().coefficients[0][0]);

  // The skipped macroblocks against a direct field prediction.
  Picture q(64, 64, 1, 2, 3);
  q.c()->residual = const_cast<int16_t*>(ZeroResidualBlock);
  q.mb().motionVerticalFieldSelect[0][0] = 1;
  for (int column : {1, 2}) {
    q.SetPosition(column, 0);
    const int32_t fine[2] = {vx & 15, vy & 7}, chromaFine[2] = {(vx / 2) & 15, (vy / 2) & 7};
    PredictLumaFieldFwd_Full(q.c(), LumaRef(q, vx >> 4, vy >> 3), LumaDst(q), fine);
    PredictChroma420FieldFwd_Full(q.c(), ChromaRef(q, (vx / 2) >> 4, (vy / 2) >> 3), ChromaDst(q), chromaFine);
  }
  const VideoFrame& a = *p.current();
  const VideoFrame& b = *q.current();
  for (int y = 1; y < 32; y += 2) {  // the bottom field's lines of macroblock row 0
    EXPECT_EQ(std::memcmp(a.luma.data + y * a.luma.stride + 16, b.luma.data + y * b.luma.stride + 16, 32), 0)
        << "luma line " << y;
  }
  for (int y = 1; y < 16; y += 2) {
    EXPECT_EQ(
        std::memcmp(a.chroma.data + y * a.chroma.stride + 16, b.chroma.data + y * b.chroma.stride + 16, 32), 0)
        << "chroma line " << y;
  }
}

TEST(Reconstructors, SkippedBAfterAnIntraMacroblockPredictsNothing) {
  Picture p(64, 32, 1, 3, 3);
  StartLog(p);
  p.mb().macroblockIntra = 1;
  p.mb().macroblockAddress = 0;
  ReconstructMbB420Frame_Full(p.c(), 0);
  VideoFrame* before = p.Snapshot();
  p.mb().previousMacroblockAddress = 0;
  p.mb().macroblockAddress = 2;
  p.mb().macroblockAddressIncrement = 2;
  ReconstructMbB420Frame_Full(p.c(), 1);
  ASSERT_EQ(g_log.events.size(), 3u);
  EXPECT_EQ(g_log.events[1][0], 15);
  for (int y = 0; y < 16; ++y) {
    const int o = y * p.current()->luma.stride + 16;
    EXPECT_EQ(std::memcmp(p.current()->luma.data + o, before->luma.data + o, 16), 0);
  }
  FreeVideoFrame(before);
}

TEST(Reconstructors, EventAndWriterOrderOfEveryMember) {
  // index, intra order, other coded order (R reconstruction, E event, W writer).
  struct Case {
    int index;
    const char* intra;
    const char* coded;
  };
  const Case cases[] = {
      {0, "REW", "REW"},  {1, "RWE", "RWE"},  {2, "REW", "REW"},  {3, "REW", "REW"},  {4, "ERW", "RWE"},
      {5, "ERW", "REW"},  {6, "REW", "REW"},  {7, "REW", "REW"},  {8, "ERW", "RWE"},  {9, "ERW", "RWE"},
      {10, "REW", "REW"}, {11, "REW", "REW"}, {12, "REW", "REW"}, {13, "REW", "REW"},
  };
  for (const Case& k : cases) {
    const int format = k.index < 2 ? 1 : 1 + (k.index - 2) / 4;
    const bool b = k.index < 2 ? k.index == 1 : ((k.index - 2) / 2) % 2 == 1;
    const bool field = k.index >= 2 && k.index % 2 == 1;
    const int streamType = k.index < 2 ? 1 : 2;
    const int writerSlot[14] = {0, 1, 0, 6, 1, 7, 2, 8, 3, 9, 4, 10, 5, 11};
    const bool writers = MbOutputWriters[writerSlot[k.index]] != nullptr;
    for (const bool intra : {true, false}) {
      SCOPED_TRACE("member " + std::to_string(k.index) + (intra ? " intra" : " coded"));
      Picture p(64, 64, format, field ? 1 : 3, b ? 3 : 2, streamType);
      ASSERT_EQ(MbReconstructorIndex(1, streamType, format, b, field), k.index);
      StartLog(p);
      p.stream->reconstructIntra = RecordIntra;
      std::vector<uint8_t> output(64 * 64 * 8, kUnwritten);
      if (writers) {
        p.c()->outputPlane[0] = output.data();
        p.c()->outputPlane[1] = output.data() + 64 * 64 * 4;
        p.c()->outputPlane[2] = output.data() + 64 * 64 * 6;
        g_log.output = &output;
      }
      VideoFrame* before = p.Snapshot();
      if (!intra) g_log.before = before;
      p.mb().macroblockIntra = intra ? 1 : 0;
      p.mb().macroblockMotionForward = 1;
      p.mb().motionCode[0][0][0] = 5;  // a vector, so the prediction changes the picture
      p.mb().macroblockAddress = 1;
      MbReconstructors[k.index](p.c(), 0);
      if (writers && g_log.order.find('W') == std::string::npos && WriterHasWritten()) g_log.order += 'W';
      std::string expected = intra ? k.intra : k.coded;
      if (!writers) expected.erase(expected.find('W'), 1);
      EXPECT_EQ(g_log.order, expected);
      FreeVideoFrame(before);
    }
  }
}

}  // namespace
}  // namespace orv
