// The bit reader, the chunk refill with its growth exchange and checks, the
// start-code walk and the coded-picture copies, over hand-made chunks.
#include "engine/bit_reader.h"

#include <gtest/gtest.h>

#include <cmath>

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <random>
#include <vector>

#include "engine/chunk_buffer.h"
#include "engine/slice_context.h"
#include "engine/start_code.h"
#include "engine/video_stream.h"
#include "engine/vlc_code_lists.h"
#include "engine/vlc_tables.h"
#include "platform/recovery.h"
#include "support/bit_writer.h"
#include "platform/allocation.h"
#include "support/scripted_source.h"

namespace {

using orv::BitReader;
using orvtest::ScriptedRead;
using orvtest::ScriptedSource;

constexpr int kMiB = 1 << 20;

// A zeroed stream with a reader over a scripted source.
class ReaderTest : public ::testing::Test {
 protected:
  void SetUp() override { Make(0); }
  void TearDown() override {
    orv::DestroyBitReader(reader_);
    std::free(stream_);
  }

  void Make(int externalBuffer) {
    orv::DestroyBitReader(reader_);
    std::free(stream_);
    stream_ = static_cast<VideoStream*>(std::calloc(1, sizeof(VideoStream)));
    stream_->source = source_.table();
    stream_->currentTime = -1.0;
    reader_ = orv::CreateBitReader(stream_, externalBuffer);
    ASSERT_NE(reader_, nullptr);
    stream_->reader = reader_;
  }

  // A read answer with the given bytes and list (no growth exchange).
  static ScriptedRead Chunk(std::vector<uint8_t> data, std::vector<uint32_t> codes = {},
                            std::vector<uint32_t> offsets = {}) {
    ScriptedRead r;
    r.data = std::move(data);
    r.codes = std::move(codes);
    r.offsets = std::move(offsets);
    return r;
  }

  ScriptedSource source_;
  VideoStream* stream_ = nullptr;
  BitReader* reader_ = nullptr;
};

// Reference: bit k of a byte vector, MSB first, 0 past the end.
uint32_t RefBits(const std::vector<uint8_t>& d, uint64_t pos, int n) {
  uint32_t v = 0;
  for (int i = 0; i < n; ++i) {
    const uint64_t k = pos + uint64_t(i);
    const uint32_t bit = k / 8 < d.size() ? (d[k / 8] >> (7 - k % 8)) & 1 : 0;
    v = v << 1 | bit;
  }
  return v;
}

TEST_F(ReaderTest, ReadsMatchABitByBitReferenceAtEveryWidthAndBoundary) {
  std::mt19937 rng(12345);
  std::vector<uint8_t> data(301);
  for (auto& b : data) b = uint8_t(rng());
  source_.QueueRead(Chunk(data, {0x1B3}, {0}));
  ASSERT_EQ(orv::RefillBitReader(reader_), int(data.size()));

  // Random mixes of GetBits(0..32), PeekBits and SkipBits, running past the
  // end of the data (which must read as zeros).
  uint64_t pos = 0;
  while (pos < data.size() * 8 + 200) {
    const int n = int(rng() % 33);
    switch (rng() % 3) {
      case 0:
        ASSERT_EQ(orv::GetBits(reader_, n), RefBits(data, pos, n)) << "pos " << pos << " n " << n;
        pos += uint64_t(n);
        break;
      case 1:
        if (n == 0) break;
        ASSERT_EQ(orv::PeekBits(reader_, n), RefBits(data, pos, n)) << "pos " << pos;
        break;
      default:
        orv::SkipBits(reader_, n);
        pos += uint64_t(n);
        break;
    }
    ASSERT_EQ(orv::GetBitCount(reader_), pos);
    ASSERT_EQ(orv::GetByteOffset(reader_), pos / 8);
  }
}

TEST_F(ReaderTest, ZeroAndThirtyTwoBitReadsAndPositions) {
  const std::vector<uint8_t> data = {0xDE, 0xAD, 0xBE, 0xEF, 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB};
  source_.QueueRead(Chunk(data, {0x1B3}, {0}));
  ASSERT_EQ(orv::RefillBitReader(reader_), 10);

  EXPECT_EQ(orv::GetBits(reader_, 0), 0u);
  EXPECT_EQ(orv::GetBitCount(reader_), 0u);
  EXPECT_EQ(orv::GetBits32(reader_), 0xDEADBEEFu);  // the whole first word
  EXPECT_EQ(orv::GetBits(reader_, 0), 0u);
  EXPECT_EQ(orv::GetBitCount(reader_), 32u);
  EXPECT_EQ(orv::GetBits(reader_, 4), 0x0u);
  EXPECT_EQ(orv::GetBits32(reader_), 0x12345678u);  // crosses the word boundary
  EXPECT_EQ(orv::GetByteOffset(reader_), 8u);

  orv::SetByteOffset(reader_, 6);
  EXPECT_EQ(orv::GetBits(reader_, 16), 0x4567u);
  orv::SetByteOffset(reader_, 3);
  orv::SkipBits(reader_, 3);
  orv::AlignToByte(reader_);
  EXPECT_EQ(orv::GetByteOffset(reader_), 4u);
  // Far past the end: zeros, and the position still counts.
  orv::SetByteOffset(reader_, 1u << 30);
  EXPECT_EQ(orv::GetBits32(reader_), 0u);
  EXPECT_EQ(orv::GetBitCount(reader_), (uint64_t(1) << 33) + 32);
}

TEST_F(ReaderTest, StartCodeAtEveryAlignmentPositionsOnTheFollowingByte) {
  // Start codes at offsets 0..11 apart by varying gaps, each followed by a
  // marker byte.
  orvtest::BitWriter w;
  std::vector<uint32_t> codes, offsets;
  std::vector<uint8_t> markers;
  for (int gap = 0; gap < 8; ++gap) {
    for (int i = 0; i < gap; ++i) w.Put(0xFF, 8);
    offsets.push_back(uint32_t(w.BitCount() / 8));
    codes.push_back(0x1B2);
    w.PutStartCode(0xB2);
    const uint8_t marker = uint8_t(0xA0 + gap);
    markers.push_back(marker);
    w.Put(marker, 8);
  }
  source_.QueueRead(Chunk(w.Bytes(), codes, offsets));
  for (size_t i = 0; i < codes.size(); ++i) {
    ASSERT_EQ(orv::NextStartCode(reader_), 0x1B2) << i;
    EXPECT_EQ(orv::GetByteOffset(reader_), offsets[i] + 4);
    EXPECT_EQ(orv::GetBits(reader_, 8), markers[i]) << "offset " << offsets[i];
  }
  // List used up: the next request refills; the script has ended the data.
  EXPECT_EQ(orv::NextStartCode(reader_), ErrEndOfData);
  EXPECT_EQ(orv::NextStartCode(reader_), ErrEndOfData);
}

TEST_F(ReaderTest, ListedValuesThatAreNoStartCodesComeOutAsZero) {
  source_.QueueRead(Chunk(std::vector<uint8_t>(16), {0x2B3, 0x1B3, 0xFFFFFFFF}, {0, 4, 8}));
  EXPECT_EQ(orv::NextStartCode(reader_), 0);
  EXPECT_EQ(orv::NextStartCode(reader_), 0x1B3);
  EXPECT_EQ(orv::NextStartCode(reader_), 0);
}

TEST_F(ReaderTest, GrowthExchangeKeepsTheDeliveredBytes) {
  ScriptedRead first = Chunk(std::vector<uint8_t>(1000, 0x11));
  first.result = ErrBufferTooSmall;
  first.writeList = false;
  std::vector<uint8_t> rest(500, 0x22);
  ScriptedRead second = Chunk(rest, {0x100}, {1496});
  source_.QueueRead(first);
  source_.QueueRead(second);

  ASSERT_EQ(orv::RefillBitReader(reader_), 1500);
  const auto calls = source_.Calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].arg, kMiB);      // capacity offered
  EXPECT_EQ(calls[0].arg2, 0);        // filled
  EXPECT_EQ(calls[1].arg, 2 * kMiB);
  EXPECT_EQ(calls[1].arg2, 1000);
  EXPECT_EQ(reader_->chunk->capacity, 2 * kMiB);
  EXPECT_EQ(reader_->chunk->filled, 0);
  EXPECT_EQ(orv::GetBits(reader_, 8), 0x11u);
  orv::SetByteOffset(reader_, 999);
  EXPECT_EQ(orv::GetBits(reader_, 16), 0x1122u);
  EXPECT_EQ(orv::NextStartCode(reader_), 0x100);
}

TEST_F(ReaderTest, GrowthStopsAtFourMiB) {
  for (int i = 0; i < 5; ++i) {
    ScriptedRead r = Chunk({});
    r.result = ErrBufferTooSmall;
    r.writeList = false;
    source_.QueueRead(r);
  }
  EXPECT_THROW(orv::RefillBitReader(reader_), orv::StreamJump);
  const auto calls = source_.Calls();
  ASSERT_EQ(calls.size(), 3u);  // offered 1, 2 and 4 MiB, then no further read
  EXPECT_EQ(calls[2].arg, 4 * kMiB);
  EXPECT_EQ(reader_->chunk->count, 0);
}

TEST_F(ReaderTest, ExternalBufferCannotGrow) {
  Make(1);
  std::vector<uint8_t> hostBuffer(4096);
  reader_->chunk->data = hostBuffer.data();
  reader_->chunk->capacity = int32_t(hostBuffer.size());
  ScriptedRead r = Chunk(std::vector<uint8_t>(100));
  r.result = ErrBufferTooSmall;
  source_.QueueRead(r);
  EXPECT_THROW(orv::RefillBitReader(reader_), orv::StreamJump);
  EXPECT_EQ(source_.Count(orvtest::SourceCall::Read), 1);

  // A well-formed chunk in the host's buffer is read in place, unchanged.
  reader_->chunk->data = hostBuffer.data();
  reader_->chunk->capacity = int32_t(hostBuffer.size());
  source_.QueueRead(Chunk({0x00, 0x00, 0x01, 0xB3, 0x16}, {0x1B3}, {0}));
  ASSERT_EQ(orv::NextStartCode(reader_), 0x1B3);
  EXPECT_EQ(orv::GetBits(reader_, 8), 0x16u);
  EXPECT_EQ(hostBuffer[3], 0xB3);
}

TEST_F(ReaderTest, EndOfDataAndEmptyReads) {
  source_.QueueRead(orvtest::EndOfDataRead());
  EXPECT_EQ(orv::RefillBitReader(reader_), ErrEndOfData);
  source_.QueueRead(orvtest::ZeroBytesRead());
  EXPECT_THROW(orv::RefillBitReader(reader_), orv::StreamJump);
  source_.QueueRead(orvtest::ZeroBytesRead());
  EXPECT_EQ(orv::RefillBitReaderNoJump(reader_), -1);
  EXPECT_EQ(orv::RefillBitReaderNoJump(reader_), -1);  // script over: end of data
}

TEST_F(ReaderTest, ChunkTimes) {
  ScriptedRead none = Chunk({1, 2, 3, 4});
  ScriptedRead zero = none, later = none, again = none;
  zero.time = 0.0;
  later.time = 0.5;
  again.time = 0.75;
  source_.QueueReads({none, zero, later});

  orv::RefillBitReader(reader_);
  EXPECT_EQ(stream_->currentTime, -1.0);  // exactly -1.0: no time
  EXPECT_EQ(stream_->chunkTimeTaken, 0);
  orv::RefillBitReader(reader_);
  EXPECT_EQ(stream_->currentTime, 0.0);  // 0.0 is a time
  EXPECT_EQ(stream_->chunkTimeTaken, 1);
  orv::RefillBitReader(reader_);  // the first is not consumed yet: pending
  EXPECT_EQ(stream_->currentTime, 0.0);
  EXPECT_EQ(stream_->pendingTimeValid, 1);
  EXPECT_EQ(stream_->pendingTime, 0.5);

  source_.QueueRead(again);  // the resynchronising read takes it at once
  orv::RefillBitReaderNoJump(reader_);
  EXPECT_EQ(stream_->currentTime, 0.75);
}

// The time comes with the first answer of a growth exchange; what a later
// answer writes there is no time of the chunk. Values that are no number,
// or infinite, are no time either.
TEST_F(ReaderTest, ChunkTimeOfAGrowthExchangeIsTheFirstAnswers) {
  struct Case {
    double first, second, taken;
  };
  for (const Case c : {Case{0.5, 7.0, 0.5}, Case{-1.0, 7.0, -1.0}, Case{std::nan(""), 7.0, -1.0},
                       Case{INFINITY, -1.0, -1.0}}) {
    SCOPED_TRACE(c.first);
    Make(0);
    ScriptedRead first = Chunk(std::vector<uint8_t>(1000, 0x11));
    first.result = ErrBufferTooSmall;
    first.time = c.first;  // written with an empty list
    ScriptedRead second = Chunk(std::vector<uint8_t>(500, 0x22), {0x100}, {1496});
    second.time = c.second;
    source_.QueueReads({first, second});
    ASSERT_EQ(orv::RefillBitReader(reader_), 1500);
    EXPECT_EQ(stream_->currentTime, c.taken);
  }
}

// The reader's allocations go through the allocation layer: each failure
// of its creation is reported (no reader), and a chunk that cannot grow
// fails the refill and leaves the reader usable.
TEST_F(ReaderTest, AllocationFailuresOfTheReaderAndTheChunkGrowth) {
  orv::SetAllocationFailure(0);
  orv::DestroyBitReader(orv::CreateBitReader(stream_, 0));
  const int allocations = orv::AllocationsSinceFailureSet();
  ASSERT_EQ(allocations, 3);  // the reader, the chunk record, the chunk data
  for (int n = 1; n <= allocations; ++n) {
    orv::SetAllocationFailure(n);
    EXPECT_EQ(orv::CreateBitReader(stream_, 0), nullptr) << n;
  }
  orv::SetAllocationFailure(0);

  ScriptedRead first = Chunk(std::vector<uint8_t>(1000, 0x11));
  first.result = ErrBufferTooSmall;
  first.writeList = false;
  source_.QueueRead(first);
  orv::SetAllocationFailure(1);
  EXPECT_THROW(orv::RefillBitReader(reader_), orv::StreamJump);
  orv::SetAllocationFailure(0);
  EXPECT_EQ(reader_->chunk->count, 0);
  EXPECT_EQ(reader_->chunk->capacity, kMiB);
  source_.QueueRead(Chunk({0x00, 0x00, 0x01, 0xB3, 0x16}, {0x1B3}, {0}));
  ASSERT_EQ(orv::NextStartCode(reader_), 0x1B3);
  EXPECT_EQ(orv::GetBits(reader_, 8), 0x16u);
}

// Every way a source can break the chunk contract is a failed refill that
// leaves an empty chunk: nothing the source wrote is used. Run under ASan.
TEST_F(ReaderTest, MalformedChunkRecordsFailTheRefill) {
  struct Case {
    const char* what;
    std::function<void(ScriptedRead&)> damage;
  };
  const std::vector<Case> cases = {
      {"count above 4096", [](ScriptedRead& r) { r.count = 4097; }},
      {"offsets not ascending", [](ScriptedRead& r) { r.offsets = {8, 4, 12}; }},
      {"equal offsets", [](ScriptedRead& r) { r.offsets = {4, 4, 12}; }},
      {"offset beyond the bytes", [](ScriptedRead& r) { r.offsets = {0, 4, 64}; }},
      {"bytes above capacity", [](ScriptedRead& r) { r.bytes = kMiB + 1; }},
      {"negative bytes", [](ScriptedRead& r) { r.bytes = -5; }},
      {"slice run past the list", [](ScriptedRead& r) { r.firstSlice = 1, r.lastSlice = 3, r.sliceCount = 3; }},
      {"negative first slice", [](ScriptedRead& r) { r.firstSlice = -1, r.lastSlice = 0, r.sliceCount = 2; }},
      {"last slice inconsistent", [](ScriptedRead& r) { r.firstSlice = 1, r.lastSlice = 2, r.sliceCount = 1; }},
      {"negative slice count", [](ScriptedRead& r) { r.sliceCount = -1; }},
      {"slice run over a non-slice", [](ScriptedRead& r) { r.firstSlice = 0, r.lastSlice = 1, r.sliceCount = 2; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedRead r = Chunk(std::vector<uint8_t>(40, 0x5A), {0x1B8, 0x101, 0x100}, {0, 4, 12});
    r.firstSlice = 1, r.lastSlice = 1, r.sliceCount = 1;  // valid before the damage
    c.damage(r);
    source_.QueueRead(r);
    EXPECT_THROW(orv::RefillBitReader(reader_), orv::StreamJump);
    EXPECT_EQ(reader_->chunk->count, 0);
    EXPECT_EQ(reader_->chunk->sliceCount, 0);
    EXPECT_EQ(orv::GetBits32(reader_), 0u);  // an empty chunk reads as zeros
  }

  // Values the scripted answers cannot express, written by a filter.
  source_.readFilter = [](ChunkBuffer* chunk, int*, int*) { chunk->count = -5; };
  source_.QueueRead(Chunk(std::vector<uint8_t>(8), {0x1B3}, {0}));
  EXPECT_THROW(orv::RefillBitReader(reader_), orv::StreamJump);
  EXPECT_EQ(reader_->chunk->count, 0);

  // A source that swaps in its own buffer pointer for the library's.
  std::vector<uint8_t> foreign(64);
  source_.readFilter = [&](ChunkBuffer* chunk, int*, int*) { chunk->data = foreign.data(); };
  source_.QueueRead(Chunk(std::vector<uint8_t>(8), {0x1B3}, {0}));
  EXPECT_THROW(orv::RefillBitReader(reader_), orv::StreamJump);
  EXPECT_EQ(reader_->chunk->data, reader_->ownData);
  source_.readFilter = nullptr;

  // The same chunk undamaged is accepted; an empty slice run is normalised.
  ScriptedRead good = Chunk(std::vector<uint8_t>(40, 0x5A), {0x1B8, 0x101, 0x100}, {0, 4, 12});
  good.firstSlice = 7, good.lastSlice = 9, good.sliceCount = 0;
  source_.QueueRead(good);
  EXPECT_EQ(orv::RefillBitReader(reader_), 40);
  EXPECT_EQ(reader_->chunk->firstSlice, 0);
  EXPECT_EQ(reader_->chunk->lastSlice, -1);
}

TEST_F(ReaderTest, BinEndOfDataLeavesNoStaleList) {
  source_.QueueRead(Chunk({0, 0, 1, 0xB8, 0, 0, 0, 0}, {0x1B8}, {0}));
  ASSERT_EQ(orv::NextStartCodeBin(reader_), 0x1B8);
  source_.QueueRead(orvtest::EndOfDataRead());
  EXPECT_EQ(orv::NextStartCodeBin(reader_), ErrEndOfData);
  EXPECT_EQ(reader_->chunk->count, 0);
  EXPECT_EQ(orv::NextStartCodeBin(reader_), ErrEndOfData);  // not the old GOP header again
}

TEST_F(ReaderTest, CopiesRespectTheDestinationSize) {
  // picture header bytes, then a user data unit, a slice, a GOP header and
  // the next picture start code.
  std::vector<uint8_t> data = {0xAA, 0xBB, 0, 0, 1, 0xB2, 0xCC, 0, 0, 1, 0x01, 0xDD, 0xEE,
                               0,    0,    1, 0xB8, 0, 0, 1, 0x00};
  const std::vector<uint32_t> codes = {0x1B2, 0x101, 0x1B8, 0x100};
  const std::vector<uint32_t> offsets = {2, 7, 13, 17};
  source_.QueueRead(Chunk(data, codes, offsets));

  std::vector<uint8_t> out(64, 0x77);
  // The whole picture: byte 0 up to the GOP header.
  EXPECT_EQ(orv::CopyPictureUnitBytes(reader_, out.data(), 12), -1);  // one byte short: nothing copied
  EXPECT_EQ(out[0], 0x77);
  EXPECT_EQ(orv::CopyPictureUnitBytes(reader_, out.data(), 13), 13);
  EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 13),
            std::vector<uint8_t>(data.begin(), data.begin() + 13));
  EXPECT_EQ(out[13], 0x77);
  EXPECT_EQ(reader_->chunk->cursor, 2);
  EXPECT_EQ(orv::GetByteOffset(reader_), 13u);

  // The GOP header unit: from its start code to the end of the chunk.
  ASSERT_EQ(orv::NextStartCodeBin(reader_), 0x1B8);
  EXPECT_EQ(orv::CopyUnitBytes(reader_, out.data(), 3), -1);
  EXPECT_EQ(orv::CopyUnitBytes(reader_, out.data(), out.size()), 4);
  EXPECT_EQ(out[3], 0xB8);

  EXPECT_EQ(orv::PutPictureStartCode(out.data(), 3), -1);
  EXPECT_EQ(orv::PutPictureStartCode(out.data(), 4), 4);
  EXPECT_EQ(out[2], 1);
  EXPECT_EQ(out[3], 0);
}

TEST_F(ReaderTest, PictureCopyWithoutLaterPictureEntryStopsAtTheLastOffset) {
  const std::vector<uint8_t> data = {1, 2, 3, 0, 0, 1, 0x01, 4, 5, 0, 0, 1, 0x02, 6};
  source_.QueueRead(Chunk(data, {0x101, 0x102}, {3, 9}));
  std::vector<uint8_t> out(32);
  EXPECT_EQ(orv::CopyPictureUnitBytes(reader_, out.data(), out.size()), 9);
  EXPECT_EQ(reader_->chunk->cursor, 1);

  // Standing just past the entry that ends the picture: nothing to copy.
  source_.QueueRead(Chunk(data, {0x101, 0x1B8, 0x102}, {0, 3, 9}));
  reader_->chunk->cursor = reader_->chunk->count;
  ASSERT_EQ(orv::NextStartCodeBin(reader_), 0x101);
  ASSERT_EQ(orv::NextStartCodeBin(reader_), 0x1B8);
  EXPECT_EQ(orv::CopyPictureUnitBytes(reader_, out.data(), out.size()), 0);
}

int g_events = 0;
uint32_t g_lastCode = 0;
int CountEvent(UserCallbackEvent* e) {
  ++g_events;
  g_lastCode = e->eventCode;
  return 0;
}

// Every motion_code, typed in from the standard's table, in a long random
// sequence that also runs up to the last byte of the data: values and
// positions must come out exactly, and a window that starts no code must
// still leave the slice.
TEST(MotionCodes, EveryCodeAtEveryPositionAndTheBadCode) {
  const char* const kMagnitude[17] = {"1",           "01",          "001",         "0001",       "000011",
                                      "0000101",     "0000100",     "0000011",     "000001011",  "000001010",
                                      "000001001",   "0000010001",  "0000010000",  "0000001111", "0000001110",
                                      "0000001101",  "0000001100"};
  std::mt19937 rng(11);
  std::vector<int> values;
  orvtest::BitWriter w;
  for (int i = 0; i < 3000; ++i) {
    const int v = int(rng() % 33) - 16;
    values.push_back(v);
    const char* m = kMagnitude[v < 0 ? -v : v];
    for (const char* c = m; *c != 0; ++c) w.Put(uint32_t(*c - '0'), 1);
    if (v != 0) w.Put(v < 0 ? 1u : 0u, 1);
    w.Put(rng() & 1, 1);  // a bit between codes moves the alignment
  }
  const std::vector<uint8_t> bytes = w.Bytes();
  BitReader r{};
  r.data = bytes.data();
  r.dataBytes = bytes.size();
  uint64_t expectedBits = 0;
  for (size_t i = 0; i < values.size(); ++i) {
    ASSERT_EQ(orv::ReadMotionCode(&r), values[i]) << "code " << i;
    const int v = values[i];
    expectedBits += std::strlen(kMagnitude[v < 0 ? -v : v]) + (v != 0) + 1;
    orv::SkipBits(&r, 1);
    ASSERT_EQ(orv::GetBitCount(&r), expectedBits) << "code " << i;
  }
  // Past the data only zeros follow: no motion_code starts with eleven zeros.
  EXPECT_THROW(orv::ReadMotionCode(&r), orv::SliceJump);
}

// The one-lookup window tables (motion_code, coded_block_pattern) against
// the code lists and the two-level tables for every window: the value and
// length of the one code the window starts with, and no entry where it
// starts none (where the two-level lookup finds no code either).
TEST(WindowTables, MatchTheCodeListsAndTheTwoLevelTables) {
  struct Case {
    const char* name;
    const int16_t* windows;
    int bits;
    const orv::vlclist::Code* codes;
    size_t count;
    const orv::VlcDecodeTable* table;
  };
  const Case cases[] = {
      {"motion_code", orv::MotionCodeWindowTable.data(), orv::kMotionCodeWindowBits, orv::vlclist::kMotionCode,
       std::size(orv::vlclist::kMotionCode), &orv::MotionCodeVlc},
      {"coded_block_pattern", orv::CodedBlockPatternWindowTable.data(), orv::kCodedBlockPatternWindowBits,
       orv::vlclist::kCodedBlockPattern, std::size(orv::vlclist::kCodedBlockPattern), &orv::CodedBlockPatternVlc},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int invalid = 0;
    for (uint32_t w = 0; w < (1u << c.bits); ++w) {
      int matches = 0, value = 0, length = 0;
      for (size_t i = 0; i < c.count; ++i) {
        ASSERT_LE(int(c.codes[i].length), c.bits);
        if ((w >> (c.bits - c.codes[i].length)) == c.codes[i].bits) {
          ++matches;
          value = c.codes[i].value;
          length = c.codes[i].length;
        }
      }
      ASSERT_LE(matches, 1) << w;
      int twoLevelLength = 0;
      const int twoLevel = orv::DecodeVlcEntries<orv::VlcLengthForm::kCodeBits>(
          c.table->entries, c.table->width, w << (32 - c.bits), &twoLevelLength);
      const int16_t e = c.windows[w];
      if (matches == 0) {
        EXPECT_EQ(twoLevel, orv::kVlcInvalid) << w;
        EXPECT_EQ(e, 0) << w;
        ++invalid;
      } else {
        EXPECT_EQ(twoLevel, value) << w;
        EXPECT_EQ(twoLevelLength, length) << w;
        ASSERT_NE(e, 0) << w;
        EXPECT_EQ(e >> 4, value) << w;
        EXPECT_EQ(e & 15, length) << w;
      }
    }
    EXPECT_GT(invalid, 0) << "both code sets leave windows that start no code";
  }
}

TEST_F(ReaderTest, VariableLengthCodesAndTheBadCodeExit) {
  orvtest::BitWriter w;
  w.Put(0b1, 1);                 // address increment 1
  w.Put(0b00000011000, 11);      // 33
  w.Put(0b00000001000, 11);      // escape (-1)
  w.Put(0b011, 3);               // motion_code -1
  w.Put(0b00000011001, 11);      // motion_code -16
  w.Put(0b00000001111, 11);      // stuffing: not in the table, invalid
  source_.QueueRead(Chunk(w.Bytes(), {0x101}, {0}));
  ASSERT_EQ(orv::RefillBitReader(reader_), int(w.Bytes().size()));

  EXPECT_EQ(orv::ReadVlc(reader_, orv::MacroblockAddressIncrementVlc), 1);
  EXPECT_EQ(orv::GetBitCount(reader_), 1u);
  EXPECT_EQ(orv::ReadVlc(reader_, orv::MacroblockAddressIncrementVlc), 33);
  EXPECT_EQ(orv::ReadVlc(reader_, orv::MacroblockAddressIncrementVlc), -1);
  EXPECT_EQ(orv::ReadMotionCode(reader_), -1);
  EXPECT_EQ(orv::ReadMotionCode(reader_), -16);
  EXPECT_EQ(orv::GetBitCount(reader_), 37u);

  // No callback: the jump comes without an event.
  const orv::BitReader saved = *reader_;
  g_events = 0;
  EXPECT_EQ(orv::ReadVlcNoJump(reader_, orv::MacroblockAddressIncrementVlc), orv::kVlcInvalid);
  EXPECT_EQ(orv::GetBitCount(reader_), 37u);
  EXPECT_THROW(orv::ReadVlc(reader_, orv::MacroblockAddressIncrementVlc), orv::SliceJump);
  EXPECT_EQ(g_events, 0);

  // With a callback, exactly one EventBadCode through the copy's own record.
  auto ctx = std::make_unique<orv::SliceContext>();
  stream_->userCallback = CountEvent;
  orv::BitReader copy = saved;  // a worker's copy
  copy.eventRecord = &ctx->callbackEvent;
  EXPECT_THROW(orv::ReadVlc(&copy, orv::MacroblockAddressIncrementVlc), orv::SliceJump);
  EXPECT_EQ(g_events, 1);
  EXPECT_EQ(g_lastCode, EventBadCode);
  EXPECT_EQ(ctx->callbackEvent.eventCode, EventBadCode);
}

}  // namespace
