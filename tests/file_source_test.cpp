// The file source keeps the chunk contract on every stream we have: chunks
// end with their picture start code, slices are listed as one contiguous
// run, offsets stay inside the data, nothing of the stream is lost or
// repeated, large chunks go through the buffer-growth exchange, and
// positions, seeks and properties answer as documented.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>

#include "file_source/chunk_plan.h"
#include "file_source/file_source.h"
#include "file_source/start_code_scan.h"
#include "orvvid.h"
#include "support/picture_frames.h"  // ReadFileBytes
#include "support/scripted_source.h"
#include "support/test_paths.h"

namespace {

using orv_tools::CloseFileSource;
using orv_tools::OpenFileSource;
using orv_tools::OpenMemorySource;

constexpr int kMiB = 1 << 20;

struct SourceCloser {
  void operator()(StreamSource* s) const { CloseFileSource(s); }
};
using SourcePtr = std::unique_ptr<StreamSource, SourceCloser>;

SourcePtr OpenBytes(std::vector<uint8_t> bytes) {
  StreamSource* s = nullptr;
  EXPECT_EQ(OpenMemorySource(std::move(bytes), &s), 0);
  return SourcePtr(s);
}

int Connect(StreamSource* s) {
  int id = 0;
  EXPECT_EQ(s->connect(s, &id, SourceConnect), 0);
  return id;
}

// The library's side of a read: a zeroed ChunkBuffer with a data buffer of
// `capacity` bytes, grown by doubling while the source answers
// ErrBufferTooSmall (without the library's 4 MiB limit, so any start
// capacity works). The buffer carries guard bytes after the capacity that
// the source must never touch, and every answer is checked against the
// room it was offered.
class ChunkReader {
 public:
  explicit ChunkReader(int capacity) : chunk_(std::make_unique<ChunkBuffer>()) {
    std::memset(chunk_.get(), 0, sizeof(ChunkBuffer));
    Resize(capacity);
  }

  // bytes of the chunk, or -1 at the end of the data.
  int Read(StreamSource* s, int id, int* answers = nullptr) {
    int total = 0, calls = 0;
    chunk_->filled = 0;
    for (;;) {
      int bytes = 0;
      const int room = chunk_->capacity - chunk_->filled;
      const int r = s->read(s, id, chunk_.get(), &bytes);
      ++calls;
      CheckGuard();
      if (bytes == -1 && calls == 1) return -1;
      EXPECT_GE(bytes, 0);
      EXPECT_LE(bytes, room) << "more bytes reported than the room offered";
      total += bytes;
      if (r != ErrBufferTooSmall) {
        EXPECT_EQ(r, 0);
        break;
      }
      chunk_->filled = total;
      Resize(chunk_->capacity * 2 > 0 ? chunk_->capacity * 2 : 1);
    }
    chunk_->filled = 0;
    if (answers) *answers = calls;
    bytes_ = total;
    return total;
  }

  const ChunkBuffer& chunk() const { return *chunk_; }
  const uint8_t* data() const { return buffer_.data(); }
  int bytes() const { return bytes_; }
  std::vector<uint8_t> Bytes() const { return std::vector<uint8_t>(buffer_.begin(), buffer_.begin() + bytes_); }

 private:
  static constexpr size_t kGuard = 64;
  void Resize(int capacity) {
    std::vector<uint8_t> grown(size_t(capacity) + kGuard, 0xA5);
    const size_t keep = std::min(buffer_.size() >= kGuard ? buffer_.size() - kGuard : 0, grown.size());
    if (keep > 0) std::memcpy(grown.data(), buffer_.data(), keep);
    buffer_.swap(grown);
    chunk_->data = buffer_.data();
    chunk_->capacity = capacity;
  }
  void CheckGuard() {
    for (size_t i = 0; i < kGuard; ++i)
      ASSERT_EQ(buffer_[size_t(chunk_->capacity) + i], 0xA5) << "the source wrote past the capacity";
  }
  std::unique_ptr<ChunkBuffer> chunk_;
  std::vector<uint8_t> buffer_;
  int bytes_ = 0;
};

bool IsSlice(uint32_t code) { return code >= 0x101 && code <= 0x1AF; }

// Checks one chunk against the contract; returns a description of the
// first breach, or "".
std::string ContractBreach(const ChunkReader& r, bool last) {
  const ChunkBuffer& c = r.chunk();
  const int bytes = r.bytes();
  std::ostringstream why;
  if (c.count < 0 || c.count > ChunkMaxStartCodes) return "count out of range";
  for (int i = 0; i < c.count; ++i) {
    if (uint64_t(c.offsets[i]) + 4 > uint64_t(bytes)) return "offset outside the data";
    if (i > 0 && c.offsets[i] < c.offsets[i - 1] + 4) return "offsets not rising";
    const uint8_t* p = r.data() + c.offsets[i];
    if (p[0] != 0 || p[1] != 0 || p[2] != 1 || c.codes[i] != 0x100u + p[3]) return "entry is not the start code at its offset";
  }
  if (!last) {
    if (c.count == 0 || c.codes[c.count - 1] != 0x100) return "chunk does not end with a picture start code";
    if (int64_t(c.offsets[c.count - 1]) + 4 != bytes) return "bytes after the picture start code";
  }
  // The slices: one contiguous run, and no slice outside it.
  int slices = 0;
  for (int i = 0; i < c.count; ++i) slices += IsSlice(c.codes[i]);
  if (c.sliceCount != slices) return "sliceCount is not the number of slice entries";
  if (c.lastSlice != c.firstSlice + c.sliceCount - 1) return "lastSlice does not match firstSlice + sliceCount - 1";
  for (int i = c.firstSlice; i <= c.lastSlice; ++i)
    if (i < 0 || i >= c.count || !IsSlice(c.codes[i])) return "slice run holds a non-slice entry";
  // Every slice is followed by a start-code prefix: the next entry, or at
  // least 23 zero bits at the end of the data.
  if (c.sliceCount > 0 && c.lastSlice == c.count - 1) {
    const uint8_t* end = r.data() + bytes;
    if (bytes < 3 || end[-1] != 0 || end[-2] != 0 || end[-3] != 0) return "last slice not followed by a start-code prefix";
  }
  return "";
}

// Facts the independent inspector measured: slices per picture in stream
// order, frames, and whether a sequence end code is there.
struct InspectorFacts {
  bool present = false;
  std::vector<int> slicesPerPicture;
  int codedFrames = 0;
  bool sequenceEnd = false;
  int frameRateCode = 0;
};

InspectorFacts Inspector(const std::string& streamPath) {
  InspectorFacts f;
  const std::string dir = orvtest::CorpusDir();
  if (dir.empty()) return f;
  std::string name = streamPath.substr(streamPath.find_last_of('/') + 1);
  name = name.substr(0, name.find_last_of('.'));
  std::ifstream in(dir + "/info/" + name + ".txt");
  if (!in) return f;
  f.present = true;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind('#', 0) == 0) {
      const size_t at = line.find(" slices=");
      f.slicesPerPicture.push_back(at == std::string::npos ? -1 : std::stoi(line.substr(at + 8)));
    } else if (line.rfind("coded_frames: ", 0) == 0) {
      f.codedFrames = std::stoi(line.substr(14));
    } else if (line.rfind("sequence_end_codes: ", 0) == 0) {
      f.sequenceEnd = std::stoi(line.substr(20)) > 0;
    } else if (line.rfind("sequence: ", 0) == 0) {
      const size_t at = line.find("\"frame_rate_code\": ");
      if (at != std::string::npos) f.frameRateCode = std::stoi(line.substr(at + 19));
    }
  }
  return f;
}

std::vector<std::string> AllStreams() {
  std::vector<std::string> all = {orvtest::ProjectData("sample.m1v"), orvtest::ProjectData("sample.m2v")};
  for (const auto& s : orvtest::CorpusStreams()) all.push_back(s);
  const std::string dir = orvtest::CorpusDir();
  if (!dir.empty()) {
    for (const char* real : {"real/conformance_mei16v2.m2v", "real/refcodec_verify_128x128.m2v",
                             "real/truncated_in_first_picture.m2v"})
      if (orvtest::FileExists(dir + "/" + real)) all.push_back(dir + "/" + real);
  }
  return all;
}

// A whole read of a stream: each chunk's bytes and list, with the stream
// position of each chunk's first byte.
struct ChunkCopy {
  std::vector<uint8_t> bytes;
  std::vector<uint32_t> codes, offsets;
  int firstSlice, lastSlice, sliceCount;
  uint64_t streamByte;
};

std::vector<ChunkCopy> ReadAll(StreamSource* s, int id, int capacity, std::string* breach) {
  std::vector<ChunkCopy> out;
  ChunkReader reader(capacity);
  for (;;) {
    const int n = reader.Read(s, id);
    if (n < 0) break;
    StreamPosition pos{};  // byte 0 of the chunk just read
    EXPECT_EQ(s->getPosition(s, id, 0, &pos), 0);
    const ChunkBuffer& c = reader.chunk();
    ChunkCopy copy{reader.Bytes(), {c.codes, c.codes + c.count}, {c.offsets, c.offsets + c.count},
                   c.firstSlice, c.lastSlice, c.sliceCount, uint64_t{pos.words[1]} + pos.words[2]};
    out.push_back(std::move(copy));
    // Whether a chunk is the last shows only at the next read, so the
    // picture ending is checked by the callers on the copies.
    if (breach->empty()) {
      const std::string b = ContractBreach(reader, true);
      if (!b.empty()) *breach = "chunk " + std::to_string(out.size() - 1) + ": " + b;
    }
    if (out.size() > 1000000) break;
  }
  return out;
}

// ---- the contract over every stream --------------------------------------

class EveryStream : public ::testing::TestWithParam<std::string> {};

TEST_P(EveryStream, ChunksKeepTheContractAndRebuildTheStream) {
  const std::string path = GetParam();
  const std::vector<uint8_t> file = orvtest::ReadFileBytes(path);
  ASSERT_FALSE(file.empty()) << path;
  StreamSource* raw = nullptr;
  ASSERT_EQ(OpenFileSource(path.c_str(), &raw), 0) << path;
  SourcePtr s(raw);
  const int id = Connect(s.get());

  std::string breach;
  const std::vector<ChunkCopy> chunks = ReadAll(s.get(), id, kMiB, &breach);
  EXPECT_EQ(breach, "") << path;
  ASSERT_FALSE(chunks.empty());

  // All chunks but the last end with a picture start code; the first holds
  // everything before the first picture.
  size_t pictureChunks = 0;
  for (size_t i = 0; i < chunks.size(); ++i) {
    const ChunkCopy& c = chunks[i];
    const bool endsWithPicture = !c.codes.empty() && c.codes.back() == 0x100 && c.offsets.back() + 4 == c.bytes.size();
    if (i + 1 < chunks.size()) {
      EXPECT_TRUE(endsWithPicture) << path << " chunk " << i;
    }
    pictureChunks += endsWithPicture;
  }
  EXPECT_EQ(chunks[0].sliceCount, 0) << "slices before the first picture";

  // The chunks, padding aside, are the stream: nothing lost, nothing twice.
  std::vector<uint8_t> joined;
  for (size_t i = 0; i < chunks.size(); ++i) {
    EXPECT_EQ(chunks[i].streamByte, joined.size()) << "position of chunk " << i;
    joined.insert(joined.end(), chunks[i].bytes.begin(), chunks[i].bytes.end());
  }
  ASSERT_GE(joined.size(), file.size());
  EXPECT_TRUE(std::equal(file.begin(), file.end(), joined.begin())) << path;
  for (size_t i = file.size(); i < joined.size(); ++i) EXPECT_EQ(joined[i], 0) << "padding must be zeros";

  // Against the inspector: one chunk per picture with its slice count, in
  // stream order, and the frame count.
  const InspectorFacts facts = Inspector(path);
  if (facts.present) {
    EXPECT_EQ(pictureChunks, facts.slicesPerPicture.size()) << path;
    for (size_t p = 0; p < facts.slicesPerPicture.size() && p + 1 < chunks.size(); ++p)
      EXPECT_EQ(chunks[p + 1].sliceCount, facts.slicesPerPicture[p]) << path << " picture " << p;
    orv_tools::FileSourceFacts sf{};
    ASSERT_EQ(orv_tools::GetFileSourceFacts(s.get(), &sf), 0);
    EXPECT_EQ(int(sf.frames), facts.codedFrames) << path;
    if (facts.sequenceEnd) {
      EXPECT_EQ(chunks.back().codes.back(), 0x1B7u) << path;
    }
  }
}

TEST_P(EveryStream, SmallBufferGivesTheSameChunksThroughTheGrowthExchange) {
  const std::string path = GetParam();
  StreamSource* a = nullptr;
  StreamSource* b = nullptr;
  ASSERT_EQ(OpenFileSource(path.c_str(), &a), 0);
  ASSERT_EQ(OpenFileSource(path.c_str(), &b), 0);
  SourcePtr sa(a), sb(b);
  std::string breachA, breachB;
  const auto big = ReadAll(a, Connect(a), kMiB, &breachA);
  const auto small = ReadAll(b, Connect(b), 1000, &breachB);
  EXPECT_EQ(breachB, "");
  ASSERT_EQ(big.size(), small.size());
  for (size_t i = 0; i < big.size(); ++i) {
    EXPECT_EQ(big[i].bytes, small[i].bytes) << "chunk " << i;
    EXPECT_EQ(big[i].codes, small[i].codes) << "chunk " << i;
    EXPECT_EQ(big[i].offsets, small[i].offsets) << "chunk " << i;
    EXPECT_EQ(big[i].firstSlice, small[i].firstSlice);
    EXPECT_EQ(big[i].sliceCount, small[i].sliceCount);
  }
}

TEST_P(EveryStream, PositionsOfStartCodesSeekBackToThem) {
  const std::string path = GetParam();
  const std::vector<uint8_t> file = orvtest::ReadFileBytes(path);
  StreamSource* raw = nullptr;
  ASSERT_EQ(OpenFileSource(path.c_str(), &raw), 0);
  SourcePtr s(raw);
  const int id = Connect(s.get());

  // Sequentially: the position of every listed start code.
  struct Listed {
    StreamPosition position;
    uint32_t code;
    double rate;
  };
  std::vector<Listed> listed;
  ChunkReader reader(kMiB);
  while (reader.Read(s.get(), id) >= 0) {
    const ChunkBuffer& c = reader.chunk();
    for (int i = 0; i < c.count; ++i) {
      Listed l{};
      ASSERT_EQ(s->getPosition(s.get(), id, int(c.offsets[i]), &l.position), 0);
      ASSERT_EQ(s->getRelativePosition(s.get(), id, int(c.offsets[i]), &l.rate), 0);
      l.code = c.codes[i];
      listed.push_back(l);
    }
  }
  ASSERT_FALSE(listed.empty());
  // A sample of them (every start code of short streams): the next read
  // after a seek starts with that start code, and a picture start code
  // makes a chunk of its own four bytes.
  const size_t step = std::max<size_t>(1, listed.size() / 200);
  for (size_t i = 0; i < listed.size(); i += step) {
    const Listed& l = listed[i];
    const uint64_t at = uint64_t{l.position.words[1]} + l.position.words[2];
    ASSERT_LT(at + 3, file.size());
    EXPECT_EQ(0x100u + file[at + 3], l.code);
    EXPECT_DOUBLE_EQ(l.rate, double(at) / double(file.size()));
    ASSERT_EQ(s->seekPosition(s.get(), id, &l.position), 0);
    StreamPosition again{};
    ASSERT_EQ(s->getPosition(s.get(), id, 0, &again), 0);
    EXPECT_EQ(uint64_t{again.words[1]} + again.words[2], at);
    ASSERT_GT(reader.Read(s.get(), id), 0);
    const ChunkBuffer& c = reader.chunk();
    ASSERT_GE(c.count, 1);
    EXPECT_EQ(c.offsets[0], 0u);
    EXPECT_EQ(c.codes[0], l.code);
    EXPECT_EQ(ContractBreach(reader, true), "");
    if (l.code == 0x100) {
      EXPECT_EQ(reader.bytes(), 4);
      EXPECT_EQ(c.count, 1);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Streams, EveryStream, ::testing::ValuesIn(AllStreams()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string n = info.param.substr(info.param.find_last_of('/') + 1);
                           for (char& ch : n)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n + "_" + std::to_string(info.index);
                         });

// ---- seeks by rate and time -------------------------------------------------

bool StartsAtEntryPoint(const ChunkReader& r) {
  const ChunkBuffer& c = r.chunk();
  return c.count > 0 && c.offsets[0] == 0 && (c.codes[0] == 0x1B3 || c.codes[0] == 0x1B8 || c.codes[0] == 0x100);
}

TEST(FileSourceSeek, RateAndTimeLandOnRandomAccessPoints) {
  for (const std::string& path : AllStreams()) {
    SCOPED_TRACE(path);
    StreamSource* raw = nullptr;
    ASSERT_EQ(OpenFileSource(path.c_str(), &raw), 0);
    SourcePtr s(raw);
    const int id = Connect(s.get());
    orv_tools::FileSourceFacts facts{};
    ASSERT_EQ(orv_tools::GetFileSourceFacts(s.get(), &facts), 0);
    ChunkReader reader(kMiB);

    // Rate 0 is the stream start, the same first chunk as a fresh source.
    ASSERT_GT(reader.Read(s.get(), id), 0);
    const std::vector<uint8_t> first = reader.Bytes();
    ASSERT_GT(reader.Read(s.get(), id), 0);
    const double zero = 0.0, one = 1.0;
    ASSERT_EQ(s->seekRelative(s.get(), id, &zero), 0);
    ASSERT_GT(reader.Read(s.get(), id), 0);
    EXPECT_EQ(reader.Bytes(), first);
    // Rate 1 is the end of the data.
    ASSERT_EQ(s->seekRelative(s.get(), id, &one), 0);
    EXPECT_EQ(reader.Read(s.get(), id), -1);

    for (double rate : {0.25, 0.5, 0.75}) {
      ASSERT_EQ(s->seekRelative(s.get(), id, &rate), 0);
      double at = -1;
      ASSERT_EQ(s->getRelativePosition(s.get(), id, 0, &at), 0);
      EXPECT_GE(at, rate - 1e-12);
      if (reader.Read(s.get(), id) > 0) {
        EXPECT_TRUE(StartsAtEntryPoint(reader)) << "rate " << rate;
      } else {
        EXPECT_EQ(at, 1.0);  // no random-access point after that share
      }
    }

    if (facts.frameRate > 0 && facts.frames > 0) {
      for (uint32_t frame : {0u, facts.frames / 2, facts.frames - 1}) {
        const double seconds = frame / facts.frameRate;
        ASSERT_EQ(s->seekTime(s.get(), id, &seconds), 0);
        ASSERT_GT(reader.Read(s.get(), id), 0) << "frame " << frame;
        EXPECT_TRUE(StartsAtEntryPoint(reader) || frame == 0) << "frame " << frame;
      }
      const double late = (facts.frames + 10) / facts.frameRate;
      ASSERT_EQ(s->seekTime(s.get(), id, &late), 0);
      EXPECT_EQ(reader.Read(s.get(), id), -1);
    }
  }
}

TEST(FileSourceSeek, RefusesValuesOutsideTheStream) {
  StreamSource* raw = nullptr;
  ASSERT_EQ(OpenFileSource(orvtest::ProjectData("sample.m2v").c_str(), &raw), 0);
  SourcePtr s(raw);
  const int id = Connect(s.get());
  for (double bad : {-0.1, 1.5, std::numeric_limits<double>::quiet_NaN()})
    EXPECT_EQ(s->seekRelative(s.get(), id, &bad), ErrOutOfRange) << bad;
  for (double bad : {-1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
    EXPECT_EQ(s->seekTime(s.get(), id, &bad), ErrOutOfRange) << bad;
  const StreamPosition beyond{{0, 0xFFFFFF00u, 0}};
  EXPECT_EQ(s->seekPosition(s.get(), id, &beyond), ErrOutOfRange);
  StreamPosition p{};
  EXPECT_EQ(s->getPosition(s.get(), id, -1, &p), ErrInvalidArgument);
  // A byte offset past the chunk maps to the stream end, never beyond.
  double rate = -1;
  ASSERT_EQ(s->getRelativePosition(s.get(), id, std::numeric_limits<int>::max(), &rate), 0);
  EXPECT_EQ(rate, 1.0);
}

// ---- properties, information, connection -------------------------------------

TEST(FileSourceProperties, AnswerAsDocumented) {
  const std::string path = orvtest::ProjectData("sample.m2v");
  const std::vector<uint8_t> file = orvtest::ReadFileBytes(path);
  StreamSource* raw = nullptr;
  ASSERT_EQ(OpenFileSource(path.c_str(), &raw), 0);
  SourcePtr s(raw);
  const int id = Connect(s.get());

  uint32_t words[2] = {1, 1};
  ASSERT_EQ(s->getProperty(s.get(), id, PropStreamSize, words), 0);
  EXPECT_EQ(words[0], 0u);
  EXPECT_EQ(words[1], file.size());
  int32_t v = -1;
  ASSERT_EQ(s->getProperty(s.get(), id, PropExternalBuffer, &v), 0);
  EXPECT_EQ(v, 0);
  ASSERT_EQ(s->getProperty(s.get(), id, PropVideoStreamId, &v), 0);
  EXPECT_EQ(v, 0xE0);
  int32_t e0 = 0xE0, e1 = 0xE1;
  EXPECT_EQ(s->setProperty(s.get(), id, PropVideoStreamId, &e0), 0);
  EXPECT_LT(s->setProperty(s.get(), id, PropVideoStreamId, &e1), 0) << "an elementary stream has one video stream";

  // The video bit rate: the sequence header's until the library sets one.
  // sample.m2v's header says 262143 x 400 with no extension bits.
  ASSERT_EQ(s->getProperty(s.get(), id, PropVideoBitRate, &v), 0);
  EXPECT_EQ(v, 262143 * 400);
  const int32_t set = 1234567;
  ASSERT_EQ(s->setProperty(s.get(), id, PropVideoBitRate, &set), 0);
  ASSERT_EQ(s->getProperty(s.get(), id, PropVideoBitRate, &v), 0);
  EXPECT_EQ(v, set);

  // The stream bit rate is measured, so the library's estimate
  // size x 8 x frame rate / bit rate comes out at the frame count.
  int32_t streamRate = 0;
  ASSERT_EQ(s->getProperty(s.get(), id, PropStreamBitRate, &streamRate), 0);
  ASSERT_GT(streamRate, 0);
  const InspectorFacts facts = Inspector(orvtest::CorpusDir() + "/streams/m2_q31_static.m2v");
  if (facts.present) {
    EXPECT_EQ(facts.frameRateCode, 3);
    EXPECT_EQ(int(double(file.size()) * 8 * 25.0 / streamRate), facts.codedFrames);
  }
  StreamSourceInfo info{};
  ASSERT_EQ(s->getInfo(s.get(), &info), 0);
  EXPECT_EQ(info.sourceKind, 2);
  EXPECT_EQ(info.videoStreamCount, 1);
  EXPECT_EQ(info.entryCount, 0) << "no list asked for";
  SourceStreamEntry entries[4] = {};
  info = StreamSourceInfo{0, 0, 0, 0, 0, 4, entries};
  ASSERT_EQ(s->getInfo(s.get(), &info), 0);
  ASSERT_EQ(info.entryCount, 1);
  EXPECT_EQ(entries[0].streamId, 0xE0);
  EXPECT_EQ(entries[0].streamType, 1);

  EXPECT_LT(s->getProperty(s.get(), id, 5, &v), 0) << "unknown property";
  EXPECT_EQ(s->getProperty(s.get(), id, PropStreamSize, nullptr), ErrInvalidArgument);
}

TEST(FileSourceProperties, StampFollowsTheContent) {
  const std::vector<uint8_t> file = orvtest::ReadFileBytes(orvtest::ProjectData("sample.m1v"));
  auto stampOf = [](std::vector<uint8_t> bytes) {
    SourcePtr s = OpenBytes(std::move(bytes));
    const int id = Connect(s.get());
    uint32_t w[2] = {};
    EXPECT_EQ(s->getProperty(s.get(), id, PropSourceStamp, w), 0);
    return (uint64_t{w[0]} << 32) | w[1];
  };
  const uint64_t base = stampOf(file);
  EXPECT_EQ(stampOf(file), base);
  std::vector<uint8_t> changed = file;
  changed[changed.size() / 2] ^= 1;
  EXPECT_NE(stampOf(changed), base);
  std::vector<uint8_t> longer = file;
  longer.push_back(0);
  EXPECT_NE(stampOf(longer), base);
  StreamSource* raw = nullptr;
  ASSERT_EQ(OpenFileSource(orvtest::ProjectData("sample.m1v").c_str(), &raw), 0);
  SourcePtr fromFile(raw);
  const int id = Connect(raw);
  uint32_t w[2] = {};
  ASSERT_EQ(raw->getProperty(raw, id, PropSourceStamp, w), 0);
  EXPECT_EQ((uint64_t{w[0]} << 32) | w[1], base) << "file and memory sources agree";
}

TEST(FileSourceConnect, OneStreamAtATimeAndCurrentIdsOnly) {
  SourcePtr s = OpenBytes(orvtest::ReadFileBytes(orvtest::ProjectData("sample.m1v")));
  ChunkReader reader(kMiB);
  int bytes = 0;
  std::unique_ptr<ChunkBuffer> chunk(new ChunkBuffer{});
  EXPECT_EQ(s->read(s.get(), 0, chunk.get(), &bytes), ErrInvalidArgument) << "read before connect";

  int id = 0;
  ASSERT_EQ(s->connect(s.get(), &id, SourceConnect), 0);
  EXPECT_NE(id, 0);
  int other = 0;
  EXPECT_EQ(s->connect(s.get(), &other, SourceConnect), ErrBusy);
  ASSERT_GT(reader.Read(s.get(), id), 0);
  int32_t v = 0;
  EXPECT_EQ(s->getProperty(s.get(), id + 1, PropExternalBuffer, &v), ErrInvalidArgument) << "wrong id";
  ASSERT_EQ(s->connect(s.get(), &id, SourceDisconnect), 0);
  EXPECT_EQ(s->connect(s.get(), &id, SourceDisconnect), ErrInvalidArgument);
  EXPECT_EQ(s->connect(s.get(), &id, 3), ErrInvalidArgument);

  // A new connection gets a new id; the old one is refused, and reading
  // continues where it was.
  int again = 0;
  ASSERT_EQ(s->connect(s.get(), &again, SourceConnect), 0);
  EXPECT_NE(again, id);
  EXPECT_EQ(s->getProperty(s.get(), id, PropExternalBuffer, &v), ErrInvalidArgument);
  orv_tools::FileSourceFacts f{};
  ASSERT_EQ(orv_tools::GetFileSourceFacts(s.get(), &f), 0);
  const uint64_t before = f.nextRead;
  ASSERT_GT(reader.Read(s.get(), again), 0);
  StreamPosition p{};
  ASSERT_EQ(s->getPosition(s.get(), again, 0, &p), 0);
  EXPECT_EQ(uint64_t{p.words[1]} + p.words[2], before);
}

TEST(FileSourceOpen, RefusesWhatItCannotServe) {
  StreamSource* s = reinterpret_cast<StreamSource*>(1);
  EXPECT_EQ(OpenFileSource("/nonexistent/stream.m2v", &s), ErrFileOpen);
  EXPECT_EQ(s, nullptr);
  EXPECT_EQ(OpenFileSource(nullptr, &s), ErrInvalidArgument);
  EXPECT_EQ(OpenFileSource("x", nullptr), ErrInvalidArgument);
  EXPECT_EQ(orv_tools::GetFileSourceFacts(nullptr, nullptr), ErrInvalidArgument);
  // A foreign table is recognised as not ours without reading past it.
  orvtest::ScriptedSource scripted;
  orv_tools::FileSourceFacts f{};
  EXPECT_EQ(orv_tools::GetFileSourceFacts(scripted.table(), &f), ErrInvalidArgument);
  CloseFileSource(nullptr);
}

// ---- with the library ------------------------------------------------------

// The library creates a stream over the file source, asks what creation
// asks, and gives the connection back when the stream is destroyed.
TEST(FileSourceWithLibrary, StreamsAreCreatedAndDestroyedOverEveryFile) {
  for (const std::string& path : AllStreams()) {
    SCOPED_TRACE(path);
    StreamSource* raw = nullptr;
    ASSERT_EQ(OpenFileSource(path.c_str(), &raw), 0);
    SourcePtr s(raw);
    VideoStream* stream = nullptr;
    ASSERT_EQ(orvCreateVideoStream(&stream, s.get()), 0);
    orv_tools::FileSourceFacts f{};
    ASSERT_EQ(orv_tools::GetFileSourceFacts(s.get(), &f), 0);
    EXPECT_EQ(f.connected, 1);
    int id = 0;
    ASSERT_EQ(orvGetVideoDecoderID(stream, &id), 0);
    EXPECT_EQ(id, f.decoderId);
    int layer = 0;
    ASSERT_EQ(orvGetActiveVideoLayer(stream, &layer), 0);
    EXPECT_EQ(layer, 0xE0);
    StreamInfo info{};
    ASSERT_EQ(orvGetVideoStreamInfo(stream, &info), 0);
    ASSERT_EQ(orvDestroyVideoStream(stream), 0);
    ASSERT_EQ(orv_tools::GetFileSourceFacts(s.get(), &f), 0);
    EXPECT_EQ(f.connected, 0);
  }
}

// ---- hand-made streams -------------------------------------------------------

std::vector<uint8_t> Cat(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
std::vector<uint8_t> Code(uint8_t c) { return orvtest::StartCodeBytes(c); }
std::vector<uint8_t> Payload(size_t n, uint8_t fill = 0x55) { return std::vector<uint8_t>(n, fill); }

// Everything one read of a hand-made stream delivers.
struct Delivered {
  int bytes;
  std::vector<uint32_t> codes, offsets;
  int firstSlice, lastSlice, sliceCount;
  std::string breach;
  std::vector<uint8_t> data;
};

std::vector<Delivered> ReadBytes(std::vector<uint8_t> stream) {
  SourcePtr s = OpenBytes(std::move(stream));
  const int id = Connect(s.get());
  ChunkReader reader(kMiB);
  std::vector<Delivered> out;
  while (reader.Read(s.get(), id) >= 0) {
    const ChunkBuffer& c = reader.chunk();
    out.push_back({reader.bytes(), {c.codes, c.codes + c.count}, {c.offsets, c.offsets + c.count},
                   c.firstSlice, c.lastSlice, c.sliceCount, ContractBreach(reader, true), reader.Bytes()});
  }
  return out;
}

TEST(FileSourceChunks, EdgesOfHandMadeStreams) {
  struct Case {
    const char* name;
    std::vector<uint8_t> stream;
    std::vector<int> bytes;  // per chunk
    std::vector<int> slices; // per chunk
  };
  const std::vector<uint8_t> seq = Cat({Code(0xB3), Payload(8)});
  const std::vector<Case> cases = {
      {"empty stream", {}, {}, {}},
      {"garbage before the first header stays in the first chunk",
       Cat({Payload(5, 0x77), seq, Code(0x00), Payload(4), Code(0x01), Payload(6), Code(0xB7)}), {5 + 12 + 4, 4 + 4 + 6 + 4}, {0, 1}},
      {"no sequence end: the last slice is padded with zeros",
       Cat({seq, Code(0x00), Payload(4), Code(0x01), Payload(6)}), {16, 4 + 10 + 4}, {0, 1}},
      {"a start-code prefix cut by the end of the file is data",
       Cat({seq, Code(0x00), Payload(4), Code(0x01), Payload(6), {0, 0, 1}}), {16, 4 + 10 + 3 + 4}, {0, 1}},
      {"stuffing zeros before a start code belong to the data before it",
       Cat({{0, 0, 0, 0}, seq, Code(0x00), {0, 0}, Code(0x01), Payload(3), Code(0xB7)}), {4 + 12 + 4, 2 + 4 + 3 + 4}, {0, 1}},
      {"only a picture start code", Code(0x00), {4}, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Delivered> got = ReadBytes(c.stream);
    ASSERT_EQ(got.size(), c.bytes.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].bytes, c.bytes[i]) << "chunk " << i;
      EXPECT_EQ(got[i].sliceCount, c.slices[i]) << "chunk " << i;
      EXPECT_EQ(got[i].breach, "") << "chunk " << i;
    }
  }
}

TEST(FileSourceChunks, StartCodesThatOverlapAreFoundOnce) {
  // 00 00 01 00 | 00 01 B3: the second prefix would reuse the first code byte.
  const std::vector<uint8_t> bytes = {0, 0, 1, 0, 0, 1, 0xB3, 0, 0, 0, 1, 0xB8};
  const orv_tools::StartCodeMap map = orv_tools::FindStartCodes(bytes.data(), bytes.size());
  ASSERT_EQ(map.size(), 2u);
  EXPECT_EQ(map.offsets[0], 0u);
  EXPECT_EQ(map.codes[0], 0x00);
  EXPECT_EQ(map.offsets[1], 8u);  // the zero run's last two zeros
  EXPECT_EQ(map.codes[1], 0xB8);
}

// A picture with more start codes than a list holds: the chunk keeps all
// its bytes and ends with its picture start code; the list keeps the
// headers and the first slices and stays within bounds.
TEST(FileSourceChunks, OverlongPictureListIsCutSafely) {
  std::vector<uint8_t> stream = Cat({Code(0xB3), Payload(8), Code(0x00), Payload(4), Code(0xB5), Payload(5)});
  const int slices = 5000;
  for (int i = 0; i < slices; ++i) {
    const auto part = Cat({Code(uint8_t(1 + i % 0xAF)), Payload(3)});
    stream.insert(stream.end(), part.begin(), part.end());
  }
  const size_t headersAt = stream.size();
  for (const auto& part : {Cat({Code(0xB8), Payload(4)}), Code(0x00), Payload(4), Code(0x01), Payload(2), Code(0xB7)})
    stream.insert(stream.end(), part.begin(), part.end());

  const std::vector<Delivered> got = ReadBytes(stream);
  ASSERT_EQ(got.size(), 3u);
  const Delivered& pic = got[1];
  EXPECT_EQ(pic.breach, "");
  ASSERT_EQ(pic.codes.size(), size_t(ChunkMaxStartCodes));
  EXPECT_EQ(pic.codes.front(), 0x1B5u);
  EXPECT_EQ(pic.codes.back(), 0x100u);
  EXPECT_EQ(pic.codes[pic.codes.size() - 2], 0x1B8u) << "the GOP header before the next picture is kept";
  EXPECT_EQ(pic.firstSlice, 1);
  EXPECT_EQ(pic.sliceCount, ChunkMaxStartCodes - 3);
  EXPECT_EQ(size_t(pic.bytes), headersAt + 8 + 4 - (12 + 4)) << "all bytes of the picture are delivered";
  orv_tools::FileSourceFacts f{};
  SourcePtr s = OpenBytes(stream);
  ChunkReader reader(kMiB);
  const int id = Connect(s.get());
  while (reader.Read(s.get(), id) >= 0) {
  }
  ASSERT_EQ(orv_tools::GetFileSourceFacts(s.get(), &f), 0);
  EXPECT_EQ(f.droppedEntries, uint64_t(slices + 3 - ChunkMaxStartCodes));

  // Thousands of codes that are not slices: the first ones and the picture.
  std::vector<uint8_t> junk = Cat({Code(0xB3), Payload(8), Code(0x00), Payload(4)});
  for (int i = 0; i < 5000; ++i) {
    const auto part = Cat({Code(0xB2), Payload(1)});
    junk.insert(junk.end(), part.begin(), part.end());
  }
  const auto tail = Cat({Code(0x00), Payload(4)});
  junk.insert(junk.end(), tail.begin(), tail.end());
  const std::vector<Delivered> j = ReadBytes(junk);
  ASSERT_EQ(j.size(), 3u);
  EXPECT_EQ(j[1].breach, "");
  EXPECT_EQ(j[1].codes.size(), size_t(ChunkMaxStartCodes));
  EXPECT_EQ(j[1].codes.back(), 0x100u);
}

// The exchange at its edges: a continuation without a chunk to continue,
// a filled count larger than the chunk, a buffer of no room.
TEST(FileSourceChunks, GrowthExchangeRefusesInconsistentRequests) {
  SourcePtr s = OpenBytes(orvtest::ReadFileBytes(orvtest::ProjectData("sample.m2v")));
  const int id = Connect(s.get());
  std::unique_ptr<ChunkBuffer> chunk(new ChunkBuffer{});
  std::vector<uint8_t> buffer(64, 0);
  chunk->data = buffer.data();
  chunk->capacity = 16;
  chunk->filled = 8;
  int bytes = 99;
  EXPECT_EQ(s->read(s.get(), id, chunk.get(), &bytes), ErrInvalidArgument) << "nothing to append to";
  EXPECT_EQ(bytes, 0);

  chunk->filled = 0;
  chunk->capacity = 0;
  EXPECT_EQ(s->read(s.get(), id, chunk.get(), &bytes), ErrBufferTooSmall);
  EXPECT_EQ(bytes, 0);
  EXPECT_EQ(chunk->count, 0) << "no list before the last part";
  chunk->capacity = 16;
  chunk->filled = 1 << 30;
  EXPECT_EQ(s->read(s.get(), id, chunk.get(), &bytes), ErrInvalidArgument) << "filled beyond the chunk";
  EXPECT_EQ(bytes, 0);
  chunk->filled = 0;
  chunk->data = nullptr;
  EXPECT_EQ(s->read(s.get(), id, chunk.get(), &bytes), ErrInvalidArgument);
  EXPECT_EQ(s->read(s.get(), id, nullptr, &bytes), ErrInvalidArgument);
  EXPECT_EQ(s->read(s.get(), id, chunk.get(), nullptr), ErrInvalidArgument);
}

}  // namespace
