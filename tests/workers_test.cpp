// Workers, picture dispatch and the output slots.
//
// A stream is made over a scripted source; the tests then give it a picture
// by hand (working frames, header fields, a chunk of hand-written slices)
// and call DecodePicture directly, with a recording block-layer hook that
// notes which worker decoded which slice. Run under ThreadSanitizer too
// (-DORV_TSAN=ON): the recorders take a lock, the library must not need one.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/bit_reader.h"
#include "engine/dispatch.h"
#include "engine/slice_context.h"
#include "engine/slot_pool.h"
#include "engine/video_stream.h"
#include "engine/workers.h"
#include "frame/video_frame.h"
#include "orvvid.h"
#include "support/bit_writer.h"
#include "support/scripted_source.h"
#include "support/test_paths.h"
#include "file_source/file_source.h"

namespace {

using orv::SliceContext;

// Threads of this process, from /proc.
int ProcessThreads() {
  int n = 0;
  if (DIR* dir = opendir("/proc/self/task")) {
    while (dirent* e = readdir(dir)) {
      if (e->d_name[0] != '.') ++n;
    }
    closedir(dir);
  }
  return n;
}

// The thread count once it has settled at `expected`: a joined thread can
// stay listed in /proc for a moment while the kernel releases it, so the
// count is read again for up to two seconds before it is taken as it is.
int ThreadsSettlingAt(int expected) {
  int n = ProcessThreads();
  for (int i = 0; i < 200 && n != expected; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    n = ProcessThreads();
  }
  return n;
}

// --- What the hooks and callbacks saw ----------------------------------------------

struct SliceSeen {
  int worker;
  const SliceContext* context;
  uint8_t* planes[3];
};

struct Seen {
  std::mutex mutex;
  std::map<int, std::vector<SliceSeen>> slices;  // by slice row
  std::vector<std::pair<uint32_t, const UserCallbackEvent*>> events;
  std::vector<std::pair<int, void*>> memoryCalls;
  int throwAtRow = -1;  // the block hook fails in this slice
  uint8_t* lend = nullptr;  // what the memory manager lends
};
Seen* g_seen = nullptr;

int RecordSliceBlocks(SliceContext* ctx) {
  const int row = int(ctx->slice.sliceStartCode & 0xFF);
  {
    std::lock_guard<std::mutex> lock(g_seen->mutex);
    g_seen->slices[row].push_back({ctx->index, ctx, {ctx->outputPlane[0], ctx->outputPlane[1], ctx->outputPlane[2]}});
  }
  if (row == g_seen->throwAtRow) throw std::runtime_error("worker fault");
  return 0;
}

int RecordEvent(UserCallbackEvent* event) {
  std::lock_guard<std::mutex> lock(g_seen->mutex);
  g_seen->events.emplace_back(event->eventCode, event);
  return 0;
}

int RecordMemoryCall(int kind, void* argument) {
  std::lock_guard<std::mutex> lock(g_seen->mutex);
  g_seen->memoryCalls.emplace_back(kind, argument);
  if (kind == MemoryBeforeSlices) static_cast<VideoFrame*>(argument)->outputBuffer = g_seen->lend;
  return 0;
}

void Code(orvtest::BitWriter& w, const char* bits) {
  for (const char* c = bits; *c; ++c) {
    if (*c == '0' || *c == '1') w.PutBit(*c == '1');
  }
}

// --- A stream with one hand-made I picture -------------------------------------------

class PictureFixture {
 public:
  // `slices` slices of one macroblock row each in a width x (16 x slices)
  // picture; each holds one intra macroblock and then an invalid
  // macroblock_type (width 32 keeps that second macroblock in the row).
  PictureFixture(int threads, int slices, int width = 32) {
    g_seen = &seen_;
    EXPECT_EQ(orvCreateVideoStream(&stream_, source_.table()), 0);
    EXPECT_EQ(orvSetVideoSP_Threads(stream_, threads), 0);
    VideoStream* s = stream_;
    s->streamType = 2;
    s->horizontalSize = uint32_t(width);
    s->verticalSize = uint32_t(16 * slices);
    s->chromaFormat = 1;
    s->blocksPerMacroblock = 6;
    s->cbpExtraBits = 0;
    s->pictureStructure = 3;
    s->pictureCodingType = 1;
    s->framePredFrameDct = 1;
    s->scalableMode = 15;
    s->mbGridWidth = (width + 15) / 16 * 2;
    s->mbGridHeight = (16 * slices + 31) / 32 * 4;
    for (VideoFrame*& frame : s->frames) {
      EXPECT_EQ(orv::AllocVideoFrame(&frame, width, 16 * slices, 1), 0);
      frame->pictureCodingType = 1;
    }
    s->forwardReference = s->frames[0];
    s->backwardReference = s->frames[1];
    s->currentFrame = s->frames[2];
    InstallHooks();

    orvtest::BitWriter w;
    std::vector<uint32_t> offsets;
    for (int i = 0; i < slices; ++i) {
      w.AlignZero();
      offsets.push_back(uint32_t(w.BitCount() / 8));
      w.PutStartCode(uint8_t(1 + i));
      w.Put(8, 5);
      w.PutBit(false);
      Code(w, "1 1  1 00");  // one intra macroblock, then an invalid macroblock_type
    }
    w.AlignZero();
    w.Put(0, 16);
    offsets.push_back(uint32_t(w.BitCount() / 8));
    w.PutStartCode(0x00);
    const std::vector<uint8_t> bytes = w.Bytes();

    ChunkBuffer* chunk = s->reader->chunk;
    std::memcpy(chunk->data, bytes.data(), bytes.size());
    for (int i = 0; i <= slices; ++i) {
      chunk->codes[i] = i < slices ? 0x101u + uint32_t(i) : 0x100u;
      chunk->offsets[i] = offsets[size_t(i)];
    }
    chunk->count = slices + 1;
    chunk->cursor = 0;
    chunk->firstSlice = 0;
    chunk->lastSlice = slices - 1;
    chunk->sliceCount = slices;
    s->reader->data = chunk->data;
    s->reader->dataBytes = bytes.size();
  }
  ~PictureFixture() {
    EXPECT_EQ(orvDestroyVideoStream(stream_), 0);
    g_seen = nullptr;
  }

  // The hooks as the tests want them (setters run ConfigureStream, which
  // chooses the real ones).
  void InstallHooks() {
    stream_->parseBlocks = RecordSliceBlocks;
    stream_->reconstructIntra = nullptr;
    stream_->computeInterResidual = nullptr;
    stream_->outputWriter = nullptr;
  }

  VideoStream* stream() { return stream_; }
  Seen& seen() { return seen_; }
  ChunkBuffer* chunk() { return stream_->reader->chunk; }

 private:
  Seen seen_;
  orvtest::ScriptedSource source_;
  VideoStream* stream_ = nullptr;
};

// Worker k of n decodes slices k, k + n, ...; every event of a slice comes
// through the record of the worker that decodes it.
TEST(Workers, SlicesGoToWorkersInTurnWithTheirOwnRecords) {
  struct Case {
    int threads, slices;
  };
  const Case cases[] = {{1, 3}, {3, 7}, {4, 2}, {8, 9}, {2, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.threads << " threads, " << c.slices << " slices");
    PictureFixture f(c.threads, c.slices);
    ASSERT_EQ(orvSetVideoUserCallback(f.stream(), RecordEvent, 77), 0);
    f.InstallHooks();
    ASSERT_EQ(orv::DecodePicture(f.stream()), 0);

    ASSERT_EQ(int(f.seen().slices.size()), c.slices);
    for (const auto& [row, seen] : f.seen().slices) {
      ASSERT_EQ(seen.size(), 1u) << "slice " << row;
      const int k = (row - 1) % c.threads;
      EXPECT_EQ(seen[0].worker, k);
      EXPECT_EQ(seen[0].context, f.stream()->sliceContexts[k]);
    }
    // Per slice: EventSlice, EventMacroblockHeader, EventMacroblockDone,
    // EventBadCode, all through the decoding worker's record.
    std::map<const UserCallbackEvent*, std::vector<uint32_t>> byRecord;
    for (const auto& [code, record] : f.seen().events) {
      byRecord[record].push_back(code);
      EXPECT_EQ(record->userArgument, 77u);
    }
    for (int k = 0; k < c.threads; ++k) {
      std::vector<uint32_t> expected;
      for (int i = k; i < c.slices; i += c.threads)
        expected.insert(expected.end(), {EventSlice, EventMacroblockHeader, EventMacroblockDone, EventBadCode});
      const UserCallbackEvent* record = &f.stream()->sliceContexts[k]->callbackEvent;
      EXPECT_EQ(byRecord[record], expected) << "worker " << k;
      byRecord.erase(record);
    }
    EXPECT_TRUE(byRecord.empty()) << "events through a record that is no worker's";
    EXPECT_EQ(f.chunk()->cursor, c.slices);  // after the last slice
  }
}

// The thread count decides how many threads exist, and destroying the
// stream leaves none behind.
TEST(Workers, ThreadsFollowTheCountAndEndWithTheStream) {
  const int base = ThreadsSettlingAt(1);  // threads of earlier tests have gone
  orvtest::ScriptedSource source;
  VideoStream* stream = nullptr;
  ASSERT_EQ(orvCreateVideoStream(&stream, source.table()), 0);
  EXPECT_EQ(ThreadsSettlingAt(base), base);
  for (int count : {8, 3, 1, 64, 2}) {
    ASSERT_EQ(orvSetVideoSP_Threads(stream, count), 0);
    EXPECT_EQ(ThreadsSettlingAt(base + count - 1), base + count - 1) << count;
    EXPECT_EQ(stream->waitHandles != nullptr, count > 1);
    for (int k = 0; k < count; ++k) {
      ASSERT_NE(stream->sliceContexts[k], nullptr);
      EXPECT_EQ(stream->sliceContexts[k]->index, k);
      EXPECT_EQ(stream->sliceContexts[k]->thread != nullptr, k > 0);
    }
  }
  EXPECT_EQ(orvSetVideoSP_Threads(stream, 0), ErrInvalidArgument);
  EXPECT_EQ(orvSetVideoSP_Threads(stream, 65), ErrInvalidArgument);
  EXPECT_EQ(ThreadsSettlingAt(base + 1), base + 1);
  ASSERT_EQ(orvDestroyVideoStream(stream), 0);
  EXPECT_EQ(ThreadsSettlingAt(base), base);
}

// Worker 0's record keeps the header pointers across a change of the count.
TEST(Workers, HeaderPointersSurviveAThreadCountChange) {
  PictureFixture f(1, 1);
  UserCallbackEvent& before = f.stream()->sliceContexts[0]->callbackEvent;
  before.sequenceHeader = &f.stream()->sequenceHeader;
  before.pictureHeader = &f.stream()->pictureHeader;
  ASSERT_EQ(orvSetVideoSP_Threads(f.stream(), 4), 0);
  const UserCallbackEvent& after = f.stream()->sliceContexts[0]->callbackEvent;
  EXPECT_EQ(after.sequenceHeader, &f.stream()->sequenceHeader);
  EXPECT_EQ(after.pictureHeader, &f.stream()->pictureHeader);
  EXPECT_EQ(after.slice, nullptr);
  EXPECT_EQ(f.stream()->sliceContexts[1]->callbackEvent.sequenceHeader, nullptr);
}

// A failure in a worker's slices: the other slices are decoded, the picture
// answers ErrThreadConflict, and so does every later picture without
// decoding anything, whichever worker failed and whatever the count.
TEST(Workers, FailureIsReportedAlikeForEveryThreadCount) {
  struct Case {
    int threads, failingRow;
  };
  const Case cases[] = {{1, 2}, {4, 1}, {4, 2}, {3, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.threads << " threads, slice " << c.failingRow);
    PictureFixture f(c.threads, 6);
    f.seen().throwAtRow = c.failingRow;
    EXPECT_EQ(orv::DecodePicture(f.stream()), ErrThreadConflict);
    EXPECT_EQ(f.stream()->threadConflict, 1);
    // Every other slice was decoded; the failing worker stopped after its
    // failing slice.
    const int failingWorker = (c.failingRow - 1) % c.threads;
    for (int row = 1; row <= 6; ++row) {
      const int worker = (row - 1) % c.threads;
      const bool lost = worker == failingWorker && row > c.failingRow;
      EXPECT_EQ(f.seen().slices.count(row), lost ? 0u : 1u) << "slice " << row;
    }
    const size_t decoded = f.seen().slices.size();
    f.chunk()->cursor = 0;
    EXPECT_EQ(orv::DecodePicture(f.stream()), ErrThreadConflict);
    EXPECT_EQ(orv::DecodePicture(f.stream()), ErrThreadConflict);
    EXPECT_EQ(f.seen().slices.size(), decoded);
  }
}

// The same through the decode loop on a real stream: the calls return
// frames up to the failing picture, then ErrThreadConflict for good, and
// the answers are the same on one worker as on four.
//
// Pictures are counted by their header event, which the caller's thread
// raises before it wakes the workers for that picture; a worker never races
// the count. (Counting on whichever worker takes a given slice would let the
// failing slice run before its picture was counted.)
std::atomic<int> g_pictures{0};
int CountPictureHeaders(UserCallbackEvent* event) {
  if (event->eventCode == EventPictureHeader) g_pictures.fetch_add(1);
  return 0;
}
int (*g_realParse)(SliceContext*) = nullptr;
int FailInThirdPicture(SliceContext* ctx) {
  // Slice row 6 is worker 1's on four workers: the fault is a thread's.
  const uint32_t row = ctx->slice.sliceStartCode & 0xFF;
  if (row == 6 && g_pictures.load() == 3) throw std::runtime_error("worker fault");
  return g_realParse(ctx);
}

TEST(Workers, FailureEndsTheDecodeAlikeOnOneAndFourWorkers) {
  std::vector<std::vector<int>> answers;
  for (int threads : {1, 4}) {
    StreamSource* source = nullptr;
    ASSERT_EQ(orv_tools::OpenFileSource(orvtest::ProjectData("sample.m2v").c_str(), &source), 0);
    VideoStream* stream = nullptr;
    ASSERT_EQ(orvCreateVideoStream(&stream, source), 0);
    ASSERT_EQ(orvSetVideoSP_Threads(stream, threads), 0);
    ASSERT_EQ(orvSetVideoUserCallback(stream, CountPictureHeaders, 0), 0);
    g_pictures = 0;
    g_realParse = stream->parseBlocks;
    stream->parseBlocks = FailInThirdPicture;
    std::vector<int> results;
    VideoFrame* frame = nullptr;
    for (int call = 0; call < 8; ++call) results.push_back(orvGetNextVideoFrame(stream, &frame));
    EXPECT_EQ(stream->threadConflict, 1);
    EXPECT_EQ(g_pictures.load(), 3) << "the decode went on past the failing picture";
    answers.push_back(results);
    EXPECT_EQ(orvDestroyVideoStream(stream), 0);
    orv_tools::CloseFileSource(source);
  }
  EXPECT_EQ(answers[0], answers[1]);
  // Frames until the failing picture, then the conflict on every call.
  const std::vector<int>& r = answers[0];
  const auto first = std::find(r.begin(), r.end(), ErrThreadConflict);
  ASSERT_NE(first, r.end());
  EXPECT_GE(first - r.begin(), 1);
  for (auto it = r.begin(); it != first; ++it) EXPECT_EQ(*it, 0);
  for (auto it = first; it != r.end(); ++it) EXPECT_EQ(*it, ErrThreadConflict);
}

// Slices are independent, so the pictures do not depend on how many workers
// share them.
TEST(Workers, AnyThreadCountGivesTheSamePictures) {
  for (const char* name : {"sample.m2v", "sample.m1v"}) {
    SCOPED_TRACE(name);
    std::vector<std::vector<uint8_t>> reference;
    for (int threads : {1, 2, 3, 8}) {
      StreamSource* source = nullptr;
      ASSERT_EQ(orv_tools::OpenFileSource(orvtest::ProjectData(name).c_str(), &source), 0);
      VideoStream* stream = nullptr;
      ASSERT_EQ(orvCreateVideoStream(&stream, source), 0);
      ASSERT_EQ(orvSetVideoSP_Threads(stream, threads), 0);
      std::vector<std::vector<uint8_t>> frames;
      VideoFrame* frame = nullptr;
      while (orvGetNextVideoFrame(stream, &frame) == 0) {
        std::vector<uint8_t> bytes(frame->luma.data, frame->luma.data + frame->luma.size);
        bytes.insert(bytes.end(), frame->chroma.data, frame->chroma.data + frame->chroma.size);
        frames.push_back(std::move(bytes));
      }
      EXPECT_EQ(orvDestroyVideoStream(stream), 0);
      orv_tools::CloseFileSource(source);
      if (threads == 1) {
        ASSERT_GT(frames.size(), 1u);
        reference = std::move(frames);
      } else {
        ASSERT_EQ(frames.size(), reference.size()) << threads << " threads";
        for (size_t i = 0; i < frames.size(); ++i)
          EXPECT_TRUE(frames[i] == reference[i]) << threads << " threads, frame " << i;
      }
    }
  }
}

// What the dispatch refuses to hand to the workers: nothing is decoded and
// nothing is read outside the chunk.
TEST(Workers, PicturesThatCannotBeDecodedAreSkipped) {
  struct Case {
    const char* name;
    void (*spoil)(VideoStream*);
  };
  const Case cases[] = {
      {"slice run past the list", [](VideoStream* s) { s->reader->chunk->firstSlice = 2; }},
      {"negative first slice",
       [](VideoStream* s) {
         s->reader->chunk->firstSlice = -1;
         s->reader->chunk->lastSlice = 1;
       }},
      {"slice offset past the data", [](VideoStream* s) { s->reader->chunk->offsets[1] = 1u << 30; }},
      {"a listed slice that is no slice", [](VideoStream* s) { s->reader->chunk->codes[0] = 0x1B3; }},
      {"count above the list", [](VideoStream* s) { s->reader->chunk->count = ChunkMaxStartCodes + 1; }},
      {"reserved chroma_format", [](VideoStream* s) { s->chromaFormat = 0; }},
      {"reserved picture_structure", [](VideoStream* s) { s->pictureStructure = 0; }},
      {"D picture", [](VideoStream* s) { s->pictureCodingType = 4; }},
      {"frames smaller than the grid", [](VideoStream* s) { s->mbGridHeight += 8; }},
      {"frames of another chroma format",
       [](VideoStream* s) {
         s->chromaFormat = 2;
         s->blocksPerMacroblock = 8;
       }},
      {"no current frame", [](VideoStream* s) { s->currentFrame = nullptr; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PictureFixture f(2, 3);
    c.spoil(f.stream());
    EXPECT_EQ(orv::DecodePicture(f.stream()), 0);
    EXPECT_TRUE(f.seen().slices.empty());
    EXPECT_LE(f.chunk()->cursor, ChunkMaxStartCodes);
  }
}

// The memory manager: one slot per frame picture, kind 2 before and kind 3
// after the slices, the host's planes lent to every worker for the picture.
TEST(Workers, MemoryManagerProtocolAndOutputSlots) {
  PictureFixture f(3, 3, 720);
  std::vector<uint8_t> buffer(1 << 20);
  f.seen().lend = buffer.data();
  ASSERT_EQ(orvSetMemoryManager(f.stream(), RecordMemoryCall, 4), 0);
  ASSERT_EQ(orvSetVideoConversionType(f.stream(), 0x32315659 /* YV12 */), 0);
  f.InstallHooks();
  orv::InitSlotPool(&f.stream()->slotPool, 4);

  std::vector<int> slots;
  for (int picture = 0; picture < 5; ++picture) {
    f.seen().memoryCalls.clear();
    f.seen().slices.clear();
    f.chunk()->cursor = 0;
    ASSERT_EQ(orv::DecodePicture(f.stream()), 0);
    slots.push_back(f.stream()->currentFrame->outputSlot);
    const std::vector<std::pair<int, void*>> protocol = {{MemoryBeforeSlices, f.stream()->currentFrame},
                                                         {MemoryAfterSlices, f.stream()->currentFrame}};
    EXPECT_EQ(f.seen().memoryCalls, protocol);
  }
  // The host never gave a slot back.
  EXPECT_EQ(slots, (std::vector<int>{0, 1, 2, 3, -1}));

  // YV12 at 720 x 48: W 736, H 48, S 35328; planes B, B + S + S / 4, B + S.
  for (const auto& [row, seen] : f.seen().slices) {
    EXPECT_EQ(seen[0].planes[0], buffer.data());
    EXPECT_EQ(seen[0].planes[1], buffer.data() + 35328 + 8832);
    EXPECT_EQ(seen[0].planes[2], buffer.data() + 35328);
  }
  for (int k = 0; k < 3; ++k) EXPECT_EQ(f.stream()->sliceContexts[k]->outputPlane[0], nullptr);

  // The second field of a pair keeps its frame's slot.
  ASSERT_EQ(orvSetMemoryAvailable(f.stream(), 1), 0);
  ASSERT_EQ(orvSetMemoryAvailable(f.stream(), 2), 0);
  f.stream()->pictureStructure = 1;
  f.stream()->secondField = 0;
  ASSERT_EQ(orv::DecodePicture(f.stream()), 0);
  EXPECT_EQ(f.stream()->currentFrame->outputSlot, 1);  // 2 was given back last
  f.stream()->pictureStructure = 2;
  f.stream()->secondField = 1;
  ASSERT_EQ(orv::DecodePicture(f.stream()), 0);
  EXPECT_EQ(f.stream()->currentFrame->outputSlot, 1);

  EXPECT_EQ(orvSetMemoryAvailable(f.stream(), 4), ErrInvalidArgument);
  EXPECT_EQ(orvSetMemoryAvailable(f.stream(), -1), ErrInvalidArgument);
}

TEST(SlotPool, SlotGivenBackLastIsSkipped) {
  orv::SlotPool pool{};
  orv::InitSlotPool(&pool, 4);
  for (int expected = 0; expected < 4; ++expected) EXPECT_EQ(orv::AcquireSlot(&pool), expected);
  EXPECT_EQ(orv::AcquireSlot(&pool), -1);
  EXPECT_EQ(orv::ReleaseSlot(&pool, 2), 0);
  EXPECT_EQ(orv::AcquireSlot(&pool), -1);  // only the reserved slot is free
  EXPECT_EQ(orv::ReleaseSlot(&pool, 0), 0);
  EXPECT_EQ(orv::AcquireSlot(&pool), 2);  // search from 0: 0 is reserved now
  EXPECT_EQ(orv::AcquireSlot(&pool), -1);
  orv::ResetSlotPool(&pool);
  EXPECT_EQ(orv::AcquireSlot(&pool), 0);

  orv::SlotPool empty{};  // no pool made yet: no slot, no division by zero
  EXPECT_EQ(orv::AcquireSlot(&empty), -1);
  EXPECT_EQ(orv::ReleaseSlot(&empty, 0), ErrInvalidArgument);
}

// The host gives slots back from its own thread while the decoder takes
// them: no slot is ever handed out twice while the host holds it.
TEST(SlotPool, HostThreadGivesSlotsBackWhileDecoding) {
  orv::SlotPool pool{};
  orv::InitSlotPool(&pool, 8);
  constexpr int kPictures = 20000;
  std::atomic<int> held[8] = {};
  std::atomic<bool> twice{false};
  std::atomic<int> queue[kPictures];
  for (auto& q : queue) q.store(-2);
  std::thread host([&] {
    for (int i = 0; i < kPictures; ++i) {
      int slot;
      while ((slot = queue[i].load(std::memory_order_acquire)) == -2) std::this_thread::yield();
      if (slot < 0) continue;
      held[slot].fetch_sub(1);
      EXPECT_EQ(orv::ReleaseSlot(&pool, slot), 0);
    }
  });
  for (int i = 0; i < kPictures; ++i) {
    const int slot = orv::AcquireSlot(&pool);
    if (slot >= 0 && held[slot].fetch_add(1) != 0) twice = true;
    queue[i].store(slot, std::memory_order_release);
  }
  host.join();
  EXPECT_FALSE(twice.load());
}

}  // namespace
