// Macroblock output writers: every full-scale writer against the layouts'
// definition, the optimised table against its portable twin, the slot
// table, and (when the corpus is present) buffers lent during decoding
// against the frames handed out.
#include "output/mb_output_writers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/slice_context.h"
#include "engine/video_stream.h"
#include "orvvid.h"
#include "output/writer_eighth.h"
#include "output/writer_layout.h"
#include "output/writer_quarter.h"
#include "support/navigation_session.h"
#include "support/lent_output.h"
#include "support/picture_frames.h"
#include "support/test_paths.h"

namespace {

using orv::DirectOutputLayout;
using orv::OutputWriterFn;
using orv::SliceContext;

using orvtest::ConvertedLikeLayout;
using orvtest::LendingHost;
using orvtest::LendingMemoryManager;
using orvtest::PictureMask;
using orvtest::Sentinel;
constexpr auto& kModeName = orvtest::kOutputModeName;

// One picture's macroblock grid as the slice layer walks it.
struct Grid {
  int columns;     // macroblocks per row
  int frameRows;   // luma rows the macroblocks cover (32-line grid when interlaced)
};

Grid GridFor(int width, int height, bool interlaced) {
  const int rows16 = (height + 15) / 16 * 16;
  return Grid{(width + 15) / 16, interlaced ? (height + 31) / 32 * 32 : rows16};
}

// The expected buffer, written from whole-picture coordinates: what each
// byte of the layout holds, independent of how a writer walks macroblocks.
// Positions no macroblock covers keep the sentinel.
std::vector<uint8_t> ExpectedBuffer(const VideoFrame& frame, int mode, bool field, const Grid& grid,
                                    const DirectOutputLayout& layout, const std::vector<uint8_t>& sentinel) {
  using orvtest::ChromaAt;
  using orvtest::LumaAt;
  std::vector<uint8_t> out = sentinel;
  const int chroma = frame.chromaFormat;
  const int cols = grid.columns * 16;
  const int rows = std::min<int>(grid.frameRows, int(layout.rows));
  const int64_t p = layout.pitch;
  if (mode <= 1) {
    for (int y = 0; y < rows; ++y) {
      // The CbCr row of output row y.
      int cr = y;
      if (chroma == 1) cr = field ? 2 * ((y >> 1) >> 1) + (y & 1) : y >> 1;
      for (int j = 0; j < cols / 2; ++j) {
        int cb, crv;
        if (chroma != 3) {
          cb = ChromaAt(frame, 0, cr, j);
          crv = ChromaAt(frame, 1, cr, j);
        } else if (mode == 0) {
          cb = (ChromaAt(frame, 0, cr, 2 * j) + ChromaAt(frame, 0, cr, 2 * j + 1)) >> 1;
          crv = (ChromaAt(frame, 1, cr, 2 * j) + ChromaAt(frame, 1, cr, 2 * j + 1)) >> 1;
        } else {
          cb = ChromaAt(frame, 0, cr, 2 * j);
          crv = ChromaAt(frame, 1, cr, 2 * j);
        }
        uint8_t* px = &out[size_t(y * 2 * p + 4 * j)];
        const uint8_t y0 = LumaAt(frame, y, 2 * j), y1 = LumaAt(frame, y, 2 * j + 1);
        if (mode == 0) {
          px[0] = y0, px[1] = uint8_t(cb), px[2] = y1, px[3] = uint8_t(crv);
        } else {
          px[0] = uint8_t(cb), px[1] = y0, px[2] = uint8_t(crv), px[3] = y1;
        }
      }
    }
    return out;
  }
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < cols; ++x) out[size_t(y * p + x)] = LumaAt(frame, y, x);
  const int d = mode == 2 ? 2 : 4;
  const int rowStep = (chroma == 1 ? 1 : 2) * (d / 2);
  const int sampleStep = (chroma == 3 ? 2 : 1) * (d / 2);
  for (int cy = 0; cy < rows / d; ++cy) {
    // Field pictures thin within the field: output chroma row 2r + f holds
    // field chroma row r of parity f.
    const int src = field ? 2 * ((cy >> 1) * rowStep) + (cy & 1) : cy * rowStep;
    for (int cx = 0; cx < cols / d; ++cx) {
      const int64_t at = cy * (p / d) + cx;
      out[size_t(layout.planeOffset[1] + at)] = ChromaAt(frame, 0, src, cx * sampleStep);
      out[size_t(layout.planeOffset[2] + at)] = ChromaAt(frame, 1, src, cx * sampleStep);
    }
  }
  return out;
}

// A stream and a worker context set up as the dispatch sets them.
struct Harness {
  std::unique_ptr<VideoStream> stream = std::make_unique<VideoStream>();
  std::unique_ptr<SliceContext> context = std::make_unique<SliceContext>();

  void Lend(VideoFrame* frame, uint8_t* buffer, const DirectOutputLayout& layout, int fieldParity) {
    stream->currentFrame = frame;
    SliceContext& c = *context;
    c.stream = stream.get();
    c.currentLuma = frame->luma.data;
    c.currentChroma = frame->chroma.data;
    c.lumaPitch = frame->luma.stride;
    c.chromaPitch = frame->chroma.stride;
    c.fieldParity = uint8_t(fieldParity);
    for (int k = 0; k < 3; ++k) c.outputPlane[k] = layout.planeOffset[k] >= 0 ? buffer + layout.planeOffset[k] : nullptr;
  }

  // The position fields of macroblock (column, row) of the picture.
  void Place(int column, int row, int chromaFormat, bool field) {
    SliceContext& c = *context;
    c.lumaX = 2 * column;
    c.lumaY = (field ? 4 : 2) * row;
    c.chromaX = (chromaFormat == 3 ? 4 : 2) * column;
    c.chromaY = chromaFormat == 1 ? c.lumaY / 2 : c.lumaY;
  }
};

// Writes a whole picture (both fields of a field pair) through `writer`,
// visiting the macroblocks in a shuffled order: writers must not depend on
// the order in which workers finish their macroblocks.
std::vector<uint8_t> WritePicture(OutputWriterFn writer, VideoFrame* frame, bool field, const Grid& grid,
                                  const DirectOutputLayout& layout, const std::vector<uint8_t>& sentinel,
                                  uint32_t seed) {
  std::vector<uint8_t> buffer = sentinel;
  Harness h;
  const int mbRows = field ? grid.frameRows / 32 : grid.frameRows / 16;
  std::vector<std::pair<int, int>> order;  // (parity, macroblock index)
  for (int parity = 0; parity < (field ? 2 : 1); ++parity)
    for (int i = 0; i < grid.columns * mbRows; ++i) order.emplace_back(field ? parity : 2, i);
  std::shuffle(order.begin(), order.end(), std::mt19937(seed));
  for (auto [parity, i] : order) {
    h.Lend(frame, buffer.data(), layout, parity);
    h.Place(i % grid.columns, i / grid.columns, frame->chromaFormat, field);
    writer(h.context.get());
  }
  return buffer;
}

struct PictureCase {
  int width, height;
  bool interlaced;  // 32-line macroblock grid
};

// Odd sizes, a grid wider than the picture, and interlaced heights whose
// 32-line grid reaches below the lent extent (40 -> grid 64, extent 48).
const PictureCase kPictures[] = {{48, 32, false}, {37, 21, false}, {40, 40, true}, {80, 48, true}, {33, 64, true}};

TEST(MbOutputWriters, EveryFullScaleWriterMatchesTheLayoutAndStaysInTheLentExtent) {
  for (const PictureCase& pc : kPictures) {
    for (int chroma = 1; chroma <= 3; ++chroma) {
      auto frame = orvtest::MakeSyntheticFrame(pc.width, pc.height, chroma, uint32_t(pc.width * 7 + chroma));
      ASSERT_TRUE(frame);
      for (int structure : {3, 1}) {
        const bool field = structure != 3;
        if (field && !pc.interlaced) continue;  // field pictures only exist in interlaced sequences
        const Grid grid = GridFor(pc.width, pc.height, pc.interlaced);
        for (int mode = 0; mode < 4; ++mode) {
          DirectOutputLayout layout;
          ASSERT_TRUE(orv::MeasureDirectOutput(mode, pc.width, pc.height, &layout));
          const auto sentinel = Sentinel(size_t(layout.extent) + 96, uint32_t(mode * 31 + chroma));
          const auto expected = ExpectedBuffer(*frame, mode, field, grid, layout, sentinel);
          const int layoutIndex = chroma - 1 + (field ? 3 : 0);
          for (int b = 0; b < 2; ++b) {
            for (const auto* table : {&orv::MbOutputWriters, &orv::MbOutputWritersPortable}) {
              const OutputWriterFn writer = (*table)[orv::MbOutputWriterSlot(mode, 0, layoutIndex, b)];
              ASSERT_NE(writer, nullptr);
              const auto got = WritePicture(writer, frame.get(), field, grid, layout, sentinel, uint32_t(b + 5));
              SCOPED_TRACE(testing::Message() << pc.width << "x" << pc.height << " chroma " << chroma << " "
                                              << (field ? "field " : "frame ") << kModeName[mode] << " b " << b
                                              << (table == &orv::MbOutputWriters ? " optimised" : " portable"));
              ASSERT_EQ(got.size(), expected.size());
              size_t firstDiff = 0;
              while (firstDiff < got.size() && got[firstDiff] == expected[firstDiff]) ++firstDiff;
              EXPECT_EQ(firstDiff, got.size()) << "first differing byte " << firstDiff << " of extent "
                                               << layout.extent;
            }
          }
        }
      }
    }
  }
}

// Twin test: the optimised writers and their portable twins on random
// frames, random positions and both parities give identical bytes.
TEST(MbOutputWriters, OptimisedWritersEqualPortableTwins) {
  std::mt19937 rng(12345);
  for (int round = 0; round < 40; ++round) {
    const int w = 16 + int(rng() % 200), h = 32 + int(rng() % 120);
    const int chroma = 1 + int(rng() % 3);
    auto frame = orvtest::MakeSyntheticFrame(w, h, chroma, rng());
    // Random bytes everywhere, so every byte value meets every kernel.
    for (VideoPlane* p : {&frame->luma, &frame->chroma})
      for (int i = 0; i < p->size; ++i) p->data[i] = uint8_t(rng());
    const Grid grid = GridFor(w, h, true);
    for (int mode = 0; mode < 4; ++mode)
      for (int layoutIndex = chroma - 1; layoutIndex < 6; layoutIndex += 3) {
      const int slotIndex = orv::MbOutputWriterSlot(mode, 0, layoutIndex, int(rng() & 1));
      const bool field = layoutIndex >= 3;
      DirectOutputLayout layout;
      ASSERT_TRUE(orv::MeasureDirectOutput(mode, w, h, &layout));
      std::vector<uint8_t> a(size_t(layout.extent)), b(size_t(layout.extent));
      Harness ha, hb;
      for (int k = 0; k < 8; ++k) {
        const int column = int(rng() % uint32_t(grid.columns));
        const int row = int(rng() % uint32_t(field ? grid.frameRows / 32 : grid.frameRows / 16));
        const int parity = field ? int(rng() & 1) : 2;
        ha.Lend(frame.get(), a.data(), layout, parity);
        hb.Lend(frame.get(), b.data(), layout, parity);
        ha.Place(column, row, chroma, field);
        hb.Place(column, row, chroma, field);
        orv::MbOutputWriters[slotIndex](ha.context.get());
        orv::MbOutputWritersPortable[slotIndex](hb.context.get());
      }
      ASSERT_EQ(a, b) << "slot " << slotIndex << " " << w << "x" << h;
    }
  }
}

// The worked examples: exact areas and offsets of one macroblock, and the
// 4:4:4 pair rule of the two packed formats.
TEST(MbOutputWriters, SingleMacroblockTouchesOnlyItsArea) {
  auto frame = orvtest::MakeSyntheticFrame(720, 480, 1, 3);
  DirectOutputLayout layout;
  ASSERT_TRUE(orv::MeasureDirectOutput(orv::DirectOutputYv12, 720, 480, &layout));
  EXPECT_EQ(layout.lumaBytes, 736 * 480);
  EXPECT_EQ(layout.planeOffset[2], 353280);  // Cr
  EXPECT_EQ(layout.planeOffset[1], 441600);  // Cb
  EXPECT_EQ(layout.extent, 353280 + 176640);
  const auto sentinel = Sentinel(size_t(layout.extent) + 64, 9);
  std::vector<uint8_t> buffer = sentinel, expected = sentinel;
  Harness h;
  h.Lend(frame.get(), buffer.data(), layout, 2);
  h.Place(1, 1, 1, false);  // lumaX 2, lumaY 2
  orv::WriteMbYv12Frame420_Full(h.context.get());
  // Luma rows 16..31, columns 16..31; Cr rows 8..15, columns 8..15 at S,
  // the same Cb area at S + S/4; nothing else.
  for (int y = 16; y < 32; ++y)
    for (int x = 16; x < 32; ++x) expected[size_t(y * 736 + x)] = orvtest::LumaAt(*frame, y, x);
  for (int y = 8; y < 16; ++y)
    for (int x = 8; x < 16; ++x) {
      expected[size_t(353280 + y * 368 + x)] = orvtest::ChromaAt(*frame, 1, y, x);
      expected[size_t(441600 + y * 368 + x)] = orvtest::ChromaAt(*frame, 0, y, x);
    }
  EXPECT_TRUE(buffer == expected);

  auto f444 = orvtest::MakeSyntheticFrame(16, 16, 3, 4);
  f444->chroma.data[0] = 10, f444->chroma.data[2] = 13;  // Cb of pixels 0 and 1
  f444->chroma.data[1] = 200, f444->chroma.data[3] = 201;
  for (int mode : {0, 1}) {
    ASSERT_TRUE(orv::MeasureDirectOutput(mode, 16, 16, &layout));
    std::vector<uint8_t> out(size_t(layout.extent));
    h.Lend(f444.get(), out.data(), layout, 2);
    h.Place(0, 0, 3, false);
    orv::MbOutputWriters[orv::MbOutputWriterSlot(mode, 0, 2, 0)](h.context.get());
    EXPECT_EQ(out[mode == 0 ? 1 : 0], mode == 0 ? 11 : 10) << kModeName[mode];
    EXPECT_EQ(out[mode == 0 ? 3 : 2], 200) << kModeName[mode];
  }
}

TEST(MbOutputWriters, SlotTable) {
  // Every slot holds the writer named for its mode, scale and layout, both of
  // a pair the same one (the eighth scale's UYVY 4:4:4 slots the 4:2:2
  // writers, which take the first chroma pair); the portable twin table
  // fills every slot too.
  const OutputWriterFn named[4][4][6] = {  // [scale][mode][layout]
      {
        {orv::WriteMbYuy2Frame420_Full, orv::WriteMbYuy2Frame422_Full, orv::WriteMbYuy2Frame444_Full,
         orv::WriteMbYuy2Field420_Full, orv::WriteMbYuy2Field422_Full, orv::WriteMbYuy2Field444_Full},
        {orv::WriteMbUyvyFrame420_Full, orv::WriteMbUyvyFrame422_Full, orv::WriteMbUyvyFrame444_Full,
         orv::WriteMbUyvyField420_Full, orv::WriteMbUyvyField422_Full, orv::WriteMbUyvyField444_Full},
        {orv::WriteMbYv12Frame420_Full, orv::WriteMbYv12Frame422_Full, orv::WriteMbYv12Frame444_Full,
         orv::WriteMbYv12Field420_Full, orv::WriteMbYv12Field422_Full, orv::WriteMbYv12Field444_Full},
        {orv::WriteMbYvu9Frame420_Full, orv::WriteMbYvu9Frame422_Full, orv::WriteMbYvu9Frame444_Full,
         orv::WriteMbYvu9Field420_Full, orv::WriteMbYvu9Field422_Full, orv::WriteMbYvu9Field444_Full}},
      {
        {orv::WriteMbYuy2Frame420_Half, orv::WriteMbYuy2Frame422_Half, orv::WriteMbYuy2Frame444_Half,
         orv::WriteMbYuy2Field420_Half, orv::WriteMbYuy2Field422_Half, orv::WriteMbYuy2Field444_Half},
        {orv::WriteMbUyvyFrame420_Half, orv::WriteMbUyvyFrame422_Half, orv::WriteMbUyvyFrame444_Half,
         orv::WriteMbUyvyField420_Half, orv::WriteMbUyvyField422_Half, orv::WriteMbUyvyField444_Half},
        {orv::WriteMbYv12Frame420_Half, orv::WriteMbYv12Frame422_Half, orv::WriteMbYv12Frame444_Half,
         orv::WriteMbYv12Field420_Half, orv::WriteMbYv12Field422_Half, orv::WriteMbYv12Field444_Half},
        {orv::WriteMbYvu9Frame420_Half, orv::WriteMbYvu9Frame422_Half, orv::WriteMbYvu9Frame444_Half,
         orv::WriteMbYvu9Field420_Half, orv::WriteMbYvu9Field422_Half, orv::WriteMbYvu9Field444_Half}},
      {
        {orv::WriteMbYuy2Frame420_Quarter, orv::WriteMbYuy2Frame422_Quarter, orv::WriteMbYuy2Frame444_Quarter,
         orv::WriteMbYuy2Field420_Quarter, orv::WriteMbYuy2Field422_Quarter, orv::WriteMbYuy2Field444_Quarter},
        {orv::WriteMbUyvyFrame420_Quarter, orv::WriteMbUyvyFrame422_Quarter, orv::WriteMbUyvyFrame444_Quarter,
         orv::WriteMbUyvyField420_Quarter, orv::WriteMbUyvyField422_Quarter, orv::WriteMbUyvyField444_Quarter},
        {orv::WriteMbYv12Frame420_Quarter, orv::WriteMbYv12Frame422_Quarter, orv::WriteMbYv12Frame444_Quarter,
         orv::WriteMbYv12Field420_Quarter, orv::WriteMbYv12Field422_Quarter, orv::WriteMbYv12Field444_Quarter},
        {orv::WriteMbYvu9Frame420_Quarter, orv::WriteMbYvu9Frame422_Quarter, orv::WriteMbYvu9Frame444_Quarter,
         orv::WriteMbYvu9Field420_Quarter, orv::WriteMbYvu9Field422_Quarter, orv::WriteMbYvu9Field444_Quarter}},
      {
        {orv::WriteMbYuy2Frame420_Eighth, orv::WriteMbYuy2Frame422_Eighth, orv::WriteMbYuy2Frame444_Eighth,
         orv::WriteMbYuy2Field420_Eighth, orv::WriteMbYuy2Field422_Eighth, orv::WriteMbYuy2Field444_Eighth},
        {orv::WriteMbUyvyFrame420_Eighth, orv::WriteMbUyvyFrame422_Eighth, orv::WriteMbUyvyFrame422_Eighth,
         orv::WriteMbUyvyField420_Eighth, orv::WriteMbUyvyField422_Eighth, orv::WriteMbUyvyField422_Eighth},
        {orv::WriteMbYv12Frame420_Eighth, orv::WriteMbYv12Frame422_Eighth, orv::WriteMbYv12Frame444_Eighth,
         orv::WriteMbYv12Field420_Eighth, orv::WriteMbYv12Field422_Eighth, orv::WriteMbYv12Field444_Eighth},
        {orv::WriteMbYvu9Frame420_Eighth, orv::WriteMbYvu9Frame422_Eighth, orv::WriteMbYvu9Frame444_Eighth,
         orv::WriteMbYvu9Field420_Eighth, orv::WriteMbYvu9Field422_Eighth, orv::WriteMbYvu9Field444_Eighth}}};
  for (int mode = 0; mode < 4; ++mode)
    for (int scale = 0; scale < 4; ++scale)
      for (int layout = 0; layout < 6; ++layout)
        for (int b = 0; b < 2; ++b) {
          const int slot = orv::MbOutputWriterSlot(mode, scale, layout, b);
          EXPECT_EQ(orv::MbOutputWriters[slot], named[scale][mode][layout]) << slot;
          EXPECT_NE(orv::MbOutputWritersPortable[slot], nullptr) << slot;
        }
  EXPECT_EQ(orv::MbOutputWriterSlot(1, 0, 5, 1), 48 + 11);

  struct Choice {
    int mode, reduce, chroma, structure, type;
    OutputWriterFn expected;
  };
  const Choice choices[] = {
      {0, 1, 1, 3, 1, orv::WriteMbYuy2Frame420_Full}, {2, 1, 2, 2, 3, orv::WriteMbYv12Field422_Full},
      {3, 1, 3, 1, 2, orv::WriteMbYvu9Field444_Full}, {1, 1, 3, 3, 3, orv::WriteMbUyvyFrame444_Full},
      {4, 1, 1, 3, 1, nullptr},  {-1, 1, 1, 3, 1, nullptr}, {0, 3, 1, 3, 1, nullptr},  // reduce not 1/2/4/8
      {0, 1, 0, 3, 1, nullptr},  {0, 1, 4, 3, 1, nullptr},  {0, 1, 1, 0, 1, nullptr},  // reserved header values
      {0, 1, 1, 4, 1, nullptr},  {0, 2, 1, 3, 1, orv::WriteMbYuy2Frame420_Half},
      {2, 2, 2, 1, 3, orv::WriteMbYv12Field422_Half},
  };
  for (const Choice& c : choices)
    EXPECT_EQ(orv::SelectMbOutputWriter(c.mode, c.reduce, c.chroma, c.structure, c.type), c.expected)
        << c.mode << " " << c.reduce << " " << c.chroma << " " << c.structure;
}

// --- Buffers lent while decoding ------------------------------------------

// The lending host's guard: sentinel bytes after each lent extent.
constexpr size_t kGuard = 256;

struct HandedOut {
  int decodeNumber;
  std::vector<uint8_t> expected;  // what the lent buffer must hold (picture area only)
  std::vector<uint8_t> mask;      // 1 where the comparison applies
};

struct DecodeRun {
  std::map<int, std::vector<uint8_t>> filled;
  std::vector<HandedOut> handed;
  int lent = 0, unlent = 0;
};

// Decodes the whole stream with buffers lent for every picture.
// `sameSamplingAsConversion` says whether the frame converted to the layout
// must equal what the writers put there; otherwise the lent buffer is held
// against the layout's own definition applied to the handed-out frame.
DecodeRun DecodeLending(const std::string& path, int mode, int threads, bool fieldPictures, bool sameSampling) {
  DecodeRun run;
  LendingHost host(mode, kGuard);
  orvtest::StreamSession session(path);
  EXPECT_TRUE(session.ok()) << path;
  VideoStream* const stream = session.stream();
  if (stream == nullptr) return run;
  host.stream = stream;
  EXPECT_EQ(orvSetVideoSP_Threads(stream, threads), 0);
  EXPECT_EQ(orvSetVideoConversionType(stream, orvtest::kOutputFourCC[mode]), 0);
  EXPECT_EQ(orvSetMemoryManager(stream, LendingMemoryManager, LendingHost::kSlots), 0);
  VideoFrame* frame = nullptr;
  while (orvGetNextVideoFrame(stream, &frame) == 0 && frame != nullptr) {
    const auto it = host.layouts.find(frame->decodeNumber);
    if (it == host.layouts.end()) continue;
    const DirectOutputLayout& layout = it->second;
    HandedOut h{frame->decodeNumber, {}, PictureMask(*frame, mode, layout)};
    if (sameSampling) {
      h.expected = ConvertedLikeLayout(frame, mode, layout);
    } else {
      const Grid grid = GridFor(frame->luma.width, frame->luma.height, true);
      h.expected = ExpectedBuffer(*frame, mode, fieldPictures, grid, layout, std::vector<uint8_t>(size_t(layout.extent)));
    }
    run.handed.push_back(std::move(h));
  }
  session.Close();
  run.filled = std::move(host.filled);
  run.lent = host.lentPictures;
  run.unlent = host.unlent;
  return run;
}

struct LendCase {
  const char* stream;
  bool fieldPictures;
  int chromaFormat;
  bool progressiveFrames;
};

// Where the writers sample chroma differently from conversion (so the lent
// buffer is checked against the layout's definition instead):
//   - 4:4:4 into YUY2: the writers average the two samples of a pixel pair,
//     conversion takes the first;
//   - 4:2:0 into YUY2/UYVY from interlaced frame pictures: the writers take
//     chroma row y / 2, conversion of a frame that is not progressive takes
//     the chroma rows of each line's own field;
//   - planar output from field pictures where the thinning skips rows
//     (4:2:2/4:4:4 YV12, every YVU9): the writers thin within each field,
//     conversion thins the frame's rows.
bool SameSampling(const LendCase& c, int mode) {
  if (c.chromaFormat == 3 && mode == 0) return false;
  if (mode <= 1) return !(c.chromaFormat == 1 && !c.progressiveFrames && !c.fieldPictures);
  if (!c.fieldPictures) return true;
  return mode == 2 && c.chromaFormat == 1;
}

TEST(MbOutputWritersDecoding, LentBuffersEqualTheHandedOutFrames) {
  const std::string dir = orvtest::CorpusDir();
  if (dir.empty()) GTEST_SKIP() << "corpus not present";
  const LendCase cases[] = {
      {"m1_176x120.m1v", false, 1, true},    {"m2_422_prog.m2v", false, 2, true},
      {"m2_il_sif240.m2v", false, 1, false},  // 240 lines: its 32-line grid reaches past the lent extent
      {"r2_444_frame.m2v", false, 3, false},  {"r2_conceal_field.m2v", true, 1, false},
      {"r2_422_field.m2v", true, 2, false},   {"r2_444_field.m2v", true, 3, false},
  };
  for (const LendCase& c : cases) {
    const std::string path = dir + "/streams/" + c.stream;
    for (int mode = 0; mode < 4; ++mode) {
      SCOPED_TRACE(testing::Message() << c.stream << " " << kModeName[mode]);
      const bool same = SameSampling(c, mode);
      const DecodeRun one = DecodeLending(path, mode, 1, c.fieldPictures, same);
      ASSERT_GT(one.lent, 0);
      ASSERT_FALSE(one.handed.empty());
      for (const HandedOut& h : one.handed) {
        const auto it = one.filled.find(h.decodeNumber);
        ASSERT_NE(it, one.filled.end()) << "picture " << h.decodeNumber;
        const std::vector<uint8_t>& lent = it->second;
        ASSERT_EQ(lent.size(), h.mask.size() + kGuard);
        size_t mismatches = 0, first = 0;
        for (size_t i = 0; i < h.mask.size(); ++i)
          if (h.mask[i] && lent[i] != h.expected[i] && mismatches++ == 0) first = i;
        EXPECT_EQ(mismatches, 0u) << "picture " << h.decodeNumber << ", first at byte " << first;
        // Nothing past the extent is written.
        const auto sentinel = Sentinel(lent.size(), uint32_t(h.decodeNumber));
        EXPECT_TRUE(std::equal(lent.begin() + ptrdiff_t(h.mask.size()), lent.end(),
                               sentinel.begin() + ptrdiff_t(h.mask.size())))
            << "guard bytes after the extent changed, picture " << h.decodeNumber;
      }
      // Eight workers write the same bytes.
      const DecodeRun eight = DecodeLending(path, mode, 8, c.fieldPictures, same);
      EXPECT_TRUE(one.filled == eight.filled);
    }
  }
}

}  // namespace
