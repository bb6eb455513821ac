// The Edit records and the Edit numbering.
//
// The record rule is checked on a picture sequence whose display order and
// restart pictures are known by construction. On real streams the Edit jump
// must equal sequential decoding (frame facts with a digest of the samples),
// whether the records come from one scan, from a scan in steps with the
// host moving the stream between the steps, or from stepping with prescan
// on; and all three builders must give the same records.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <ostream>
#include <cmath>
#include <string>
#include <vector>

#include "engine/edit_index.h"
#include "engine/index_table.h"
#include "engine/video_stream.h"
#include "orvvid.h"
#include "support/navigation_session.h"
#include "support/picture_frames.h"
#include "support/test_paths.h"

namespace {

using orvtest::DecodeAll;
using orvtest::FactsOf;
using orvtest::FrameFacts;
using orvtest::StreamSession;

// --- The record rule -----------------------------------------------------------------

TEST(EditRecords, DisplayOrderAndRestartPicturesOfOpenAndClosedGops) {
  orv::IndexTable table{};
  ASSERT_EQ(orv::StartEditArrays(&table), 0);
  // Stream order I1 B2 B3 P4 B5 B6 | I7 B8 B9 P10; the first GOP closed, the second open.
  const int types[] = {1, 3, 3, 2, 3, 3, 1, 3, 3, 2};
  for (int d = 1; d <= 10; ++d) ASSERT_EQ(orv::RecordEditPicture(&table, d, types[d - 1], d < 7), 0);
  orv::FinishEditRecords(&table);
  const int display[] = {2, 3, 1, 5, 6, 4, 8, 9, 7, 10};
  const int restart[] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 7};
  ASSERT_EQ(table.editFrameCount, 10);
  EXPECT_EQ(table.binFrameCount, 10);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(table.editDisplayOrder[i + 1], display[i]) << "place " << i + 1;
    EXPECT_EQ(table.editRestartPicture[i + 1], restart[i]) << "picture " << i + 1;
    EXPECT_EQ(table.editPictureType[i + 1], types[i]);
  }
  orv::FreeIndexTable(&table);
}

TEST(EditRecords, GrowWithoutLosingRecords) {
  orv::IndexTable table{};
  ASSERT_EQ(orv::StartEditArrays(&table), 0);
  const int pictures = 3 * orv::kEditInitialCapacity;  // I P P I P P ...
  for (int d = 1; d <= pictures; ++d) ASSERT_EQ(orv::RecordEditPicture(&table, d, d % 3 == 1 ? 1 : 2, true), 0);
  orv::FinishEditRecords(&table);
  EXPECT_GE(table.editCapacity, pictures + 1);
  ASSERT_EQ(table.editFrameCount, pictures);
  for (int p = 1; p <= pictures; ++p) {
    ASSERT_EQ(table.editDisplayOrder[p], p);
    ASSERT_EQ(table.editRestartPicture[p], p - (p - 1) % 3);
  }
  // No arrays: nothing is recorded, nothing is touched.
  orv::IndexTable empty{};
  EXPECT_EQ(orv::RecordEditPicture(&empty, 1, 1, true), 0);
  EXPECT_EQ(empty.editFrameCount, 0);
  orv::FreeIndexTable(&table);
}

// --- On streams ----------------------------------------------------------------------

std::vector<std::string> Streams() {
  std::vector<std::string> streams = {orvtest::ProjectData("sample.m1v"), orvtest::ProjectData("sample.m2v"),
                                      orvtest::ProjectData("two_gops.m1v")};
  // Open GOPs (one beginning the stream), field pictures, no sequence end code.
  for (const char* name :
       {"m1_ipb_cif.m1v", "m2_opengop.m2v", "m2_brokenlink.m2v", "r2_field_altscan.m2v", "m2_noseqend.m2v"}) {
    const std::string path = orvtest::CorpusDir().empty() ? "" : orvtest::CorpusDir() + "/streams/" + name;
    if (!path.empty() && orvtest::FileExists(path)) streams.push_back(path);
  }
  return streams;
}

struct Records {
  std::vector<int> display, restart, type;
  std::vector<int> firstFrame, decodeNumber;
  int places = 0, pictures = 0;
  bool operator==(const Records&) const = default;
};

Records RecordsOf(const orv::IndexTable& t) {
  Records r;
  r.places = t.editFrameCount;
  r.pictures = t.binFrameCount;
  for (int p = 1; p <= t.editFrameCount; ++p) r.display.push_back(t.editDisplayOrder[p]);
  for (int d = 1; d <= t.binFrameCount; ++d) {
    r.restart.push_back(t.editRestartPicture[d]);
    r.type.push_back(t.editPictureType[d]);
  }
  for (int i = 0; i < t.entryCount; ++i) {
    r.firstFrame.push_back(t.firstFrame[i]);
    r.decodeNumber.push_back(t.decodeNumber[i]);
  }
  return r;
}

int StepEdit(VideoStream* stream, VideoFrame** frame) {
  int result = orvGetNextVideoFrameEdit(stream, frame);
  if (result == ErrEndOfData) result = orvGetNextVideoFrameEdit(stream, frame);
  return result;
}

class EditStreams : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    StreamSession session(GetParam());
    ASSERT_TRUE(session.ok());
    int result = 0;
    sequential_ = DecodeAll(session.stream(), &result);
    ASSERT_FALSE(sequential_.empty());
  }
  // Jumps to every place known and checks the frame; `context` names the builder.
  void JumpEverywhere(VideoStream* s, const std::string& context) {
    const int known = s->index.editFrameCount;
    for (int n = 1; n <= known; ++n) {
      ASSERT_EQ(orvSetVideoFrameNumberEdit(s, n), 0) << context << " frame " << n;
      VideoFrame* frame = nullptr;
      ASSERT_EQ(orvGetVideoFrame(s, &frame), 0);
      ASSERT_LE(size_t(n), sequential_.size());
      EXPECT_EQ(FactsOf(*frame), sequential_[size_t(n) - 1]) << context << " frame " << n;
    }
    EXPECT_EQ(orvSetVideoFrameNumberEdit(s, known + 1), ErrNotIndexed) << context;
    EXPECT_EQ(orvSetVideoFrameNumberEdit(s, 0), ErrFrameOutOfRange) << context;
  }
  std::vector<FrameFacts> sequential_;
};

TEST_P(EditStreams, WholeScanGivesEveryFrameAndStepsOn) {
  StreamSession session(GetParam());
  ASSERT_TRUE(session.ok());
  VideoStream* s = session.stream();
  ASSERT_EQ(orvCreateVideoIndexTableEdit(s, INT_MAX), 0);
  EXPECT_EQ(orvIsVideoStreamIndexed(s), 0);
  // Every picture has a display place, the last reference included (also
  // without a sequence end code).
  EXPECT_EQ(s->index.editFrameCount, int(sequential_.size()));
  EXPECT_EQ(s->index.binFrameCount, s->index.frameCount);
  JumpEverywhere(s, "scan");
  // After a jump the Edit stepping goes on in display order.
  for (size_t n = 1; n + 1 <= sequential_.size(); n += 5) {
    ASSERT_EQ(orvSetVideoFrameNumberEdit(s, int(n)), 0);
    VideoFrame* frame = nullptr;
    ASSERT_EQ(StepEdit(s, &frame), 0) << n;
    EXPECT_EQ(FactsOf(*frame), sequential_[n]) << "after a jump to " << n;
  }
}

TEST_P(EditStreams, ScanInStepsEqualsOneScanWhateverTheHostDoesBetween) {
  Records whole;
  {
    StreamSession session(GetParam());
    ASSERT_EQ(orvCreateVideoIndexTableEdit(session.stream(), INT_MAX), 0);
    whole = RecordsOf(session.stream()->index);
  }
  StreamSession session(GetParam());
  VideoStream* s = session.stream();
  // A limit of 0 only takes the first sequence header.
  ASSERT_EQ(orvCreateVideoIndexTableEdit(s, 0), 0);
  EXPECT_GT(s->index.editCapacity, 0);
  EXPECT_EQ(s->index.editFrameCount, 0);
  EXPECT_EQ(s->index.binFrameCount, 0);
  EXPECT_NE(orvIsVideoStreamIndexed(s), 0);
  for (int limit = 4; s->index.indexed == 0; limit += 4) {
    ASSERT_LE(limit, 4 * int(sequential_.size()) + 8) << "the scan does not end";
    ASSERT_EQ(orvCreateVideoIndexTableEdit(s, limit), 0);
    if (s->index.indexed == 0) {
      ASSERT_GE(s->index.editFrameCount, limit);
      ASSERT_EQ(RecordsOf(s->index).display,
                std::vector<int>(whole.display.begin(), whole.display.begin() + s->index.editFrameCount));
      // The part known works while the rest is not scanned; the host moves
      // the stream meanwhile.
      const int n = s->index.editFrameCount;
      ASSERT_EQ(orvSetVideoFrameNumberEdit(s, n), 0) << n;
      VideoFrame* frame = nullptr;
      ASSERT_EQ(orvGetVideoFrame(s, &frame), 0);
      EXPECT_EQ(FactsOf(*frame), sequential_[size_t(n) - 1]) << n;
      EXPECT_EQ(orvSetVideoFrameNumberEdit(s, n + 1), ErrNotIndexed);
      EXPECT_EQ(StepEdit(s, &frame), 0);
    }
  }
  EXPECT_EQ(RecordsOf(s->index), whole);
  JumpEverywhere(s, "steps");
}

TEST_P(EditStreams, PrescanSteppingBuildsTheSameRecords) {
  Records whole;
  {
    StreamSession session(GetParam());
    ASSERT_EQ(orvCreateVideoIndexTableEdit(session.stream(), INT_MAX), 0);
    whole = RecordsOf(session.stream()->index);
  }
  StreamSession session(GetParam());
  VideoStream* s = session.stream();
  ASSERT_EQ(orvSetVideoSP_PrescanEdit(s, 1), 0);
  std::vector<FrameFacts> stepped;
  VideoFrame* frame = nullptr;
  int result = 0;
  while ((result = StepEdit(s, &frame)) == 0) {
    stepped.push_back(FactsOf(*frame));
    if (stepped.size() == sequential_.size() / 2) {
      // Partial: jumps within the part known already work.
      EXPECT_EQ(s->index.indexed, 0);
      const int known = s->index.editFrameCount;
      ASSERT_GT(known, 0);
      ASSERT_EQ(orvSetVideoFrameNumberEdit(s, known), 0);
      ASSERT_EQ(orvGetVideoFrame(s, &frame), 0);
      EXPECT_EQ(FactsOf(*frame), sequential_[size_t(known) - 1]);
      // Back to where the stepping stood.
      ASSERT_EQ(orvSetVideoFrameNumberEdit(s, int(stepped.size())), 0);
    }
    ASSERT_LE(stepped.size(), 4 * sequential_.size());
  }
  EXPECT_EQ(result, ErrNoFrame);
  EXPECT_EQ(stepped, sequential_);
  EXPECT_EQ(s->index.indexed, 1);
  EXPECT_EQ(s->index.prescan, 0);
  EXPECT_EQ(RecordsOf(s->index), whole);
}

// The plain part of a table: entries with their positions and times.
struct Entries {
  std::vector<std::vector<uint32_t>> positions;
  std::vector<double> times;
  int frameCount = 0;
  bool operator==(const Entries&) const = default;
};

void PrintTo(const Entries& e, std::ostream* out) {
  *out << e.frameCount << " frames;";
  for (size_t i = 0; i < e.positions.size(); ++i) {
    *out << " [";
    for (const uint32_t w : e.positions[i]) *out << w << " ";
    *out << "t " << e.times[i] << "]";
  }
}

Entries EntriesOf(const orv::IndexTable& t) {
  Entries e;
  e.frameCount = t.frameCount;
  for (int i = 0; i < t.entryCount; ++i) {
    std::vector<uint32_t> words;
    for (const StreamPosition* p : {&t.seqHeaderPos[i], &t.quantMatrixPos[i], &t.picturePos[i], &t.gopPos[i]}) {
      words.insert(words.end(), p->words, p->words + 3);
    }
    e.positions.push_back(words);
    e.times.push_back(t.time[i]);
  }
  return e;
}

// Jumps back (and forward) while prescan is building: the pictures decoded
// again are not recorded twice, and the finished table is the scan's, its
// index file readable.
TEST_P(EditStreams, PrescanWithJumpsBackEndsWithTheScansTable) {
  Records whole;
  Entries scanned;
  {
    StreamSession session(GetParam());
    ASSERT_EQ(orvCreateVideoIndexTableEdit(session.stream(), INT_MAX), 0);
    whole = RecordsOf(session.stream()->index);
    scanned = EntriesOf(session.stream()->index);
  }
  const int count = int(sequential_.size());
  // Steps, then a jump; a last run of steps to the end.
  const std::vector<std::vector<int>> orders = {{20, 5}, {10, 3, 5, 1}, {count / 2, count / 2 - 1, 1, count / 3}};
  for (const std::vector<int>& order : orders) {
    const std::string context = "order starting " + std::to_string(order[0]);
    StreamSession session(GetParam());
    VideoStream* s = session.stream();
    ASSERT_EQ(orvSetVideoSP_PrescanEdit(s, 1), 0);
    VideoFrame* frame = nullptr;
    for (size_t k = 0; k < order.size(); k += 2) {
      for (int i = 0; i < order[k] && StepEdit(s, &frame) == 0; ++i) {
      }
      if (k + 1 < order.size() && order[k + 1] <= s->index.editFrameCount) {
        ASSERT_EQ(orvSetVideoFrameNumberEdit(s, order[k + 1]), 0) << context;
        ASSERT_EQ(orvGetVideoFrame(s, &frame), 0);
        EXPECT_EQ(FactsOf(*frame), sequential_[size_t(order[k + 1]) - 1]) << context;
      }
    }
    int steps = 0;
    while (StepEdit(s, &frame) == 0) ASSERT_LE(++steps, 2 * count) << context;
    ASSERT_EQ(orvIsVideoStreamIndexed(s), 0) << context;
    EXPECT_EQ(RecordsOf(s->index), whole) << context;
    EXPECT_EQ(EntriesOf(s->index), scanned) << context;
    EXPECT_EQ(orvSetVideoFrameNumberEdit(s, count + 1), ErrNotIndexed) << context;
    const std::string path = ::testing::TempDir() + "edit_prescan_jumps_" + orvtest::Basename(GetParam()) + ".vidx";
    ASSERT_EQ(orvWriteVideoIndexTable(s, path.c_str()), 0) << context;
    StreamSession reader(GetParam());
    EXPECT_EQ(orvReadVideoIndexTable(reader.stream(), path.c_str()), 0) << context;
    EXPECT_EQ(EntriesOf(reader.stream()->index), scanned) << context;
    std::remove(path.c_str());
  }
}

// Work mode 2 without an index jumps ahead without recording: the table
// prescan builds meanwhile misses pictures and is never marked complete.
TEST(EditScan, PrescanThatMissedPicturesIsNotComplete) {
  if (orvtest::CorpusDir().empty()) GTEST_SKIP() << "no corpus";
  StreamSession session(orvtest::CorpusDir() + "/streams/m1_ipb_cif.m1v");  // I pictures at decode 1, 11, 23
  ASSERT_TRUE(session.ok());
  VideoStream* s = session.stream();
  ASSERT_EQ(orvSetVideoSP_Prescan(s, 1), 0);
  VideoFrame* frame = nullptr;
  ASSERT_EQ(orvGetNextVideoFrame(s, &frame), 0);
  static const int list[] = {3, 20};
  ASSERT_EQ(orvSetVideoSP_FrameList(s, list, 2), 0);
  ASSERT_EQ(orvSetVideoWorkMode(s, 2), 0);
  ASSERT_EQ(orvGetNextVideoFrame(s, &frame), 0);
  ASSERT_EQ(orvGetNextVideoFrame(s, &frame), 0);
  ASSERT_EQ(orvSetVideoWorkMode(s, 0), 0);
  int steps = 0;
  while (orvGetNextVideoFrame(s, &frame) == 0) ASSERT_LE(++steps, 100);
  EXPECT_EQ(orvIsVideoStreamIndexed(s), ErrNotIndexed);
}

TEST_P(EditStreams, RatePositionEdit) {
  StreamSession session(GetParam());
  VideoStream* s = session.stream();
  for (double bad : {-0.1, 1.5, std::nan("")}) EXPECT_EQ(orvSetRateVideoPositionEdit(s, bad), ErrOutOfRange);
  // Without an index: the stream start gives frame 1 itself; a rate inside
  // resumes on an I picture of the stream, with its bytes.
  ASSERT_EQ(orvSetRateVideoPositionEdit(s, 0.0), 0);
  VideoFrame* frame = nullptr;
  ASSERT_EQ(orvGetVideoFrame(s, &frame), 0);
  EXPECT_EQ(FactsOf(*frame), sequential_.front());
  if (orvSetRateVideoPositionEdit(s, 0.5) == 0) {
    ASSERT_EQ(orvGetVideoFrame(s, &frame), 0);
    const FrameFacts got = FactsOf(*frame);
    EXPECT_EQ(got.codingType, 1);
    bool found = false;
    for (const FrameFacts& f : sequential_) found = found || f.digest == got.digest;
    EXPECT_TRUE(found);
  }
  // With a complete index the rate names the frame.
  ASSERT_EQ(orvCreateVideoIndexTableEdit(s, INT_MAX), 0);
  ASSERT_EQ(orvSetRateVideoPositionEdit(s, 0.5), 0);
  ASSERT_EQ(orvGetVideoFrame(s, &frame), 0);
  EXPECT_EQ(FactsOf(*frame), sequential_[size_t(double(s->index.frameCount) * 0.5)]);
}

TEST_P(EditStreams, EntriesThatDoNotMatchTheRecordsAreNotTrusted) {
  // An index file read after the scan replaces the entries but keeps the
  // Edit records: display numbers from the file may name no known place.
  StreamSession session(GetParam());
  VideoStream* s = session.stream();
  ASSERT_EQ(orvCreateVideoIndexTableEdit(s, INT_MAX), 0);
  for (int i = 0; i < s->index.entryCount; ++i) s->index.firstFrame[i] = i % 2 ? INT_MAX : -5;
  for (int n : {1, int(sequential_.size()) / 2 + 1, int(sequential_.size())}) {
    ASSERT_EQ(orvSetVideoFrameNumberEdit(s, n), 0) << n;
    VideoFrame* frame = nullptr;
    ASSERT_EQ(orvGetVideoFrame(s, &frame), 0);
    EXPECT_EQ(FactsOf(*frame), sequential_[size_t(n) - 1]) << n;
  }
}

INSTANTIATE_TEST_SUITE_P(Streams, EditStreams, ::testing::ValuesIn(Streams()), orvtest::StreamTestName);

TEST(EditScan, PrescanOffDropsAPartialTableAndJumpsRefuse) {
  StreamSession session(orvtest::ProjectData("sample.m1v"));
  VideoStream* s = session.stream();
  ASSERT_EQ(orvSetVideoSP_PrescanEdit(s, 1), 0);
  VideoFrame* frame = nullptr;
  for (int i = 0; i < 8; ++i) ASSERT_EQ(StepEdit(s, &frame), 0);
  ASSERT_GT(s->index.editFrameCount, 0);
  ASSERT_EQ(orvSetVideoSP_PrescanEdit(s, 0), 0);
  EXPECT_EQ(s->index.editCapacity, 0);
  EXPECT_EQ(orvSetVideoFrameNumberEdit(s, 1), ErrNotIndexed);
  EXPECT_EQ(orvSetVideoFrameNumberBin(s, 1), ErrNotIndexed);
}

TEST(EditScan, StreamWithoutPicturesLeavesNothingToJumpTo) {
  std::vector<uint8_t> bytes(4096);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 37 + 11);
  StreamSession session(bytes);
  ASSERT_TRUE(session.ok());
  VideoStream* s = session.stream();
  EXPECT_EQ(orvCreateVideoIndexTableEdit(s, 10), 0);
  EXPECT_EQ(orvCreateVideoIndexTableEdit(s, 20), 0);
  EXPECT_NE(orvIsVideoStreamIndexed(s), 0);
  EXPECT_EQ(orvSetVideoFrameNumberEdit(s, 1), ErrNotIndexed);
  EXPECT_EQ(orvSetVideoFrameNumberBin(s, 1), ErrNotIndexed);
}

}  // namespace
