// The scripted test source does what the tests of creation and of the bit
// reader rely on: it records every call with its arguments, fails exactly
// the calls it is told to, keeps the buffer-growth exchange for large
// chunks, delivers malformed answers without ever writing outside the
// library's buffer, and passes a wrapped source through unchanged.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "file_source/file_source.h"
#include "support/picture_frames.h"  // ReadFileBytes
#include "support/scripted_source.h"
#include "support/test_paths.h"

namespace {

using orvtest::ScriptedRead;
using orvtest::ScriptedSource;
using orvtest::SourceCall;

// A library-side chunk with guard bytes after its capacity.
struct GuardedChunk {
  // Bytes filled with 0xA5 behind the usable buffer. A read that runs past the capacity by up to
  // 32 bytes lands here instead of in foreign memory, and GuardIntact sees it if a byte changes.
  static constexpr size_t kGuard = 32;
  std::unique_ptr<ChunkBuffer> chunk{new ChunkBuffer{}};
  std::vector<uint8_t> buffer;
  explicit GuardedChunk(int capacity) { Grow(capacity); }
  // Moves the payload into a larger block and lays a fresh guard behind it. From 1000 to 2000 the
  // vector goes from 1032 to 2032 bytes and 1000 bytes are copied, leaving the old guard out. The
  // chunk's other fields, such as filled, keep their values. The new capacity must not be below
  // the old one, because the copy is bounded by the whole new vector, guard included.
  void Grow(int capacity) {
    std::vector<uint8_t> b(size_t(capacity) + kGuard, 0xA5);
    // On the call from the constructor the buffer is still empty, and its unsigned size minus
    // kGuard would wrap around.
    if (!buffer.empty()) std::memcpy(b.data(), buffer.data(), std::min(buffer.size() - kGuard, b.size()));
    buffer.swap(b);
    // The swapped-out storage is freed when this function returns, so the chunk has to point at
    // the new block before the next read.
    chunk->data = buffer.data();
    chunk->capacity = capacity;
  }
  bool GuardIntact() const {
    for (size_t i = 0; i < kGuard; ++i)
      if (buffer[size_t(chunk->capacity) + i] != 0xA5) return false;
    return true;
  }
};

TEST(ScriptedSource, RecordsEveryCallWithItsArguments) {
  ScriptedSource s;
  s.decoderIdToGive = 42;
  StreamSource* t = s.table();
  int id = 0;
  ASSERT_EQ(t->connect(t, &id, SourceConnect), 0);
  EXPECT_EQ(id, 42);
  StreamSourceInfo info{};
  ASSERT_EQ(t->getInfo(t, &info), 0);
  int32_t v = 0;
  EXPECT_EQ(t->getProperty(t, id, PropExternalBuffer, &v), 0);
  // 0xE3 appears as value=227 in the recorded text below.
  const int32_t streamId = 0xE3;
  EXPECT_EQ(t->setProperty(t, id, PropVideoStreamId, &streamId), 0);
  EXPECT_EQ(t->getProperty(t, id, PropVideoStreamId, &v), 0);
  EXPECT_EQ(v, 0xE3) << "a set value is read back";
  const StreamPosition p{{1, 2, 3}};
  EXPECT_EQ(t->seekPosition(t, id, &p), 0);
  const double rate = 0.25, seconds = 3.5;
  EXPECT_EQ(t->seekRelative(t, id, &rate), 0);
  EXPECT_EQ(t->seekTime(t, id, &seconds), 0);
  GuardedChunk c(64);
  int bytes = 0;
  EXPECT_EQ(t->read(t, id, c.chunk.get(), &bytes), 0);
  EXPECT_EQ(bytes, -1) << "an empty script ends the data";
  ASSERT_EQ(t->connect(t, &id, SourceDisconnect), 0);
  EXPECT_EQ(s.Connections(), 0);

  std::vector<std::string> got;
  for (const auto& r : s.Calls()) got.push_back(r.ToString());
  // The expected text shows the numeric values: SourceConnect is 1, SourceDisconnect 2,
  // PropExternalBuffer 8 and PropVideoStreamId 9. getInfo takes no id, so its record shows 0.
  const std::vector<std::string> want = {
      "connect(id=42, mode=1) -> 0",
      "getInfo(id=0) -> 0",
      "getProperty(id=42, property=8) -> 0",
      "setProperty(id=42, property=9, value=227) -> 0",
      "getProperty(id=42, property=9) -> 0",
      "seekPosition(id=42, {1,2,3}) -> 0",
      "seekRelative(id=42, rate=0.25) -> 0",
      "seekTime(id=42, seconds=3.5) -> 0",
      "read(id=42, capacity=64, filled=0) bytes=-1 count=0",
      "connect(id=42, mode=2) -> 0",
  };
  // The read line also carries its result.
  ASSERT_EQ(got.size(), want.size());
  // Only the length of the wanted text is compared, so a record may go on after it.
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(got[i].substr(0, want[i].size()), want[i]) << i;
  // Connecting and disconnecting both go through connect, hence two calls although Connections()
  // is back at 0.
  EXPECT_EQ(s.Count(SourceCall::Connect), 2);
}

TEST(ScriptedSource, FailsExactlyTheCallsItIsTold) {
  ScriptedSource s;
  StreamSource* t = s.table();
  StreamSourceInfo info{};
  // One call passes, the next one fails, and the fault is then used up.
  s.Fail(SourceCall::GetInfo, ErrSourceUnsupported, /*skip=*/1, /*times=*/1);
  EXPECT_EQ(t->getInfo(t, &info), 0);
  EXPECT_EQ(t->getInfo(t, &info), ErrSourceUnsupported);
  EXPECT_EQ(t->getInfo(t, &info), 0);

  // With -1 as the number of times the fault does not run out; it lasts until ClearFaults.
  s.Fail(SourceCall::Connect, -77, 0, -1);
  int id = 0;
  EXPECT_EQ(t->connect(t, &id, SourceConnect), -77);
  EXPECT_EQ(t->connect(t, &id, SourceConnect), -77);
  EXPECT_EQ(s.Connections(), 0) << "failed connects do not count";
  s.ClearFaults();
  EXPECT_EQ(t->connect(t, &id, SourceConnect), 0);

  // One property only; positive results pass as given.
  s.FailProperty(SourceCall::GetProperty, PropExternalBuffer, -5);
  // The last argument limits this fault to one call, so the second setProperty below succeeds.
  s.FailProperty(SourceCall::SetProperty, PropVideoStreamId, 3, 1);
  int32_t v = 0;
  EXPECT_EQ(t->getProperty(t, id, PropExternalBuffer, &v), -5);
  EXPECT_EQ(t->getProperty(t, id, PropVideoStreamId, &v), 0);
  const int32_t e0 = 0xE0;
  EXPECT_EQ(t->setProperty(t, id, PropVideoStreamId, &e0), 3);
  EXPECT_EQ(t->setProperty(t, id, PropVideoStreamId, &e0), 0);

  // A failed read reports 0 bytes and keeps its scripted answer for later.
  s.QueueRead(orvtest::ChunkFromBytes({0, 0, 1, 0}));
  s.Fail(SourceCall::Read, ErrInvalidArgument);
  GuardedChunk c(64);
  // Starts at a value no answer here gives, so the 0 below shows that the failed read did write
  // the count.
  int bytes = 99;
  EXPECT_EQ(t->read(t, id, c.chunk.get(), &bytes), ErrInvalidArgument);
  EXPECT_EQ(bytes, 0);
  EXPECT_EQ(s.ReadsLeft(), 1u);
  EXPECT_EQ(t->read(t, id, c.chunk.get(), &bytes), 0);
  EXPECT_EQ(bytes, 4);
}

TEST(ScriptedSource, KeepsTheGrowthExchange) {
  // A chunk of 2500 bytes offered 1000: two ErrBufferTooSmall answers, the
  // list with the last part only.
  std::vector<uint8_t> bytes(2500, 0x33);
  const std::vector<uint8_t> slice = {0, 0, 1, 0x01}, picture = {0, 0, 1, 0x00};
  // The two start codes sit at offsets 10 and 2496, in the first and the last part of the chunk.
  // The 0x33 filler cannot form another one, so the list must hold exactly two entries, with the
  // slice at index 0.
  std::copy(slice.begin(), slice.end(), bytes.begin() + 10);
  std::copy(picture.begin(), picture.end(), bytes.end() - 4);
  ScriptedSource s;
  s.QueueRead(orvtest::ChunkFromBytes(bytes, 1.5));
  StreamSource* t = s.table();
  GuardedChunk c(1000);
  int total = 0, n = 0, r;
  c.chunk->filled = 0;
  // Each answer reports only the bytes it added. The first gives 1000, the second at most the 1000
  // free after growing to 2000, and the third the rest at capacity 4000.
  while ((r = t->read(t, 7, c.chunk.get(), &n)) == ErrBufferTooSmall) {
    EXPECT_TRUE(c.GuardIntact());
    EXPECT_LE(n, c.chunk->capacity - c.chunk->filled);
    EXPECT_EQ(c.chunk->count, 0);
    total += n;
    // filled tells the source where to append, so it has to be updated before the next read; Grow
    // then keeps those bytes and adds room.
    c.chunk->filled = total;
    c.Grow(c.chunk->capacity * 2);
  }
  EXPECT_EQ(r, 0);
  // The successful answer also counts only its own part, so it is added to what came before.
  total += n;
  EXPECT_EQ(total, 2500);
  EXPECT_TRUE(c.GuardIntact());
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), c.buffer.begin()));
  ASSERT_EQ(c.chunk->count, 2);
  EXPECT_EQ(c.chunk->offsets[0], 10u);
  EXPECT_EQ(c.chunk->codes[1], 0x100u);
  EXPECT_EQ(c.chunk->firstSlice, 0);
  EXPECT_EQ(c.chunk->sliceCount, 1);
  EXPECT_EQ(c.chunk->time, 1.5);
  const auto calls = s.Calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[1].arg2, 1000) << "filled during the second call";
  EXPECT_EQ(calls[2].arg, 4000);

  // Hand-scripted: 1000 bytes with ErrBufferTooSmall, then 500 appended.
  ScriptedSource h;
  ScriptedRead first;
  first.data.assign(1000, 1);
  // The result is scripted here, not caused by the size: 1000 bytes fit the 1000-byte buffer
  // exactly.
  first.result = ErrBufferTooSmall;
  first.writeList = false;
  ScriptedRead second;
  second.data.assign(500, 2);
  h.QueueRead(first);
  h.QueueRead(second);
  GuardedChunk d(1000);
  t = h.table();
  ASSERT_EQ(t->read(t, 7, d.chunk.get(), &n), ErrBufferTooSmall);
  EXPECT_EQ(n, 1000);
  // The second answer is written behind these bytes, at indices 1000 to 1499.
  d.chunk->filled = 1000;
  d.Grow(2000);
  ASSERT_EQ(t->read(t, 7, d.chunk.get(), &n), 0);
  EXPECT_EQ(n, 500);
  EXPECT_EQ(d.buffer[999], 1);
  EXPECT_EQ(d.buffer[1000], 2);
  EXPECT_EQ(d.buffer[1499], 2);
}

TEST(ScriptedSource, MalformedAnswersStayInsideTheBuffer) {
  struct Case {
    const char* name;
    ScriptedRead read;
  };
  // Builds an answer whose reported numbers are independent of its contents: there are always 300
  // data bytes and two list entries, whatever count and bytes claim.
  auto make = [](int count, uint32_t offset, int bytes, int first, int last, int slices) {
    ScriptedRead r;
    r.data.assign(300, 0);  // larger than the 100-byte buffer below
    r.codes = {0x101, 0x100};
    r.offsets = {0, offset};
    r.count = count;
    r.bytes = bytes;
    r.firstSlice = first;
    r.lastSlice = last;
    r.sliceCount = slices;
    return r;
  };
  const std::vector<Case> cases = {
      {"count over 4096", make(5000, 4, 8, 0, 0, 1)},
      {"offset outside the data", make(2, 1u << 30, 8, 0, 0, 1)},
      {"bytes over the capacity", make(2, 4, 1 << 20, 0, 0, 1)},
      {"bad slice indices", make(2, 4, 8, -3, 9000, 70000)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedSource s;
    s.QueueRead(c.read);
    GuardedChunk g(100);
    int bytes = 0;
    StreamSource* t = s.table();
    // The read succeeds although 300 bytes do not fit into 100; these answers do not turn into
    // ErrBufferTooSmall.
    EXPECT_EQ(t->read(t, 7, g.chunk.get(), &bytes), 0);
    EXPECT_TRUE(g.GuardIntact());
    // The false numbers must arrive unaltered, otherwise a test using them would not exercise the
    // malformed case.
    EXPECT_EQ(bytes, c.read.bytes);
    EXPECT_EQ(g.chunk->count, c.read.count);
    EXPECT_EQ(g.chunk->offsets[1], c.read.offsets[1]);
    EXPECT_EQ(g.chunk->firstSlice, c.read.firstSlice);
    EXPECT_EQ(g.chunk->lastSlice, c.read.lastSlice);
    EXPECT_EQ(g.chunk->sliceCount, c.read.sliceCount);
  }
}

TEST(ScriptedSource, WrapsTheFileSourceAndDamagesItsChunks) {
  const std::string path = orvtest::ProjectData("sample.m2v");
  StreamSource* file = nullptr;
  // The test opens the file source and closes it itself at the end, after disconnecting through
  // the wrapper.
  ASSERT_EQ(orv_tools::OpenFileSource(path.c_str(), &file), 0);
  ScriptedSource s(file);
  StreamSource* t = s.table();
  int id = 0;
  ASSERT_EQ(t->connect(t, &id, SourceConnect), 0);
  orv_tools::FileSourceFacts facts{};
  ASSERT_EQ(orv_tools::GetFileSourceFacts(file, &facts), 0);
  EXPECT_EQ(id, facts.decoderId) << "the inner source's id passes through";

  // Undamaged, the wrapper delivers the file source's chunks, which are the
  // chunks ChunksOfStream makes from the same bytes.
  const std::vector<ScriptedRead> expected = orvtest::ChunksOfStream(orvtest::ReadFileBytes(path));
  // One mebibyte, so that each chunk arrives in a single read without the growth exchange. filled
  // is never advanced, so each chunk starts at the front of the buffer again.
  GuardedChunk c(1 << 20);
  for (const ScriptedRead& want : expected) {
    int bytes = 0;
    ASSERT_EQ(t->read(t, id, c.chunk.get(), &bytes), 0);
    ASSERT_EQ(size_t(bytes), want.data.size());
    EXPECT_TRUE(std::equal(want.data.begin(), want.data.end(), c.buffer.begin()));
    ASSERT_EQ(size_t(c.chunk->count), want.codes.size());
    EXPECT_TRUE(std::equal(want.offsets.begin(), want.offsets.end(), c.chunk->offsets));
    EXPECT_EQ(c.chunk->sliceCount, want.sliceCount);
  }
  int bytes = 0;
  EXPECT_EQ(t->read(t, id, c.chunk.get(), &bytes), 0);
  EXPECT_EQ(bytes, -1);

  // Damage every chunk after a rewind.
  const double zero = 0.0;
  // A rate of 0 goes back to the start, which makes expected[0] the chunk to compare with below.
  ASSERT_EQ(t->seekRelative(t, id, &zero), 0);
  // The filter changes the answer after the wrapped source has filled it in: the count becomes
  // 5000 and the byte count one more than was delivered.
  s.readFilter = [](ChunkBuffer* chunk, int* n, int*) {
    chunk->count = 5000;
    *n += 1;
  };
  ASSERT_EQ(t->read(t, id, c.chunk.get(), &bytes), 0);
  EXPECT_EQ(c.chunk->count, 5000);
  EXPECT_EQ(size_t(bytes), expected[0].data.size() + 1);
  const auto calls = s.Calls();
  EXPECT_EQ(calls.back().count, 5000) << "the record shows the damaged answer";
  EXPECT_EQ(calls.back().bytes, bytes);
  ASSERT_EQ(t->connect(t, &id, SourceDisconnect), 0);
  orv_tools::CloseFileSource(file);
}

}  // namespace
