// The index file: its byte layout, write -> read -> write, and files that
// do not belong to the stream or are no index file at all.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/index_file.h"
#include "engine/index_table.h"
#include "engine/video_stream.h"
#include "orvvid.h"
#include "platform/allocation.h"
#include "support/navigation_session.h"
#include "support/picture_frames.h"
#include "support/test_paths.h"

namespace {

// Opens the stream at a path for the length of a scope and checks both ends: a failed open and a
// failed close each count against the test that owns the object. The tests work on the raw stream
// pointer and reach the index table through it.
struct OpenStream {
  orvtest::StreamSession session;
  // Both pointers are taken from the session in the initializer list, and members are built in
  // declaration order, so the session has to stay declared above them.
  StreamSource* const source;
  VideoStream* const stream;
  explicit OpenStream(const std::string& path)
      : session(path), source(session.source()), stream(session.stream()) {
    EXPECT_TRUE(session.ok()) << path;
  }
  ~OpenStream() {
    // Without a stream there is nothing to close, and the constructor has already recorded the
    // failed open.
    if (stream != nullptr) {
      EXPECT_EQ(session.Close(), 0);
    }
  }

  // The source's answer for an 8-byte property, as two words.
  std::vector<uint8_t> PropertyBytes(int property) const {
    uint32_t words[2] = {0, 0};
    EXPECT_EQ(source->getProperty(source, stream->decoderId, property, words), 0);
    std::vector<uint8_t> out;
    for (uint32_t w : words) {
      // Lowest byte first, as the index file stores its numbers: a word 0x01020304 comes out as 04
      // 03 02 01, and word 0 goes before word 1.
      for (int i = 0; i < 4; ++i) out.push_back(uint8_t(w >> (8 * i)));
    }
    return out;
  }
};

std::string SamplePath() { return orvtest::ProjectData("sample.m2v"); }
// A small stream of two GOPs: its index has two entries.
std::string TwoEntryPath() { return orvtest::ProjectData("two_gops.m1v"); }

// A written index file of `path`'s own scan.
std::vector<uint8_t> ScannedIndexFile(const std::string& path, const std::string& file) {
  OpenStream s(path);
  // EXPECT rather than ASSERT, since a function that returns a value cannot use the fatal form.
  // After a failure the helper carries on, and the caller sees it in the bytes.
  EXPECT_EQ(orvCreateVideoIndexTable(s.stream), 0);
  EXPECT_EQ(orvWriteVideoIndexTable(s.stream, file.c_str()), 0);
  // The bytes are read while the stream is still open, so the write has to have closed the file by
  // the time it returns.
  return orvtest::ReadFileBytes(file);
}

// Pins the format byte by byte. The table is filled by hand with values that differ from field to
// field, so a swapped field, a wrong width or a wrong byte order shows up as a difference from the
// golden bytes.
TEST(IndexFileLayout, GoldenFileOfAHandMadeTable) {
  orvtest::TempDir dir;
  const std::string file = dir.path + "/golden.vidx";
  OpenStream s(SamplePath());
  orv::IndexTable& t = s.stream->index;
  // The 4 is more than the two entries set below, while the expected file holds just two elements
  // per array: the length written follows entryCount, not the room in the arrays.
  ASSERT_EQ(orv::ResizeIndexArrays(&t, 0, 4), 0);
  // A write on a stream without an index ends in ErrNotIndexed, so the hand-made table has to be
  // marked as complete.
  t.indexed = 1;
  t.frameCount = 36;
  t.entryCount = 2;
  t.streamType = 2;
  t.width = 720;
  t.height = 576;
  t.chromaFormat = 1;
  t.frameRate = 25.0f;
  t.duration = 1.5f;
  t.bitRate = 0x01020304;
  t.maxEntrySpacing = 12;
  t.seqHeaderPos[0] = {{0x11, 0x12, 0x13}};
  t.seqHeaderPos[1] = {{0x21, 0x22, 0x23}};
  // Entry 0 of this array is left unset, and the golden bytes expect twelve zeros for it, so new
  // array elements must start out zeroed.
  t.quantMatrixPos[1] = {{0x31, 0x32, 0x33}};
  t.picturePos[0] = {{0x41, 0x42, 0x43}};
  // The top bit is set to show that positions are kept as full unsigned 32-bit words. It is stored
  // as DD CC BB AA.
  t.picturePos[1] = {{0x51, 0x52, 0xAABBCCDDu}};
  t.gopPos[0] = {{0x61, 0x62, 0x63}};
  t.gopPos[1] = {{0x71, 0x72, 0x73}};
  t.firstFrame[0] = 3;
  t.firstFrame[1] = 15;
  t.decodeNumber[0] = 1;
  t.decodeNumber[1] = 13;
  t.time[0] = 0.0;
  t.time[1] = 0.5;
  ASSERT_EQ(orvWriteVideoIndexTable(s.stream, file.c_str()), 0);

  std::vector<uint8_t> golden = {'V', 'I', 'D', 'X', ' ', 'v', 'e', 'r', '.', '0', '.', '1', '.', '0', '3', 0};
  // The stamp and the size describe the sample file itself, so they are asked of the source
  // instead of being spelled out. They fill bytes 16 to 31.
  for (uint8_t b : s.PropertyBytes(PropSourceStamp)) golden.push_back(b);
  for (uint8_t b : s.PropertyBytes(PropStreamSize)) golden.push_back(b);
  // From byte 32 on. The arrays follow one another whole, both elements of one before the first of
  // the next, rather than entry by entry.
  const std::vector<uint8_t> rest = {
      0x24, 0, 0, 0,                 // frameCount 36
      0x02, 0, 0, 0,                 // N
      0x02, 0, 0, 0,                 // streamType
      0xD0, 0x02, 0, 0,              // width 720
      0x40, 0x02, 0, 0,              // height 576
      0x01, 0, 0, 0,                 // chromaFormat
      0x00, 0x00, 0xC8, 0x41,        // frameRate 25.0f
      0x00, 0x00, 0xC0, 0x3F,        // duration 1.5f
      0x04, 0x03, 0x02, 0x01,        // bitRate
      0x0C, 0, 0, 0,                 // maxEntrySpacing
      0x11, 0, 0, 0, 0x12, 0, 0, 0, 0x13, 0, 0, 0,  // seqHeaderPos
      0x21, 0, 0, 0, 0x22, 0, 0, 0, 0x23, 0, 0, 0,
      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,           // quantMatrixPos
      0x31, 0, 0, 0, 0x32, 0, 0, 0, 0x33, 0, 0, 0,
      0x41, 0, 0, 0, 0x42, 0, 0, 0, 0x43, 0, 0, 0,  // picturePos
      0x51, 0, 0, 0, 0x52, 0, 0, 0, 0xDD, 0xCC, 0xBB, 0xAA,
      0x61, 0, 0, 0, 0x62, 0, 0, 0, 0x63, 0, 0, 0,  // gopPos
      0x71, 0, 0, 0, 0x72, 0, 0, 0, 0x73, 0, 0, 0,
      0x03, 0, 0, 0, 0x0F, 0, 0, 0,                 // firstFrame
      0x01, 0, 0, 0, 0x0D, 0, 0, 0,                 // decodeNumber
      0, 0, 0, 0, 0, 0, 0, 0,                       // time 0.0
      0, 0, 0, 0, 0, 0, 0xE0, 0x3F,                 // time 0.5
  };
  golden.insert(golden.end(), rest.begin(), rest.end());
  // The header is 16 + 8 + 8 bytes plus ten 4-byte fields, 72 in all. An entry takes four
  // positions of 12 bytes, two 4-byte numbers and an 8-byte time, 64 in all. Two entries make 200
  // bytes.
  ASSERT_EQ(golden.size(), 72u + 64u * 2);
  EXPECT_EQ(orvtest::ReadFileBytes(file), golden);

  // Read back into a fresh stream: the same table, and it writes the same
  // bytes again.
  OpenStream fresh(SamplePath());
  ASSERT_EQ(orvReadVideoIndexTable(fresh.stream, file.c_str()), 0);
  const orv::IndexTable& r = fresh.stream->index;
  EXPECT_EQ(orvIsVideoStreamIndexed(fresh.stream), 0);
  EXPECT_EQ(r.entryCount, 2);
  EXPECT_EQ(r.picturePos[1].words[2], 0xAABBCCDDu);
  EXPECT_EQ(r.time[1], 0.5);
  // The stream knows its type, size and chroma format before decoding.
  EXPECT_EQ(fresh.stream->streamType, 2);
  EXPECT_EQ(fresh.stream->horizontalSize, 720u);
  EXPECT_EQ(fresh.stream->verticalSize, 576u);
  EXPECT_EQ(fresh.stream->chromaFormat, 1);
  const std::string again = dir.path + "/again.vidx";
  ASSERT_EQ(orvWriteVideoIndexTable(fresh.stream, again.c_str()), 0);
  EXPECT_EQ(orvtest::ReadFileBytes(again), golden);
}

// Scan -> write -> read -> write gives the same bytes, for every stream.
TEST(IndexFileRoundTrip, EveryStreamWritesTheSameFileTwice) {
  std::vector<std::string> streams = orvtest::CorpusStreams();
  streams.push_back(SamplePath());
  streams.push_back(orvtest::ProjectData("sample.m1v"));
  streams.push_back(TwoEntryPath());
  orvtest::TempDir dir;
  for (const std::string& path : streams) {
    SCOPED_TRACE(path);
    const std::string first = dir.path + "/first.vidx", second = dir.path + "/second.vidx";
    // The scanning stream is closed before this returns, so the stream opened next has no table of
    // its own and what it writes can only come from the file.
    const std::vector<uint8_t> bytes = ScannedIndexFile(path, first);
    OpenStream s(path);
    ASSERT_EQ(orvReadVideoIndexTable(s.stream, first.c_str()), 0);
    ASSERT_EQ(orvWriteVideoIndexTable(s.stream, second.c_str()), 0);
    EXPECT_EQ(bytes.size(), 72u + 64u * size_t(s.stream->index.entryCount));
    EXPECT_EQ(orvtest::ReadFileBytes(second), bytes);
  }
}

// --- Refused files ------------------------------------------------------------------------

void PutWord(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = uint8_t(value >> (8 * i));
}
void PutFloat(std::vector<uint8_t>& bytes, size_t at, float value) {
  uint32_t bits;
  // Copies the bit pattern and does not convert the value: 25.0f is 0x41C80000 and lands as 00 00
  // C8 41.
  std::memcpy(&bits, &value, 4);
  PutWord(bytes, at, bits);
}

// Each test starts from a good index file of the two-GOP stream, damages a copy and reads it back
// through Read, which also checks the state a refusal leaves behind.
class IndexFileRefused : public ::testing::Test {
 protected:
  void SetUp() override {
    valid = ScannedIndexFile(TwoEntryPath(), dir.path + "/valid.vidx");
    // The tests edit entry 1 and try a count of n - 1, so at least two entries are needed. A
    // failure here keeps the test body from running.
    ASSERT_GE(valid.size(), 72u + 64u * 2);
    n = (valid.size() - 72) / 64;
  }
  // Reads `bytes` as the index of the two-GOP stream, whose table was complete.
  int Read(const std::vector<uint8_t>& bytes) {
    const std::string file = dir.path + "/candidate.vidx";
    static const uint8_t kNothing = 0;  // fwrite wants a pointer even for no bytes
    EXPECT_TRUE(orvtest::WriteFileBytes(file, bytes.empty() ? &kNothing : bytes.data(), bytes.size()));
    OpenStream s(TwoEntryPath());
    // The scan comes first so that a complete table is in place. Otherwise the checks after a
    // refusal would pass on a stream that never had one.
    EXPECT_EQ(orvCreateVideoIndexTable(s.stream), 0);
    const int result = orvReadVideoIndexTable(s.stream, file.c_str());
    if (result != 0) {
      // A refused file leaves no entries and no complete table.
      EXPECT_EQ(orvIsVideoStreamIndexed(s.stream), ErrNotIndexed);
      EXPECT_EQ(s.stream->index.entryCount, 0);
    }
    return result;
  }
  // Byte offset of element i in an array. `field` is the summed element size of the arrays before
  // it, so it scales with n. With n = 2, Entries(48, 4, 1) is 72 + 96 + 4 = 172, the firstFrame of
  // entry 1.
  size_t Entries(size_t field, size_t size, size_t i) const { return 72 + field * n + size * i; }
  orvtest::TempDir dir;
  std::vector<uint8_t> valid;
  size_t n = 0;
};

TEST_F(IndexFileRefused, AnotherStreamsFile) {
  const std::vector<uint8_t> other = ScannedIndexFile(orvtest::ProjectData("sample.m1v"), dir.path + "/m1.vidx");
  EXPECT_EQ(Read(other), ErrIndexFileMismatch);
  // The control: the stream's own file passes the same path, so the refusal above is due to the
  // file.
  EXPECT_EQ(Read(valid), 0);
}

TEST_F(IndexFileRefused, EditedHeaderFields) {
  // Any byte of the magic, the stamp or the size.
  for (size_t at = 0; at < 32; ++at) {
    std::vector<uint8_t> bytes = valid;
    // Flipping one bit is sure to change the byte, whatever its value was.
    bytes[at] ^= 0x01;
    EXPECT_EQ(Read(bytes), ErrIndexFileMismatch) << "byte " << at;
  }
}

TEST_F(IndexFileRefused, LengthsThatDoNotMatchTheEntryCount) {
  // Cuts inside the magic, one byte short of the header, right after the header, one whole entry
  // short and one byte short.
  for (size_t length : {size_t(0), size_t(15), size_t(71), size_t(72), valid.size() - 64, valid.size() - 1}) {
    std::vector<uint8_t> bytes(valid.begin(), valid.begin() + ptrdiff_t(length));
    EXPECT_EQ(Read(bytes), ErrIndexFileMismatch) << "length " << length;
  }
  std::vector<uint8_t> longer = valid;
  longer.push_back(0);
  EXPECT_EQ(Read(longer), ErrIndexFileMismatch);
  // The length stays right and the count is wrong. The large values also probe the size
  // calculation: 0x04000000 entries of 64 bytes are 2^32 bytes, which is zero in 32 bits, and the
  // values with the top bit set are negative as signed numbers.
  for (uint32_t count : {uint32_t(n + 1), uint32_t(n - 1), 0x7FFFFFFFu, 0xFFFFFFFFu, 0x80000000u, 0x04000000u}) {
    std::vector<uint8_t> bytes = valid;
    PutWord(bytes, 36, count);
    EXPECT_EQ(Read(bytes), ErrIndexFileMismatch) << "count " << count;
  }
}

// Each edit changes one word and leaves length, stamp and count intact, so the refusal has to come
// from the check on that value. The offsets below 72 are header fields, the others go through
// Entries.
TEST_F(IndexFileRefused, ValuesOutOfRange) {
  struct Edit {
    const char* what;
    size_t at;
    uint32_t value;
  };
  const uint32_t nan = 0x7FC00000u, inf = 0x7F800000u;
  const Edit edits[] = {
      {"frameCount 0", 32, 0},
      {"frameCount negative", 32, 0xFFFFFFF0u},
      {"fewer frames than entries", 32, 1},
      {"streamType", 40, 3},
      {"width", 44, 70000},
      {"height negative", 48, 0xFFFFFFFFu},
      {"chromaFormat", 52, 4},
      {"frameRate NaN", 56, nan},
      {"frameRate infinite", 56, inf},
      {"frameRate zero", 56, 0},
      {"duration NaN", 60, nan},
      {"maxEntrySpacing", 68, 0x7FFFFFFFu},
      {"firstFrame 0", Entries(48, 4, 0), 0},
      {"firstFrame beyond the frames", Entries(48, 4, 1), 0x7FFFFFFFu},
      {"firstFrame falling", Entries(48, 4, 1), 1},
      {"decodeNumber negative", Entries(52, 4, 0), 0xFFFFFFFFu},
      {"decodeNumber repeated", Entries(52, 4, 1), 1},
      {"time NaN", Entries(56, 8, 1) + 4, 0x7FF80000u},  // high word of a double NaN
      {"time infinite", Entries(56, 8, 0) + 4, 0x7FF00000u},
  };
  for (const Edit& e : edits) {
    std::vector<uint8_t> bytes = valid;
    PutWord(bytes, e.at, e.value);
    EXPECT_EQ(Read(bytes), ErrIndexFileMismatch) << e.what;
  }
  // A value in range is taken.
  std::vector<uint8_t> bytes = valid;
  // Duration again, the field refused above as NaN, now with an ordinary number.
  PutFloat(bytes, 60, 123.0f);
  EXPECT_EQ(Read(bytes), 0);
}

TEST_F(IndexFileRefused, GarbageGivesACodeAndNothingElse) {
  // The seed is fixed and the generator's sequence is defined by the standard, so a round number
  // in a failure message can be reproduced.
  std::mt19937 random(12345);
  for (int round = 0; round < 300; ++round) {
    std::vector<uint8_t> bytes = valid;
    const int kind = round % 3;
    if (kind == 0) {
      // Random bytes after a valid header prefix, at a length that fits the count.
      for (size_t i = 32; i < bytes.size(); ++i) bytes[i] = uint8_t(random());
      // The loop has overwritten the count at byte 36. Without putting it back, nearly every round
      // would stop at the length check and never reach the checks on the values.
      PutWord(bytes, 36, uint32_t(n));
    } else if (kind == 1) {
      // A few random bytes changed anywhere.
      for (int k = 0; k < 4; ++k) bytes[random() % bytes.size()] = uint8_t(random());
    } else {
      // Random length, random content.
      bytes.resize(random() % 600);
      for (uint8_t& b : bytes) b = uint8_t(random());
    }
    const int result = Read(bytes);
    // Success is allowed because a changed byte may get its old value or another one in range. Any
    // other code is a failure, and Read has already checked the table after a refusal.
    EXPECT_TRUE(result == 0 || result == ErrIndexFileMismatch) << "round " << round << ": " << result;
  }
}

// --- Arguments, files that cannot be opened or written, stale Edit records ------------------

TEST(IndexFileCalls, ArgumentsAndFileFailures) {
  OpenStream s(SamplePath());
  // The stream has no index yet, and still the answer is ErrInvalidArgument: the file name is
  // checked before the table.
  EXPECT_EQ(orvWriteVideoIndexTable(s.stream, nullptr), ErrInvalidArgument);
  EXPECT_EQ(orvWriteVideoIndexTable(s.stream, ""), ErrInvalidArgument);
  EXPECT_EQ(orvReadVideoIndexTable(s.stream, nullptr), ErrInvalidArgument);
  EXPECT_EQ(orvReadVideoIndexTable(s.stream, ""), ErrInvalidArgument);
  orvtest::TempDir dir;
  const std::string file = dir.path + "/x.vidx";
  EXPECT_EQ(orvWriteVideoIndexTable(s.stream, file.c_str()), ErrNotIndexed);
  EXPECT_EQ(orvReadVideoIndexTable(s.stream, (dir.path + "/missing.vidx").c_str()), ErrIndexFileOpen);
  ASSERT_EQ(orvCreateVideoIndexTable(s.stream), 0);
  // A file that cannot be created counts as a write failure, whereas a missing file on reading has
  // its own code, ErrIndexFileOpen.
  EXPECT_EQ(orvWriteVideoIndexTable(s.stream, (dir.path + "/no/such/dir.vidx").c_str()), ErrIndexFileWrite);
  // A device that takes the bytes and fails when they are flushed at the
  // close: the failed close is a failed write.
  if (orvtest::FileExists("/dev/full")) {
    EXPECT_EQ(orvWriteVideoIndexTable(s.stream, "/dev/full"), ErrIndexFileWrite);
  }
  // The failed writes above must not have harmed the table, which can still be written and still
  // counts as complete.
  EXPECT_EQ(orvWriteVideoIndexTable(s.stream, file.c_str()), 0);
  EXPECT_EQ(orvIsVideoStreamIndexed(s.stream), 0);
}

TEST(IndexFileCalls, ReadingDropsStaleEditRecords) {
  orvtest::TempDir dir;
  const std::string file = dir.path + "/x.vidx";
  ScannedIndexFile(SamplePath(), file);
  OpenStream s(SamplePath());
  orv::IndexTable& t = s.stream->index;
  // Stands in for records left by earlier editing. Capacity and array lengths agree at 16, and the
  // test never frees the arrays: the read has to drop them and leave null pointers.
  t.editCapacity = 16;
  t.editFrameCount = 9;
  t.binFrameCount = 9;
  t.editPictureType = static_cast<int32_t*>(orv::AllocZeroed(16, sizeof(int32_t)));
  t.editDisplayOrder = static_cast<int32_t*>(orv::AllocZeroed(16, sizeof(int32_t)));
  t.editRestartPicture = static_cast<int32_t*>(orv::AllocZeroed(16, sizeof(int32_t)));
  ASSERT_EQ(orvReadVideoIndexTable(s.stream, file.c_str()), 0);
  EXPECT_EQ(t.editCapacity, 0);
  EXPECT_EQ(t.editFrameCount, 0);
  EXPECT_EQ(t.binFrameCount, 0);
  EXPECT_EQ(t.editPictureType, nullptr);
  EXPECT_EQ(t.editDisplayOrder, nullptr);
  EXPECT_EQ(t.editRestartPicture, nullptr);
}

TEST(IndexFileCalls, AllocationFailuresAreReported) {
  orvtest::TempDir dir;
  const std::string file = dir.path + "/x.vidx";
  ScannedIndexFile(SamplePath(), file);
  OpenStream s(SamplePath());
  // Count what a read allocates, then fail each allocation in turn.
  orv::SetAllocationFailure(1 << 30);
  ASSERT_EQ(orvReadVideoIndexTable(s.stream, file.c_str()), 0);
  // Taken before the setting is changed again, as it counts from the last call that set it.
  const int count = orv::AllocationsSinceFailureSet();
  orv::SetAllocationFailure(0);
  ASSERT_GT(count, 0);
  for (int k = 1; k <= count; ++k) {
    orv::SetAllocationFailure(k);
    const int result = orvReadVideoIndexTable(s.stream, file.c_str());
    // Switched off before the checks, so that they and whatever follows run with normal
    // allocation.
    orv::SetAllocationFailure(0);
    // Every single failure must surface. This also relies on a read over an existing table
    // allocating at least as often as the first read did.
    EXPECT_EQ(result, ErrNoMemory) << "allocation " << k;
    // The table read before is still there.
    EXPECT_EQ(orvIsVideoStreamIndexed(s.stream), 0);
  }
  // And the scan reports its own.
  orv::SetAllocationFailure(1 << 30);
  ASSERT_EQ(orvCreateVideoIndexTable(s.stream), 0);
  const int scanCount = orv::AllocationsSinceFailureSet();
  orv::SetAllocationFailure(0);
  for (int k = 1; k <= scanCount; ++k) {
    orv::SetAllocationFailure(k);
    const int result = orvCreateVideoIndexTable(s.stream);
    orv::SetAllocationFailure(0);
    // Held to less than the read: a scan may get by without one of its allocations, but if it
    // fails the code has to be ErrNoMemory.
    EXPECT_TRUE(result == 0 || result == ErrNoMemory) << "allocation " << k << ": " << result;
  }
}

}  // namespace
