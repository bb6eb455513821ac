// Frame numbering, coding types, order and times of the decode loops, checked
// against the stream's own headers (scanned from the bytes, without the
// library) and the inspector's frame counts, for every corpus stream, in
// display and in stream order; the end-of-data flush; frame types to process.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <string>

#include "file_source/file_source.h"
#include "orvvid.h"
#include "support/decode_run.h"
#include "support/test_paths.h"

namespace {

using orvtest::DecodedFrame;
using orvtest::DecodeResult;
using orvtest::DecodeSettings;
using orvtest::StreamScan;

std::string BaseName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  std::string name = path.substr(slash + 1);
  return name.substr(0, name.find_last_of('.'));
}

// coded_frames of the inspector's facts, -1 when there is none.
int InspectorFrameCount(const std::string& name) {
  std::ifstream in(orvtest::CorpusDir() + "/info/" + name + ".json");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t at = text.find("\"coded_frames\":");
  if (at == std::string::npos) return -1;
  return std::atoi(text.c_str() + at + 15);
}

std::vector<std::string> Streams() {
  std::vector<std::string> streams = orvtest::CorpusStreams();
  if (streams.empty()) {
    streams.push_back(orvtest::ProjectData("sample.m1v"));
    streams.push_back(orvtest::ProjectData("sample.m2v"));
  }
  return streams;
}

// Display order: frame k is display number k + 1, and is the frame the
// headers put at display rank k; types follow the headers; times step by one
// frame period for streams that begin with a closed I picture.
void CheckDisplayOrder(const std::string& name, const StreamScan& scan, const DecodeResult& run) {
  SCOPED_TRACE(name + " display order");
  ASSERT_EQ(run.finalResult, ErrNoFrame);
  ASSERT_EQ(run.frames.size(), scan.frames.size());
  const std::vector<int> rank = scan.DisplayRanks();
  for (size_t k = 0; k < run.frames.size(); ++k) {
    const DecodedFrame& f = run.frames[k];
    SCOPED_TRACE("frame " + std::to_string(k));
    EXPECT_EQ(f.displayNumber, int(k) + 1);
    ASSERT_GE(f.decodeNumber, 1);
    ASSERT_LE(f.decodeNumber, int(scan.frames.size()));
    EXPECT_EQ(rank[size_t(f.decodeNumber - 1)], int(k));
    EXPECT_EQ(f.codingType, scan.frames[size_t(f.decodeNumber - 1)].codingType);
  }
  if (!scan.frames.empty() && scan.frames[0].temporalReference == 0) {
    for (size_t k = 0; k < run.frames.size(); ++k) {
      EXPECT_NEAR(run.frames[k].time, double(k) * scan.framePeriod, 1e-6) << "frame " << k;
    }
  }
}

// Stream order: frame i is decode number i + 1 with the type its header
// gives; B frames also carry their display number; the time is the display
// time of every frame before it (repeated fields included).
void CheckStreamOrder(const std::string& name, const StreamScan& scan, const DecodeResult& run) {
  SCOPED_TRACE(name + " stream order");
  ASSERT_EQ(run.finalResult, ErrNoFrame);
  ASSERT_EQ(run.frames.size(), scan.frames.size());
  const std::vector<int> rank = scan.DisplayRanks();
  double time = 0;
  for (size_t i = 0; i < run.frames.size(); ++i) {
    const DecodedFrame& f = run.frames[i];
    SCOPED_TRACE("frame " + std::to_string(i));
    EXPECT_EQ(f.decodeNumber, int(i) + 1);
    EXPECT_EQ(f.codingType, scan.frames[i].codingType);
    if (f.codingType == 3) {
      EXPECT_EQ(f.displayNumber, rank[i] + 1);
    }
    EXPECT_NEAR(f.time, time, 1e-6);
    time += scan.frames[i].displayHalves * scan.framePeriod / 2;
  }
}

TEST(DecodeOrder, EveryStreamInDisplayAndStreamOrder) {
  for (const std::string& path : Streams()) {
    const std::string name = BaseName(path);
    const StreamScan scan = orvtest::ScanStream(orvtest::ReadFileBytes(path));
    ASSERT_FALSE(scan.frames.empty()) << name;
    const int inspector = InspectorFrameCount(name);
    if (inspector >= 0) {
      EXPECT_EQ(int(scan.frames.size()), inspector) << name;
    }

    DecodeSettings display;
    CheckDisplayOrder(name, scan, orvtest::DecodeFile(path, display));
    DecodeSettings stream;
    stream.streamOrder = true;
    CheckStreamOrder(name, scan, orvtest::DecodeFile(path, stream));
  }
}

// The named streams of the corpus, with what the decode must show.
TEST(DecodeOrder, StreamsWithSpecialEnds) {
  if (orvtest::CorpusDir().empty()) GTEST_SKIP() << "no corpus";
  struct Case {
    const char* name;
    size_t frames;
    const char* firstTypes;  // display order
  };
  const Case cases[] = {
      // No sequence end code: the end of the data flushes all 12 frames.
      {"m2_noseqend", 12, "IBBP"},
      // An open GOP with broken_link first: its two leading B pictures have no
      // forward reference and come out first, predicted from the I picture
      // that follows them (the only reference there is).
      {"m2_brokenlink", 17, "BBIB"},
      // Field pictures: one frame per field pair.
      {"r2_field_ipb_sd", 8, "IBBP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DecodeResult run = orvtest::DecodeFile(orvtest::CorpusDir() + "/streams/" + c.name + ".m2v", {});
    EXPECT_EQ(run.finalResult, ErrNoFrame);
    ASSERT_EQ(run.frames.size(), c.frames);
    std::string types;
    for (size_t k = 0; k < 4; ++k) types += " IPBD"[run.frames[k].codingType];
    EXPECT_EQ(types, c.firstTypes);
  }
}

// Frame types to process: 1 hands out the I frames only, 2 the I and P
// frames, each once and in display order.
TEST(DecodeOrder, FrameTypesToProcess) {
  const std::string path = orvtest::ProjectData("sample.m2v");
  const StreamScan scan = orvtest::ScanStream(orvtest::ReadFileBytes(path));
  const std::vector<int> rank = scan.DisplayRanks();
  for (int types : {1, 2}) {
    for (bool streamOrder : {false, true}) {
      SCOPED_TRACE("types " + std::to_string(types) + (streamOrder ? " stream order" : " display order"));
      DecodeSettings settings;
      settings.frameTypes = types;
      settings.streamOrder = streamOrder;
      const DecodeResult run = orvtest::DecodeFile(path, settings);
      ASSERT_EQ(run.setupResult, 0);
      EXPECT_EQ(run.finalResult, ErrNoFrame);
      std::vector<int> expected;  // decode numbers, in the order they must come
      for (size_t i = 0; i < scan.frames.size(); ++i)
        if (scan.frames[i].codingType <= types) expected.push_back(int(i) + 1);
      if (!streamOrder) {
        std::sort(expected.begin(), expected.end(), [&](int a, int b) { return rank[a - 1] < rank[b - 1]; });
      }
      std::vector<int> got;
      for (const DecodedFrame& f : run.frames) {
        got.push_back(f.decodeNumber);
        EXPECT_LE(f.codingType, types);
      }
      EXPECT_EQ(got, expected);
    }
  }
}

// The frame exports around a whole decode: nothing current before the first
// frame, the last frame current after the end, and every call after the end
// answers ErrNoFrame without a frame.
TEST(DecodeOrder, CurrentFrameAndCallsAfterTheEnd) {
  StreamSource* source = nullptr;
  ASSERT_EQ(orv_tools::OpenFileSource(orvtest::ProjectData("sample.m1v").c_str(), &source), 0);
  VideoStream* stream = nullptr;
  ASSERT_GE(orvCreateVideoStream(&stream, source), 0);
  VideoFrame* frame = reinterpret_cast<VideoFrame*>(1);
  EXPECT_EQ(orvGetVideoFrame(stream, &frame), ErrNothingDecoded);
  EXPECT_EQ(frame, nullptr);
  EXPECT_EQ(orvGetNextVideoFrame(stream, nullptr), ErrInvalidArgument);
  EXPECT_EQ(orvGetVideoFrame(stream, nullptr), ErrInvalidArgument);

  int handedOut = 0;
  VideoFrame* last = nullptr;
  int result = 0;
  for (int calls = 0; calls < 1000; ++calls) {
    result = orvGetNextVideoFrame(stream, &frame);
    if (result == ErrEndOfData) continue;
    if (result != 0) break;
    ASSERT_NE(frame, nullptr);
    VideoFrame* current = nullptr;
    ASSERT_EQ(orvGetVideoFrame(stream, &current), 0);
    EXPECT_EQ(current, frame);
    last = frame;
    ++handedOut;
  }
  EXPECT_EQ(result, ErrNoFrame);
  EXPECT_GT(handedOut, 0);
  for (int i = 0; i < 3; ++i) {
    frame = reinterpret_cast<VideoFrame*>(1);
    EXPECT_EQ(orvGetNextVideoFrame(stream, &frame), ErrNoFrame);
    EXPECT_EQ(frame, nullptr);
    EXPECT_EQ(orvNextVideoFrame(stream), ErrNoFrame);
  }
  VideoFrame* current = nullptr;
  EXPECT_EQ(orvGetVideoFrame(stream, &current), 0);
  EXPECT_EQ(current, last);
  EXPECT_EQ(orvDestroyVideoStream(stream), 0);
  orv_tools::CloseFileSource(source);
}

}  // namespace
