// Every stream of the corpus decoded at full size, every frame, against the
// reference decoder:
//   precision 1 (floating-point transform) vs the reference's floating-point
//   IDCT: at least 50 dB on every plane of every frame;
//   precision 2 (the integer transform) vs the reference's integer IDCT:
//   per-stream minimum and mean recorded; at least kPrecision2Floor on every
//   frame (the integer transform drifts over long P chains, see below);
//   1 and 8 worker threads give byte-identical frames.
// Skips cleanly while the engine does not decode pictures yet.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "file_source/file_source.h"
#include "orvvid.h"
#include "support/reference.h"
#include "support/test_paths.h"

namespace {

using orvtest::YuvFrames;

constexpr double kPrecision1Floor = 50.0;
// A fault (wrong prediction, vector, block placement) falls to 10-35 dB;
// the specified integer transform alone stays above this on the corpus.
constexpr double kPrecision2Floor = 30.0;

std::string Basename(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Our frames in the reference's planar layout (display size, Cb then Cr).
struct Decoded {
  int status = 0;  // 0: decoded to the end; else the failing code
  std::vector<std::vector<uint8_t>> frames;
};

void AppendPlanar(const VideoFrame& f, const YuvFrames& layout, std::vector<uint8_t>* out) {
  out->resize(layout.FrameBytes());
  uint8_t* p = out->data();
  for (int y = 0; y < layout.height; ++y) {
    const uint8_t* row = f.luma.data + ptrdiff_t(y) * f.luma.stride;
    std::copy(row, row + layout.width, p);
    p += layout.width;
  }
  for (int component = 0; component < 2; ++component) {
    for (int y = 0; y < layout.chromaHeight; ++y) {
      const uint8_t* row = f.chroma.data + ptrdiff_t(y) * f.chroma.stride + component;
      for (int x = 0; x < layout.chromaWidth; ++x) *p++ = row[2 * x];
    }
  }
}

Decoded DecodeStream(const std::string& path, int precision, int threads, const YuvFrames& layout) {
  Decoded d;
  StreamSource* source = nullptr;
  if ((d.status = orv_tools::OpenFileSource(path.c_str(), &source)) != 0) return d;
  VideoStream* stream = nullptr;
  if ((d.status = orvCreateVideoStream(&stream, source)) == 0) {
    d.status = orvSetVideoSP_Precision(stream, precision);
    if (d.status == 0) d.status = orvSetVideoSP_Threads(stream, threads);
    while (d.status == 0) {
      VideoFrame* frame = nullptr;
      const int rc = orvGetNextVideoFrame(stream, &frame);
      if (rc != 0) {
        // The end of the stream is the normal way out.
        if (rc != ErrNoFrame && rc != ErrEndOfData) d.status = rc;
        break;
      }
      if (frame == nullptr || frame->luma.width < layout.width || frame->luma.height < layout.height) {
        d.status = ErrInvalidArgument;
        break;
      }
      d.frames.emplace_back();
      AppendPlanar(*frame, layout, &d.frames.back());
    }
    orvDestroyVideoStream(stream);
  }
  orv_tools::CloseFileSource(source);
  return d;
}

struct PsnrFigures {
  double min = INFINITY, sum = 0;
  size_t frames = 0, worstFrame = 0;
  char worstPlane = '-';
  double Mean() const { return frames ? sum / double(frames) : 0; }
};

// Frame i of ours against frame i + shift of the reference.
PsnrFigures Compare(const YuvFrames& ref, const Decoded& ours, size_t shift) {
  PsnrFigures fig;
  for (size_t i = 0; i < ours.frames.size() && i + shift < ref.frames.size(); ++i) {
    const orvtest::PlanePsnr p = orvtest::FramePsnr(ref, i + shift, ours.frames[i].data());
    const double m = p.Min();
    // Identical frames count as 99 dB in the mean.
    fig.sum += std::isinf(m) ? 99.0 : m;
    ++fig.frames;
    if (m < fig.min) {
      fig.min = m;
      fig.worstFrame = i;
      fig.worstPlane = m == p.y ? 'Y' : (m == p.cb ? 'U' : 'V');
    }
  }
  return fig;
}

// The reference drops the leading B pictures of a broken-link GOP, which have
// no forward reference; this decoder may hand them out. Frames are aligned
// at the end then, and the difference must be only those leading pictures.
size_t LeadingExtraFrames(const YuvFrames& ref, const Decoded& ours) {
  return ours.frames.size() > ref.frames.size() ? ours.frames.size() - ref.frames.size() : 0;
}

class DecodeFull : public ::testing::TestWithParam<std::string> {};

TEST_P(DecodeFull, MatchesTheReferenceDecoder) {
  const std::string path = GetParam();
  const std::string name = Basename(path);
  YuvFrames faani, simple;
  if (!orvtest::ReferenceDecode(path, "faani", &faani) || !orvtest::ReferenceDecode(path, "simple", &simple))
    GTEST_SKIP() << "no reference decoder";

  const Decoded p1 = DecodeStream(path, 1, 1, faani);
  if (p1.status == ErrNotSupported || (p1.status == 0 && p1.frames.empty()))
    GTEST_SKIP() << "the engine does not decode pictures yet";
  ASSERT_EQ(p1.status, 0) << name;

  const size_t extra = LeadingExtraFrames(faani, p1);
  if (name == "m2_brokenlink.m2v") {
    EXPECT_LE(extra, 2u) << name;
  } else {
    EXPECT_EQ(p1.frames.size(), faani.frames.size()) << name;
  }
  Decoded p1Aligned;
  p1Aligned.frames.assign(p1.frames.begin() + ptrdiff_t(extra), p1.frames.end());
  const PsnrFigures f1 = Compare(faani, p1Aligned, 0);
  EXPECT_GE(f1.min, kPrecision1Floor) << name << " precision 1: frame " << f1.worstFrame + extra << " plane "
                                      << f1.worstPlane;

  const Decoded p2 = DecodeStream(path, 2, 1, simple);
  ASSERT_EQ(p2.status, 0) << name;
  Decoded p2Aligned;
  const size_t extra2 = LeadingExtraFrames(simple, p2);
  p2Aligned.frames.assign(p2.frames.begin() + ptrdiff_t(extra2), p2.frames.end());
  const PsnrFigures f2 = Compare(simple, p2Aligned, 0);
  EXPECT_GE(f2.min, kPrecision2Floor) << name << " precision 2: frame " << f2.worstFrame + extra2 << " plane "
                                      << f2.worstPlane;

  std::printf("%-24s frames %3zu  p1 min %6.2f mean %6.2f  p2 min %6.2f mean %6.2f (worst frame %zu %c)\n",
              name.c_str(), p1.frames.size(), f1.min, f1.Mean(), f2.min, f2.Mean(), f2.worstFrame + extra2,
              f2.worstPlane);
  RecordProperty("p1_min_db", std::to_string(f1.min));
  RecordProperty("p2_min_db", std::to_string(f2.min));
  RecordProperty("p2_mean_db", std::to_string(f2.Mean()));

  // Slices are shared out among the workers; the pictures must not change.
  const Decoded p2Threads = DecodeStream(path, 2, 8, simple);
  ASSERT_EQ(p2Threads.status, 0) << name;
  ASSERT_EQ(p2Threads.frames.size(), p2.frames.size()) << name;
  for (size_t i = 0; i < p2.frames.size(); ++i)
    ASSERT_TRUE(p2Threads.frames[i] == p2.frames[i]) << name << ": 8 threads differ from 1 in frame " << i;
}

std::vector<std::string> Streams() {
  std::vector<std::string> s = orvtest::CorpusStreams();
  if (s.empty()) s.push_back(orvtest::ProjectData("sample.m2v"));
  return s;
}

std::string TestName(const ::testing::TestParamInfo<std::string>& info) {
  std::string n = Basename(info.param);
  for (char& c : n)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return n;
}

INSTANTIATE_TEST_SUITE_P(Corpus, DecodeFull, ::testing::ValuesIn(Streams()), TestName);

}  // namespace
