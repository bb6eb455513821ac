// The user-callback events of a whole decode, against an expectation
// written out by hand.
//
// The stream is made here bit by bit: a 48 x 32 MPEG-2 sequence (3 x 2
// macroblocks) with every header that raises an event (sequence, sequence
// display, quant matrix, copyright and picture display extensions, GOP,
// user data), then an I, a P and a B picture of two slices each; the P and
// B slices skip their middle macroblock. A corrupted copy puts one invalid
// macroblock_type into the I picture and one invalid motion code into the P
// picture. The decode runs on 1, 2 and 4 workers: every slice's events must
// come through the record of the worker that takes that slice, the header
// events through worker 0's, and within each record in the order written
// below. Run under ThreadSanitizer too (-DORV_TSAN=ON).
#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "engine/slice_context.h"
#include "engine/video_stream.h"
#include "orvvid.h"
#include "support/bit_writer.h"
#include "support/scripted_source.h"

namespace {

using orvtest::BitWriter;

void Code(BitWriter& w, const char* bits) {
  for (const char* c = bits; *c; ++c) {
    if (*c == '0' || *c == '1') w.PutBit(*c == '1');
  }
}

// --- The stream --------------------------------------------------------------------

void PictureHeader(BitWriter& w, int temporalReference, int codingType) {
  w.PutStartCode(0x00);
  w.Put(uint32_t(temporalReference), 10);
  w.Put(uint32_t(codingType), 3);
  w.Put(0xFFFF, 16);                  // vbv_delay
  if (codingType >= 2) Code(w, "0 111");  // full_pel_forward_vector, forward_f_code
  if (codingType == 3) Code(w, "0 111");
  w.PutBit(false);  // extra_bit_picture
}

void PictureCodingExtension(BitWriter& w, int codingType) {
  w.PutStartCode(0xB5);
  w.Put(8, 4);
  const uint32_t forward = codingType >= 2 ? 0x11 : 0xFF;
  const uint32_t backward = codingType == 3 ? 0x11 : 0xFF;
  w.Put(forward, 8);
  w.Put(backward, 8);
  w.Put(0, 2);        // intra_dc_precision
  w.Put(3, 2);        // frame picture
  Code(w, "0 1 0 0 0 0 0 1 1 0");  // tff, frame_pred_frame_dct, ..., chroma_420_type, progressive_frame
}

// An intra macroblock with increment 1 whose six blocks hold only a DC of 0.
void IntraMacroblock(BitWriter& w) {
  Code(w, "1 1");
  for (int i = 0; i < 4; ++i) Code(w, "100 10");  // dct_dc_size_luminance 0, end of block
  for (int i = 0; i < 2; ++i) Code(w, "00 10");   // dct_dc_size_chrominance 0, end of block
}

void SliceStart(BitWriter& w, int row) {
  w.PutStartCode(uint8_t(row));
  w.Put(8, 5);      // quantiser_scale_code
  w.PutBit(false);  // extra_bit_slice
}

// `corrupt`: the I picture's fifth macroblock gets an invalid
// macroblock_type, the P picture's third an invalid motion code.
std::vector<uint8_t> MakeStream(bool corrupt) {
  BitWriter w;
  w.PutStartCode(0xB3);
  w.Put(48, 12);
  w.Put(32, 12);
  w.Put(1, 4);     // aspect ratio
  w.Put(3, 4);     // 25 frames/s
  w.Put(1000, 18);  // bit rate
  w.PutBit(true);
  w.Put(10, 10);   // vbv_buffer_size
  Code(w, "0 0 0");  // constrained, no matrices

  w.PutStartCode(0xB5);  // sequence extension
  w.Put(1, 4);
  w.Put(0x48, 8);  // main profile, main level
  Code(w, "1 01 00 00");  // progressive, 4:2:0, size extensions
  w.Put(0, 12);
  w.PutBit(true);
  w.Put(0, 8);
  Code(w, "0 00 00000");

  w.PutStartCode(0xB5);  // sequence display extension
  w.Put(2, 4);
  Code(w, "101 0");
  w.Put(48, 14);
  w.PutBit(true);
  w.Put(32, 14);

  w.PutStartCode(0xB8);  // GOP
  Code(w, "0 00000 000000 1 000000 000000 1 0");

  w.PutStartCode(0xB2);  // user data
  w.PutBytes({'o', 'r', 'v'});

  // I picture, with the picture-level extensions.
  PictureHeader(w, 0, 1);
  PictureCodingExtension(w, 1);
  w.PutStartCode(0xB5);  // quant matrix extension: nothing loaded
  w.Put(3, 4);
  Code(w, "0 0 0 0");
  w.PutStartCode(0xB5);  // copyright extension
  w.Put(4, 4);
  Code(w, "1 00000001 1 0000000 1");
  w.Put(5, 20);
  w.PutBit(true);
  w.Put(6, 22);
  w.PutBit(true);
  w.Put(7, 22);
  w.PutStartCode(0xB5);  // picture display extension: one frame centre offset
  w.Put(7, 4);
  w.Put(16, 16);
  w.PutBit(true);
  w.Put(16, 16);
  w.PutBit(true);
  for (int row = 1; row <= 2; ++row) {
    SliceStart(w, row);
    for (int mb = 0; mb < 3; ++mb) {
      if (corrupt && row == 2 && mb == 1) Code(w, "1 00");
      IntraMacroblock(w);
    }
  }

  // P (display 3rd) and B (display 2nd): forward macroblocks without
  // residual and zero vectors, the middle macroblock of each row skipped.
  for (int codingType : {2, 3}) {
    PictureHeader(w, codingType == 2 ? 2 : 1, codingType);
    PictureCodingExtension(w, codingType);
    const char* type = codingType == 2 ? "001" : "0010";  // forward, not coded
    for (int row = 1; row <= 2; ++row) {
      SliceStart(w, row);
      Code(w, "1");
      Code(w, type);
      Code(w, "1 1");
      Code(w, "011");  // increment 2
      Code(w, type);
      if (corrupt && codingType == 2 && row == 1) Code(w, "0000 0000 01");
      Code(w, "1 1");
    }
  }
  w.PutStartCode(0xB7);
  return w.Bytes();
}

// --- What the callback saw ------------------------------------------------------------

struct Seen {
  std::mutex mutex;
  const VideoStream* stream = nullptr;
  std::map<const UserCallbackEvent*, std::vector<std::string>> byRecord;
  std::vector<std::string> all;
  std::vector<std::string> wrongPointers;
};
Seen* g_seen = nullptr;

// One token per event; header events are checked to point at the stream's
// own records, slice-layer events at the raising worker's.
int RecordEvent(UserCallbackEvent* e) {
  std::lock_guard<std::mutex> lock(g_seen->mutex);
  const VideoStream* s = g_seen->stream;
  std::string token;
  bool pointerOk = true;
  switch (e->eventCode) {
    case EventSequenceHeader: token = "seq"; pointerOk = e->sequenceHeader == &s->sequenceHeader; break;
    case EventSequenceExtension: token = "sext"; pointerOk = e->sequenceExtension == &s->sequenceExtension; break;
    case EventSequenceDisplayExtension:
      token = "sdisp";
      pointerOk = e->sequenceDisplayExtension == &s->sequenceDisplayExtension;
      break;
    case EventQuantMatrixExtension: token = "qm"; pointerOk = e->quantMatrixExtension == &s->quantMatrices; break;
    case EventCopyrightExtension: token = "copy"; pointerOk = e->copyrightExtension == &s->copyrightExtension; break;
    case EventGroupOfPictures: token = "gop"; pointerOk = e->groupOfPictures == &s->groupOfPictures; break;
    case EventPictureHeader: token = "pic"; pointerOk = e->pictureHeader == &s->pictureHeader; break;
    case EventPictureCodingExtension:
      token = "pext";
      pointerOk = e->pictureCodingExtension == &s->pictureCodingExtension;
      break;
    case EventPictureDisplayExtension:
      token = "pdisp";
      pointerOk = e->pictureDisplayExtension == &s->pictureDisplayExtension;
      break;
    case EventUserData:
      token = "user";
      pointerOk = e->userData != nullptr && e->userData->length == 3 &&
                  std::string(reinterpret_cast<const char*>(e->userData->bytes), 3) == "orv";
      break;
    case EventSlice: {
      const auto* ctx = reinterpret_cast<const orv::SliceContext*>(
          reinterpret_cast<const char*>(e) - offsetof(orv::SliceContext, callbackEvent));
      token = "slice" + std::to_string(e->slice->sliceStartCode & 0xFF);
      pointerOk = e->slice == &ctx->slice;
      break;
    }
    case EventMacroblockHeader: {
      const auto* ctx = reinterpret_cast<const orv::SliceContext*>(
          reinterpret_cast<const char*>(e) - offsetof(orv::SliceContext, callbackEvent));
      token = "mb" + std::to_string(e->macroblock->macroblockAddress);
      pointerOk = e->macroblock == &ctx->macroblock;
      break;
    }
    case EventBlocks: token = "blk"; pointerOk = e->blockCount == 6; break;
    case EventMacroblockDone:
    case EventSkippedMacroblockB: {
      const auto* ctx = reinterpret_cast<const orv::SliceContext*>(
          reinterpret_cast<const char*>(e) - offsetof(orv::SliceContext, callbackEvent));
      token = e->eventCode == EventMacroblockDone ? "done" : "skipB";
      pointerOk = e->slice == &ctx->slice && e->macroblock == &ctx->macroblock &&
                  e->motionVectors == &ctx->pmv[0][0][0];
      break;
    }
    case EventBadCode: token = "bad"; break;
    default: token = "?" + std::to_string(e->eventCode); break;
  }
  if (e->eventCode != EventUserData && e->userData != nullptr) pointerOk = false;
  if (e->userArgument != 0x5EED) pointerOk = false;
  if (!pointerOk) g_seen->wrongPointers.push_back(token);
  g_seen->byRecord[e].push_back(token);
  g_seen->all.push_back(token);
  return 0;
}

// --- The expectation ----------------------------------------------------------------

// Events in stream order, each group owned by worker 0 (headers) or by the
// worker of a slice row.
struct Group {
  int row;  // 0: header events (worker 0); else the slice row
  std::vector<std::string> tokens;
};

std::vector<Group> Expected(bool corrupt) {
  using V = std::vector<std::string>;
  std::vector<Group> g;
  g.push_back({0, V{"seq", "sext", "sdisp", "gop", "user", "pic", "pext", "qm", "copy", "pdisp"}});
  g.push_back({1, V{"slice1", "mb0", "blk", "done", "mb1", "blk", "done", "mb2", "blk", "done"}});
  g.push_back({2, corrupt ? V{"slice2", "mb3", "blk", "done", "bad"}
                          : V{"slice2", "mb3", "blk", "done", "mb4", "blk", "done", "mb5", "blk", "done"}});
  // P: the skipped macroblock is rebuilt (and reported) before the coded one.
  g.push_back({0, V{"pic", "pext"}});
  g.push_back({1, corrupt ? V{"slice1", "mb0", "blk", "done", "bad"}
                          : V{"slice1", "mb0", "blk", "done", "mb2", "blk", "done", "done"}});
  g.push_back({2, V{"slice2", "mb3", "blk", "done", "mb5", "blk", "done", "done"}});
  // B: the skipped macroblock has its own event.
  g.push_back({0, V{"pic", "pext"}});
  g.push_back({1, V{"slice1", "mb0", "blk", "done", "mb2", "blk", "skipB", "done"}});
  g.push_back({2, V{"slice2", "mb3", "blk", "done", "mb5", "blk", "skipB", "done"}});
  return g;
}

class EventsTest : public testing::TestWithParam<int> {};

TEST_P(EventsTest, EventSequenceOfAWholeDecode) {
  const int threads = GetParam();
  for (bool corrupt : {false, true}) {
    SCOPED_TRACE(corrupt ? "corrupted copy" : "intact stream");
    Seen seen;
    g_seen = &seen;
    orvtest::ScriptedSource source;
    source.QueueReads(orvtest::ChunksOfStream(MakeStream(corrupt)));
    VideoStream* stream = nullptr;
    ASSERT_EQ(orvCreateVideoStream(&stream, source.table()), 0);
    seen.stream = stream;
    ASSERT_EQ(orvSetVideoSP_Threads(stream, threads), 0);
    ASSERT_EQ(orvSetVideoUserCallback(stream, RecordEvent, 0x5EED), 0);

    std::vector<int> types;
    VideoFrame* frame = nullptr;
    while (orvGetNextVideoFrame(stream, &frame) == 0) types.push_back(frame->pictureCodingType);
    EXPECT_EQ(types, (std::vector<int>{1, 3, 2}));

    const std::vector<Group> expected = Expected(corrupt);
    std::map<int, std::vector<std::string>> perWorker;
    std::vector<std::string> all;
    for (const Group& group : expected) {
      const int worker = group.row == 0 ? 0 : (group.row - 1) % threads;
      perWorker[worker].insert(perWorker[worker].end(), group.tokens.begin(), group.tokens.end());
      all.insert(all.end(), group.tokens.begin(), group.tokens.end());
    }
    if (threads == 1) {
      EXPECT_EQ(seen.all, all);
    }
    for (int k = 0; k < threads; ++k) {
      const UserCallbackEvent* record = &stream->sliceContexts[k]->callbackEvent;
      EXPECT_EQ(seen.byRecord[record], perWorker[k]) << "worker " << k;
      seen.byRecord.erase(record);
      if (k > 0) {
        EXPECT_EQ(record->sequenceHeader, nullptr) << "header pointers only in worker 0's record";
      }
    }
    EXPECT_TRUE(seen.byRecord.empty()) << "events through a record that is no worker's";
    EXPECT_TRUE(seen.wrongPointers.empty()) << testing::PrintToString(seen.wrongPointers);
    EXPECT_EQ(stream->sliceContexts[0]->callbackEvent.userData, nullptr);

    EXPECT_EQ(orvDestroyVideoStream(stream), 0);
    g_seen = nullptr;
  }
}

INSTANTIATE_TEST_SUITE_P(Threads, EventsTest, testing::Values(1, 2, 4));

// Without a callback nothing is written into any record.
TEST(Events, NoCallbackNoRecord) {
  orvtest::ScriptedSource source;
  source.QueueReads(orvtest::ChunksOfStream(MakeStream(true)));
  VideoStream* stream = nullptr;
  ASSERT_EQ(orvCreateVideoStream(&stream, source.table()), 0);
  ASSERT_EQ(orvSetVideoSP_Threads(stream, 2), 0);
  VideoFrame* frame = nullptr;
  int frames = 0;
  while (orvGetNextVideoFrame(stream, &frame) == 0) ++frames;
  EXPECT_EQ(frames, 3);
  for (int k = 0; k < 2; ++k) {
    const UserCallbackEvent& e = stream->sliceContexts[k]->callbackEvent;
    EXPECT_EQ(e.eventCode, 0u);
    EXPECT_EQ(e.sequenceHeader, nullptr);
    EXPECT_EQ(e.slice, nullptr);
    EXPECT_EQ(e.macroblock, nullptr);
  }
  EXPECT_EQ(orvDestroyVideoStream(stream), 0);
}

}  // namespace
