// Decoding at reduce coefficients 4 and 8.
//
//   - Every corpus stream, both scales: 1 and 8 worker threads give
//     byte-identical frames (at the eighth scale both fields of a field pair
//     are rebuilt onto the same rows, which makes this the test of the second
//     field's reads of the first).
//   - Every corpus stream, both scales, against the reference decoder: its
//     frames box-averaged down by 4 or 8 and compared with ours by PSNR.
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
#include "recon/eighth/predict_handlers.h"
#include "recon/quarter/predict_handlers.h"
#include "support/decode_run.h"
#include "support/picture_frames.h"
#include "support/reference.h"
#include "support/test_paths.h"

namespace {

using orvtest::YuvFrames;

std::string Basename(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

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

// A reduced decode lands far above this on every plane of every frame; a
// broken prediction drifts through a GOP to well below it.
constexpr double kFloorDb = 20.0;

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
      const auto c = Average(f.data() + ny + p * nc, ref.chromaWidth, ref.chromaHeight, reduce, r.chromaWidth,
                             r.chromaHeight);
      out.insert(out.end(), c.begin(), c.end());
    }
    r.frames.push_back(std::move(out));
  }
  return r;
}

TEST_P(ReducedDecode, FollowsTheReferenceDecoderBoxAveraged) {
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
      if (getenv("DBG_FRAMES")) std::printf("  frame %zu type %d: %.2f %.2f %.2f\n", i, ours.frames[i + extra].codingType, p.y, p.cb, p.cr);
      if (getenv("DBG_MAP") && i == size_t(atoi(getenv("DBG_MAP")))) {
        const size_t ny = size_t(expected.width) * expected.height, nc = size_t(expected.chromaWidth) * expected.chromaHeight;
        for (int pl = 0; pl < 3; ++pl) {
          const int w = pl ? expected.chromaWidth : expected.width, h = pl ? expected.chromaHeight : expected.height;
          const size_t off = pl == 0 ? 0 : ny + (pl - 1) * nc;
          std::printf("plane %d\n", pl);
          for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
              const int d = int(planar[off + size_t(y) * w + x]) - int(expected.frames[i][off + size_t(y) * w + x]);
              std::printf("%c", d == 0 ? '.' : (std::abs(d) < 3 ? '-' : (std::abs(d) < 10 ? 'o' : '#')));
            }
            std::printf("\n");
          }
        }
      }
    }
    const double n = double(expected.frames.size());
    std::printf("%-24s reduce %d  frames %3zu  min %6.2f dB (frame %zu)  mean Y %6.2f  mean CbCr %6.2f\n",
                name.c_str(), reduce, expected.frames.size(), minDb, worst, sumY / n, sumC / n);
    RecordProperty("reduce" + std::to_string(reduce) + "_min_db", std::to_string(minDb));
    EXPECT_GE(minDb, kFloorDb) << "frame " << worst;
  }
}

INSTANTIATE_TEST_SUITE_P(Corpus, ReducedDecode, ::testing::ValuesIn(orvtest::CorpusStreams()),
                         [](const testing::TestParamInfo<std::string>& info) {
                           std::string n = Basename(info.param);
                           for (char& ch : n)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ReducedDecode);

}  // namespace

namespace {

// --- Prediction handlers on synthetic pictures -------------------------------------------------

// A stream, one worker context and three reduced-size frames (forward,
// backward, current) with random content.
struct Picture {
  std::unique_ptr<VideoStream> stream = std::make_unique<VideoStream>();
  std::unique_ptr<orv::SliceContext> context = std::make_unique<orv::SliceContext>();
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
                                        << (k.field ? " field" : " frame") << " motion type " << motionType
                                        << " round " << round);
        Picture fwd(128, 128, k.reduce, k.format, k.field ? 1 : 3, 3), bid(128, 128, k.reduce, k.format, k.field ? 1 : 3, 3);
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
