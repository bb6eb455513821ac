// Matrices of a quantiser-matrix extension stay in force until the next
// sequence header, also across index entries: a jump lands on the pictures
// sequential decoding gives, whatever built the index.
//
// The fixture is a one-sequence-header MPEG-2 stream of three GOPs with
// extensions put into its picture headers: a full one (intra and non-intra)
// in the first I picture, a partial one (non-intra only) in the first P
// picture, and another partial one (intra only) in the second GOP's I
// picture. A restart in the second GOP needs the first two, one in the third
// GOP all three.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "orvvid.h"
#include "support/bit_writer.h"
#include "support/navigation_session.h"
#include "support/test_paths.h"

namespace {

using orvtest::BitWriter;
using orvtest::DecodeAll;
using orvtest::FactsOf;
using orvtest::FrameFacts;
using orvtest::StreamSession;

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A quantiser matrix extension; a matrix is loaded when its seed is not 0.
std::vector<uint8_t> QuantMatrixExtension(int intraSeed, int nonIntraSeed) {
  BitWriter w;
  w.PutStartCode(0xB5).Put(3, 4);
  for (const int seed : {intraSeed, nonIntraSeed}) {
    w.PutBit(seed != 0);
    // Weights 8..71 in a seed-dependent order; the first (DC) weight of
    // the intra matrix is 8 as the standard requires.
    for (int i = 0; seed != 0 && i < 64; ++i) w.Put(uint32_t(i == 0 ? 8 : 8 + (i * seed) % 64), 8);
  }
  w.PutBit(false).PutBit(false);  // the chroma matrices follow the luma ones
  w.AlignZero();
  return w.Bytes();
}

// Offset of the next start code 00 00 01 `code` at or after `from`; npos when none.
size_t Find(const std::vector<uint8_t>& data, size_t from, int code) {
  for (size_t i = from; i + 3 < data.size(); ++i) {
    if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1 && data[i + 3] == code) return i;
  }
  return std::string::npos;
}

// Puts `unit` right after the picture coding extension of the picture whose
// start code is at `picture`; the stream grows by unit.size().
void InsertAfterCodingExtension(std::vector<uint8_t>& data, size_t picture, const std::vector<uint8_t>& unit) {
  size_t extension = Find(data, picture + 4, 0xB5);
  ASSERT_NE(extension, std::string::npos);
  ASSERT_EQ(data[extension + 4] >> 4, 8) << "a picture coding extension";
  size_t end = extension + 4;
  while (end + 2 < data.size() && !(data[end] == 0 && data[end + 1] == 0 && data[end + 2] == 1)) ++end;
  data.insert(data.begin() + std::ptrdiff_t(end), unit.begin(), unit.end());
}

std::vector<uint8_t> Fixture(const std::vector<uint8_t>& original) {
  std::vector<uint8_t> data = original;
  // Stream order I P B B ... in the first GOP; the second GOP's header
  // leads its I picture. From the back, so earlier offsets stay valid.
  const size_t secondGop = Find(data, Find(data, 0, 0xB8) + 4, 0xB8);
  const size_t secondIntra = Find(data, secondGop, 0x00);
  const size_t firstIntra = Find(data, 0, 0x00);
  const size_t firstPredicted = Find(data, firstIntra + 4, 0x00);
  if (secondGop == std::string::npos || firstPredicted == std::string::npos) return {};
  InsertAfterCodingExtension(data, secondIntra, QuantMatrixExtension(13, 0));
  InsertAfterCodingExtension(data, firstPredicted, QuantMatrixExtension(0, 29));
  InsertAfterCodingExtension(data, firstIntra, QuantMatrixExtension(5, 11));
  return data;
}

class QuantMatrixJumps : public ::testing::Test {
 protected:
  void SetUp() override {
    if (orvtest::CorpusDir().empty()) GTEST_SKIP() << "no corpus";
    const std::vector<uint8_t> original = ReadFile(orvtest::CorpusDir() + "/streams/e2_prog_ipb.m2v");
    ASSERT_FALSE(original.empty());
    fixture_ = Fixture(original);
    ASSERT_FALSE(fixture_.empty());
    StreamSession session(fixture_);
    ASSERT_TRUE(session.ok());
    sequential_ = DecodeAll(session.stream());
    ASSERT_EQ(sequential_.size(), 30u);
    // The matrices matter: the pictures differ from those of the stream
    // without the extensions, in every GOP.
    StreamSession plain(original);
    const std::vector<FrameFacts> unchanged = DecodeAll(plain.stream());
    ASSERT_EQ(unchanged.size(), sequential_.size());
    for (const size_t n : {2u, 15u, 27u}) EXPECT_NE(unchanged[n].digest, sequential_[n].digest) << n;
  }

  // A jump to every frame, forward and backward, equals sequential decoding.
  void ExpectJumpsEqualSequential(VideoStream* stream, int (*jump)(VideoStream*, int), const char* road) {
    const int count = int(sequential_.size());
    for (int k = 0; k < count; ++k) {
      const int n = int((int64_t(k) * 17) % count) + 1;  // 17 and 30 are coprime
      ASSERT_EQ(jump(stream, n), 0) << road << " to " << n;
      VideoFrame* frame = nullptr;
      ASSERT_EQ(orvGetVideoFrame(stream, &frame), 0) << road << " to " << n;
      EXPECT_EQ(FactsOf(*frame), sequential_[size_t(n) - 1])
          << road << " to " << n << ": got " << orvtest::ToString(FactsOf(*frame));
    }
  }

  std::vector<uint8_t> fixture_;
  std::vector<FrameFacts> sequential_;
};


TEST_F(QuantMatrixJumps, IndexFromAScan) {
  StreamSession session(fixture_);
  ASSERT_EQ(orvCreateVideoIndexTable(session.stream()), 0);
  ExpectJumpsEqualSequential(session.stream(), orvSetVideoFrameNumber, "scan");
}

TEST_F(QuantMatrixJumps, IndexFromPrescan) {
  StreamSession session(fixture_);
  ASSERT_EQ(orvSetVideoSP_Prescan(session.stream(), 1), 0);
  ASSERT_EQ(DecodeAll(session.stream()), sequential_);
  ASSERT_EQ(orvIsVideoStreamIndexed(session.stream()), 0);
  ExpectJumpsEqualSequential(session.stream(), orvSetVideoFrameNumber, "prescan");
}

TEST_F(QuantMatrixJumps, IndexFromTheEditScan) {
  StreamSession session(fixture_);
  ASSERT_EQ(orvCreateVideoIndexTableEdit(session.stream(), 1000), 0);
  ExpectJumpsEqualSequential(session.stream(), orvSetVideoFrameNumberEdit, "Edit scan, Edit jump");
  ExpectJumpsEqualSequential(session.stream(), orvSetVideoFrameNumber, "Edit scan, plain jump");
}

TEST_F(QuantMatrixJumps, IndexFromTheEditPrescan) {
  StreamSession session(fixture_);
  VideoStream* stream = session.stream();
  ASSERT_EQ(orvSetVideoSP_PrescanEdit(stream, 1), 0);
  VideoFrame* frame = nullptr;
  int steps = 0;
  int result = 0;
  while ((result = orvGetNextVideoFrameEdit(stream, &frame)) == 0 || result == ErrEndOfData) {
    if (result == 0) ++steps;
    ASSERT_LT(steps, 100);
  }
  ASSERT_EQ(steps, 30);
  ASSERT_EQ(orvIsVideoStreamIndexed(stream), 0);
  ExpectJumpsEqualSequential(stream, orvSetVideoFrameNumberEdit, "Edit prescan");
}

TEST_F(QuantMatrixJumps, IndexReadBackFromAFile) {
  const std::string path = ::testing::TempDir() + "quant_matrix_jump.vidx";
  {
    StreamSession session(fixture_);
    ASSERT_EQ(orvCreateVideoIndexTable(session.stream()), 0);
    ASSERT_EQ(orvWriteVideoIndexTable(session.stream(), path.c_str()), 0);
  }
  StreamSession session(fixture_);
  ASSERT_EQ(orvReadVideoIndexTable(session.stream(), path.c_str()), 0);
  ExpectJumpsEqualSequential(session.stream(), orvSetVideoFrameNumber, "file");
  std::remove(path.c_str());
}

}  // namespace
