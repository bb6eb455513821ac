// The coded-picture (Bin) calls hand out the stream's own bytes.
//
// Properties that need no reference decoder:
//   * stepping with orvGetNextVideoFrameBin from the start hands out every
//     byte of the file from its first sequence header on, in order, once:
//     the outputs joined are the file (less the sequence end code);
//   * a Bin jump to any decode number gives the bytes of the I picture at or
//     after it, which are the tail, from its GOP header, of that picture's
//     output in the sequential stepping;
//   * the Bin path never writes into the working pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "engine/coded_picture.h"
#include "engine/index_table.h"
#include "frame/aligned_alloc.h"
#include "engine/video_stream.h"
#include "orvvid.h"
#include "support/navigation_session.h"
#include "support/picture_frames.h"
#include "support/scripted_source.h"
#include "support/test_paths.h"

namespace {

using orvtest::StreamSession;
using Bytes = std::vector<uint8_t>;
constexpr size_t kNone = size_t(-1);

std::vector<std::string> Streams() {
  std::vector<std::string> streams = {orvtest::ProjectData("sample.m1v"), orvtest::ProjectData("sample.m2v"),
                                      orvtest::ProjectData("two_gops.m1v")};
  // Open GOPs, field pictures, no sequence end code, 4:2:2, per-GOP sequence headers.
  for (const char* name : {"m2_opengop.m2v", "r2_field_altscan.m2v", "m2_noseqend.m2v", "m2_422_prog.m2v",
                           "m2_qmat_switch.m2v"}) {
    const std::string path = orvtest::CorpusDir().empty() ? "" : orvtest::CorpusDir() + "/streams/" + name;
    if (!path.empty() && orvtest::FileExists(path)) streams.push_back(path);
  }
  return streams;
}

Bytes BytesOf(const VideoFrame* frame) {
  if (frame == nullptr || frame->luma.size <= 0) return {};
  return Bytes(frame->luma.data, frame->luma.data + frame->luma.size);
}

size_t Find(const Bytes& bytes, const Bytes& pattern, size_t from = 0) {
  if (bytes.size() < pattern.size()) return kNone;
  const auto it = std::search(bytes.begin() + std::min(from, bytes.size()), bytes.end(), pattern.begin(), pattern.end());
  return it == bytes.end() ? kNone : size_t(it - bytes.begin());
}

const Bytes kSequenceHeader = {0, 0, 1, 0xB3};
const Bytes kGopHeader = {0, 0, 1, 0xB8};
const Bytes kPictureCode = {0, 0, 1, 0x00};

// One Bin step as a host makes it: the end of the source's data is answered
// once, and asked again the stream ends.
int BinStep(VideoStream* stream, VideoFrame** frame) {
  int result = orvGetNextVideoFrameBin(stream, frame);
  if (result == ErrEndOfData) result = orvGetNextVideoFrameBin(stream, frame);
  return result;
}

std::vector<Bytes> StepAll(VideoStream* stream, int* finalResult) {
  std::vector<Bytes> outputs;
  for (int i = 0; i < 10000; ++i) {
    VideoFrame* frame = nullptr;
    const int result = BinStep(stream, &frame);
    if (result != 0) {
      *finalResult = result;
      EXPECT_EQ(frame, nullptr);
      break;
    }
    EXPECT_NE(frame, nullptr);
    VideoFrame* current = nullptr;
    EXPECT_EQ(orvGetVideoFrameBin(stream, &current), 0);
    EXPECT_EQ(current, frame);
    outputs.push_back(BytesOf(frame));
  }
  return outputs;
}

class CodedPictures : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    file_ = orvtest::ReadFileBytes(GetParam());
    ASSERT_FALSE(file_.empty());
  }
  Bytes file_;
};

bool EndsWith(const Bytes& whole, const Bytes& tail) {
  const size_t code = Find(whole, kPictureCode);
  const size_t mine = Find(tail, kPictureCode);
  return code != kNone && mine != kNone && Bytes(whole.begin() + long(code), whole.end()) == Bytes(tail.begin() + long(mine), tail.end());
}

TEST_P(CodedPictures, SteppingHandsOutTheFileInOrder) {
  StreamSession session(GetParam());
  ASSERT_TRUE(session.ok());
  int finalResult = 0;
  const std::vector<Bytes> outputs = StepAll(session.stream(), &finalResult);
  EXPECT_EQ(finalResult, ErrNoFrame);
  // Once ended, it stays ended.
  VideoFrame* frame = nullptr;
  EXPECT_EQ(orvGetNextVideoFrameBin(session.stream(), &frame), ErrNoFrame);

  size_t pictures = 0;
  for (size_t at = Find(file_, kPictureCode); at != kNone; at = Find(file_, kPictureCode, at + 4)) ++pictures;
  ASSERT_EQ(outputs.size(), pictures) << "one output per picture start code";

  Bytes joined;
  for (const Bytes& output : outputs) {
    // Each output holds exactly one picture start code, after its leading units.
    const size_t code = Find(output, kPictureCode);
    ASSERT_NE(code, kNone);
    EXPECT_EQ(Find(output, kPictureCode, code + 4), kNone);
    joined.insert(joined.end(), output.begin(), output.end());
  }
  ASSERT_EQ(Find(outputs.front(), kSequenceHeader), 0u) << "the first output begins with the sequence header";

  const size_t start = Find(file_, kSequenceHeader);
  Bytes expected(file_.begin() + long(start), file_.end());
  const Bytes end = {0, 0, 1, 0xB7};
  if (expected.size() >= 4 && Bytes(expected.end() - 4, expected.end()) == end) expected.erase(expected.end() - 4, expected.end());
  // A last chunk that does not end with a start code may carry the source's
  // zero padding.
  ASSERT_GE(joined.size(), expected.size());
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), joined.begin()));
  EXPECT_TRUE(std::all_of(joined.begin() + long(expected.size()), joined.end(), [](uint8_t b) { return b == 0; }));
}

TEST_P(CodedPictures, JumpGivesTheIPictureAtOrAfterTheNumber) {
  // The sequential outputs, one per picture start code; a field pair has two.
  std::vector<Bytes> outputs;
  {
    StreamSession session(GetParam());
    ASSERT_TRUE(session.ok());
    int finalResult = 0;
    outputs = StepAll(session.stream(), &finalResult);
  }
  StreamSession session(GetParam());
  ASSERT_TRUE(session.ok());
  VideoStream* s = session.stream();
  EXPECT_EQ(orvSetVideoFrameNumberBin(s, 1), ErrNotIndexed) << "nothing scanned yet";
  ASSERT_EQ(orvCreateVideoIndexTableEdit(s, INT_MAX), 0);
  const orv::IndexTable& table = s->index;
  ASSERT_EQ(table.indexed, 1);
  ASSERT_EQ(table.binFrameCount, table.frameCount);
  EXPECT_EQ(orvSetVideoFrameNumberBin(s, table.binFrameCount + 1), ErrNotIndexed);
  EXPECT_EQ(orvSetVideoFrameNumberBin(s, 0), ErrFrameOutOfRange);

  // Which output carries the picture of each entry: outputs are counted per
  // picture start code, entries by frame, so find it by content: the entry's
  // output is the one whose picture start code sits at the entry's position.
  for (int n = 1; n <= table.binFrameCount; ++n) {
    int entry = -1;
    for (int i = 0; i < table.entryCount; ++i)
      if (table.decodeNumber[i] >= n) {
        entry = i;
        break;
      }
    VideoFrame* frame = nullptr;
    if (entry < 0) continue;  // after the last I picture: below
    ASSERT_EQ(orvSetVideoFrameNumberBin(s, n), 0) << n;
    ASSERT_EQ(orvGetVideoFrameBin(s, &frame), 0);
    const Bytes got = BytesOf(frame);
    // The same I picture's sequential output.
    const Bytes* match = nullptr;
    for (const Bytes& output : outputs) {
      const size_t code = Find(output, kPictureCode);
      const size_t mine = Find(got, kPictureCode);
      if (code == kNone || mine == kNone) continue;
      if (Bytes(output.begin() + long(code), output.end()) == Bytes(got.begin() + long(mine), got.end())) {
        match = &output;
        break;
      }
    }
    ASSERT_NE(match, nullptr) << "jump to " << n << " gave no picture of the stream";
    if (entry == 0) {
      EXPECT_EQ(got, outputs.front()) << "the first entry starts at the first sequence header";
    } else {
      ASSERT_EQ(Find(got, kGopHeader), 0u) << n;
      const size_t gop = Find(*match, kGopHeader);
      ASSERT_NE(gop, kNone);
      EXPECT_EQ(got, Bytes(match->begin() + long(gop), match->end())) << n;
    }
  }
  // A number after the last I picture is accepted: the copy goes on from
  // where the stream stands, here the picture after the last I picture.
  const int last = table.decodeNumber[table.entryCount - 1];
  if (last < table.binFrameCount) {
    ASSERT_EQ(orvSetVideoFrameNumberBin(s, last), 0);
    VideoFrame* frame = nullptr;
    ASSERT_EQ(orvGetVideoFrameBin(s, &frame), 0);
    const Bytes intra = BytesOf(frame);
    size_t k = 0;
    while (k < outputs.size() && !EndsWith(intra, outputs[k])) ++k;
    ASSERT_LT(k + 1, outputs.size()) << "the last I picture's output";
    ASSERT_EQ(orvSetVideoFrameNumberBin(s, last + 1), 0);
    ASSERT_EQ(orvGetVideoFrameBin(s, &frame), 0);
    EXPECT_EQ(BytesOf(frame), outputs[k + 1]);
    // Once more: the picture after that one, or the end of the stream.
    const int result = orvSetVideoFrameNumberBin(s, table.binFrameCount);
    if (k + 2 < outputs.size()) {
      ASSERT_EQ(result, 0);
      ASSERT_EQ(orvGetVideoFrameBin(s, &frame), 0);
      EXPECT_EQ(BytesOf(frame), outputs[k + 2]);
    } else {
      EXPECT_TRUE(result == ErrNoFrame || result == ErrEndOfData) << result;
    }
  }
  // After a jump the stepping goes on with the picture after it.
  ASSERT_EQ(orvSetVideoFrameNumberBin(s, 1), 0);
  VideoFrame* frame = nullptr;
  ASSERT_EQ(BinStep(s, &frame), 0);
  ASSERT_GE(outputs.size(), 2u);
  const Bytes next = BytesOf(frame);
  const Bytes& second = outputs[1];
  EXPECT_EQ(Bytes(next.begin() + long(Find(next, kPictureCode)), next.end()),
            Bytes(second.begin() + long(Find(second, kPictureCode)), second.end()));
}

TEST_P(CodedPictures, SequenceHeaderThenPicturesJoinToTheFile) {
  StreamSession session(GetParam());
  ASSERT_TRUE(session.ok());
  VideoFrame* header = nullptr;
  EXPECT_EQ(orvGetSequenceHeader(session.stream(), nullptr), ErrInvalidArgument);
  ASSERT_EQ(orvGetSequenceHeader(session.stream(), &header), 0);
  Bytes joined = BytesOf(header);
  const size_t start = Find(file_, kSequenceHeader);
  ASSERT_EQ(Find(joined, kSequenceHeader), 0u);
  // The header and its extensions: the file up to the next start code that is no extension.
  size_t stop = start + 4;
  for (;;) {
    stop = Find(file_, {0, 0, 1}, stop);
    ASSERT_NE(stop, kNone);
    if (file_[stop + 3] != 0xB5) break;
    stop += 4;
  }
  EXPECT_EQ(joined, Bytes(file_.begin() + long(start), file_.begin() + long(stop)));
  // The pictures go on at the next picture, GOP or sequence header (user
  // data between the header and it belongs to neither call).
  size_t next = stop;
  while (next != kNone && file_[next + 3] != 0x00 && file_[next + 3] != 0xB8 && file_[next + 3] != 0xB3) {
    next = Find(file_, {0, 0, 1}, next + 4);
  }
  ASSERT_NE(next, kNone);
  int finalResult = 0;
  Bytes pictures;
  for (const Bytes& output : StepAll(session.stream(), &finalResult)) pictures.insert(pictures.end(), output.begin(), output.end());
  ASSERT_GE(pictures.size(), file_.size() - next - 4);
  EXPECT_TRUE(std::equal(file_.begin() + long(next), file_.end() - 4, pictures.begin()));
}

INSTANTIATE_TEST_SUITE_P(Streams, CodedPictures, ::testing::ValuesIn(Streams()), orvtest::StreamTestName);

TEST(CodedPictureCalls, SequenceHeaderAfterTheOnlyOneIsEmpty) {
  StreamSession session(orvtest::ProjectData("sample.m1v"));
  ASSERT_TRUE(session.ok());
  VideoFrame* frame = nullptr;
  ASSERT_EQ(orvGetSequenceHeader(session.stream(), &frame), 0);
  EXPECT_GE(frame->luma.size, 12);
  ASSERT_EQ(orvGetSequenceHeader(session.stream(), &frame), 0);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->luma.size, 0);
}

TEST(CodedPictureCalls, BinCallsLeaveTheWorkingPicturesAlone) {
  StreamSession session(orvtest::ProjectData("sample.m2v"));
  ASSERT_TRUE(session.ok());
  VideoStream* s = session.stream();
  VideoFrame* frame = nullptr;
  for (int i = 0; i < 3; ++i) ASSERT_EQ(orvGetNextVideoFrame(s, &frame), 0);
  std::vector<Bytes> planes;
  for (VideoFrame* working : s->frames) {
    ASSERT_NE(working, nullptr);
    planes.emplace_back(working->luma.data, working->luma.data + working->luma.size);
    planes.emplace_back(working->chroma.data, working->chroma.data + working->chroma.size);
  }
  for (int i = 0; i < 3; ++i) ASSERT_EQ(orvGetNextVideoFrameBin(s, &frame), 0);
  // The container is a frame the host can copy like any other.
  VideoFrame* copy = nullptr;
  if (orvDuplicateVideoFrame(frame, &copy) == 0) {
    EXPECT_EQ(BytesOf(copy), BytesOf(frame));
    orvDestroyVideoFrame(copy);
  }
  ASSERT_EQ(orvGetSequenceHeader(s, &frame), 0);
  size_t k = 0;
  for (VideoFrame* working : s->frames) {
    EXPECT_EQ(Bytes(working->luma.data, working->luma.data + working->luma.size), planes[k++]);
    EXPECT_EQ(Bytes(working->chroma.data, working->chroma.data + working->chroma.size), planes[k++]);
    EXPECT_NE(working, frame);
  }
}

TEST(CodedPictureCalls, SwapLeavesTheChunkAndTheDecodingAsTheyWere) {
  const std::vector<orvtest::FrameFacts> reference = [] {
    StreamSession session(orvtest::ProjectData("sample.m1v"));
    return orvtest::DecodeAll(session.stream());
  }();
  StreamSession session(orvtest::ProjectData("sample.m1v"));
  ASSERT_TRUE(session.ok());
  VideoStream* s = session.stream();
  std::vector<orvtest::FrameFacts> frames;
  for (size_t i = 0; i < reference.size(); ++i) {
    const ChunkBuffer* chunk = s->reader->chunk;
    const Bytes before(chunk->data, chunk->data + chunk->capacity);
    ASSERT_EQ(orvSwapBuffer(s), 0);
    ASSERT_EQ(orvSwapBuffer(s), 0);
    EXPECT_EQ(Bytes(chunk->data, chunk->data + chunk->capacity), before);
    ASSERT_EQ(orvSwapBuffer(s), 0);
    VideoFrame* frame = nullptr;
    int result = orvGetNextVideoFrame(s, &frame);
    if (result == ErrEndOfData) result = orvGetNextVideoFrame(s, &frame);
    ASSERT_EQ(result, 0);
    frames.push_back(orvtest::FactsOf(*frame));
  }
  EXPECT_EQ(frames, reference);
}

TEST(CodedPictureCalls, RangeRoundsToIndexEntries) {
  StreamSession session(orvtest::ProjectData("sample.m1v"));
  ASSERT_TRUE(session.ok());
  VideoStream* s = session.stream();
  int start = 5, end = 20;
  EXPECT_EQ(orvGetBinaryStartEnd(s, &start, &end), ErrNotIndexed);
  EXPECT_EQ(orvGetBinaryStartEnd(s, nullptr, &end), ErrInvalidArgument);
  EXPECT_EQ(orvGetBinaryStartEnd(s, &start, nullptr), ErrInvalidArgument);

  orv::IndexTable& table = s->index;
  ASSERT_EQ(orv::ResizeIndexArrays(&table, 0, 8), 0);
  const int numbers[] = {1, 13, 25};
  for (int i = 0; i < 3; ++i) table.decodeNumber[i] = numbers[i];
  table.entryCount = 3;
  struct Case {
    int start, end;
    int result, wantStart, wantEnd;
  };
  const Case cases[] = {
      {5, 20, 0, 13, 13},  {13, 30, 0, 25, 25}, {1, 1, 0, 13, 1},  {0, 0, 0, 13, 1},
      {-7, 12, 0, 13, 1},  {24, 25, 0, 25, 25},
      // No entry after the start's: nothing written.
      {25, 30, ErrFrameOutOfRange, 25, 30}, {INT_MAX, INT_MIN, ErrFrameOutOfRange, INT_MAX, INT_MIN},
  };
  for (const Case& c : cases) {
    start = c.start;
    end = c.end;
    EXPECT_EQ(orvGetBinaryStartEnd(s, &start, &end), c.result) << c.start << ", " << c.end;
    EXPECT_EQ(start, c.wantStart) << c.start << ", " << c.end;
    EXPECT_EQ(end, c.wantEnd) << c.start << ", " << c.end;
  }
}

TEST(CodedPictureCalls, UnitsWithoutAPictureCannotGrowTheContainerWithoutBound) {
  // A source that never delivers a picture start code: a sequence header,
  // then user data without end.
  orvtest::ScriptedSource source;
  Bytes header = orvtest::StartCodeBytes(0xB3);
  header.resize(16, 0x11);
  source.QueueRead(orvtest::ChunkFromBytes(header));
  const size_t chunkBytes = size_t(1) << 19;
  for (int64_t total = 0; total <= orv::kCodedPictureMaxBytes + int64_t(chunkBytes); total += int64_t(chunkBytes)) {
    Bytes data = orvtest::StartCodeBytes(0xB2);
    data.resize(chunkBytes, 0xFF);
    source.QueueRead(orvtest::ChunkFromBytes(data));
  }
  VideoStream* s = nullptr;
  ASSERT_EQ(orvCreateVideoStream(&s, source.table()), 0);
  VideoFrame* frame = nullptr;
  EXPECT_EQ(orvGetNextVideoFrameBin(s, &frame), ErrNoMemory);
  EXPECT_EQ(frame, nullptr);
  ASSERT_NE(s->binFrame, nullptr);
  EXPECT_LE(orv::AlignedBlockSize(s->binFrame->luma.data), size_t(orv::kCodedPictureMaxBytes));
  // The rest of the data ends the stream.
  int result = 0;
  for (int i = 0; i < 8 && result != ErrNoFrame; ++i) result = orvGetNextVideoFrameBin(s, &frame);
  EXPECT_EQ(result, ErrNoFrame);
  EXPECT_EQ(orvDestroyVideoStream(s), 0);
}

}  // namespace
