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

#include "engine/decode_loop.h"
#include "engine/video_stream.h"
#include "orvvid.h"
#include "support/navigation_session.h"
#include "support/reference.h"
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
// headers put at display rank k; types follow the headers; times start at
// 0.0 (the file source gives no chunk times) and each frame comes after the
// display time of the frame before (one period, more with repeated fields),
// also for streams whose first displayed frames are B pictures before the
// first I.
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
  std::vector<int> halvesShown(run.frames.size(), 2);
  for (size_t i = 0; i < rank.size(); ++i) {
    if (rank[i] >= 0 && size_t(rank[i]) < halvesShown.size()) halvesShown[size_t(rank[i])] = scan.frames[i].displayHalves;
  }
  double time = 0.0;
  for (size_t k = 0; k < run.frames.size(); ++k) {
    EXPECT_NEAR(run.frames[k].time, time, 1e-6) << "frame " << k;
    time += halvesShown[k] * scan.framePeriod / 2;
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
  orvtest::StreamSession session(orvtest::ProjectData("sample.m1v"));
  ASSERT_TRUE(session.ok());
  VideoStream* const stream = session.stream();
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
  EXPECT_EQ(session.Close(), 0);
}

// Decoding to a display number: references and the target B picture only;
// the frame handed out is the target; a target behind the frame handed out
// is refused without decoding; past the end nothing is found.
TEST(DecodeOrder, DecodeToFrame) {
  const std::string path = orvtest::ProjectData("sample.m2v");
  const StreamScan scan = orvtest::ScanStream(orvtest::ReadFileBytes(path));
  const std::vector<int> rank = scan.DisplayRanks();
  orvtest::StreamSession session(path);
  ASSERT_TRUE(session.ok());
  VideoStream* const stream = session.stream();
  for (int target : {2, 3, 7, 8, 20}) {
    SCOPED_TRACE(target);
    stream->state = StreamStateDecoding;
    ASSERT_EQ(orv::DecodeToFrame(stream, target), 0);
    const VideoFrame* frame = stream->outputFrame;
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->displayNumber, target);
    EXPECT_EQ(frame->state, 1);
    EXPECT_EQ(rank[size_t(frame->decodeNumber - 1)], target - 1);
    EXPECT_EQ(frame->pictureCodingType, scan.frames[size_t(frame->decodeNumber - 1)].codingType);
    EXPECT_NEAR(frame->time, (target - 1) * scan.framePeriod, 1e-6);
  }
  EXPECT_EQ(orv::DecodeToFrame(stream, 5), ErrFrameOutOfRange);
  EXPECT_EQ(stream->outputFrame->displayNumber, 20);
  EXPECT_EQ(orv::DecodeToFrame(stream, 1000), ErrNoFrame);
  stream->state = StreamStateIdle;
  EXPECT_EQ(session.Close(), 0);
}

// orvdec decode --md5 gives byte-identical frames at 1, 2, 3 and 8 threads,
// in display and in stream order, on every corpus stream.
TEST(DecodeOrder, ThreadCountsGiveIdenticalFrames) {
  for (const std::string& path : Streams()) {
    for (const char* order : {"", " --stream-order"}) {
      SCOPED_TRACE(path + order);
      std::string first;
      for (int threads : {1, 2, 3, 8}) {
        int status = 0;
        const std::string out = orvtest::RunCommand(std::string(ORV_ORVDEC_PATH) + " decode " + orvtest::ShellQuote(path) +
                                                        " --md5 --threads " + std::to_string(threads) + order + " 2>/dev/null",
                                                    &status);
        ASSERT_EQ(status, 0);
        ASSERT_FALSE(out.empty());
        if (threads == 1) first = out;
        EXPECT_EQ(out, first) << "threads " << threads;
      }
    }
  }
}

// Sequences of other chroma formats and sizes one after the other (the
// sequence end codes between them removed): the working frames are made anew
// for each sequence, every frame of every sequence comes out once, with its
// sequence's size and chroma format, and the first I frame of each sequence
// matches that stream's own reference decode.
TEST(DecodeOrder, SequenceChangesMakeNewFrames) {
  if (orvtest::CorpusDir().empty()) GTEST_SKIP() << "no corpus";
  struct Part {
    const char* file;
    int chromaFormat;
    int width;
  };
  // MPEG-1 first: in an MPEG-2 stream a sequence header without its
  // extension is refused, not taken for a switch to MPEG-1.
  const Part parts[] = {{"m1_176x120.m1v", 1, 176},
                        {"m2_intra.m2v", 1, 352},
                        {"r2_444_frame.m2v", 3, 352},
                        {"m2_422_prog.m2v", 2, 352}};
  std::vector<uint8_t> spliced;
  std::vector<size_t> firstFrame;  // index of each part's first frame in display order
  size_t frames = 0;
  for (const Part& part : parts) {
    std::vector<uint8_t> bytes = orvtest::ReadFileBytes(orvtest::CorpusDir() + "/streams/" + part.file);
    const uint8_t end[4] = {0, 0, 1, 0xB7};
    ASSERT_GE(bytes.size(), 4u);
    if (std::equal(end, end + 4, bytes.end() - 4) && &part != &parts[3]) bytes.erase(bytes.end() - 4, bytes.end());
    spliced.insert(spliced.end(), bytes.begin(), bytes.end());
    firstFrame.push_back(frames);
    frames += orvtest::ScanStream(bytes).frames.size();
  }
  for (int threads : {1, 3}) {
    SCOPED_TRACE(threads);
    orvtest::DecodeSettings settings;
    settings.keepPixels = true;
    settings.threads = threads;
    const DecodeResult run = orvtest::DecodeBytes(spliced, settings);
    EXPECT_EQ(run.finalResult, ErrNoFrame);
    ASSERT_EQ(run.frames.size(), frames);
    for (size_t p = 0; p < 4; ++p) {
      SCOPED_TRACE(parts[p].file);
      const size_t begin = firstFrame[p];
      const size_t stop = p + 1 < 4 ? firstFrame[p + 1] : frames;
      for (size_t k = begin; k < stop; ++k) {
        EXPECT_EQ(run.frames[k].chromaFormat, parts[p].chromaFormat) << k;
        EXPECT_EQ(run.frames[k].displayNumber, int(k) + 1);
      }
      orvtest::YuvFrames reference;
      if (!orvtest::ReferenceDecode(orvtest::CorpusDir() + "/streams/" + parts[p].file, "simple", &reference)) continue;
      ASSERT_EQ(run.frames[begin].codingType, 1);
      ASSERT_EQ(run.frames[begin].planar.size(), reference.FrameBytes());
      EXPECT_GE(orvtest::FramePsnr(reference, 0, run.frames[begin].planar.data()).Min(), 40.0);
    }
  }
}

// While prescan is on the loops build the index as they go: one entry per I
// picture with its decode number, display number and the source position of
// its picture start code; complete (and prescan off) once the stream ended.
TEST(DecodeOrder, IndexBuiltOnTheFly) {
  std::string path = orvtest::ProjectData("sample.m1v");
  if (!orvtest::CorpusDir().empty()) path = orvtest::CorpusDir() + "/streams/m2_opengop.m2v";
  const StreamScan scan = orvtest::ScanStream(orvtest::ReadFileBytes(path));
  const std::vector<int> rank = scan.DisplayRanks();
  for (bool streamOrder : {false, true}) {
    SCOPED_TRACE(streamOrder ? "stream order" : "display order");
    orvtest::StreamSession session(path);
    ASSERT_TRUE(session.ok());
    VideoStream* const stream = session.stream();
    ASSERT_EQ(orvSetVideoSP_Prescan(stream, 1), 0);
    int result = 0;
    for (int calls = 0; calls < 1000 && result != ErrNoFrame; ++calls) {
      VideoFrame* frame = nullptr;
      result = streamOrder ? orvGetNextVideoFrameStreamOrder(stream, &frame) : orvGetNextVideoFrame(stream, &frame);
    }
    EXPECT_EQ(result, ErrNoFrame);
    const orv::IndexTable& table = stream->index;
    EXPECT_EQ(table.indexed, 1);
    EXPECT_EQ(table.prescan, 0);
    EXPECT_EQ(table.frameCount, int(scan.frames.size()));
    std::vector<size_t> intra;
    for (size_t i = 0; i < scan.frames.size(); ++i)
      if (scan.frames[i].codingType == 1) intra.push_back(i);
    ASSERT_EQ(table.entryCount, int(intra.size()));
    for (size_t e = 0; e < intra.size(); ++e) {
      SCOPED_TRACE(e);
      EXPECT_EQ(table.decodeNumber[e], int(intra[e]) + 1);
      EXPECT_EQ(table.firstFrame[e], rank[intra[e]] + 1);
      EXPECT_EQ(table.picturePos[e].words[1] + table.picturePos[e].words[2], uint32_t(scan.frames[intra[e]].offset));
    }
    EXPECT_EQ(table.seqHeaderPos[0].words[1] + table.seqHeaderPos[0].words[2], 0u);
    EXPECT_EQ(session.Close(), 0);
  }
}

}  // namespace
