// The direct frame-picture path of every scale against that
// scale's general path (handler state, bounded vectors, byte offsets, entry
// points, wrappers with their footprint test), which the scales' motion
// tests hold to the sample formulas. One table over the scales: for random
// macroblock places, motion types, field selects and vectors (most inside
// the references, some near or past an edge, some far outside), in every
// chroma format the scale takes directly and with every kernel table it can
// run, whenever the direct path takes a macroblock it must write exactly the
// bytes (and leave exactly the residual) the general path does, and whenever
// it declines it must not have written anything. Under ASan the planes are
// exactly their size, so a read outside them fails the test.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/slice_context.h"
#include "engine/video_stream.h"
#include "recon/eighth/eighth_scale_calls.h"
#include "recon/eighth/mc_frame_direct.h"
#include "recon/eighth/predict_handlers.h"
#include "recon/full/full_scale_calls.h"
#include "recon/full/mc_frame_direct.h"
#include "recon/full/mc_kernels.h"
#include "recon/full/predict_handlers.h"
#include "recon/half/half_scale_calls.h"
#include "recon/half/mc_frame_direct.h"
#include "recon/half/mc_kernels.h"
#include "recon/half/predict_handlers.h"
#include "recon/predict_family.h"
#include "recon/quarter/mc_frame_direct.h"
#include "recon/quarter/predict_handlers.h"
#include "recon/quarter/quarter_scale_calls.h"
#include "support/worker_context.h"

namespace {

using namespace orv;
using Handler = void (*)(SliceContext*);

// --- The scales -----------------------------------------------------------------
// Each names its direct path, its general handlers' table, the named
// handlers by chroma format (P, B forward, backward, bidirectional), the
// formats the direct path takes and the kernel tables it can be run with.

struct Full {
  static constexpr int kReduce = 1;
  static constexpr const family::ScaleCalls& kCalls = family::kFullScaleCalls;
  static constexpr bool Takes(int) { return true; }
  template <int Format, int Dir>
  static bool Direct(SliceContext* c) {
    return mcdirect::PredictFrameDirect<Format, Dir>(c);
  }
  static constexpr Handler kNamed[3][4] = {
      {PredictMbP420Frame_Full, PredictMbB420FrameFwd_Full, PredictMbB420FrameBwd_Full, PredictMbB420FrameBidir_Full},
      {PredictMbP422Frame_Full, PredictMbB422FrameFwd_Full, PredictMbB422FrameBwd_Full, PredictMbB422FrameBidir_Full},
      {PredictMbP444Frame_Full, PredictMbB444FrameFwd_Full, PredictMbB444FrameBwd_Full,
       PredictMbB444FrameBidir_Full}};
  // Choice i of the kernel tables (false: not on this machine); -1 restores.
  static constexpr int kKernelChoices = 3;
  static bool ChooseKernels(int i) {
    const McKernelTable* t[] = {&McKernelsPortable(), &McKernelsSse2(), McKernelsAvx2()};
    if (i >= 0 && t[i] == nullptr) return false;
    OverrideMcKernels(i < 0 ? nullptr : t[i]);
    return true;
  }
};

struct Half {
  static constexpr int kReduce = 2;
  static constexpr const family::ScaleCalls& kCalls = family::kHalfScaleCalls;
  static constexpr bool Takes(int format) { return format == 1; }
  template <int Format, int Dir>
  static bool Direct(SliceContext* c) {
    return halfdirect::PredictFrameDirect<Format, Dir>(c);
  }
  static constexpr Handler kNamed[3][4] = {
      {PredictMbP420Frame_Half, PredictMbB420FrameFwd_Half, PredictMbB420FrameBwd_Half, PredictMbB420FrameBidir_Half},
      {PredictMbP422Frame_Half, PredictMbB422FrameFwd_Half, PredictMbB422FrameBwd_Half, PredictMbB422FrameBidir_Half},
      {PredictMbP444Frame_Half, PredictMbB444FrameFwd_Half, PredictMbB444FrameBwd_Half,
       PredictMbB444FrameBidir_Half}};
  static constexpr int kKernelChoices = 2;
  static bool ChooseKernels(int i) {
    const HalfMcKernelTable* t[] = {&HalfMcKernelsPortable(), &HalfMcKernelsSse2()};
    OverrideHalfMcKernels(i < 0 ? nullptr : t[i]);
    return true;
  }
};

struct Quarter {
  static constexpr int kReduce = 4;
  static constexpr const family::ScaleCalls& kCalls = family::kQuarterScaleCalls;
  static constexpr bool Takes(int) { return true; }
  template <int Format, int Dir>
  static bool Direct(SliceContext* c) {
    return qdirect::PredictFrameDirect<Format, Dir>(c);
  }
  static constexpr Handler kNamed[3][4] = {
      {PredictMbP420Frame_Quarter, PredictMbB420FrameFwd_Quarter, PredictMbB420FrameBwd_Quarter,
       PredictMbB420FrameBidir_Quarter},
      {PredictMbP422Frame_Quarter, PredictMbB422FrameFwd_Quarter, PredictMbB422FrameBwd_Quarter,
       PredictMbB422FrameBidir_Quarter},
      {PredictMbP444Frame_Quarter, PredictMbB444FrameFwd_Quarter, PredictMbB444FrameBwd_Quarter,
       PredictMbB444FrameBidir_Quarter}};
  // One kernel set, chosen at compile time.
  static constexpr int kKernelChoices = 1;
  static bool ChooseKernels(int) { return true; }
};

struct Eighth {
  static constexpr int kReduce = 8;
  static constexpr const family::ScaleCalls& kCalls = family::kEighthScaleCalls;
  static constexpr bool Takes(int) { return true; }
  template <int Format, int Dir>
  static bool Direct(SliceContext* c) {
    return edirect::PredictFrameDirect<Format, Dir>(c);
  }
  static constexpr Handler kNamed[3][4] = {
      {PredictMbP420Frame_Eighth, PredictMbB420FrameFwd_Eighth, PredictMbB420FrameBwd_Eighth,
       PredictMbB420FrameBidir_Eighth},
      {PredictMbP422Frame_Eighth, PredictMbB422FrameFwd_Eighth, PredictMbB422FrameBwd_Eighth,
       PredictMbB422FrameBidir_Eighth},
      {PredictMbP444Frame_Eighth, PredictMbB444FrameFwd_Eighth, PredictMbB444FrameBwd_Eighth,
       PredictMbB444FrameBidir_Eighth}};
  static constexpr int kKernelChoices = 1;
  static bool ChooseKernels(int) { return true; }
};

// --- Pictures and macroblocks -------------------------------------------------------

// The reduced picture of a 96 x 64 stream, planes laid out as the frame
// allocator lays them out (chroma as interleaved CbCr pairs).
struct Picture {
  std::unique_ptr<VideoFrame> frame = std::make_unique<VideoFrame>();
  std::vector<uint8_t> luma, chroma;
  Picture(int format, int reduce, std::mt19937& rng) {
    const int width = 96 / reduce, height = 64 / reduce;
    const int cStride = format == 3 ? 2 * width : width;
    const int cRows = format == 1 ? height / 2 : height;
    luma.resize(static_cast<size_t>(width) * height);
    chroma.resize(static_cast<size_t>(cStride) * cRows);
    // Extremes (one in eight) as well as random values, so sums and
    // roundings reach their ends.
    const auto sample = [&rng] {
      const uint32_t r = rng();
      return static_cast<uint8_t>((r & 7) == 0 ? 255 * ((r >> 3) & 1) : r >> 24);
    };
    for (auto& v : luma) v = sample();
    for (auto& v : chroma) v = sample();
    frame->chromaFormat = format;
    frame->luma = VideoPlane{width, height, width, width * height, luma.data()};
    frame->chroma = VideoPlane{cStride, cRows, cStride, cStride * cRows, chroma.data()};
  }
};

struct McSetup {
  std::mt19937 rng;
  Picture fwd, bwd, cur;
  std::unique_ptr<VideoStream> stream = std::make_unique<VideoStream>();
  std::unique_ptr<SliceContext> ctx = orvtest::MakeWorkerContext();
  alignas(32) int16_t residual[12 * 64];

  McSetup(int format, int reduce, unsigned seed)
      : rng(seed), fwd(format, reduce, rng), bwd(format, reduce, rng), cur(format, reduce, rng) {
    stream->forwardReference = fwd.frame.get();
    stream->backwardReference = bwd.frame.get();
    stream->currentFrame = cur.frame.get();
    stream->pictureStructure = 3;
    ctx->stream = stream.get();
    ctx->residual = residual;
    ctx->fieldParity = 2;
    std::uniform_int_distribution<int> res(-300, 300), pick(0, 15);
    for (auto& v : residual) {
      const int p = pick(rng);
      v = static_cast<int16_t>(p == 0 ? -512 : (p == 1 ? 511 : res(rng)));
    }
  }

  // A random macroblock: place, motion type, selects, vectors, full_pel flags.
  void Randomise(int format, bool p) {
    stream->pictureCodingType = p ? 2 : 3;
    std::uniform_int_distribution<int> mbx(0, 96 / 16 - 1), mby(0, 64 / 16 - 1);
    std::uniform_int_distribution<int> bit(0, 1), kind(0, 9), small(-40, 40), large(-400, 400);
    const int x = mbx(rng), y = mby(rng);
    ctx->lumaX = 2 * x;
    ctx->lumaY = 2 * y;
    ctx->chromaX = format == 3 ? 4 * x : 2 * x;
    ctx->chromaY = format == 1 ? y : 2 * y;
    ctx->macroblock.frameMotionType = static_cast<uint8_t>(kind(rng) == 0 ? 3 : 1 + bit(rng));
    for (auto& r : ctx->macroblock.motionVerticalFieldSelect)
      for (auto& s : r) s = static_cast<uint8_t>(bit(rng));
    for (auto& r : ctx->pmv)
      for (auto& s : r)
        for (auto& t : s) t = kind(rng) == 0 ? large(rng) : small(rng);
    stream->fullPelForwardVector = kind(rng) == 0;
    stream->fullPelBackwardVector = kind(rng) == 0;
  }
};

void ExpectSame(const McSetup& a, const McSetup& b, const std::string& where) {
  ASSERT_EQ(a.cur.luma, b.cur.luma) << where;
  ASSERT_EQ(a.cur.chroma, b.cur.chroma) << where;
  ASSERT_EQ(0, std::memcmp(a.residual, b.residual, sizeof a.residual)) << where;
}

// --- The direct path against the general one -------------------------------------------

template <class S, int Format, int Dir, bool P>
void CheckAgainstGeneralPath(unsigned seed) {
  constexpr int kIterations = 250;
  int taken = 0, declined = 0;
  for (int iter = 0; iter < kIterations; ++iter) {
    McSetup a(Format, S::kReduce, seed + iter), b(Format, S::kReduce, seed + iter);
    a.Randomise(Format, P);
    b.Randomise(Format, P);
    const std::vector<uint8_t> lumaBefore = a.cur.luma, chromaBefore = a.cur.chroma;
    const std::string where = "format " + std::to_string(Format) + " dir " + std::to_string(Dir) + (P ? " P" : " B") +
                              " iteration " + std::to_string(iter);
    if (S::template Direct<Format, Dir>(a.ctx.get())) {
      ++taken;
      if constexpr (P) {
        family::PredictPFrame<S::kCalls, Format>(b.ctx.get());
      } else {
        family::PredictBFrame<S::kCalls, Format, Dir>(b.ctx.get());
      }
      ExpectSame(a, b, where);
    } else {
      ++declined;
      ASSERT_EQ(a.cur.luma, lumaBefore) << where;
      ASSERT_EQ(a.cur.chroma, chromaBefore) << where;
    }
  }
  // Both outcomes must have been exercised for the test to mean anything.
  EXPECT_GT(taken, kIterations / 12) << "format " << Format << " dir " << Dir;
  EXPECT_GT(declined, kIterations / 25) << "format " << Format << " dir " << Dir;
}

template <class S, int Format>
void CheckFormat(unsigned seed) {
  if constexpr (S::Takes(Format)) {
    CheckAgainstGeneralPath<S, Format, family::kFwd, true>(seed);
    CheckAgainstGeneralPath<S, Format, family::kFwd, false>(seed + 1000);
    CheckAgainstGeneralPath<S, Format, family::kBwd, false>(seed + 2000);
    CheckAgainstGeneralPath<S, Format, family::kBidir, false>(seed + 3000);
  }
}

template <class S>
void CheckScale() {
  for (int k = 0; k < S::kKernelChoices; ++k) {
    if (!S::ChooseKernels(k)) continue;
    SCOPED_TRACE("kernel table " + std::to_string(k));
    CheckFormat<S, 1>(10);
    CheckFormat<S, 2>(20000);
    CheckFormat<S, 3>(40000);
  }
  S::ChooseKernels(-1);
}

// The named handlers try the direct path and fall back to the general one,
// so they agree with the general path on every macroblock, in every format.
template <class S, int Format>
void CheckHandlersOfFormat(unsigned seed) {
  const Handler general[4] = {family::PredictPFrame<S::kCalls, Format>,
                              family::PredictBFrame<S::kCalls, Format, family::kFwd>,
                              family::PredictBFrame<S::kCalls, Format, family::kBwd>,
                              family::PredictBFrame<S::kCalls, Format, family::kBidir>};
  for (int iter = 0; iter < 200; ++iter) {
    const int kind = iter % 4;
    McSetup a(Format, S::kReduce, seed + iter), b(Format, S::kReduce, seed + iter);
    a.Randomise(Format, kind == 0);
    b.Randomise(Format, kind == 0);
    S::kNamed[Format - 1][kind](a.ctx.get());
    general[kind](b.ctx.get());
    ExpectSame(a, b, "format " + std::to_string(Format) + " handler " + std::to_string(kind) + " iteration " +
                         std::to_string(iter));
  }
}

template <class S>
void CheckHandlers() {
  CheckHandlersOfFormat<S, 1>(900);
  CheckHandlersOfFormat<S, 2>(1900);
  CheckHandlersOfFormat<S, 3>(2900);
}

struct ScaleRow {
  const char* name;
  void (*direct)();
  void (*handlers)();
};
constexpr ScaleRow kScales[] = {
    {"full", CheckScale<Full>, CheckHandlers<Full>},
    {"half", CheckScale<Half>, CheckHandlers<Half>},
    {"quarter", CheckScale<Quarter>, CheckHandlers<Quarter>},
    {"eighth", CheckScale<Eighth>, CheckHandlers<Eighth>},
};

TEST(McFrameDirect, GivesTheGeneralPathsBytesOrDeclinesUntouched) {
  for (const ScaleRow& row : kScales) {
    SCOPED_TRACE(row.name);
    row.direct();
  }
}

TEST(McFrameDirect, HandlersAgreeWithTheGeneralPath) {
  for (const ScaleRow& row : kScales) {
    SCOPED_TRACE(row.name);
    row.handlers();
  }
}

}  // namespace
