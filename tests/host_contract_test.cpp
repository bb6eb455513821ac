// What orvvid.h promises a host that writes its own StreamSource: which
// callbacks may be NULL, which calls use which callbacks, StreamInfo before
// the first decode, and the named constants' values.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "file_source/file_source.h"
#include "file_source/orvvid_file_source.h"
#include "support/picture_frames.h"
#include "orvvid.h"
#include "support/scripted_source.h"
#include "support/test_paths.h"

namespace {

using orvtest::ScriptedSource;
using orvtest::SourceCall;

// The constants carry the interface's values.
static_assert(SaveKindNone == 0 && SaveKindBmp == 1 && SaveKindRaw == 2 && SaveKindJpeg == 3);
static_assert(FormatRgb15 == 15 && FormatRgb16 == 16 && FormatRgb24 == 24 && FormatRgb32 == 32);
// Each code is its four name characters in ASCII with the first in the lowest byte, so 0x59, 0x55,
// 0x59, 0x32 upward spell YUY2.
static_assert(FormatYuy2 == 0x32595559 && FormatUyvy == 0x59565955 && FormatYv12 == 0x32315659 &&
              FormatYvu9 == 0x39555659);
// The plane flags are single bits, and YCbCr is their union: 1 | 2 | 4 = 7. The RGB order flag
// takes the next bit, so it combines with any of them.
static_assert(ConvertFlagY == 1 && ConvertFlagCb == 2 && ConvertFlagCr == 4 && ConvertFlagYCbCr == 7 &&
              ConvertFlagRgbOrder == 8);
static_assert(StreamFlagKeyFramesOnly == 1 && StreamFlagResetOnSeek == 2);
static_assert(FrameTypesI == 1 && FrameTypesIP == 2 && FrameTypesAll == 3);
static_assert(CodingTypeI == 1 && CodingTypeP == 2 && CodingTypeB == 3 && CodingTypeD == 4);
static_assert(PrecisionFloat == 1 && PrecisionInteger == 2);
static_assert(WorkModeNormal == 0 && WorkModeAdjustableSpeed == 1 && WorkModeFrameList == 2);
static_assert(SpeedCommandJumpI == 1 && SpeedCommandJumpIP == 2 && SpeedCommandJumpIPB == 3 &&
              SpeedCommandJumpAll == 4 && SpeedCommandStepFaster == 5 && SpeedCommandStepSlower == 6);

// The file source of the sample behind a recording wrapper.
class HostContract : public ::testing::Test {
 protected:
  // No stream is created here, so a test can alter the wrapper's callback table before it calls
  // Create.
  void SetUp() override {
    ASSERT_EQ(orv_tools::OpenFileSource(orvtest::ProjectData("sample.m2v").c_str(), &file_), 0);
    wrapper_ = std::make_unique<ScriptedSource>(file_);
  }
  // Teardown runs in reverse order of construction: the stream was created on the wrapper's table,
  // and the wrapper was built on the file source, so each goes before what it rests on. A test
  // that never created a stream leaves stream_ null.
  void TearDown() override {
    if (stream_ != nullptr) orvDestroyVideoStream(stream_);
    wrapper_.reset();
    orv_tools::CloseFileSource(file_);
  }
  int Create() { return orvCreateVideoStream(&stream_, wrapper_->table()); }
  // Returns the number of frames still to come, or the error code that stopped decoding. The first
  // ErrEndOfData is passed over and decoding continues until ErrNoFrame; a second ErrEndOfData is
  // returned as a failure. Callers compare with an exact count, so an error code shows up as a
  // mismatch.
  int DecodeAll() {
    int frames = 0, endOfData = 0;
    for (VideoFrame* frame = nullptr;;) {
      const int r = orvGetNextVideoFrame(stream_, &frame);
      if (r == ErrEndOfData && ++endOfData < 2) continue;
      if (r != 0) return r == ErrNoFrame ? frames : r;
      ++frames;
    }
  }

  StreamSource* file_ = nullptr;
  std::unique_ptr<ScriptedSource> wrapper_;
  VideoStream* stream_ = nullptr;
};

TEST_F(HostContract, EveryRequiredCallbackIsNeededAtCreation) {
  struct Case {
    const char* name;
    void (*clear)(StreamSource*);
  };
  const Case cases[] = {
      {"read", [](StreamSource* t) { t->read = nullptr; }},
      {"getInfo", [](StreamSource* t) { t->getInfo = nullptr; }},
      {"getProperty", [](StreamSource* t) { t->getProperty = nullptr; }},
      {"setProperty", [](StreamSource* t) { t->setProperty = nullptr; }},
      {"connect", [](StreamSource* t) { t->connect = nullptr; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh wrapper for each case keeps the callback cleared by the previous case from causing
    // this one's failure.
    ScriptedSource wrapper(file_);
    c.clear(wrapper.table());
    VideoStream* stream = nullptr;
    EXPECT_EQ(orvCreateVideoStream(&stream, wrapper.table()), ErrInvalidArgument);
    EXPECT_EQ(stream, nullptr);
  }
}

TEST_F(HostContract, WithoutTheOptionalCallbacksAStreamDecodesFromTheStart) {
  StreamSource* t = wrapper_->table();
  t->getPosition = nullptr;
  t->seekPosition = nullptr;
  t->getRelativePosition = nullptr;
  t->seekRelative = nullptr;
  t->seekTime = nullptr;
  // The callbacks must be cleared before this call, since the test is about a stream created
  // without them.
  ASSERT_EQ(Create(), 0);
  VideoFrame* frame = nullptr;
  ASSERT_EQ(orvGetNextVideoFrame(stream_, &frame), 0);
  EXPECT_EQ(frame->startPosition, 0.0);
  EXPECT_EQ(frame->outputPosition, 0.0);
  // One frame was already taken above, so 29 more make 30 for the whole sample.
  EXPECT_EQ(DecodeAll(), 29);
  // These three calls need the stream's position or a seek, so they report ErrNotSupported even
  // though plain decoding has just worked.
  EXPECT_EQ(orvCreateVideoIndexTable(stream_), ErrNotSupported);
  EXPECT_EQ(orvSetRateVideoPosition(stream_, 0.5), ErrNotSupported);
  StreamPosition position{};
  EXPECT_EQ(orvGetAbsVideoPosition(stream_, &position), ErrNotSupported);
}

TEST_F(HostContract, TheIndexScanRewindsWithARateOfZeroAndComesBack) {
  ASSERT_EQ(Create(), 0);
  VideoFrame* frame = nullptr;
  // Decoding a frame first moves the source off its start, so the scan has a place to come back
  // to.
  ASSERT_EQ(orvGetNextVideoFrame(stream_, &frame), 0);
  // Drops the calls made by creation and the first decode, leaving only those of the index scan in
  // the log.
  wrapper_->ClearCalls();
  ASSERT_EQ(orvCreateVideoIndexTable(stream_), 0);
  const std::vector<orvtest::SourceCallRecord> calls = wrapper_->Calls();
  const auto firstRead = std::find_if(calls.begin(), calls.end(), [](const auto& c) { return c.call == SourceCall::Read; });
  const auto rewind = std::find_if(calls.begin(), calls.end(), [](const auto& c) { return c.call == SourceCall::SeekRelative; });
  // This has to be fatal, because the next line dereferences the iterator.
  ASSERT_NE(rewind, calls.end());
  EXPECT_EQ(rewind->value, 0.0);
  EXPECT_LT(rewind, firstRead);  // the bit rate is announced, then the rewind, then the reads
  const auto announce = std::find_if(calls.begin(), calls.end(), [](const auto& c) {
    return c.call == SourceCall::SetProperty && c.arg == PropVideoBitRate;
  });
  // If the bit rate were never announced, the search would give end(), which is not before the
  // rewind, so this check also covers a missing call.
  EXPECT_LT(announce, rewind);
  EXPECT_GT(wrapper_->Count(SourceCall::GetPosition), 1);  // where the stream stood, and the entries
  EXPECT_EQ(calls.back().call, SourceCall::SeekPosition);  // back to where it stood
  EXPECT_EQ(wrapper_->Count(SourceCall::SeekTime), 0);
}

TEST_F(HostContract, StreamInfoIsEmptyUntilTheFirstSequenceHeaderIsDecoded) {
  ASSERT_EQ(Create(), 0);
  StreamInfo info{};
  ASSERT_EQ(orvGetVideoStreamInfo(stream_, &info), 0);
  EXPECT_EQ(info.streamType, 0);
  EXPECT_EQ(info.width, 0);
  EXPECT_EQ(info.height, 0);
  EXPECT_EQ(info.chromaFormat, 1);  // the default, not yet read
  EXPECT_EQ(info.bitRate, 0);
  EXPECT_EQ(info.frameCount, 0);
  EXPECT_EQ(info.frameRate, 30.0f);
  EXPECT_EQ(wrapper_->Count(SourceCall::Read), 0);  // creation decodes nothing

  VideoFrame* frame = nullptr;
  // Decoding the first frame reads the sequence header, which replaces the defaults: the frame
  // rate goes from 30 to 25, while the chroma format stays 1 because the sample has the same
  // value.
  ASSERT_EQ(orvGetNextVideoFrame(stream_, &frame), 0);
  ASSERT_EQ(orvGetVideoStreamInfo(stream_, &info), 0);
  EXPECT_EQ(info.streamType, 2);
  EXPECT_EQ(info.width, 352);
  EXPECT_EQ(info.height, 288);
  EXPECT_EQ(info.chromaFormat, 1);
  EXPECT_EQ(info.frameRate, 25.0f);
}

TEST(FileSourceCInterface, OpensElementaryStreamsAndRefusesTheRest) {
  orvtest::TempDir dir;
  const std::vector<uint8_t> es = orvtest::ReadFileBytes(orvtest::ProjectData("sample.m2v"));
  std::vector<uint8_t> ts;
  // Builds eight transport packets of 188 bytes, each a 4-byte header starting with the sync byte
  // 0x47 and then 184 bytes of the elementary stream.
  for (size_t at = 0; at < 8 * 184; at += 184) {
    ts.insert(ts.end(), {0x47, 0x41, 0x00, 0x10});
    ts.insert(ts.end(), es.begin() + ptrdiff_t(at), es.begin() + ptrdiff_t(at + 184));
  }
  // A program stream pack header begins with the start code 00 00 01 BA. The whole elementary
  // stream follows it, so the refusal cannot come from a missing sequence header.
  const uint8_t pack[] = {0x00, 0x00, 0x01, 0xBA, 0x44, 0x00, 0x04, 0x00, 0x04, 0x01};
  std::vector<uint8_t> ps = es;
  ps.insert(ps.begin(), pack, pack + sizeof pack);
  const std::vector<uint8_t> headerless(es.begin() + 12, es.end());  // from inside the first sequence header on
  struct Case {
    const char* name;
    const std::vector<uint8_t>* bytes;
    int result;
  };
  const Case cases[] = {{"es.m2v", &es, 0},
                        {"stream.ts", &ts, ErrSourceUnsupported},
                        {"stream.vob", &ps, ErrSourceUnsupported},
                        {"headerless.m2v", &headerless, ErrNoSequenceHeader}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.path + "/" + c.name;
    ASSERT_TRUE(orvtest::WriteFileBytes(path, c.bytes->data(), c.bytes->size()));
    // Starting from a non-null pointer shows that a failed open stores null itself. If it left the
    // pointer alone, the null check below would fail.
    StreamSource* source = reinterpret_cast<StreamSource*>(&dir);  // must be overwritten
    EXPECT_EQ(orvOpenFileSource(path.c_str(), &source), c.result);
    EXPECT_EQ(source == nullptr, c.result != 0);
    // Runs after refused opens too, where the pointer is expected to be null.
    orvCloseFileSource(source);
  }
  StreamSource* source = nullptr;
  EXPECT_EQ(orvOpenFileSource((dir.path + "/missing.m2v").c_str(), &source), ErrFileOpen);
  // Either pointer being null gives ErrInvalidArgument, distinct from the ErrFileOpen of a path
  // that does not exist.
  EXPECT_EQ(orvOpenFileSource(nullptr, &source), ErrInvalidArgument);
  EXPECT_EQ(orvOpenFileSource("x", nullptr), ErrInvalidArgument);
  // Closing null has no result to check; the test only needs the call to return.
  orvCloseFileSource(nullptr);
}

}  // namespace
