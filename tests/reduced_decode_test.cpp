// Decoding at reduce coefficients 4 and 8.
//
//   - Every corpus stream, both scales: 1 and 8 worker threads give
//     byte-identical frames (at the eighth scale both fields of a field pair
//     are rebuilt onto the same rows, which makes this the test of the second
//     field's reads of the first).
//   - Streams that cover the features, both scales, against the reference
//     decoder: its frames averaged down by 4 or 8 (as each scale samples the
//     picture) and compared with ours by PSNR.
//     The reduced transforms and predictions are approximations, so this is
//     a loose check: a sound reduced decode stays well above the floor, a
//     wrong prediction, vector split or block placement falls far below it.
//   - Buffers lent while decoding at both scales hold what conversion makes
//     of the handed-out frames where the writers sample alike, and the
//     layout's own definition elsewhere; 1 and 8 threads fill them alike.
//   - The writers' shared eighth-scale YVU9 sample, and the MPEG-1 full-pel
//     vector rule of the reduced handlers, on synthetic pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "engine/slice_context.h"
#include "engine/video_stream.h"
#include "file_source/file_source.h"
#include "frame/video_frame.h"
#include "orvvid.h"
#include "output/mb_output_writers.h"
#include "output/writer_eighth.h"
#include "output/writer_layout.h"
#include "output/writer_quarter.h"
#include "recon/eighth/eighth_mc.h"
#include "recon/eighth/predict_handlers.h"
#include "recon/half/chroma_mc.h"
#include "recon/half/luma_mc.h"
#include "recon/half/predict_handlers.h"
#include "recon/full/predict_handlers.h"
#include "recon/mb_reconstructors.h"
#include "recon/quarter/predict_handlers.h"
#include "support/decode_run.h"
#include "support/lent_output.h"
#include "support/navigation_session.h"
#include "support/picture_frames.h"
#include "support/reference.h"
#include "support/test_paths.h"
#include "support/worker_context.h"

namespace {

using orvtest::YuvFrames;

using orvtest::Basename;

orvtest::DecodeResult DecodeReduced(const std::string& path, int reduce, int threads) {
  orvtest::DecodeSettings settings;
  settings.reduce = reduce;
  settings.threads = threads;
  settings.keepPixels = true;
  return orvtest::DecodeFile(path, settings);
}

class ReducedDecode : public ::testing::TestWithParam<std::string> {};

// --- Thread count -------------------------------------------------------------------

TEST_P(ReducedDecode, OneAndEightThreadsGiveTheSamePictures) {
  const std::string path = GetParam();
  for (int reduce : {4, 8}) {
    SCOPED_TRACE(testing::Message() << Basename(path) << " reduce " << reduce);
    const orvtest::DecodeResult one = DecodeReduced(path, reduce, 1);
    ASSERT_EQ(one.setupResult, 0);
    ASSERT_EQ(one.finalResult, ErrNoFrame);
    ASSERT_FALSE(one.frames.empty());
    const orvtest::DecodeResult eight = DecodeReduced(path, reduce, 8);
    ASSERT_EQ(eight.finalResult, ErrNoFrame);
    ASSERT_EQ(eight.frames.size(), one.frames.size());
    for (size_t i = 0; i < one.frames.size(); ++i)
      ASSERT_TRUE(eight.frames[i].planar == one.frames[i].planar) << "frame " << i << " differs";
  }
}

// --- Against the reference decoder --------------------------------------------------------

// The reduced predictions work on the reduced references, so their error
// grows along a chain of predicted pictures: the corpus streams stay at 21 to
// 30 dB at their worst frame, the lowest 18.9 dB (eighth scale, the last of
// 15 P pictures in a row with field prediction and dual-prime). Predicting
// with zero vectors instead falls to 11-15 dB, with the luma vector for
// chroma to 14-18 dB.
constexpr double kFloorDb = 18.0;

// The reduced picture made from a full-size one by averaging, rounded to
// nearest, with the picture's edges clipping the areas:
//   reduce 8: one sample per 8 x 8 block, its mean;
//   reduce 4: the quarter picture keeps the field structure, so within each
//     8-line block row j, reduced row 2j + f is the mean over 4 columns of
//     the four lines of field f (lines 8j + f, 8j + f + 2, 8j + f + 4,
//     8j + f + 6).
std::vector<uint8_t> Average(const uint8_t* plane, int width, int height, int reduce, int outWidth, int outHeight) {
  std::vector<uint8_t> out(size_t(outWidth) * outHeight, 0);
  for (int y = 0; y < outHeight; ++y) {
    int firstLine = y * reduce, lineStep = 1;
    if (reduce == 4) firstLine = 8 * (y / 2) + (y & 1), lineStep = 2;
    for (int x = 0; x < outWidth; ++x) {
      int sum = 0, n = 0;
      for (int k = 0; k < reduce && k < 8; ++k) {
        const int v = firstLine + (reduce == 4 ? k * lineStep : k);
        if (reduce == 4 && k >= 4) break;
        if (v >= height) break;
        for (int u = x * reduce; u < std::min(width, (x + 1) * reduce); ++u, ++n) sum += plane[size_t(v) * width + u];
      }
      out[size_t(y) * outWidth + x] = uint8_t(n ? (sum + n / 2) / n : 0);
    }
  }
  return out;
}

YuvFrames Reduce(const YuvFrames& ref, int reduce) {
  YuvFrames r;
  r.width = (ref.width + reduce - 1) / reduce;
  r.height = (ref.height + reduce - 1) / reduce;
  r.chromaFormat = ref.chromaFormat;
  r.chromaWidth = ref.chromaFormat == 3 ? r.width : (r.width + 1) / 2;
  r.chromaHeight = ref.chromaFormat == 1 ? (r.height + 1) / 2 : r.height;
  for (const auto& f : ref.frames) {
    const size_t ny = size_t(ref.width) * ref.height, nc = size_t(ref.chromaWidth) * ref.chromaHeight;
    std::vector<uint8_t> out = Average(f.data(), ref.width, ref.height, reduce, r.width, r.height);
    for (int p = 0; p < 2; ++p) {
      const auto c =
          Average(f.data() + ny + p * nc, ref.chromaWidth, ref.chromaHeight, reduce, r.chromaWidth, r.chromaHeight);
      out.insert(out.end(), c.begin(), c.end());
    }
    r.frames.push_back(std::move(out));
  }
  return r;
}

// Reference decodes take most of this file's time, so the comparison runs
// on streams that between them carry every feature the reduced scales treat
// apart: MPEG-1, progressive and interlaced frame pictures, field pictures,
// field and 16x8 prediction, dual-prime in frame and field pictures,
// concealment vectors, 4:2:2, 4:4:4, a size that is no multiple of 16 and a
// broken link. (Measured on the whole corpus: 18.9 to 30 dB at the worst
// frame.)
std::vector<std::string> ReferenceStreams() {
  std::vector<std::string> out;
  const char* const names[] = {"m1_ipb_cif.m1v",      "m1_fastmv.m1v",       "r2_mpeg1_ipb.m1v",     "e2_prog_ipb.m2v",
                               "m2_il_tff.m2v",       "e2_il_frame_ipb.m2v", "e2_dvd_bff_dp.m2v",    "r2_frame_dp.m2v",
                               "r2_field_ipb_sd.m2v", "r2_field_dp_bff.m2v", "r2_conceal_field.m2v", "m2_422_il.m2v",
                               "r2_422_field.m2v",    "r2_444_frame.m2v",    "r2_444_field.m2v",     "m2_710x478.m2v",
                               "m2_brokenlink.m2v"};
  for (const std::string& path : orvtest::CorpusStreams())
    for (const char* name : names)
      if (Basename(path) == name) out.push_back(path);
  return out;
}

class ReducedDecodeReference : public ReducedDecode {};

TEST_P(ReducedDecodeReference, FollowsTheReferenceDecoderAveraged) {
  const std::string path = GetParam();
  const std::string name = Basename(path);
  YuvFrames ref;
  if (!orvtest::ReferenceDecode(path, "simple", &ref)) GTEST_SKIP() << "no reference decoder";
  for (int reduce : {4, 8}) {
    SCOPED_TRACE(testing::Message() << name << " reduce " << reduce);
    const YuvFrames expected = Reduce(ref, reduce);
    const orvtest::DecodeResult ours = DecodeReduced(path, reduce, 1);
    ASSERT_EQ(ours.finalResult, ErrNoFrame);
    // The reference drops the leading B pictures of a broken-link GOP
    // (no forward reference); align at the end.
    ASSERT_GE(ours.frames.size(), expected.frames.size());
    const size_t extra = ours.frames.size() - expected.frames.size();
    if (name != "m2_brokenlink.m2v") {
      EXPECT_EQ(extra, 0u);
    }
    double minDb = INFINITY, sumY = 0, sumC = 0;
    size_t worst = 0;
    for (size_t i = 0; i < expected.frames.size(); ++i) {
      const std::vector<uint8_t>& planar = ours.frames[i + extra].planar;
      ASSERT_EQ(planar.size(), expected.FrameBytes()) << "frame " << i;
      const orvtest::PlanePsnr p = orvtest::FramePsnr(expected, i, planar.data());
      sumY += std::min(p.y, 99.0);
      sumC += std::min(std::min(p.cb, p.cr), 99.0);
      if (p.Min() < minDb) minDb = p.Min(), worst = i;
    }
    const double n = double(expected.frames.size());
    std::printf("%-24s reduce %d  frames %3zu  min %6.2f dB (frame %zu)  mean Y %6.2f  mean CbCr %6.2f\n", name.c_str(),
                reduce, expected.frames.size(), minDb, worst, sumY / n, sumC / n);
    RecordProperty("reduce" + std::to_string(reduce) + "_min_db", std::to_string(minDb));
    EXPECT_GE(minDb, kFloorDb) << "frame " << worst;
  }
}

INSTANTIATE_TEST_SUITE_P(Corpus, ReducedDecode, ::testing::ValuesIn(orvtest::CorpusStreams()),
                         orvtest::StreamTestName);
INSTANTIATE_TEST_SUITE_P(Corpus, ReducedDecodeReference, ::testing::ValuesIn(ReferenceStreams()),
                         orvtest::StreamTestName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ReducedDecode);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ReducedDecodeReference);

}  // namespace

namespace {

// --- Prediction handlers on synthetic pictures -------------------------------------------------

// A stream, one worker context and three reduced-size frames (forward,
// backward, current) with random content.
struct Picture {
  std::unique_ptr<VideoStream> stream = std::make_unique<VideoStream>();
  std::unique_ptr<orv::SliceContext> context = orvtest::MakeWorkerContext();
  VideoFrame* frames[3] = {};

  // codedWidth x codedHeight is the full-size picture.
  Picture(int codedWidth, int codedHeight, int reduce, int chromaFormat, int structure, int codingType,
          int streamType = 2) {
    VideoStream& s = *stream;
    std::mt19937 rng(7);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(orv::AllocVideoFrame(&frames[i], (codedWidth + reduce - 1) / reduce,
                                     (codedHeight + reduce - 1) / reduce, chromaFormat),
                0);
      for (VideoPlane* p : {&frames[i]->luma, &frames[i]->chroma})
        for (int k = 0; k < p->size; ++k) p->data[k] = uint8_t(rng());
    }
    s.streamType = streamType;
    s.chromaFormat = chromaFormat;
    s.blocksPerMacroblock = 4 + (1 << chromaFormat);
    s.pictureStructure = structure;
    s.pictureCodingType = codingType;
    s.reduceCoefficient = reduce;
    s.mbGridWidth = (codedWidth + 15) / 16 * 2;
    s.mbGridHeight = structure == 3 ? (codedHeight + 15) / 16 * 2 : (codedHeight + 31) / 32 * 4;
    s.forwardReference = frames[0];
    s.backwardReference = frames[1];
    s.currentFrame = frames[2];
    orv::SliceContext& c = *context;
    c.stream = stream.get();
    c.fieldParity = uint8_t(structure - 1);
    c.residual = reduce == 4 ? c.reducedResidual : &c.macroblock.coefficients[0][0];
    c.currentLuma = frames[2]->luma.data;
    c.currentChroma = frames[2]->chroma.data;
    c.lumaPitch = frames[2]->luma.stride;
    c.chromaPitch = frames[2]->chroma.stride;
    c.macroblock.frameMotionType = 2;
    c.macroblock.fieldMotionType = 1;
  }
  ~Picture() {
    for (VideoFrame* f : frames) orv::FreeVideoFrame(f);
  }
  orv::SliceContext* c() { return context.get(); }
  void SetPosition(int column, int row) {
    orv::SliceContext& c = *context;
    const int format = stream->chromaFormat;
    c.lumaX = 2 * column;
    c.chromaX = (format == 3 ? 4 : 2) * column;
    c.lumaY = row * (stream->pictureStructure != 3 ? 4 : 2);
    c.chromaY = format == 1 ? c.lumaY / 2 : c.lumaY;
  }
  std::vector<uint8_t> Planes(int i) const {
    std::vector<uint8_t> v(frames[i]->luma.data, frames[i]->luma.data + frames[i]->luma.size);
    v.insert(v.end(), frames[i]->chroma.data, frames[i]->chroma.data + frames[i]->chroma.size);
    return v;
  }
};

using Handler = void (*)(orv::SliceContext*);

struct BHandlers {
  int reduce, format;
  bool field;
  Handler forward, bidirectional;
};

// With the backward reference a copy of the forward one, a bidirectional
// prediction is the forward prediction itself, for every vector: the two
// terms are equal, so one rounding of their sum gives the one term.
TEST(ReducedPredictionHandlers, BidirectionalFromEqualReferencesIsTheForwardPrediction) {
  const BHandlers cases[] = {
      {2, 1, false, orv::PredictMbB420FrameFwd_Half, orv::PredictMbB420FrameBidir_Half},
      {2, 2, false, orv::PredictMbB422FrameFwd_Half, orv::PredictMbB422FrameBidir_Half},
      {2, 3, false, orv::PredictMbB444FrameFwd_Half, orv::PredictMbB444FrameBidir_Half},
      {2, 1, true, orv::PredictMbB420FieldFwd_Half, orv::PredictMbB420FieldBidir_Half},
      {2, 2, true, orv::PredictMbB422FieldFwd_Half, orv::PredictMbB422FieldBidir_Half},
      {2, 3, true, orv::PredictMbB444FieldFwd_Half, orv::PredictMbB444FieldBidir_Half},
      {4, 1, false, orv::PredictMbB420FrameFwd_Quarter, orv::PredictMbB420FrameBidir_Quarter},
      {4, 2, false, orv::PredictMbB422FrameFwd_Quarter, orv::PredictMbB422FrameBidir_Quarter},
      {4, 3, false, orv::PredictMbB444FrameFwd_Quarter, orv::PredictMbB444FrameBidir_Quarter},
      {4, 1, true, orv::PredictMbB420FieldFwd_Quarter, orv::PredictMbB420FieldBidir_Quarter},
      {4, 2, true, orv::PredictMbB422FieldFwd_Quarter, orv::PredictMbB422FieldBidir_Quarter},
      {4, 3, true, orv::PredictMbB444FieldFwd_Quarter, orv::PredictMbB444FieldBidir_Quarter},
      {8, 1, false, orv::PredictMbB420FrameFwd_Eighth, orv::PredictMbB420FrameBidir_Eighth},
      {8, 2, false, orv::PredictMbB422FrameFwd_Eighth, orv::PredictMbB422FrameBidir_Eighth},
      {8, 3, false, orv::PredictMbB444FrameFwd_Eighth, orv::PredictMbB444FrameBidir_Eighth},
      {8, 1, true, orv::PredictMbB420FieldFwd_Eighth, orv::PredictMbB420FieldBidir_Eighth},
      {8, 2, true, orv::PredictMbB422FieldFwd_Eighth, orv::PredictMbB422FieldBidir_Eighth},
      {8, 3, true, orv::PredictMbB444FieldFwd_Eighth, orv::PredictMbB444FieldBidir_Eighth},
  };
  std::mt19937 rng(3);
  for (const BHandlers& k : cases) {
    for (int motionType : {1, 2}) {
      for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(testing::Message() << "reduce " << k.reduce << " format " << k.format
                                        << (k.field ? " field" : " frame") << " motion type " << motionType << " round "
                                        << round);
        Picture fwd(128, 128, k.reduce, k.format, k.field ? 1 : 3, 3),
            bid(128, 128, k.reduce, k.format, k.field ? 1 : 3, 3);
        std::memcpy(bid.frames[1]->luma.data, bid.frames[0]->luma.data, size_t(bid.frames[0]->luma.size));
        std::memcpy(bid.frames[1]->chroma.data, bid.frames[0]->chroma.data, size_t(bid.frames[0]->chroma.size));
        for (Picture* p : {&fwd, &bid}) {
          p->SetPosition(2, 1);
          p->c()->macroblock.frameMotionType = uint8_t(motionType);
          p->c()->macroblock.fieldMotionType = uint8_t(motionType);
        }
        for (int r = 0; r < 2; ++r) {
          const int x = int(rng() % 33) - 16, y = int(rng() % 17) - 8;
          const uint8_t select = uint8_t(rng() & 1);
          for (Picture* p : {&fwd, &bid}) {
            for (int s = 0; s < 2; ++s) {
              p->c()->pmv[r][s][0] = x;
              p->c()->pmv[r][s][1] = y;
              p->c()->macroblock.motionVerticalFieldSelect[r][s] = select;
            }
          }
        }
        k.forward(fwd.c());
        k.bidirectional(bid.c());
        ASSERT_TRUE(fwd.Planes(2) == bid.Planes(2));
      }
    }
  }
}

}  // namespace

namespace {

// --- MPEG-1 full-pel vectors -------------------------------------------------------------------

// With full_pel_forward_vector set, a vector of v whole samples predicts as
// the vector 2v in half samples does without it, luma and chroma alike: the
// chroma vector is the doubled vector halved, so an odd v keeps its chroma
// half sample.
TEST(ReducedPredictionHandlers, FullPelVectorsAreDoubledBeforeTheSplit) {
  struct Case {
    int reduce;
    Handler p, b;
  };
  const Case cases[] = {{2, orv::PredictMbP420Frame_Half, orv::PredictMbB420FrameFwd_Half},
                        {4, orv::PredictMbP420Frame_Quarter, orv::PredictMbB420FrameFwd_Quarter},
                        {8, orv::PredictMbP420Frame_Eighth, orv::PredictMbB420FrameFwd_Eighth}};
  for (const Case& k : cases) {
    for (Handler handler : {k.p, k.b}) {
      for (const auto& v : std::vector<std::pair<int, int>>{{3, 0}, {0, 3}, {9, -5}, {-7, 1}, {1, 1}}) {
        SCOPED_TRACE(testing::Message() << "reduce " << k.reduce << " vector " << v.first << "," << v.second);
        Picture fullPel(96, 96, k.reduce, 1, 3, handler == k.p ? 2 : 3, 1);
        Picture halfPel(96, 96, k.reduce, 1, 3, handler == k.p ? 2 : 3, 1);
        fullPel.stream->fullPelForwardVector = 1;
        for (Picture* p : {&fullPel, &halfPel}) p->SetPosition(2, 2);
        fullPel.c()->pmv[0][0][0] = v.first;
        fullPel.c()->pmv[0][0][1] = v.second;
        halfPel.c()->pmv[0][0][0] = 2 * v.first;
        halfPel.c()->pmv[0][0][1] = 2 * v.second;
        handler(fullPel.c());
        handler(halfPel.c());
        EXPECT_TRUE(fullPel.Planes(2) == halfPel.Planes(2));
      }
    }
  }
}

// --- Half-scale handlers against the entry-point calls the rules give -----------------------

// The half-scale motion-compensation entry points of one kind, luma and
// chroma by format; a kind takes one prediction or a list of them.
using OneFn = void (*)(orv::SliceContext*, int32_t, int32_t, const int32_t*);
using ListFn = void (*)(orv::SliceContext*, const int32_t*, int32_t, const int32_t*);
struct HalfEntry {
  OneFn lumaOne = nullptr;
  OneFn chromaOne[3] = {};
  ListFn lumaList = nullptr;
  ListFn chromaList[3] = {};
};
#define ORV_HALF_ONE(K)                                                                                     \
  HalfEntry {                                                                                               \
    orv::PredictLuma##K##_Half,                                                                             \
        {orv::PredictChroma420##K##_Half, orv::PredictChroma422##K##_Half, orv::PredictChroma444##K##_Half}, \
        nullptr, {}                                                                                         \
  }
#define ORV_HALF_LIST(K)                                                                                    \
  HalfEntry {                                                                                               \
    nullptr, {}, orv::PredictLuma##K##_Half,                                                                \
        {orv::PredictChroma420##K##_Half, orv::PredictChroma422##K##_Half, orv::PredictChroma444##K##_Half} \
  }

// A prediction in half samples (field vectors: vertical in half rows of one
// field), luma and chroma.
struct Term {
  int64_t x, y, cx, cy;
};

// Chroma takes v / 2 (toward zero) horizontally in 4:2:0 and 4:2:2 and
// vertically in 4:2:0.
Term WithChromaOf(int format, int64_t x, int64_t y) {
  return {x, y, format == 3 ? x : x / 2, format == 1 ? y / 2 : y};
}

// The calls one handler call must make, from the rules: the vectors of every
// motion type and direction, the dual-prime derivation, MPEG-1 full-pel
// vectors, and the second P field's current-frame rule.
struct Expected {
  const HalfEntry* entry = nullptr;  // nullptr: nothing predicted
  bool fieldVectors = false;
  std::vector<Term> terms;
};

// dir: 1 forward, 2 backward, 3 both (P pictures: 1).
Expected RulesFor(const Picture& p, int dir) {
  static const HalfEntry kFieldFwd = ORV_HALF_ONE(FieldFwd), kFieldBwd = ORV_HALF_ONE(FieldBwd),
                         kFieldCur = ORV_HALF_ONE(FieldFromCurrentFrame), kFieldBi = ORV_HALF_LIST(FieldBidir),
                         k16Fwd = ORV_HALF_LIST(Field16x8Fwd), k16Bwd = ORV_HALF_LIST(Field16x8Bwd),
                         k16Bi = ORV_HALF_LIST(Field16x8Bidir), kFieldDp = ORV_HALF_LIST(FieldDualPrime),
                         kFrameFwd = ORV_HALF_ONE(FrameFwd), kFrameBwd = ORV_HALF_ONE(FrameBwd),
                         kFrameBi = ORV_HALF_LIST(FrameBidir), kFfFwd = ORV_HALF_LIST(FrameFieldFwd),
                         kFfBwd = ORV_HALF_LIST(FrameFieldBwd), kFfBi = ORV_HALF_LIST(FrameFieldBidir),
                         kFrameDp = ORV_HALF_LIST(FrameDualPrime);
  const VideoStream& s = *p.stream;
  const orv::SliceContext& c = *p.context;
  const MacroblockRecord& mb = c.macroblock;
  const int f = s.chromaFormat;
  const bool frame = s.pictureStructure == 3, b = s.pictureCodingType == 3;
  auto vec = [&](int r, int d) { return WithChromaOf(f, c.pmv[r][d][0], c.pmv[r][d][1]); };
  auto fieldOfFrame = [&](int r, int d) { return WithChromaOf(f, c.pmv[r][d][0], c.pmv[r][d][1] >> 1); };
  auto fullPel = [&](int d) {
    const int flag = d == 0 ? s.fullPelForwardVector : s.fullPelBackwardVector;
    return f == 1 && flag ? WithChromaOf(f, 2 * c.pmv[0][d][0], 2 * c.pmv[0][d][1]) : vec(0, d);
  };
  // Dual prime: the opposite-parity vector is the vector scaled by m, halved
  // rounding up from zero, moved a row by e, plus the differential.
  auto dualPrime = [&](int64_t x, int64_t y, int m, int e) {
    return WithChromaOf(f, ((x * m + (x > 0)) >> 1) + mb.dmvector[0], ((y * m + (y > 0)) >> 1) + e + mb.dmvector[1]);
  };
  auto pick = [&](const HalfEntry& fwd, const HalfEntry& bwd, const HalfEntry& bi) {
    return dir == 1 ? &fwd : dir == 2 ? &bwd : &bi;
  };
  Expected e;
  if (frame) {
    const int type = mb.frameMotionType;
    if (type == 2) {
      e.entry = pick(kFrameFwd, kFrameBwd, kFrameBi);
      for (int d = 0; d < 2; ++d)
        if (dir & (1 << d)) e.terms.push_back(fullPel(d));
    } else if (type == 1) {
      e.entry = pick(kFfFwd, kFfBwd, kFfBi);
      e.fieldVectors = true;
      for (int r = 0; r < 2; ++r)
        for (int d = 0; d < 2; ++d)
          if (dir & (1 << d)) e.terms.push_back(fieldOfFrame(r, d));
    } else if (type == 3 && !b) {
      e.entry = &kFrameDp;
      e.fieldVectors = true;
      const Term same = fieldOfFrame(0, 0);
      const bool tff = s.topFieldFirst != 0;
      e.terms = {same, dualPrime(same.x, same.y, tff ? 1 : 3, -1), same, dualPrime(same.x, same.y, tff ? 3 : 1, 1)};
    }
    return e;
  }
  e.fieldVectors = true;
  const int type = mb.fieldMotionType;
  if (!b && type == 1) {
    const bool fromCurrent = s.secondField != 0 && mb.motionVerticalFieldSelect[0][0] != s.pictureStructure - 1;
    e.entry = fromCurrent ? &kFieldCur : &kFieldFwd;
    e.terms = {vec(0, 0)};
  } else if (!b && type == 2) {
    e.entry = &k16Fwd;
    e.terms = {vec(0, 0), vec(1, 0)};
  } else if (!b && type == 3) {
    e.entry = &kFieldDp;
    e.terms = {vec(0, 0), dualPrime(c.pmv[0][0][0], c.pmv[0][0][1], 1, s.pictureStructure == 1 ? -1 : 1)};
  } else if (b && type == 1) {
    e.entry = pick(kFieldFwd, kFieldBwd, kFieldBi);
    for (int d = 0; d < 2; ++d)
      if (dir & (1 << d)) e.terms.push_back(vec(0, d));
  } else if (b) {
    e.entry = pick(k16Fwd, k16Bwd, k16Bi);
    for (int r = 0; r < 2; ++r)
      for (int d = 0; d < 2; ++d)
        if (dir & (1 << d)) e.terms.push_back(vec(r, d));
  }
  return e;
}
#undef ORV_HALF_ONE
#undef ORV_HALF_LIST

// Runs the expected calls: sources 4 x (pitch x (Y + coarse y) + X + coarse x)
// (chroma 2 coarse x), coarse v >> 4 and fine v & 15, field vectors
// vertically v >> 3 and v & 7; the destination is the macroblock, a field
// picture's on the row of its parity.
void RunExpected(Picture& p, const Expected& e) {
  if (e.entry == nullptr) return;
  orv::SliceContext* c = p.c();
  const int64_t ls = p.frames[2]->luma.stride, cs = p.frames[2]->chroma.stride;
  const int shift = e.fieldVectors ? 3 : 4, mask = e.fieldVectors ? 7 : 15;
  int32_t lumaSrc[4], chromaSrc[4], lumaFine[8], chromaFine[8];
  for (size_t i = 0; i < e.terms.size(); ++i) {
    const Term& t = e.terms[i];
    lumaSrc[i] = int32_t(4 * (ls * (c->lumaY + (t.y >> shift)) + c->lumaX + (t.x >> 4)));
    chromaSrc[i] = int32_t(4 * (cs * (c->chromaY + (t.cy >> shift)) + c->chromaX + 2 * (t.cx >> 4)));
    lumaFine[2 * i] = int32_t(t.x & 15);
    lumaFine[2 * i + 1] = int32_t(t.y & mask);
    chromaFine[2 * i] = int32_t(t.cx & 15);
    chromaFine[2 * i + 1] = int32_t(t.cy & mask);
  }
  const int structure = p.stream->pictureStructure;
  const int32_t lumaDst = structure == 3 ? int32_t(4 * (ls * c->lumaY + c->lumaX))
                                         : int32_t((4 * c->lumaY + structure - 1) * ls + 4 * c->lumaX);
  const int32_t chromaDst = structure == 3 ? int32_t(4 * (cs * c->chromaY + c->chromaX))
                                           : int32_t((4 * c->chromaY + structure - 1) * cs + 4 * c->chromaX);
  const int f = p.stream->chromaFormat - 1;
  if (e.entry->lumaOne != nullptr) {
    e.entry->lumaOne(c, lumaSrc[0], lumaDst, lumaFine);
    e.entry->chromaOne[f](c, chromaSrc[0], chromaDst, chromaFine);
  } else {
    e.entry->lumaList(c, lumaSrc, lumaDst, lumaFine);
    e.entry->chromaList[f](c, chromaSrc, chromaDst, chromaFine);
  }
}

// Every half-scale handler, every format, structure, motion type, direction,
// second field and top_field_first, MPEG-1 full-pel vectors and dual-prime
// chroma in 4:2:2 and 4:4:4: the picture the handler makes is the one the
// calls computed from the rules make, residual included.
TEST(HalfPredictionHandlers, CallTheEntryPointsTheRulesGive) {
  const Handler pHandlers[3][2] = {{orv::PredictMbP420Field_Half, orv::PredictMbP420Frame_Half},
                                   {orv::PredictMbP422Field_Half, orv::PredictMbP422Frame_Half},
                                   {orv::PredictMbP444Field_Half, orv::PredictMbP444Frame_Half}};
  const Handler bHandlers[3][2][3] = {
      {{orv::PredictMbB420FieldFwd_Half, orv::PredictMbB420FieldBwd_Half, orv::PredictMbB420FieldBidir_Half},
       {orv::PredictMbB420FrameFwd_Half, orv::PredictMbB420FrameBwd_Half, orv::PredictMbB420FrameBidir_Half}},
      {{orv::PredictMbB422FieldFwd_Half, orv::PredictMbB422FieldBwd_Half, orv::PredictMbB422FieldBidir_Half},
       {orv::PredictMbB422FrameFwd_Half, orv::PredictMbB422FrameBwd_Half, orv::PredictMbB422FrameBidir_Half}},
      {{orv::PredictMbB444FieldFwd_Half, orv::PredictMbB444FieldBwd_Half, orv::PredictMbB444FieldBidir_Half},
       {orv::PredictMbB444FrameFwd_Half, orv::PredictMbB444FrameBwd_Half, orv::PredictMbB444FrameBidir_Half}}};
  std::mt19937 rng(11);
  int predicted = 0;
  for (int format = 1; format <= 3; ++format)
    for (int structure : {3, 1, 2})
      for (int codingType : {2, 3})
        for (int dir = 1; dir <= (codingType == 3 ? 3 : 1); ++dir)
          for (int motionType = 0; motionType <= 3; ++motionType)
            for (int variant = 0; variant < 4; ++variant)  // second field / top_field_first / full pel
              for (int round = 0; round < 6; ++round) {
                SCOPED_TRACE(testing::Message() << "format " << format << " structure " << structure << " type "
                                                << codingType << " direction " << dir << " motion type " << motionType
                                                << " variant " << variant << " round " << round);
                const bool field = structure != 3;
                Picture got(160, 160, 2, format, structure, codingType);
                Picture want(160, 160, 2, format, structure, codingType);
                const int column = 3 + int(rng() % 4), row = field ? 1 + int(rng() % 3) : 3 + int(rng() % 4);
                int32_t pmv[2][2][2];
                for (auto& r : pmv)
                  for (auto& d : r) {
                    d[0] = int32_t(rng() % 81) - 40;
                    d[1] = field ? int32_t(rng() % 25) - 12 : int32_t(rng() % 81) - 40;
                  }
                uint8_t select[2][2];
                for (auto& r : select)
                  for (auto& d : r) d = uint8_t(rng() & 1);
                const int32_t dmv[2] = {int32_t(rng() % 3) - 1, int32_t(rng() % 3) - 1};
                int16_t residual[64 * 12];
                for (int16_t& v : residual) v = int16_t(int(rng() % 61) - 30);
                for (Picture* p : {&got, &want}) {
                  p->SetPosition(column, row);
                  orv::SliceContext& c = *p->c();
                  c.macroblock.frameMotionType = uint8_t(motionType);
                  c.macroblock.fieldMotionType = uint8_t(motionType);
                  std::memcpy(c.pmv, pmv, sizeof pmv);
                  std::memcpy(c.macroblock.motionVerticalFieldSelect, select, sizeof select);
                  c.macroblock.dmvector[0] = dmv[0];
                  c.macroblock.dmvector[1] = dmv[1];
                  std::memcpy(c.residual, residual, sizeof residual);
                  p->stream->secondField = field && (variant & 1) ? 1 : 0;
                  p->stream->topFieldFirst = variant & 1;
                  if (format == 1 && !field && variant >= 2) {
                    p->stream->streamType = 1;
                    p->stream->fullPelForwardVector = variant & 1 ? 1 : 0;
                    p->stream->fullPelBackwardVector = 1;
                  }
                }
                const Expected e = RulesFor(want, dir);
                const Handler h = codingType == 2 ? pHandlers[format - 1][field ? 0 : 1]
                                                  : bHandlers[format - 1][field ? 0 : 1][dir - 1];
                h(got.c());
                RunExpected(want, e);
                predicted += e.entry != nullptr;
                ASSERT_TRUE(got.Planes(2) == want.Planes(2));
              }
  EXPECT_GT(predicted, 0);
}

// --- Eighth scale: the 4:2:0 B field 16x8 chroma row clamp -------------------------------------

// In 4:2:0 B field pictures a 16x8 chroma source row above the picture is
// taken as row 0, its fine part kept: both halves of a single direction, the
// lower half's two vectors of a bidirectional macroblock. The handlers are
// held against the eighth-scale entry points called with the rows so
// clamped (one sample per position unit, no parity row).
TEST(EighthPredictionHandlers, Field16x8ChromaRowsAboveThePictureAreRowZero) {
  struct Dir {
    Handler handler;
    ListFn luma, chroma;
    bool fwd, bwd;
  };
  const Dir dirs[] = {
      {orv::PredictMbB420FieldFwd_Eighth, orv::PredictLumaField16x8Fwd_Eighth,
       orv::PredictChroma420Field16x8Fwd_Eighth, true, false},
      {orv::PredictMbB420FieldBwd_Eighth, orv::PredictLumaField16x8Bwd_Eighth,
       orv::PredictChroma420Field16x8Bwd_Eighth, false, true},
      {orv::PredictMbB420FieldBidir_Eighth, orv::PredictLumaField16x8Bidir_Eighth,
       orv::PredictChroma420Field16x8Bidir_Eighth, true, true},
  };
  std::mt19937 rng(5);
  int clamped = 0;
  for (const Dir& d : dirs)
    for (int structure : {1, 2})
      for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(testing::Message() << "structure " << structure << " round " << round
                                        << (d.fwd && d.bwd ? " bidirectional" : d.fwd ? " forward" : " backward"));
        Picture got(128, 128, 8, 1, structure, 3), want(128, 128, 8, 1, structure, 3);
        int32_t pmv[2][2][2];
        for (auto& r : pmv)
          for (auto& v : r) {
            v[0] = int32_t(rng() % 65) - 32;
            v[1] = int32_t(rng() % 41) - 32;  // mostly upward
          }
        for (Picture* p : {&got, &want}) {
          p->SetPosition(2, 0);
          p->c()->macroblock.fieldMotionType = 2;
          std::memcpy(p->c()->pmv, pmv, sizeof pmv);
          std::fill_n(&p->c()->macroblock.coefficients[0][0], 64 * 6, int16_t(0));
        }
        d.handler(got.c());

        orv::SliceContext* c = want.c();
        const int64_t ls = want.frames[2]->luma.stride, cs = want.frames[2]->chroma.stride;
        int32_t lumaSrc[4], chromaSrc[4], lumaFine[8], chromaFine[8];
        int n = 0;
        for (int r = 0; r < 2; ++r)
          for (int s = 0; s < 2; ++s) {
            if (!(s == 0 ? d.fwd : d.bwd)) continue;
            const int64_t x = pmv[r][s][0], y = pmv[r][s][1], cx = x / 2, cy = y / 2;
            const bool clamp = !(d.fwd && d.bwd) || r == 1;
            int64_t chromaRow = c->chromaY + (cy >> 3);
            if (clamp && chromaRow < 0) {
              chromaRow = 0;
              ++clamped;
            }
            lumaSrc[n] = int32_t(ls * (c->lumaY + (y >> 3)) + c->lumaX + (x >> 4));
            chromaSrc[n] = int32_t(cs * chromaRow + c->chromaX + 2 * (cx >> 4));
            lumaFine[2 * n] = int32_t(x & 15);
            lumaFine[2 * n + 1] = int32_t(y & 7);
            chromaFine[2 * n] = int32_t(cx & 15);
            chromaFine[2 * n + 1] = int32_t(cy & 7);
            ++n;
          }
        d.luma(c, lumaSrc, int32_t(ls * c->lumaY + c->lumaX), lumaFine);
        d.chroma(c, chromaSrc, int32_t(cs * c->chromaY + c->chromaX), chromaFine);
        ASSERT_TRUE(got.Planes(2) == want.Planes(2));
      }
  EXPECT_GT(clamped, 0);
}

// --- The reconstructor driver at every scale --------------------------------------------------

// The events a reconstructor raises: code, lumaX, lumaY, fieldMotionType,
// motion_vertical_field_select[0][0] as the callback sees them.
std::vector<std::array<int, 5>> g_driverEvents;
const orv::SliceContext* g_driverContext = nullptr;

int RecordDriverEvent(UserCallbackEvent* e) {
  const MacroblockRecord& mb = *e->macroblock;
  const orv::SliceContext* c = g_driverContext;
  g_driverEvents.push_back({int(e->eventCode), c->lumaX, c->lumaY, mb.fieldMotionType,
                            mb.motionVerticalFieldSelect[0][0]});
  return 0;
}

struct Scale {
  int reduce;
  // B handlers of 4:2:0: frame bidirectional, field forward.
  Handler bFrameBidir, bFieldFwd;
};
const Scale kScales[] = {
    {1, orv::PredictMbB420FrameBidir_Full, orv::PredictMbB420FieldFwd_Full},
    {2, orv::PredictMbB420FrameBidir_Half, orv::PredictMbB420FieldFwd_Half},
    {4, orv::PredictMbB420FrameBidir_Quarter, orv::PredictMbB420FieldFwd_Quarter},
    {8, orv::PredictMbB420FrameBidir_Eighth, orv::PredictMbB420FieldFwd_Eighth},
};

// The samples of macroblock (column, row) of frame i of a 4:2:0 frame
// picture: luma rows, then the interleaved chroma rows.
std::vector<uint8_t> MbSamples(const Picture& p, int i, int column, int row) {
  const int m = 16 / p.stream->reduceCoefficient;
  const VideoFrame& f = *p.frames[i];
  std::vector<uint8_t> v;
  for (int y = 0; y < m; ++y)
    for (int x = 0; x < m; ++x) v.push_back(f.luma.data[(row * m + y) * f.luma.stride + column * m + x]);
  for (int y = 0; y < m / 2; ++y)
    for (int x = 0; x < m; ++x) v.push_back(f.chroma.data[(row * m / 2 + y) * f.chroma.stride + column * m + x]);
  return v;
}

// A 4:2:0 picture whose reconstructor raises its events into g_driverEvents.
struct DriverPicture : Picture {
  orv::ReconstructMacroblockFn reconstruct;
  DriverPicture(int width, int height, int reduce, int structure, int codingType)
      : Picture(width, height, reduce, 1, structure, codingType) {
    g_driverEvents.clear();
    stream->userCallback = RecordDriverEvent;
    g_driverContext = context.get();
    reconstruct = orv::MbReconstructors[orv::MbReconstructorIndex(reduce, 2, 1, codingType == 3, structure != 3)];
  }
  MacroblockRecord& mb() { return context->macroblock; }
  // Macroblock `address` coded after `previous` (or first in its slice).
  void Code(int address, int previous = -1) {
    mb().macroblockAddress = address;
    if (previous >= 0) {
      mb().previousMacroblockAddress = previous;
      mb().macroblockAddressIncrement = address - previous;
    }
    reconstruct(c(), previous >= 0 ? 1 : 0);
  }
};

std::vector<std::array<int, 3>> CodesAndPositions() {
  std::vector<std::array<int, 3>> v;
  for (const auto& e : g_driverEvents) v.push_back({e[0], e[1], e[2]});
  return v;
}

// 64 x 48 (4 x 3 macroblocks): coded 2, then 6 after the skipped 3, 4, 5,
// a run across the end of row 0. Each skipped macroblock is the co-located
// one of the forward reference, 7 is untouched, and the run resets the
// vector predictors (the coded 6's vector is its code alone).
TEST(ReconstructorDriver, SkippedPRunAcrossARowEnd) {
  for (const Scale& s : kScales) {
    SCOPED_TRACE(testing::Message() << "reduce " << s.reduce);
    DriverPicture p(64, 48, s.reduce, 3, 2);
    p.mb().macroblockMotionForward = 1;
    p.Code(2);
    p.c()->pmv[0][0][0] = 6;
    const std::vector<uint8_t> untouched = MbSamples(p, 2, 3, 1);
    p.mb().motionCode[0][0][0] = 1;
    p.Code(6, 2);
    EXPECT_EQ(p.c()->pmv[0][0][0], 1);
    EXPECT_EQ(CodesAndPositions(),
              (std::vector<std::array<int, 3>>{{14, 4, 0}, {14, 6, 0}, {14, 0, 2}, {14, 2, 2}, {14, 4, 2}}));
    for (const auto& mbPos : {std::array<int, 2>{3, 0}, {0, 1}, {1, 1}})
      EXPECT_EQ(MbSamples(p, 2, mbPos[0], mbPos[1]), MbSamples(p, 0, mbPos[0], mbPos[1])) << mbPos[0] << "," << mbPos[1];
    EXPECT_EQ(MbSamples(p, 2, 3, 1), untouched);
  }
}

// The bottom of the picture ends a skipped run and the call; a slice
// starting below the picture is dropped without a trace.
TEST(ReconstructorDriver, TheBottomOfThePictureEndsTheCall) {
  for (const Scale& s : kScales) {
    SCOPED_TRACE(testing::Message() << "reduce " << s.reduce);
    DriverPicture p(64, 48, s.reduce, 3, 2);
    p.mb().macroblockMotionForward = 1;
    p.Code(10);
    p.Code(14, 10);  // 11 is the last macroblock
    EXPECT_EQ(CodesAndPositions(), (std::vector<std::array<int, 3>>{{14, 4, 4}, {14, 6, 4}}));
    g_driverEvents.clear();
    const std::vector<uint8_t> before = p.Planes(2);
    p.Code(12);
    EXPECT_TRUE(g_driverEvents.empty());
    EXPECT_TRUE(p.Planes(2) == before);
  }
}

// A skipped B macroblock after an intra one predicts nothing but is reported.
TEST(ReconstructorDriver, SkippedBAfterAnIntraMacroblockPredictsNothing) {
  for (const Scale& s : kScales) {
    SCOPED_TRACE(testing::Message() << "reduce " << s.reduce);
    DriverPicture p(64, 32, s.reduce, 3, 3);
    p.mb().macroblockIntra = 1;
    p.Code(0);
    const std::vector<uint8_t> before = MbSamples(p, 2, 1, 0);
    p.Code(2, 0);
    EXPECT_EQ(CodesAndPositions(), (std::vector<std::array<int, 3>>{{14, 0, 0}, {15, 2, 0}, {14, 4, 0}}));
    EXPECT_EQ(MbSamples(p, 2, 1, 0), before);
  }
}

// Bottom field of a 4:2:0 B picture: the coded macroblock 0 is a forward
// 16x8 one; the skipped 1 and 2 repeat its vector as a field prediction
// from the same parity with a zero residual, are reported so, and the
// motion type and select are put back for the intra macroblock 3.
TEST(ReconstructorDriver, SkippedBFieldRunAfterA16x8Macroblock) {
  for (const Scale& s : kScales) {
    SCOPED_TRACE(testing::Message() << "reduce " << s.reduce);
    DriverPicture p(64, 64, s.reduce, 2, 3);
    p.mb().macroblockMotionForward = 1;
    p.mb().fieldMotionType = 2;
    p.mb().motionVerticalFieldSelect[0][0] = 0;
    p.mb().motionCode[0][0][0] = 3;
    p.mb().motionCode[0][0][1] = -2;
    p.Code(0);
    ASSERT_EQ(p.c()->pmv[0][0][0], 3);
    ASSERT_EQ(p.c()->pmv[0][0][1], -2);
    p.mb().macroblockMotionForward = 0;
    p.mb().macroblockIntra = 1;
    p.mb().motionCode[0][0][0] = p.mb().motionCode[0][0][1] = 0;
    p.Code(3, 0);
    ASSERT_EQ(g_driverEvents.size(), 4u);
    for (int i : {1, 2}) {
      EXPECT_EQ(g_driverEvents[size_t(i)][0], 15);
      EXPECT_EQ(g_driverEvents[size_t(i)][3], 1);  // field prediction
      EXPECT_EQ(g_driverEvents[size_t(i)][4], 1);  // from the bottom field
    }
    EXPECT_EQ(g_driverEvents[3][0], 14);
    EXPECT_EQ(p.mb().fieldMotionType, 2);
    EXPECT_EQ(p.mb().motionVerticalFieldSelect[0][0], 0);

    // The skipped macroblocks against the field handler on the same picture.
    Picture q(64, 64, s.reduce, 1, 2, 3);
    q.c()->macroblock.fieldMotionType = 1;
    q.c()->macroblock.motionVerticalFieldSelect[0][0] = 1;
    q.c()->pmv[0][0][0] = 3;
    q.c()->pmv[0][0][1] = -2;
    std::vector<int16_t> zero(64 * 12, 0);
    for (int column : {1, 2}) {
      q.SetPosition(column, 0);
      std::fill(zero.begin(), zero.end(), int16_t{0});
      q.c()->residual = zero.data();
      s.bFieldFwd(q.c());
    }
    const Picture untouched(64, 64, s.reduce, 1, 2, 3);
    EXPECT_FALSE(p.Planes(2) == untouched.Planes(2));
    // Columns 1 and 2 of every line: the other lines are untouched in both.
    const int m = 16 / s.reduce;
    const VideoFrame& a = *p.frames[2];
    const VideoFrame& b = *q.frames[2];
    for (int y = 0; y < a.luma.height; ++y)
      EXPECT_EQ(std::memcmp(a.luma.data + y * a.luma.stride + m, b.luma.data + y * b.luma.stride + m, size_t(2 * m)), 0)
          << "luma line " << y;
    for (int y = 0; y < a.chroma.height; ++y)
      EXPECT_EQ(std::memcmp(a.chroma.data + y * a.chroma.stride + m, b.chroma.data + y * b.chroma.stride + m,
                            size_t(2 * m)),
                0)
          << "chroma line " << y;
  }
}

// Two bidirectional skipped macroblocks in a row: each is the bidirectional
// zero-vector prediction with a residual of zeros of its own (a scale whose
// prediction accumulates into the residual must not carry the first one's
// into the second).
TEST(ReconstructorDriver, ConsecutiveBidirectionalSkippedMacroblocksStartFromZero) {
  for (const Scale& s : kScales) {
    SCOPED_TRACE(testing::Message() << "reduce " << s.reduce);
    DriverPicture p(64, 32, s.reduce, 3, 3);
    p.mb().macroblockMotionForward = 1;
    p.mb().macroblockMotionBackward = 1;
    p.Code(0);
    p.Code(3, 0);
    Picture q(64, 32, s.reduce, 1, 3, 3);
    std::vector<int16_t> zero(64 * 12, 0);
    for (int column : {1, 2}) {
      q.SetPosition(column, 0);
      std::fill(zero.begin(), zero.end(), int16_t{0});
      q.c()->residual = zero.data();
      s.bFrameBidir(q.c());
    }
    const Picture untouched(64, 32, s.reduce, 1, 3, 3);
    for (int column : {1, 2}) {
      EXPECT_EQ(MbSamples(p, 2, column, 0), MbSamples(q, 2, column, 0)) << column;
      EXPECT_NE(MbSamples(p, 2, column, 0), MbSamples(untouched, 2, column, 0)) << column;  // predicted
    }
  }
}

// --- Output writers ---------------------------------------------------------------------------

// A worker context set up as the dispatch sets it for one lent buffer.
struct WriterHarness {
  std::unique_ptr<VideoStream> stream = std::make_unique<VideoStream>();
  std::unique_ptr<orv::SliceContext> context = std::make_unique<orv::SliceContext>();

  WriterHarness(VideoFrame* frame, uint8_t* buffer, const orv::DirectOutputLayout& layout, int mbColumns, int mbRows,
                bool field) {
    stream->currentFrame = frame;
    stream->mbGridWidth = 2 * mbColumns;
    stream->mbGridHeight = (field ? 4 : 2) * mbRows;
    orv::SliceContext& c = *context;
    c.stream = stream.get();
    c.currentLuma = frame->luma.data;
    c.currentChroma = frame->chroma.data;
    c.lumaPitch = frame->luma.stride;
    c.chromaPitch = frame->chroma.stride;
    c.fieldParity = field ? 0 : 2;
    for (int k = 0; k < 3; ++k)
      c.outputPlane[k] = layout.planeOffset[k] >= 0 ? buffer + layout.planeOffset[k] : nullptr;
  }
  void Write(orv::OutputWriterFn writer, int column, int row, int chromaFormat, bool field) {
    orv::SliceContext& c = *context;
    c.lumaX = 2 * column;
    c.lumaY = (field ? 4 : 2) * row;
    c.chromaX = (chromaFormat == 3 ? 4 : 2) * column;
    c.chromaY = chromaFormat == 1 ? c.lumaY / 2 : c.lumaY;
    writer(&c);
  }
};

// At the eighth scale a YVU9 chroma sample covers 2 x 2 macroblocks of a
// frame picture. Whatever order the workers finish them in, it ends as the
// first chroma sample of the group's last macroblock in decoding order (the
// lower right one; at a right edge with an odd macroblock count, the last
// column's).
TEST(ReducedOutputWriters, SharedEighthScaleYvu9SampleDoesNotDependOnTheOrder) {
  for (int chroma = 1; chroma <= 3; ++chroma) {
    // 3 x 2 macroblocks: columns 0 and 1 share a sample, column 2 has its own.
    auto frame = orvtest::MakeSyntheticFrame(6, 4, chroma, uint32_t(40 + chroma));
    orv::DirectOutputLayout layout;
    ASSERT_TRUE(orv::MeasureDirectOutput(orv::DirectOutputYvu9, 6, 4, &layout));
    const orv::OutputWriterFn writer = orv::MbOutputWriters[orv::MbOutputWriterSlot(3, 3, chroma - 1, 0)];
    ASSERT_NE(writer, nullptr);
    std::vector<int> order(6);
    std::iota(order.begin(), order.end(), 0);
    std::vector<uint8_t> first;
    do {
      std::vector<uint8_t> buffer(size_t(layout.extent), 0);
      WriterHarness h(frame.get(), buffer.data(), layout, 3, 2, false);
      for (int i : order) h.Write(writer, i % 3, i / 3, chroma, false);
      const int pair = chroma == 3 ? 2 : 1;  // CbCr pairs per macroblock and row
      const int row = chroma == 1 ? 1 : 2;   // chroma row of macroblock row 1
      for (int p = 1; p <= 2; ++p) {
        EXPECT_EQ(buffer[size_t(layout.planeOffset[p])], orvtest::ChromaAt(*frame, p - 1, row, 1 * pair));
        EXPECT_EQ(buffer[size_t(layout.planeOffset[p] + 1)], orvtest::ChromaAt(*frame, p - 1, row, 2 * pair));
      }
      if (first.empty()) first = buffer;
      ASSERT_TRUE(buffer == first) << "chroma format " << chroma;
    } while (std::next_permutation(order.begin(), order.end()));
  }
}

// At the quarter scale a macroblock is 4 x 4 luma samples: into YVU9 it
// writes exactly one Cb and one Cr sample.
TEST(ReducedOutputWriters, QuarterScaleMacroblockWritesOneYvu9ChromaSample) {
  auto frame = orvtest::MakeSyntheticFrame(16, 16, 1, 5);
  orv::DirectOutputLayout layout;
  ASSERT_TRUE(orv::MeasureDirectOutput(orv::DirectOutputYvu9, 16, 16, &layout));
  std::vector<uint8_t> buffer(size_t(layout.extent), 0xEE);
  WriterHarness h(frame.get(), buffer.data(), layout, 4, 4, false);
  h.Write(orv::WriteMbYvu9Frame420_Quarter, 1, 2, 1, false);
  size_t chromaWritten = 0;
  for (size_t i = size_t(layout.lumaBytes); i < buffer.size(); ++i) chromaWritten += buffer[i] != 0xEE;
  EXPECT_EQ(chromaWritten, 2u);
  const int64_t at = 2 * (layout.pitch / 4) + 1;  // row y0 / 4, column x0 / 4
  EXPECT_EQ(buffer[size_t(layout.planeOffset[1] + at)], orvtest::ChromaAt(*frame, 0, 4, 2));
  EXPECT_EQ(buffer[size_t(layout.planeOffset[2] + at)], orvtest::ChromaAt(*frame, 1, 4, 2));
}

}  // namespace

namespace {

// --- Buffers lent while decoding ------------------------------------------------------------

using orvtest::ConvertedLikeLayout;
using orvtest::LendingHost;
using orvtest::LendingMemoryManager;
using orvtest::PictureMask;
using orvtest::Sentinel;
constexpr auto& kModeName = orvtest::kOutputModeName;
constexpr size_t kGuard = 64;  // sentinel bytes after each lent extent

struct LendCase {
  const char* stream;
  bool fieldPictures;
  int chromaFormat;
  bool progressiveFrames;  // also a 16-line macroblock grid
};

// Where the writers sample as conversion does. Elsewhere they follow their
// own layout rules:
//   - 4:4:4 into YUY2: the writers average a pixel pair's two samples,
//     conversion takes the first;
//   - 4:2:0 into YUY2/UYVY from interlaced frames at quarter scale: the
//     writers take chroma row y / 2 (within the field in field pictures),
//     conversion of a frame that is not progressive the rows of each line's
//     own field (the eighth-scale picture is built frame-wise, and so is
//     its conversion);
//   - quarter-scale planar output from field pictures where the thinning
//     skips rows: the writers thin within each field, conversion the frame;
//   - eighth-scale YVU9: one chroma sample is shared by several macroblocks
//     and holds the last one's (see writer_eighth.h).
bool SameSampling(const LendCase& c, int mode, int reduce) {
  if (c.chromaFormat == 3 && mode == 0) return false;
  if (mode <= 1) {
    if (reduce == 8) return true;
    return !(c.chromaFormat == 1 && !c.progressiveFrames && !c.fieldPictures);
  }
  if (reduce == 8) return mode == 2;
  if (!c.fieldPictures) return true;
  return mode == 2 && c.chromaFormat == 1;
}

// The lent buffer by the layout's definition, over the picture's area.
std::vector<uint8_t> DefinedBuffer(const VideoFrame& f, int mode, int reduce, bool field, int mbColumns, int mbRows,
                                   const orv::DirectOutputLayout& layout) {
  using orvtest::ChromaAt;
  using orvtest::LumaAt;
  std::vector<uint8_t> out(size_t(layout.extent), 0);
  const int w = f.luma.width, h = f.luma.height, chroma = f.chromaFormat;
  const bool fieldRows = field && reduce == 4;  // the eighth-scale picture is progressive
  const int64_t p = layout.pitch;
  if (mode <= 1) {
    for (int y = 0; y < h; ++y) {
      int cr = y;
      if (chroma == 1) cr = fieldRows ? 2 * ((y >> 1) >> 1) + (y & 1) : y >> 1;
      for (int j = 0; j < (w + 1) / 2; ++j) {
        int cb, crv;
        if (chroma != 3) {
          cb = ChromaAt(f, 0, cr, j), crv = ChromaAt(f, 1, cr, j);
        } else if (mode == 0) {
          cb = (ChromaAt(f, 0, cr, 2 * j) + ChromaAt(f, 0, cr, 2 * j + 1)) >> 1;
          crv = (ChromaAt(f, 1, cr, 2 * j) + ChromaAt(f, 1, cr, 2 * j + 1)) >> 1;
        } else {
          cb = ChromaAt(f, 0, cr, 2 * j), crv = ChromaAt(f, 1, cr, 2 * j);
        }
        uint8_t* px = &out[size_t(y * 2 * p + 4 * j)];
        const uint8_t y0 = LumaAt(f, y, 2 * j), y1 = LumaAt(f, y, 2 * j + 1);
        if (mode == 0) {
          px[0] = y0, px[1] = uint8_t(cb), px[2] = y1, px[3] = uint8_t(crv);
        } else {
          px[0] = uint8_t(cb), px[1] = y0, px[2] = uint8_t(crv), px[3] = y1;
        }
      }
    }
    return out;
  }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) out[size_t(y * p + x)] = LumaAt(f, y, x);
  const int d = mode == 2 ? 2 : 4;
  const int rowStep = (chroma == 1 ? 1 : 2) * (d / 2);
  const int sampleStep = (chroma == 3 ? 2 : 1) * (d / 2);
  for (int cy = 0; cy < h / d; ++cy)
    for (int cx = 0; cx < w / d; ++cx) {
      int row = fieldRows ? 2 * ((cy >> 1) * rowStep) + (cy & 1) : cy * rowStep;
      int sample = cx * sampleStep;
      if (reduce == 8 && mode == 3) {
        // The group's last macroblock's first pair.
        const int column = std::min(2 * cx + 1, mbColumns - 1);
        sample = chroma == 3 ? 2 * column : column;
        if (field) {
          row = chroma == 1 ? 2 * cy : 4 * cy;
        } else {
          const int mbRow = std::min(2 * cy + 1, mbRows - 1);
          row = chroma == 1 ? mbRow : 2 * mbRow;
        }
      }
      const int64_t at = cy * (p / d) + cx;
      out[size_t(layout.planeOffset[1] + at)] = ChromaAt(f, 0, row, sample);
      out[size_t(layout.planeOffset[2] + at)] = ChromaAt(f, 1, row, sample);
    }
  return out;
}

struct LendRun {
  std::map<int, std::vector<uint8_t>> filled;
  size_t checked = 0;
};

// Decodes the stream with buffers lent for every picture; each handed-out
// frame's buffer is held against `expected` of that frame over its area,
// and the bytes after the extent must be untouched.
LendRun DecodeLending(const std::string& path, const LendCase& c, int mode, int reduce, int threads) {
  LendRun run;
  LendingHost host(mode, kGuard);
  StreamSource* source = nullptr;
  EXPECT_EQ(orv_tools::OpenFileSource(path.c_str(), &source), 0);
  VideoStream* stream = nullptr;
  EXPECT_EQ(orvCreateVideoStream(&stream, source), 0);
  if (stream == nullptr) return run;
  host.stream = stream;
  EXPECT_EQ(orvSetVideoSP_Threads(stream, threads), 0);
  EXPECT_EQ(orvSetVideoSP_ReduceCoefficient(stream, reduce), 0);
  EXPECT_EQ(orvSetVideoConversionType(stream, orvtest::kOutputFourCC[mode]), 0);
  EXPECT_EQ(orvSetMemoryManager(stream, LendingMemoryManager, LendingHost::kSlots), 0);
  const bool same = SameSampling(c, mode, reduce);
  VideoFrame* frame = nullptr;
  while (orvGetNextVideoFrame(stream, &frame) == 0 && frame != nullptr) {
    const auto it = host.layouts.find(frame->decodeNumber);
    const auto lent = host.filled.find(frame->decodeNumber);
    if (it == host.layouts.end() || lent == host.filled.end()) continue;
    const orv::DirectOutputLayout& layout = it->second;
    const int w = frame->luma.width * reduce, h = frame->luma.height * reduce;
    const int mbColumns = (w + 15) / 16, mbRows = c.progressiveFrames ? (h + 15) / 16 : 2 * ((h + 31) / 32);
    const std::vector<uint8_t> expected =
        same ? ConvertedLikeLayout(frame, mode, layout)
             : DefinedBuffer(*frame, mode, reduce, c.fieldPictures, mbColumns, mbRows, layout);
    const std::vector<uint8_t> mask = PictureMask(*frame, mode, layout);
    size_t mismatches = 0, first = 0;
    for (size_t i = 0; i < mask.size(); ++i)
      if (mask[i] && lent->second[i] != expected[i] && mismatches++ == 0) first = i;
    EXPECT_EQ(mismatches, 0u) << "picture " << frame->decodeNumber << ", first at byte " << first
                              << (same ? " (against conversion)" : " (against the layout)");
    const auto guard = Sentinel(lent->second.size(), uint32_t(frame->decodeNumber));
    EXPECT_TRUE(std::equal(lent->second.begin() + ptrdiff_t(mask.size()), lent->second.end(),
                           guard.begin() + ptrdiff_t(mask.size())))
        << "bytes after the extent changed, picture " << frame->decodeNumber;
    ++run.checked;
  }
  orvDestroyVideoStream(stream);
  orv_tools::CloseFileSource(source);
  run.filled = std::move(host.filled);
  return run;
}

TEST(ReducedOutputWritersDecoding, LentBuffersHoldTheHandedOutFramesWhateverTheThreadCount) {
  const std::string dir = orvtest::CorpusDir();
  if (dir.empty()) GTEST_SKIP() << "corpus not present";
  const LendCase cases[] = {
      {"m1_176x120.m1v", false, 1, true},    {"m2_422_prog.m2v", false, 2, true},
      {"m2_il_sif240.m2v", false, 1, false},  // 240 lines: its 32-line grid reaches past the lent extent
      {"r2_444_frame.m2v", false, 3, false}, {"r2_field_ipb_sd.m2v", true, 1, false},
      {"r2_422_field.m2v", true, 2, false},  {"r2_444_field.m2v", true, 3, false},
      {"m2_il_tff.m2v", false, 1, false},
  };
  for (const LendCase& c : cases) {
    const std::string path = dir + "/streams/" + c.stream;
    for (int reduce : {4, 8}) {
      for (int mode = 0; mode < 4; ++mode) {
        SCOPED_TRACE(testing::Message() << c.stream << " reduce " << reduce << " " << kModeName[mode]);
        const LendRun one = DecodeLending(path, c, mode, reduce, 1);
        EXPECT_GT(one.checked, 0u);
        const LendRun eight = DecodeLending(path, c, mode, reduce, 8);
        EXPECT_TRUE(one.filled == eight.filled) << "8 workers filled the lent buffers differently";
      }
    }
  }
}

}  // namespace

namespace {

// --- With a user callback ------------------------------------------------------------------------

std::atomic<int> g_macroblockEvents{0}, g_skippedBEvents{0};

int CountingCallback(UserCallbackEvent* event) {
  if (event->eventCode == 14) g_macroblockEvents.fetch_add(1, std::memory_order_relaxed);
  if (event->eventCode == 15) g_skippedBEvents.fetch_add(1, std::memory_order_relaxed);
  return 0;
}

// With a callback installed the half and quarter scales rebuild from the
// coefficients the reporting parser hands to the host (true values,
// prescaled again for the reduced transforms), which may round a sample
// differently by one; the eighth scale parses as without a callback.
constexpr double kReportedCoefficientsFloorDb = 45.0;

// A callback changes what the block layer reports, not (beyond that
// rounding) the pictures; at reduce coefficient 8 the two settings conflict
// (-8) but both stay, and the stream still decodes. Macroblocks of P and B
// pictures raise their events, skipped B macroblocks theirs.
TEST(ReducedDecodeWithCallback, SamePicturesAndEveryMacroblockReported) {
  const std::string dir = orvtest::CorpusDir();
  if (dir.empty()) GTEST_SKIP() << "corpus not present";
  for (const char* name : {"m1_ipb_cif.m1v", "r2_field_ipb_sd.m2v"}) {
    const std::string path = dir + "/streams/" + name;
    for (int reduce : {2, 4, 8}) {
      SCOPED_TRACE(testing::Message() << name << " reduce " << reduce);
      const orvtest::DecodeResult plain = DecodeReduced(path, reduce, 1);
      orvtest::StreamSession session(path);
      ASSERT_TRUE(session.ok());
      VideoStream* const stream = session.stream();
      EXPECT_EQ(orvSetVideoSP_Threads(stream, 4), 0);
      EXPECT_EQ(orvSetVideoSP_ReduceCoefficient(stream, reduce), 0);
      EXPECT_EQ(orvSetVideoUserCallback(stream, CountingCallback, 0), reduce == 8 ? ErrScaleWithCallback : 0);
      int coefficient = 0;
      EXPECT_EQ(orvGetVideoSP_ReduceCoefficient(stream, &coefficient), 0);
      EXPECT_EQ(coefficient, reduce);
      g_macroblockEvents = 0;
      g_skippedBEvents = 0;
      size_t i = 0;
      VideoFrame* frame = nullptr;
      while (orvGetNextVideoFrame(stream, &frame) == 0 && frame != nullptr) {
        ASSERT_LT(i, plain.frames.size());
        const int w = frame->luma.width, h = frame->luma.height;
        const int cw = frame->chromaFormat == 3 ? w : (w + 1) / 2, ch = frame->chromaFormat == 1 ? (h + 1) / 2 : h;
        std::vector<uint8_t> planar(size_t(w) * h + 2 * size_t(cw) * ch);
        for (int y = 0; y < h; ++y)
          std::memcpy(&planar[size_t(y) * w], frame->luma.data + ptrdiff_t(y) * frame->luma.stride, size_t(w));
        for (int y = 0; y < ch; ++y)
          for (int x = 0; x < cw; ++x)
            for (int q = 0; q < 2; ++q)
              planar[size_t(w) * h + q * size_t(cw) * ch + size_t(y) * cw + x] =
                  frame->chroma.data[ptrdiff_t(y) * frame->chroma.stride + 2 * x + q];
        const std::vector<uint8_t>& expected = plain.frames[i].planar;
        ASSERT_EQ(planar.size(), expected.size());
        if (reduce == 8) {
          EXPECT_TRUE(planar == expected) << "frame " << i << " differs with the callback installed";
        } else {
          EXPECT_GE(orvtest::Psnr(planar.data(), expected.data(), planar.size()), kReportedCoefficientsFloorDb)
              << "frame " << i;
        }
        ++i;
      }
      EXPECT_EQ(i, plain.frames.size());
      EXPECT_GT(g_macroblockEvents.load(), 0);
      if (std::string(name) == "m1_ipb_cif.m1v") {
        EXPECT_GT(g_skippedBEvents.load(), 0);
      }
      EXPECT_EQ(session.Close(), 0);
    }
  }
}

}  // namespace
