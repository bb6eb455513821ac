// The frame buffer: sequences of forward and backward steps over streams of
// known length, and the buffer in front of real decoding.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/video_stream.h"
#include "file_source/file_source.h"
#include "frame/frame_buffer.h"
#include "frame/video_frame.h"
#include "interface/entry_points.h"
#include "orvvid.h"
#include "platform/allocation.h"
#include "support/navigation_session.h"
#include "support/bit_writer.h"
#include "support/picture_frames.h"
#include "support/test_paths.h"

namespace {

// A stream context with a size, so that the ring can be built, and a fake
// decoder: the fetch hands out frames 1..length in order, the seek hands out
// any frame 1..length by number. Every frame's first luma byte carries its
// number, so a frame handed out can be told from one never written.
struct FakeStream {
  static constexpr int kWidth = 32;
  static constexpr int kHeight = 16;
  std::unique_ptr<VideoStream> stream = std::make_unique<VideoStream>();
  VideoFrame* decoded = nullptr;
  int length = 0;
  int next = 1;

  explicit FakeStream(int frames) : length(frames) {
    std::memset(static_cast<void*>(stream.get()), 0, sizeof(VideoStream));
    stream->horizontalSize = kWidth;
    stream->verticalSize = kHeight;
    stream->chromaFormat = 1;
    stream->reduceCoefficient = 1;
    stream->frameBuffer.resetOnSeek = 1;
    EXPECT_EQ(orv::AllocVideoFrame(&decoded, kWidth, kHeight, 1), 0);
  }
  ~FakeStream() {
    orv::FreeFrameBuffer(stream.get());
    orv::FreeVideoFrame(decoded);
  }
  void Produce(int number) {
    decoded->displayNumber = number;
    decoded->decodeNumber = number;
    decoded->state = 1;
    decoded->luma.data[0] = uint8_t(number);
    stream->outputFrame = decoded;
  }
  static FakeStream* current;
  static int Fetch(VideoStream*, VideoFrame**) {
    if (current->next > current->length) return ErrNoFrame;
    current->Produce(current->next++);
    return 0;
  }
  static int Seek(VideoStream*, int32_t frame) {
    if (frame < 1 || frame > current->length) return ErrFrameOutOfRange;
    current->Produce(frame);
    current->next = frame + 1;
    return 0;
  }
};
FakeStream* FakeStream::current = nullptr;

// One step and what must come of it: the frame number handed out (0: none,
// with the result given), the utilization, and the frames held at -b..f
// (0 where a slot must be refused).
struct Step {
  char op;  // 'n' forward, 'p' backward
  int result;
  int handedOut;
  int forwardFill, backwardFill;
  std::vector<int> held;  // index -b .. f
};

struct Sequence {
  const char* name;
  int forward, backward, length;
  std::vector<Step> steps;
  int currentFrame = 0;  // a frame handed out before the buffer was set, 0 none
};

class FrameBufferSequence : public ::testing::TestWithParam<Sequence> {};

TEST_P(FrameBufferSequence, HandsOutExactlyTheFramesWritten) {
  const Sequence& seq = GetParam();
  FakeStream fake(seq.length);
  FakeStream::current = &fake;
  VideoStream* s = fake.stream.get();
  s->frameBuffer.forwardSize = seq.forward;
  s->frameBuffer.backwardSize = seq.backward;
  s->frameBuffer.state = orv::kFrameBufferReset;
  ASSERT_EQ(orv::AllocFrameBuffer(s), 0);
  if (seq.currentFrame != 0) FakeStream::Seek(s, seq.currentFrame);

  for (size_t i = 0; i < seq.steps.size(); ++i) {
    const Step& step = seq.steps[i];
    SCOPED_TRACE("step " + std::to_string(i + 1) + " '" + step.op + "'");
    const int result = step.op == 'n' ? orv::StepFrameBufferForward(s, &FakeStream::Fetch)
                                      : orv::StepFrameBufferBackward(s, &FakeStream::Seek);
    EXPECT_EQ(result, step.result);
    if (step.handedOut != 0) {
      ASSERT_NE(s->outputFrame, nullptr);
      EXPECT_EQ(s->outputFrame->displayNumber, step.handedOut);
      EXPECT_EQ(s->outputFrame->luma.data[0], uint8_t(step.handedOut));
    } else {
      EXPECT_EQ(s->outputFrame, nullptr);
    }
    int forwardFill = -99, backwardFill = -99;
    ASSERT_EQ(orv::GetFrameBufferUtilization(s, &forwardFill, &backwardFill), 0);
    EXPECT_EQ(forwardFill, step.forwardFill);
    EXPECT_EQ(backwardFill, step.backwardFill);
    ASSERT_EQ(step.held.size(), size_t(seq.forward + seq.backward + 1));
    for (int index = -seq.backward - 1; index <= seq.forward + 1; ++index) {
      VideoFrame* frame = reinterpret_cast<VideoFrame*>(uintptr_t(1));
      const int got = orv::GetBufferedFrame(s, &frame, index);
      const bool inRing = index >= -seq.backward && index <= seq.forward;
      const int want = inRing ? step.held[size_t(index + seq.backward)] : 0;
      if (want == 0) {
        EXPECT_EQ(got, ErrFrameOutOfRange) << "index " << index;
        EXPECT_EQ(frame, nullptr) << "index " << index;
      } else {
        ASSERT_EQ(got, 0) << "index " << index;
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->displayNumber, want) << "index " << index;
        EXPECT_EQ(frame->luma.data[0], uint8_t(want)) << "index " << index;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Steps, FrameBufferSequence,
    ::testing::Values(
        // f = 2, b = 1: the first step decodes 1, 2, 3 and hands out 1.
        Sequence{"f2b1", 2, 1, 10,
                 {{'n', 0, 1, 2, 0, {0, 1, 2, 3}},
                  {'n', 0, 2, 2, -1, {1, 2, 3, 4}},
                  {'n', 0, 3, 2, -1, {2, 3, 4, 5}}}},
        // f = 1, b = 0 at the end of a 5-frame stream: 4, 5, then nothing.
        Sequence{"f1b0_end", 1, 0, 5,
                 {{'n', 0, 1, 1, 0, {1, 2}},
                  {'n', 0, 2, 1, 0, {2, 3}},
                  {'n', 0, 3, 1, 0, {3, 4}},
                  {'n', 0, 4, 1, 0, {4, 5}},
                  {'n', 0, 5, 0, 0, {5, 0}},
                  {'n', ErrNoFrame, 0, 0, 0, {0, 0}},
                  {'n', ErrNoFrame, 0, 0, 0, {0, 0}}}},
        // A stream shorter than the forward side: the fill ends early, and
        // the slots never written are never claimed nor handed out.
        Sequence{"f3_short", 3, 0, 2,
                 {{'n', 0, 1, 1, 0, {1, 2, 0, 0}},
                  {'n', 0, 2, 0, 0, {2, 0, 0, 0}},
                  {'n', ErrNoFrame, 0, 0, 0, {0, 0, 0, 0}}}},
        // An empty stream: nothing is ever handed out.
        Sequence{"f2_empty", 2, 1, 0,
                 {{'n', ErrNoFrame, 0, 0, 0, {0, 0, 0, 0}},
                  {'n', ErrNoFrame, 0, 0, 0, {0, 0, 0, 0}}}},
        // Backward side only: forward steps grow the backward side, a
        // backward step hands out the frame before, then drains to frame 1.
        Sequence{"f0b2_back", 0, 2, 6,
                 {{'n', 0, 1, 0, 0, {0, 0, 1}},
                  {'n', 0, 2, 0, -1, {0, 1, 2}},
                  {'n', 0, 3, 0, -2, {1, 2, 3}},
                  {'n', 0, 4, 0, -2, {2, 3, 4}},
                  {'p', 0, 3, 0, -2, {1, 2, 3}},
                  {'p', 0, 2, 0, -1, {0, 1, 2}},
                  {'p', 0, 1, 0, 0, {0, 0, 1}},
                  {'p', ErrNoFrame, 0, 0, 0, {0, 0, 0}}}},
        // Stepping back across both sides.
        Sequence{"f1b1_back", 1, 1, 10,
                 {{'n', 0, 1, 1, 0, {0, 1, 2}},
                  {'n', 0, 2, 1, -1, {1, 2, 3}},
                  {'n', 0, 3, 1, -1, {2, 3, 4}},
                  {'p', 0, 2, 1, -1, {1, 2, 3}},
                  {'p', 0, 1, 1, 0, {0, 1, 2}},
                  // Frame 1 is left at the forward end with slot 0 empty:
                  // nothing is handed out, then nothing is held.
                  {'p', ErrNoFrame, 0, 1, 0, {0, 0, 1}},
                  {'p', ErrNoFrame, 0, 0, 0, {0, 0, 0}}}},
        // Forward again after stepping back: the decoder was sent back to
        // frame 1, and the frames already held are not taken twice.
        Sequence{"f1b1_back_forward", 1, 1, 10,
                 {{'n', 0, 1, 1, 0, {0, 1, 2}},
                  {'n', 0, 2, 1, -1, {1, 2, 3}},
                  {'n', 0, 3, 1, -1, {2, 3, 4}},
                  {'p', 0, 2, 1, -1, {1, 2, 3}},
                  {'n', 0, 3, 1, -1, {2, 3, 4}},
                  {'n', 0, 4, 1, -1, {3, 4, 5}}}},
        // A backward refill from an empty buffer starts before the current
        // frame (frame 5 here) and fills 0, -1, -2.
        Sequence{"f0b2_refill", 0, 2, 9,
                 {{'p', 0, 4, 0, -2, {2, 3, 4}},
                  {'p', 0, 3, 0, -2, {1, 2, 3}},
                  {'p', 0, 2, 0, -1, {0, 1, 2}}},
                 5}),
    [](const ::testing::TestParamInfo<Sequence>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

TEST(FrameBufferRing, FailedFrameCreationIsReportedAndLeavesNoRing) {
  // Each allocation of the ring in turn fails: the build reports it, no
  // half-made ring is left, and the step that needs the ring says so
  // instead of writing into a missing frame.
  for (int failAt = 1; failAt <= 12; ++failAt) {
    SCOPED_TRACE("allocation " + std::to_string(failAt));
    FakeStream fake(4);
    FakeStream::current = &fake;
    VideoStream* s = fake.stream.get();
    s->frameBuffer.forwardSize = 2;
    s->frameBuffer.backwardSize = 1;
    s->frameBuffer.state = orv::kFrameBufferReset;
    orv::SetAllocationFailure(failAt);
    const int built = orv::AllocFrameBuffer(s);
    orv::SetAllocationFailure(0);
    if (built == 0) continue;  // the failure fell after the ring was complete
    EXPECT_EQ(built, ErrNoMemory);
    EXPECT_FALSE(orv::FrameBufferBuilt(s));
    EXPECT_EQ(orv::StepFrameBufferForward(s, &FakeStream::Fetch), ErrNoMemory);
    EXPECT_EQ(s->outputFrame, nullptr);
  }
}

TEST(FrameBufferExports, SizeSettersAndQueries) {
  {
    orvtest::StreamSession session(orvtest::ProjectData("sample.m2v"));
    ASSERT_TRUE(session.ok()) << orvtest::ProjectData("sample.m2v");
    VideoStream* const stream = session.stream();
    int f = -1, b = -1;
    EXPECT_EQ(orvGetVideoFrameBufferSize(stream, &f, &b), ErrNoFrameBuffer);
    EXPECT_EQ(orvGetVideoFrameBufferUtilization(stream, &f, &b), ErrNoFrameBuffer);
    VideoFrame* frame = nullptr;
    EXPECT_EQ(orvGetBufferedVideoFrame(stream, 0, &frame), ErrNoFrameBuffer);
    EXPECT_EQ(orvGetBufferedVideoFrame(stream, 0, nullptr), ErrInvalidArgument);

    EXPECT_EQ(orvSetVideoFrameBufferSize(stream, 0, 3), 0);
    EXPECT_EQ(orvGetVideoFrameBufferSize(stream, &f, &b), 0);
    EXPECT_EQ(f, 0);
    EXPECT_EQ(b, 3);
    EXPECT_EQ(orvGetVideoFrameBufferSize(stream, nullptr, &b), ErrInvalidArgument);
    EXPECT_EQ(orvGetVideoFrameBufferUtilization(stream, &f, nullptr), ErrInvalidArgument);

    // Refused sizes leave the buffer as it was: negative ones, and a ring of
    // f + b + 1 frames that would not fit an int.
    for (auto [ff, bb] : {std::pair{-1, 0}, std::pair{0, -1}, std::pair{INT_MAX, 0}, std::pair{INT_MAX / 2 + 1, INT_MAX / 2}}) {
      EXPECT_EQ(orvSetVideoFrameBufferSize(stream, ff, bb), ErrInvalidArgument) << ff << "," << bb;
      EXPECT_EQ(orvGetVideoFrameBufferSize(stream, &f, &b), 0);
      EXPECT_EQ(f, 0);
      EXPECT_EQ(b, 3);
    }
    EXPECT_EQ(orvSetVideoFrameBufferSize(stream, 0, 0), 0);
    EXPECT_EQ(orvGetVideoFrameBufferSize(stream, &f, &b), ErrNoFrameBuffer);
  }
}

// Every frame of a sequential decode, copied.
std::vector<orvtest::FramePtr> DecodeAll(const std::string& path) {
  std::vector<orvtest::FramePtr> frames;
  orvtest::StreamSession session(path);
  EXPECT_TRUE(session.ok()) << path;
  if (!session.ok()) return frames;
  VideoFrame* frame = nullptr;
  while (orvGetNextVideoFrame(session.stream(), &frame) == 0) {
    VideoFrame* copy = nullptr;
    EXPECT_EQ(orvDuplicateVideoFrame(frame, &copy), 0);
    frames.emplace_back(copy);
  }
  return frames;
}

bool SamePixels(const VideoFrame& a, const VideoFrame& b) {
  return a.luma.size == b.luma.size && a.chroma.size == b.chroma.size &&
         std::memcmp(a.luma.data, b.luma.data, size_t(a.luma.size)) == 0 &&
         std::memcmp(a.chroma.data, b.chroma.data, size_t(a.chroma.size)) == 0;
}

TEST(FrameBufferExports, BufferedSteppingHandsOutTheSequentialFrames) {
  const std::string path = orvtest::ProjectData("sample.m2v");
  const std::vector<orvtest::FramePtr> sequential = DecodeAll(path);
  ASSERT_GE(sequential.size(), 5u);
  {
    orvtest::StreamSession session(path);
    ASSERT_TRUE(session.ok()) << path;
    VideoStream* const stream = session.stream();
    ASSERT_EQ(orvSetVideoFrameBufferSize(stream, 2, 1), 0);
    int f = 0, b = 0;
    VideoFrame* frame = nullptr;
    VideoFrame* buffered = nullptr;

    // The first step decodes three frames and hands out the first.
    ASSERT_EQ(orvGetNextVideoFrame(stream, &frame), 0);
    EXPECT_EQ(frame->displayNumber, 1);
    EXPECT_EQ(orvGetVideoFrameBufferUtilization(stream, &f, &b), 0);
    EXPECT_EQ(f, 2);
    EXPECT_EQ(b, 0);
    ASSERT_EQ(orvGetNextVideoFrame(stream, &frame), 0);
    EXPECT_EQ(frame->displayNumber, 2);
    EXPECT_EQ(orvGetVideoFrameBufferUtilization(stream, &f, &b), 0);
    EXPECT_EQ(f, 2);
    EXPECT_EQ(b, -1);
    ASSERT_EQ(orvGetBufferedVideoFrame(stream, -1, &buffered), 0);
    EXPECT_EQ(buffered->displayNumber, 1);
    ASSERT_EQ(orvGetBufferedVideoFrame(stream, 2, &buffered), 0);
    EXPECT_EQ(buffered->displayNumber, 4);
    EXPECT_TRUE(SamePixels(*buffered, *sequential[3]));
    EXPECT_EQ(orvGetBufferedVideoFrame(stream, -2, &buffered), ErrFrameOutOfRange);
    EXPECT_EQ(buffered, nullptr);

    // To the end: every frame once, in order, with the sequential pixels,
    // then nothing.
    size_t next = 2;
    int result;
    while ((result = orvGetNextVideoFrame(stream, &frame)) == 0) {
      ASSERT_LT(next, sequential.size());
      EXPECT_EQ(frame->displayNumber, sequential[next]->displayNumber);
      EXPECT_TRUE(SamePixels(*frame, *sequential[next])) << "frame " << frame->displayNumber;
      ++next;
    }
    EXPECT_EQ(result, ErrNoFrame);
    EXPECT_EQ(next, sequential.size());
    EXPECT_EQ(frame, nullptr);
  }
  // New sizes free the ring while its slot 0 is the current frame: the
  // stream must not hand out the freed frame.
  {
    orvtest::StreamSession session(path);
    ASSERT_TRUE(session.ok()) << path;
    VideoStream* const stream = session.stream();
    ASSERT_EQ(orvSetVideoFrameBufferSize(stream, 1, 1), 0);
    VideoFrame* frame = nullptr;
    ASSERT_EQ(orvGetNextVideoFrame(stream, &frame), 0);
    ASSERT_EQ(orvSetVideoFrameBufferSize(stream, 2, 0), 0);
    EXPECT_NE(orvGetVideoFrame(stream, &frame), 0);
    ASSERT_EQ(orvGetNextVideoFrame(stream, &frame), 0);
    EXPECT_GE(frame->displayNumber, 2);
  }
}

}  // namespace

namespace {

// Display numbers handed out by forward steps until the stream ends.
std::vector<int> StepToTheEnd(VideoStream* stream) {
  std::vector<int> numbers;
  VideoFrame* frame = nullptr;
  int result = 0;
  while ((result = orvGetNextVideoFrame(stream, &frame)) == 0 || result == ErrEndOfData) {
    if (result == 0) numbers.push_back(frame->displayNumber);
    if (numbers.size() > 1000) break;
  }
  return numbers;
}

// A full ring rebuilt inside a step (a new reduce coefficient makes new
// working frames) starts its fill afresh: no frame is handed out twice.
TEST(FrameBufferRebuild, NumbersRiseStrictlyAfterARebuild) {
  {
    orvtest::StreamSession session(orvtest::ProjectData("sample.m1v"));
    ASSERT_TRUE(session.ok()) << orvtest::ProjectData("sample.m1v");
    VideoStream* const stream = session.stream();
    ASSERT_EQ(orvSetVideoFrameBufferSize(stream, 2, 1), 0);
    VideoFrame* frame = nullptr;
    ASSERT_EQ(orvGetNextVideoFrame(stream, &frame), 0);
    ASSERT_EQ(frame->displayNumber, 1);
    ASSERT_EQ(orvSetVideoSP_ReduceCoefficient(stream, 2), 0);
    std::vector<int> numbers{1};
    for (const int n : StepToTheEnd(stream)) numbers.push_back(n);
    ASSERT_GT(numbers.size(), 5u);
    for (size_t i = 1; i < numbers.size(); ++i) {
      EXPECT_GT(numbers[i], numbers[i - 1]) << "step " << i;
    }
  }
}

// A tiny MPEG-1 stream whose sequences alternate between two picture sizes:
// each sequence holds `pictures` I pictures of one macroblock row of
// DC-only macroblocks.
std::vector<uint8_t> LayoutSwitchStream(int sequences, int pictures) {
  orvtest::BitWriter w;
  for (int s = 0; s < sequences; ++s) {
    const int width = s % 2 == 0 ? 16 : 48;
    w.PutStartCode(0xB3).Put(uint32_t(width), 12).Put(16, 12).Put(1, 4).Put(3, 4).Put(2500, 18).Put(1, 1);
    w.Put(10, 10).Put(0, 1).Put(0, 1).Put(0, 1);
    w.PutStartCode(0xB8).Put(0, 1).Put(0, 5).Put(0, 6).Put(1, 1).Put(0, 6).Put(0, 6).Put(1, 1).Put(0, 1);
    for (int p = 0; p < pictures; ++p) {
      w.PutStartCode(0x00).Put(uint32_t(p), 10).Put(1, 3).Put(0xFFFF, 16).Put(0, 1);
      w.PutStartCode(0x01).Put(8, 5).Put(0, 1);
      for (int mb = 0; mb < width / 16; ++mb) {
        w.Put(1, 1).Put(1, 1);  // address increment 1; intra
        for (int block = 0; block < 4; ++block) w.Put(4, 3).Put(2, 2);  // luma DC size 0, end of block
        for (int block = 0; block < 2; ++block) w.Put(0, 2).Put(2, 2);  // chroma DC size 0, end of block
      }
    }
  }
  w.PutStartCode(0xB7);
  return w.Bytes();
}

// Every seek of a backward step decodes pictures of the other size, which
// makes new working frames: the steps still return, each with the frame
// before the current one in its own size, down to the first frame.
TEST(FrameBufferRebuild, BackwardStepsReturnAcrossLayoutChanges) {
  const std::vector<uint8_t> bytes = LayoutSwitchStream(6, 2);  // frames 1-2 16 wide, 3-4 48 wide, ...
  for (const int forwardSteps : {2, 8}) {
    SCOPED_TRACE(std::to_string(forwardSteps) + " forward steps");
    StreamSource* source = nullptr;
    ASSERT_EQ(orv_tools::OpenMemorySource(bytes, &source), 0);
    VideoStream* stream = nullptr;
    ASSERT_EQ(orvCreateVideoStream(&stream, source), 0);
    ASSERT_EQ(orvSetVideoFrameBufferSize(stream, 3, 3), 0);
    ASSERT_EQ(orvCreateVideoIndexTable(stream), 0);
    EXPECT_EQ(stream->index.frameCount, 12);
    VideoFrame* frame = nullptr;
    for (int n = 1; n <= forwardSteps; ++n) {
      ASSERT_EQ(orvGetNextVideoFrame(stream, &frame), 0);
      ASSERT_EQ(frame->displayNumber, n);
    }
    for (int n = forwardSteps - 1; n >= 1; --n) {
      ASSERT_EQ(orvGetPrevVideoFrame(stream, &frame), 0) << "back to " << n;
      EXPECT_EQ(frame->displayNumber, n);
      EXPECT_EQ(frame->luma.width, (n - 1) / 2 % 2 == 0 ? 16 : 48) << "frame " << n;
    }
    orvDestroyVideoStream(stream);
    orv_tools::CloseFileSource(source);
  }
}

}  // namespace
