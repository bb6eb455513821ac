// Frame geometry, initial contents, copies and the aligned allocator.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/video_stream.h"
#include "frame/aligned_alloc.h"
#include "frame/video_frame.h"
#include "orvvid.h"
#include "platform/allocation.h"

namespace {

// One expected frame layout: the requested width, height and chroma format, then what the planes
// must report. Strides and rows are counted with padding, so a plane's size is stride times rows,
// not width times height.
struct Geometry {
  int w, h, c;
  int lumaStride, lumaRows;
  int chromaWidth, chromaHeight, chromaStride, chromaRows;
};

// Walks the whole plane by its size, so the padding right of and below the picture is compared as
// well.
bool AllBytes(const VideoPlane& p, uint8_t value) {
  for (int i = 0; i < p.size; ++i) {
    if (p.data[i] != value) return false;
  }
  return true;
}

// The tests hold blocks to 512 bytes even where a smaller alignment was asked for.
bool Aligned512(const void* p) { return reinterpret_cast<uintptr_t>(p) % 512 == 0; }

TEST(FrameGeometry, PlanesFollowTheTable) {
  // Luma strides and rows round up to a multiple of 32: 720 gives 736, 45 gives 64. Format 1
  // halves the chroma height, rounding down (45 gives 22), and the rows are then padded
  // separately: 480 luma rows give 240, padded to 256. Format 3 doubles both the width and the
  // luma stride, so width 100 gives a chroma stride of 256, not the 224 that rounding 200 would
  // give. In the 1x1 case the chroma height is 0, yet 32 rows are still allocated.
  const Geometry cases[] = {
      {720, 480, 1, 736, 480, 720, 240, 736, 256},
      {100, 50, 3, 128, 64, 200, 50, 256, 64},
      {64, 45, 1, 64, 64, 64, 22, 64, 32},
      {100, 50, 2, 128, 64, 100, 50, 128, 64},
      {1, 1, 1, 32, 32, 1, 0, 32, 32},
      {33, 33, 3, 64, 64, 66, 33, 128, 64},
  };
  for (const Geometry& g : cases) {
    SCOPED_TRACE(testing::Message() << g.w << "x" << g.h << " c" << g.c);
    VideoFrame* f = nullptr;
    ASSERT_EQ(orvCreateVideoFrameWHC(&f, g.w, g.h, g.c), 0);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->chromaFormat, g.c);
    EXPECT_EQ(f->reduceCoefficient, 1);
    EXPECT_EQ(f->luma.width, g.w);
    EXPECT_EQ(f->luma.height, g.h);
    EXPECT_EQ(f->luma.stride, g.lumaStride);
    EXPECT_EQ(f->luma.size, g.lumaStride * g.lumaRows);
    EXPECT_EQ(f->chroma.width, g.chromaWidth);
    EXPECT_EQ(f->chroma.height, g.chromaHeight);
    EXPECT_EQ(f->chroma.stride, g.chromaStride);
    EXPECT_EQ(f->chroma.size, g.chromaStride * g.chromaRows);
    EXPECT_TRUE(Aligned512(f->luma.data));
    EXPECT_TRUE(Aligned512(f->chroma.data));
    // A new frame is video black, padding included: 0x10 is the luma black level and 0x80 is
    // neutral chroma.
    EXPECT_TRUE(AllBytes(f->luma, 0x10));
    EXPECT_TRUE(AllBytes(f->chroma, 0x80));
    EXPECT_EQ(orvDestroyVideoFrame(f), 0);
  }
}

TEST(FrameGeometry, RefusedSizes) {
  struct Case {
    int w, h, c;
  };
  // Bad arguments, and sizes whose plane size does not fit the 32-bit field.
  const Case cases[] = {{0, 10, 1},       {10, 0, 1},         {-5, 10, 1},       {10, 10, 0},
                        {10, 10, 4},      {INT_MAX, 1, 1},    {65536, 65536, 1}, {40000, 40000, 3},
                        {INT_MAX, INT_MAX, 2}};
  // The large cases overflow at different points. 65536 x 65536 is already 2^32 bytes of luma.
  // 40000 x 40000 is 1.6e9 bytes of luma, which fits, but format 3 doubles the chroma plane to
  // 3.2e9, which does not; checking luma alone would let it through.
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.w << "x" << k.h << " c" << k.c);
    VideoFrame* f = reinterpret_cast<VideoFrame*>(uintptr_t(1));
    EXPECT_EQ(orvCreateVideoFrameWHC(&f, k.w, k.h, k.c), ErrInvalidArgument);
  }
  EXPECT_EQ(orvCreateVideoFrameWHC(nullptr, 16, 16, 1), ErrInvalidArgument);
  EXPECT_EQ(orvDestroyVideoFrame(nullptr), ErrInvalidArgument);
}

TEST(FrameGeometry, EveryAllocationFailureIsReportedAndFreed) {
  // Setting n makes the nth allocation from here on fail, and each new setting starts the count
  // again. All three values must produce an error, so creating a frame takes at least three
  // allocations.
  for (int n = 1; n <= 3; ++n) {
    orv::SetAllocationFailure(n);
    // The pointer starts as a non-null marker, so the null check below proves that the failing
    // call cleared it.
    VideoFrame* f = reinterpret_cast<VideoFrame*>(uintptr_t(1));
    EXPECT_EQ(orvCreateVideoFrameWHC(&f, 64, 64, 1), ErrNoMemory) << n;
    EXPECT_EQ(f, nullptr);
  }
  // Zero turns the failure off; otherwise the source frame for the second half could not be relied
  // on.
  orv::SetAllocationFailure(0);
  VideoFrame* source = nullptr;
  ASSERT_EQ(orvCreateVideoFrameWHC(&source, 64, 64, 2), 0);
  // A duplicate has to allocate a frame of its own, so it must report the same three failures and
  // clear its output too.
  for (int n = 1; n <= 3; ++n) {
    orv::SetAllocationFailure(n);
    VideoFrame* copy = reinterpret_cast<VideoFrame*>(uintptr_t(1));
    EXPECT_EQ(orvDuplicateVideoFrame(source, &copy), ErrNoMemory) << n;
    EXPECT_EQ(copy, nullptr);
  }
  orv::SetAllocationFailure(0);
  orvDestroyVideoFrame(source);
}

TEST(FrameGeometry, StreamSizedFrames) {
  struct Case {
    uint32_t width, height;
    int chroma, reduce;
    int result, frameWidth, frameHeight;
  };
  // The frame takes the stream's size divided by the reduce coefficient, rounded up: 722 / 4 is
  // 180.5 and gives 181, while 720 / 8 is exactly 90. A zero width, height or chroma format counts
  // as no sequence header read yet.
  const Case cases[] = {
      {720, 576, 1, 8, 0, 90, 72},
      {722, 576, 1, 4, 0, 181, 144},
      {720, 480, 3, 2, 0, 360, 240},
      {0, 0, 1, 1, ErrNoSequenceHeader, 0, 0},
      {720, 0, 1, 1, ErrNoSequenceHeader, 0, 0},
      {720, 576, 0, 1, ErrNoSequenceHeader, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.width << "x" << k.height << " r" << k.reduce);
    auto stream = std::make_unique<VideoStream>();
    // Everything except the four fields set below stays zero, so the result depends on those
    // alone.
    std::memset(stream.get(), 0, sizeof(VideoStream));
    stream->horizontalSize = k.width;
    stream->verticalSize = k.height;
    stream->chromaFormat = k.chroma;
    stream->reduceCoefficient = k.reduce;
    VideoFrame* f = reinterpret_cast<VideoFrame*>(uintptr_t(1));
    ASSERT_EQ(orv::CreateStreamSizedFrame(stream.get(), &f), k.result);
    if (k.result != 0) {
      // A refused call must overwrite the marker with null, so a caller never keeps a stale
      // pointer.
      EXPECT_EQ(f, nullptr);
      continue;
    }
    EXPECT_EQ(f->luma.width, k.frameWidth);
    EXPECT_EQ(f->luma.height, k.frameHeight);
    EXPECT_EQ(f->reduceCoefficient, k.reduce);
    orvDestroyVideoFrame(f);
  }
}

// A frame with every header field set, and some plane and user data.
VideoFrame* MarkedFrame(int chroma) {
  // The caller owns the frame and must destroy it.
  VideoFrame* f = nullptr;
  EXPECT_EQ(orvCreateVideoFrameWHC(&f, 48, 32, chroma), 0);
  f->pictureCodingType = 2;
  f->displayNumber = 7;
  f->decodeNumber = 6;
  f->state = 2;
  f->startPosition = 0.25;
  f->outputPosition = 0.5;
  f->time = 1.5;
  f->outputSlot = 3;
  // Any non-null address would do here; the copy tests only check that it is not carried over.
  f->outputBuffer = reinterpret_cast<uint8_t*>(f);
  f->progressiveFrame = 1;
  f->topFieldFirst = 1;
  f->repeatFirstField = 1;
  f->userDataKind = 3;
  f->userDataLength = 5;
  // Five bytes without a terminator, so comparisons must use the length.
  std::memcpy(f->userData, "hello", 5);
  // The pattern wraps at 256 and differs between the planes, so shifted or swapped data shows up.
  // Luma byte 1 is 7, which the duplicate test reads back.
  for (int i = 0; i < f->luma.size; ++i) f->luma.data[i] = uint8_t(i * 7);
  for (int i = 0; i < f->chroma.size; ++i) f->chroma.data[i] = uint8_t(i * 3);
  return f;
}

// The copy carries the header into the destination's own buffers; the
// destination keeps its own start position.
TEST(FrameCopy, CopyKeepsDestinationPositionAndBuffers) {
  VideoFrame* source = MarkedFrame(1);
  VideoFrame* destination = nullptr;
  ASSERT_EQ(orvCreateVideoFrameWHC(&destination, 48, 32, 1), 0);
  // Differs from the source's 0.25, so the check below can tell a kept position from a copied one.
  destination->startPosition = 0.75;
  uint8_t* lumaBuffer = destination->luma.data;

  ASSERT_EQ(orvCopyVideoFrame(source, destination), 0);
  EXPECT_EQ(destination->startPosition, 0.75);
  EXPECT_EQ(destination->outputPosition, 0.5);
  EXPECT_EQ(destination->luma.data, lumaBuffer);
  EXPECT_EQ(destination->displayNumber, 7);
  EXPECT_EQ(destination->time, 1.5);
  // The output slot and buffer belong to the source's own output, so the copy has neither,
  // although the source holds 3 and a non-null pointer.
  EXPECT_EQ(destination->outputSlot, 0);
  EXPECT_EQ(destination->outputBuffer, nullptr);
  EXPECT_EQ(destination->userDataLength, 5);
  EXPECT_EQ(std::memcmp(destination->userData, "hello", 5), 0);
  EXPECT_EQ(std::memcmp(destination->luma.data, source->luma.data, size_t(source->luma.size)), 0);
  EXPECT_EQ(std::memcmp(destination->chroma.data, source->chroma.data, size_t(source->chroma.size)), 0);
  EXPECT_EQ(orvCopyVideoFrameMT(99, source, destination), 0);

  // A 4:2:0 frame does not go into a 4:2:2 frame of the same size; nothing changes.
  VideoFrame* other = nullptr;
  // At 48x32 both formats pad to a 64 x 32 chroma plane of 2048 bytes, because 16 rows round up to
  // 32. Comparing plane sizes would not tell these frames apart; the format or chroma height has
  // to be compared.
  ASSERT_EQ(orvCreateVideoFrameWHC(&other, 48, 32, 2), 0);
  EXPECT_EQ(orvCopyVideoFrame(source, other), ErrInvalidArgument);
  // Zero and 0x10 are a new frame's values, so the refusal came before any header or plane was
  // written.
  EXPECT_EQ(other->displayNumber, 0);
  EXPECT_EQ(other->luma.data[0], 0x10);
  EXPECT_EQ(orvCopyVideoFrame(nullptr, other), ErrInvalidArgument);
  EXPECT_EQ(orvCopyVideoFrame(source, nullptr), ErrInvalidArgument);

  // A corrupt user-data length never copies past the array.
  source->userDataLength = 1 << 30;
  VideoFrame* same = nullptr;
  ASSERT_EQ(orvCreateVideoFrameWHC(&same, 48, 32, 1), 0);
  EXPECT_EQ(orvCopyVideoFrame(source, same), 0);
  // The length is cut to the array's capacity and the copy still succeeds; it is not refused.
  EXPECT_EQ(same->userDataLength, VideoFrameUserDataSize);

  for (VideoFrame* f : {source, destination, other, same}) orvDestroyVideoFrame(f);
}

TEST(FrameCopy, DuplicateIsAnIndependentEqualFrame) {
  VideoFrame* source = MarkedFrame(3);
  VideoFrame* copy = nullptr;
  ASSERT_EQ(orvDuplicateVideoFrame(source, &copy), 0);
  EXPECT_NE(copy->luma.data, source->luma.data);
  EXPECT_NE(copy->chroma.data, source->chroma.data);
  // Unlike a copy into an existing frame, a duplicate has no earlier position to keep, so it takes
  // the source's.
  EXPECT_EQ(copy->startPosition, 0.25);
  EXPECT_EQ(copy->outputSlot, 0);
  EXPECT_EQ(copy->outputBuffer, nullptr);
  EXPECT_EQ(std::memcmp(copy->luma.data, source->luma.data, size_t(source->luma.size)), 0);
  EXPECT_EQ(std::memcmp(copy->chroma.data, source->chroma.data, size_t(source->chroma.size)), 0);
  EXPECT_EQ(std::memcmp(copy->userData, "hello", 5), 0);
  orvDestroyVideoFrame(source);  // the copy stands alone
  // Read after the source is gone, so this byte must come from the duplicate's own plane.
  EXPECT_EQ(copy->luma.data[1], 7);
  VideoFrame* second = nullptr;
  EXPECT_EQ(orvDuplicateVideoFrameMT(0, copy, &second), 0);
  EXPECT_EQ(orvDuplicateVideoFrame(copy, nullptr), ErrInvalidArgument);
  EXPECT_EQ(orvDuplicateVideoFrame(nullptr, &second), ErrInvalidArgument);
  orvDestroyVideoFrame(copy);
  orvDestroyVideoFrame(second);
}

TEST(AlignedMemory, AlignmentRulesAndBookkeeping) {
  struct Case {
    size_t size, alignment;
    bool made;
  };
  // An alignment of 0 is accepted and so is a size of 0, which still yields a block. 48 is refused
  // as it is not a power of two, 1024 as it exceeds 512. SIZE_MAX - 100 is refused because adding
  // the bookkeeping and alignment room would wrap around to a small size.
  const Case cases[] = {{100, 64, true},  {100, 0, true},    {100, 512, true}, {0, 32, true},
                        {100, 48, false}, {100, 1024, false}, {SIZE_MAX - 100, 32, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.size << " / " << k.alignment);
    void* block = orv::AllocAligned(k.size, k.alignment);
    EXPECT_EQ(block != nullptr, k.made);
    if (block == nullptr) continue;
    EXPECT_TRUE(Aligned512(block));
    // The size reported is the one requested, without padding.
    EXPECT_EQ(orv::AlignedBlockSize(block), k.size);
    // Writing every requested byte before freeing shows that the bookkeeping lies outside the
    // caller's area.
    std::memset(block, 0xA5, k.size);
    orv::FreeAligned(block);
  }
  // Freeing null must be harmless.
  orv::FreeAligned(nullptr);
}

TEST(AlignedMemory, BookkeepingSurvivesNeighbours) {
  // Many blocks of odd sizes: the stored address and size must come back
  // exactly, whatever the runtime allocator placed next to them.
  std::vector<void*> blocks;
  // Sizes 1, 98, 195 and so on up to 4948 give 52 blocks, all held at once so that they can lie
  // next to each other.
  for (size_t size = 1; size < 5000; size += 97) {
    void* b = orv::AllocAligned(size, 32);
    ASSERT_NE(b, nullptr);
    // Filling with 0xFF would damage a neighbour's stored address or size if any block were too
    // short.
    std::memset(b, 0xFF, size);
    blocks.push_back(b);
  }
  // The blocks are visited in the order they were made, so stepping by 97 again gives each one's
  // expected size.
  size_t size = 1;
  for (void* b : blocks) {
    EXPECT_EQ(orv::AlignedBlockSize(b), size);
    size += 97;
    orv::FreeAligned(b);
  }
}

}  // namespace
