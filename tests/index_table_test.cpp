// The index table: the recording rule on small hand-made sequences, the
// scan of every corpus stream against the inspector's facts, and the
// on-the-fly build while prescan is on.
#include "engine/index_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/index_scan.h"
#include "engine/video_stream.h"
#include "orvvid.h"
#include "support/navigation_session.h"
#include "support/picture_frames.h"
#include "support/test_paths.h"

namespace {

// --- The recording rule on hand-made picture sequences ---------------------------

struct OwnedTable {
  orv::IndexTable table{};
  explicit OwnedTable(int32_t capacity) { EXPECT_EQ(orv::ResizeIndexArrays(&table, 0, capacity), 0); }
  ~OwnedTable() { orv::FreeIndexTable(&table); }
};

// Coding types in stream order ("IBBP..."), one picture per frame.
std::vector<int> FirstFramesOf(const std::string& types, int32_t* entries, int32_t* spacing) {
  OwnedTable owned(orv::kIndexInitialCapacity);
  orv::IndexTable& t = owned.table;
  int32_t d = 0;
  for (char c : types) {
    const int type = c == 'I' ? 1 : c == 'P' ? 2 : 3;
    EXPECT_EQ(orv::RecordIndexPicture(&t, ++d, type, 0.0), 0);
  }
  VideoStream parser{};
  orv::FinishIndexTable(&t, &parser, d, 0.0, nullptr);
  *entries = t.entryCount;
  *spacing = t.maxEntrySpacing;
  return std::vector<int>(t.firstFrame, t.firstFrame + t.entryCount);
}

TEST(IndexRecording, EntriesOfHandMadeSequences) {
  struct Case {
    std::string gop;
    int repeats;
    std::vector<int> firstFrames;
    int spacing;
  };
  const Case cases[] = {
      // Three GOPs of 12 frames: the I picture shows after its two B pictures.
      {"IBBPBBPBBPBB", 3, {3, 15, 27}, 12},
      {"IPBBPBBPBBPB", 3, {1, 13, 25}, 12},
      // The last entry, with no I or P picture after it, is shown last.
      {"IBB", 1, {3}, 3},
      // One entry: the spacing is the frame count.
      {"IPPPP", 1, {1}, 5},
      {"PPBB", 1, {}, 4},
  };
  for (const Case& c : cases) {
    std::string types;
    for (int i = 0; i < c.repeats; ++i) types += c.gop;
    int32_t entries = 0, spacing = 0;
    EXPECT_EQ(FirstFramesOf(types, &entries, &spacing), c.firstFrames) << types;
    EXPECT_EQ(entries, int32_t(c.firstFrames.size())) << types;
    EXPECT_EQ(spacing, c.spacing) << types;
  }
}

TEST(IndexRecording, FullArraysDoubleKeepingTheirEntries) {
  OwnedTable owned(orv::kIndexInitialCapacity);
  orv::IndexTable& t = owned.table;
  for (int32_t d = 1; d <= 2500; ++d) {
    t.seqHeaderPos[t.entryCount] = StreamPosition{{0, uint32_t(d), 0}};
    ASSERT_EQ(orv::RecordIndexPicture(&t, d, 1, d * 0.04), 0);
  }
  EXPECT_EQ(t.entryCount, 2500);
  EXPECT_EQ(t.capacity, 4000);
  for (int32_t i = 0; i < 2500; ++i) {
    ASSERT_EQ(t.decodeNumber[i], i + 1);
    ASSERT_EQ(t.firstFrame[i], i < 2499 ? i + 1 : 0);
    ASSERT_EQ(t.seqHeaderPos[i].words[1], uint32_t(i + 1));
    ASSERT_DOUBLE_EQ(t.time[i], (i + 1) * 0.04);
  }
  for (int32_t i = 2500; i < t.capacity; ++i) ASSERT_EQ(t.decodeNumber[i], 0);
}

TEST(IndexRecording, QuantiserMatrixPositionFollowsTheSequenceHeaderInForce) {
  // Positions as words 1 and 2; the second case lies beyond 4 GiB, where a
  // 32-bit sum would wrap and put the sequence header before the extension.
  struct Case {
    StreamPosition sequence, quant;
    bool kept;
  };
  const Case cases[] = {
      {{{0, 1000, 0}}, {{0, 900, 4}}, false},              // before the header: reset by it
      {{{0, 1000, 0}}, {{0, 1000, 40}}, true},             // after it: in force
      {{{0, 0xFFFFFFF0u, 0x20}}, {{0, 0x100, 0}}, false},  // 4 GiB + 16 versus 256
      {{{0, 0xFFFFFFF0u, 0x20}}, {{0, 0xFFFFFFF0u, 0x30}}, true},
  };
  for (const Case& c : cases) {
    OwnedTable owned(4);
    orv::IndexTable& t = owned.table;
    t.seqHeaderPos[0] = c.sequence;
    t.quantMatrixPos[0] = c.quant;
    ASSERT_EQ(orv::RecordIndexPicture(&t, 1, 1, 0.0), 0);
    EXPECT_EQ(orv::PositionIsZero(t.quantMatrixPos[0]), !c.kept) << c.quant.words[1] << "+" << c.quant.words[2];
    // The next entry has no extension of its own: the one in force is
    // carried forward with the sequence header and GOP header in force.
    t.gopPos[0] = StreamPosition{{0, 7, 0}};
    ASSERT_EQ(orv::RecordIndexPicture(&t, 2, 1, 0.0), 0);
    EXPECT_EQ(std::memcmp(&t.quantMatrixPos[1], &t.quantMatrixPos[0], sizeof c.quant), 0);
    EXPECT_EQ(std::memcmp(&t.seqHeaderPos[1], &c.sequence, sizeof c.sequence), 0);
    EXPECT_EQ(t.gopPos[1].words[1], 7u);
    // A new sequence header resets the matrices: nothing is carried past it.
    t.seqHeaderPos[2] = StreamPosition{{0, 0xFFFFFFFFu, 0x40}};
    ASSERT_EQ(orv::RecordIndexPicture(&t, 3, 1, 0.0), 0);
    EXPECT_TRUE(orv::PositionIsZero(t.quantMatrixPos[2]));
  }
}

TEST(IndexRecording, LookupsFindTheEntryAtOrBefore) {
  OwnedTable owned(4);
  orv::IndexTable& t = owned.table;
  for (int32_t d : {1, 13, 25}) ASSERT_EQ(orv::RecordIndexPicture(&t, d, 1, 0.0), 0);
  VideoStream parser{};
  orv::FinishIndexTable(&t, &parser, 36, 0.0, nullptr);
  // firstFrame 12, 24, 36 (I P P... in stream order, the I shows last in its GOP).
  struct Case {
    int32_t frame, entry, byDecode;
  };
  for (const Case& c : {Case{1, -1, 0}, Case{11, -1, 0}, Case{12, 0, 0}, Case{23, 0, 1}, Case{24, 1, 1}, Case{36, 2, 2},
                        Case{99, 2, 2}, Case{0, -1, -1}}) {
    EXPECT_EQ(orv::FindIndexEntry(&t, c.frame), c.entry) << c.frame;
    EXPECT_EQ(orv::FindIndexEntryByDecodeNumber(&t, c.frame), c.byDecode) << c.frame;
  }
  orv::IndexRestartPoint point{};
  EXPECT_TRUE(orv::GetIndexRestartPoint(&t, 2, &point));
  EXPECT_EQ(point.decodeNumber, 25);
  EXPECT_FALSE(orv::GetIndexRestartPoint(&t, 3, &point));  // one past the last entry
  EXPECT_FALSE(orv::GetIndexRestartPoint(&t, -1, &point));
  orv::IndexTable empty{};
  EXPECT_EQ(orv::FindIndexEntry(&empty, 5), -1);
  EXPECT_FALSE(orv::GetIndexRestartPoint(&empty, 0, &point));
}

// --- The inspector's facts --------------------------------------------------------------------

struct InspectedStream {
  struct Frame {
    char type;
    int tref;
  };
  std::vector<Frame> frames;  // stream order, one per frame picture or field pair
  int gops = 0;
  int width = 0, height = 0, chromaFormat = 1, streamType = 1;
  bool ok = false;
};

// The number after `key` in `line` (a JSON-like "key": value), -1 when absent.
int NumberAfter(const std::string& line, const std::string& key) {
  const size_t at = line.find(key);
  if (at == std::string::npos) return -1;
  return std::atoi(line.c_str() + at + key.size());
}

InspectedStream Inspect(const std::string& stream) {
  InspectedStream out;
  const std::string name = stream.substr(stream.find_last_of('/') + 1);
  std::ifstream in(orvtest::CorpusDir() + "/info/" + name.substr(0, name.find_last_of('.')) + ".txt");
  if (!in) return out;
  std::string line, pendingField;
  while (std::getline(in, line)) {
    if (line.rfind("#", 0) == 0) {
      // "#12  I tref=3   struct=top ..." (no struct: a frame picture)
      std::istringstream words(line);
      std::string number, type, word, structure = "frame";
      int tref = -1;
      words >> number >> type;
      while (words >> word && word != "|") {
        if (word.rfind("tref=", 0) == 0) tref = std::atoi(word.c_str() + 5);
        if (word.rfind("struct=", 0) == 0) structure = word.substr(7);
      }
      if (type.size() != 1 || tref < 0) continue;
      if (structure != "frame" && !pendingField.empty() && pendingField != structure) {
        pendingField.clear();  // the second field of a pair
        continue;
      }
      pendingField = structure == "frame" ? "" : structure;
      out.frames.push_back({type[0], tref});
    } else if (line.rfind("gops:", 0) == 0) {
      out.gops = std::atoi(line.c_str() + 5);
    } else if (line.rfind("standard:", 0) == 0) {
      out.streamType = line.find("MPEG-2") != std::string::npos ? 2 : 1;
    } else if (line.rfind("sequence:", 0) == 0) {
      out.width = NumberAfter(line, "\"horizontal_size\": ");
      out.height = NumberAfter(line, "\"vertical_size\": ");
    } else if (line.rfind("sequence_extension:", 0) == 0) {
      if (line.find("\"422\"") != std::string::npos) out.chromaFormat = 2;
      if (line.find("\"444\"") != std::string::npos) out.chromaFormat = 3;
      out.width += std::max(0, NumberAfter(line, "\"horizontal_size_extension\": ")) << 12;
      out.height += std::max(0, NumberAfter(line, "\"vertical_size_extension\": ")) << 12;
    }
  }
  out.ok = !out.frames.empty();
  return out;
}

// What the table of a stream must hold, from the inspector's picture list.
struct ExpectedEntry {
  int decodeNumber, firstFrame;
};

std::vector<ExpectedEntry> ExpectedEntries(const InspectedStream& s, bool* byTemporalReference) {
  std::vector<ExpectedEntry> out;
  int intra = 0;
  for (const auto& f : s.frames) intra += f.type == 'I';
  // When every GOP starts with its only I picture, all pictures of earlier
  // GOPs come before it in stream order and none of its own GOP does: its
  // display number is its decode number plus its temporal reference.
  *byTemporalReference = intra == s.gops;
  const int count = int(s.frames.size());
  for (int i = 0; i < count; ++i) {
    if (s.frames[size_t(i)].type != 'I') continue;
    int display = count;
    if (*byTemporalReference) {
      display = i + 1 + s.frames[size_t(i)].tref;
    } else {
      // Otherwise: shown right before the next I or P picture.
      for (int j = i + 1; j < count; ++j) {
        if (s.frames[size_t(j)].type == 'I' || s.frames[size_t(j)].type == 'P') {
          display = j;
          break;
        }
      }
    }
    out.push_back({i + 1, display});
  }
  return out;
}

bool StartCodeAt(const std::vector<uint8_t>& bytes, const StreamPosition& p, uint8_t code) {
  const uint64_t at = orv::PositionSum(p);
  return at + 4 <= bytes.size() && bytes[at] == 0 && bytes[at + 1] == 0 && bytes[at + 2] == 1 && bytes[at + 3] == code;
}

class CorpusIndex : public ::testing::TestWithParam<std::string> {};

TEST_P(CorpusIndex, ScanAgreesWithTheInspector) {
  const std::string path = GetParam();
  const InspectedStream facts = Inspect(path);
  ASSERT_TRUE(facts.ok) << "no inspector facts for " << path;
  const std::vector<uint8_t> bytes = orvtest::ReadFileBytes(path);
  bool byTref = false;
  const std::vector<ExpectedEntry> expected = ExpectedEntries(facts, &byTref);
  {
    orvtest::StreamSession session(path);
    ASSERT_TRUE(session.ok()) << path;
    VideoStream* const stream = session.stream();
    EXPECT_EQ(orvIsVideoStreamIndexed(stream), ErrNotIndexed);
    ASSERT_EQ(orvCreateVideoIndexTable(stream), 0);
    EXPECT_EQ(orvIsVideoStreamIndexed(stream), 0);
    const orv::IndexTable& t = stream->index;
    EXPECT_EQ(t.frameCount, int32_t(facts.frames.size()));
    EXPECT_EQ(t.streamType, facts.streamType);
    EXPECT_EQ(t.width, facts.width);
    EXPECT_EQ(t.height, facts.height);
    EXPECT_EQ(t.chromaFormat, facts.chromaFormat);
    ASSERT_EQ(t.entryCount, int32_t(expected.size()));
    int32_t spacing = t.entryCount < 2 ? t.frameCount : 0;
    for (int32_t i = 0; i < t.entryCount; ++i) {
      SCOPED_TRACE("entry " + std::to_string(i) + (byTref ? " (by temporal reference)" : " (by anchors)"));
      EXPECT_EQ(t.decodeNumber[i], expected[size_t(i)].decodeNumber);
      EXPECT_EQ(t.firstFrame[i], expected[size_t(i)].firstFrame);
      if (i > 0) spacing = std::max(spacing, t.firstFrame[i] - t.firstFrame[i - 1]);
      EXPECT_TRUE(StartCodeAt(bytes, t.picturePos[i], 0x00));
      EXPECT_TRUE(StartCodeAt(bytes, t.seqHeaderPos[i], 0xB3));
      EXPECT_LT(orv::PositionSum(t.seqHeaderPos[i]), orv::PositionSum(t.picturePos[i]));
      if (facts.gops > 0) {
        EXPECT_TRUE(StartCodeAt(bytes, t.gopPos[i], 0xB8));
      }
      EXPECT_TRUE(orv::PositionIsZero(t.quantMatrixPos[i]));  // no corpus stream has one
      if (i > 0) {
        EXPECT_GT(t.time[i], t.time[i - 1]);
      }
    }
    EXPECT_EQ(t.maxEntrySpacing, spacing);
  }
}

// Prescan builds the same table while the host steps to the end, times and
// duration included: both builders keep the same stream clock, whatever
// times the display-order loop hands out with its frames.
TEST_P(CorpusIndex, PrescanBuildsTheScanTable) {
  const std::string path = GetParam();
  orv::IndexTable scanned{};
  {
    orvtest::StreamSession session(path);
    ASSERT_TRUE(session.ok()) << path;
    VideoStream* const stream = session.stream();
    ASSERT_EQ(orvCreateVideoIndexTable(stream), 0);
    scanned = stream->index;
    stream->index = orv::IndexTable{};  // this test owns the arrays now
  }
  {
    orvtest::StreamSession session(path);
    ASSERT_TRUE(session.ok()) << path;
    VideoStream* const stream = session.stream();
    ASSERT_EQ(orvSetVideoSP_Prescan(stream, 1), 0);
    int result = 0, calls = 0;
    do {
      result = orvNextVideoFrame(stream);
    } while ((result == 0 || result == ErrEndOfData) && ++calls < 100000);
    EXPECT_EQ(result, ErrNoFrame);
    EXPECT_EQ(orvIsVideoStreamIndexed(stream), 0);
    const orv::IndexTable& t = stream->index;
    EXPECT_EQ(t.prescan, 0);
    EXPECT_EQ(t.frameCount, scanned.frameCount);
    EXPECT_EQ(t.streamType, scanned.streamType);
    EXPECT_EQ(t.width, scanned.width);
    EXPECT_EQ(t.height, scanned.height);
    EXPECT_EQ(t.chromaFormat, scanned.chromaFormat);
    EXPECT_EQ(t.frameRate, scanned.frameRate);
    EXPECT_EQ(t.bitRate, scanned.bitRate);
    EXPECT_EQ(t.maxEntrySpacing, scanned.maxEntrySpacing);
    EXPECT_EQ(t.duration, scanned.duration);
    ASSERT_EQ(t.entryCount, scanned.entryCount);
    for (int32_t i = 0; i < t.entryCount; ++i) {
      SCOPED_TRACE("entry " + std::to_string(i));
      EXPECT_EQ(t.firstFrame[i], scanned.firstFrame[i]);
      EXPECT_EQ(t.decodeNumber[i], scanned.decodeNumber[i]);
      EXPECT_EQ(t.time[i], scanned.time[i]);
      EXPECT_EQ(std::memcmp(&t.seqHeaderPos[i], &scanned.seqHeaderPos[i], sizeof(StreamPosition)), 0);
      EXPECT_EQ(std::memcmp(&t.quantMatrixPos[i], &scanned.quantMatrixPos[i], sizeof(StreamPosition)), 0);
      EXPECT_EQ(std::memcmp(&t.picturePos[i], &scanned.picturePos[i], sizeof(StreamPosition)), 0);
      EXPECT_EQ(std::memcmp(&t.gopPos[i], &scanned.gopPos[i], sizeof(StreamPosition)), 0);
    }
  }
  orv::FreeIndexTable(&scanned);
}

INSTANTIATE_TEST_SUITE_P(Streams, CorpusIndex, ::testing::ValuesIn(orvtest::CorpusStreams()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string name = info.param.substr(info.param.find_last_of('/') + 1);
                           for (char& c : name) {
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(CorpusIndex);

// The build leaves decoding where it was: the next frames are those a
// sequential decode gives.
TEST(IndexBuild, DecodingContinuesWhereItStood) {
  const std::string path = orvtest::ProjectData("sample.m2v");
  std::vector<int> sequential;
  std::vector<std::vector<uint8_t>> lumas;
  {
    orvtest::StreamSession session(path);
    ASSERT_TRUE(session.ok()) << path;
    VideoStream* const stream = session.stream();
    VideoFrame* frame = nullptr;
    while (orvGetNextVideoFrame(stream, &frame) == 0) {
      sequential.push_back(frame->displayNumber);
      lumas.emplace_back(frame->luma.data, frame->luma.data + frame->luma.size);
    }
  }
  ASSERT_GE(sequential.size(), 6u);
  for (size_t before : {size_t(0), size_t(3)}) {
    SCOPED_TRACE(std::to_string(before) + " frames before the build");
    {
      orvtest::StreamSession session(path);
      ASSERT_TRUE(session.ok()) << path;
      VideoStream* const stream = session.stream();
      VideoFrame* frame = nullptr;
      for (size_t i = 0; i < before; ++i) ASSERT_EQ(orvGetNextVideoFrame(stream, &frame), 0);
      ASSERT_EQ(orvCreateVideoIndexTable(stream), 0);
      size_t next = before;
      while (orvGetNextVideoFrame(stream, &frame) == 0) {
        ASSERT_LT(next, sequential.size());
        EXPECT_EQ(frame->displayNumber, sequential[next]);
        EXPECT_TRUE(std::equal(lumas[next].begin(), lumas[next].end(), frame->luma.data)) << frame->displayNumber;
        ++next;
      }
      EXPECT_EQ(next, sequential.size());
    }
  }
}

}  // namespace
