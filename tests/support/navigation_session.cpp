/*
 * Opens a stream over a file or a block of memory, pulls its frames out and boils each one down to
 * a few numbers and a digest. A session makes the source first and the stream second, and takes
 * them down in the reverse order. DecodeAll turns each frame into its facts before it asks for the
 * next one, so no frame pointer is kept.
 */
#include "support/navigation_session.h"

#include <cstdio>

#include "file_source/file_source.h"

namespace orvtest {

namespace {

// FNV-1a over bytes, continued from `hash`.
uint64_t Fnv(uint64_t hash, const uint8_t* p, size_t n) {
  for (size_t i = 0; i < n; ++i) hash = (hash ^ p[i]) * 0x100000001B3ull;
  return hash;
}

}  // namespace

FrameFacts FactsOf(const VideoFrame& frame) {
  FrameFacts facts;
  facts.displayNumber = frame.displayNumber;
  facts.decodeNumber = frame.decodeNumber;
  facts.codingType = frame.pictureCodingType;
  const int width = frame.luma.width;
  const int height = frame.luma.height;
  const int chromaWidth = frame.chromaFormat == 3 ? width : (width + 1) / 2;
  const int chromaHeight = frame.chromaFormat == 1 ? (height + 1) / 2 : height;
  uint64_t hash = 0xCBF29CE484222325ull;
  // Rows are hashed over the width, not the stride, so padding bytes never change the digest.
  for (int r = 0; r < height; ++r) hash = Fnv(hash, frame.luma.data + size_t(r) * frame.luma.stride, size_t(width));
  for (int r = 0; r < chromaHeight; ++r) {
    hash = Fnv(hash, frame.chroma.data + size_t(r) * frame.chroma.stride, size_t(2 * chromaWidth));
  }
  facts.digest = hash;
  return facts;
}

std::string ToString(const FrameFacts& f) {
  char text[96];
  std::snprintf(text, sizeof text, "display %d decode %d type %d digest %016llx", f.displayNumber, f.decodeNumber,
                f.codingType, static_cast<unsigned long long>(f.digest));
  return text;
}

StreamSession::StreamSession(const std::string& path) {
  if (orv_tools::OpenFileSource(path.c_str(), &source_) == 0) Create();
}

StreamSession::StreamSession(std::vector<uint8_t> bytes) {
  if (orv_tools::OpenMemorySource(std::move(bytes), &source_) == 0) Create();
}

void StreamSession::Create() {
  if (orvCreateVideoStream(&stream_, source_) < 0) stream_ = nullptr;
}

int StreamSession::Close() {
  VideoStream* const stream = stream_;
  // Cleared before the destroy call, so the destructor does not destroy the stream a second time.
  stream_ = nullptr;
  return stream != nullptr ? orvDestroyVideoStream(stream) : ErrBadHandle;
}

StreamSession::~StreamSession() {
  if (stream_ != nullptr) orvDestroyVideoStream(stream_);
  orv_tools::CloseFileSource(source_);
}

std::vector<FrameFacts> DecodeAll(VideoStream* stream, int* finalResult) {
  std::vector<FrameFacts> frames;
  int endOfData = 0;
  int result = 0;
  for (int calls = 0; calls < 100000; ++calls) {
    VideoFrame* frame = nullptr;
    result = orvGetNextVideoFrame(stream, &frame);
    // The first ErrEndOfData is retried; a second one with no frame between them falls through to
    // the break.
    if (result == ErrEndOfData && ++endOfData < 2) continue;
    if (result != 0 || frame == nullptr) break;
    endOfData = 0;
    frames.push_back(FactsOf(*frame));
  }
  if (finalResult != nullptr) *finalResult = result;
  return frames;
}

}  // namespace orvtest
