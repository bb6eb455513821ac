#include "fuzz/fuzz_input.h"

#include <cstdlib>
#include <vector>

#include "file_source/file_source.h"

namespace orvfuzz {

namespace {

// The largest picture a fuzz input may declare (luma samples): larger ones
// only cost time and memory in proportion (the frame store holds several
// pictures) and find nothing the smaller ones do not.
constexpr uint64_t kMaxPictureSamples = 1920 * 1088;

// Whether every sequence header and extension of the input declares a
// picture within that bound.
bool PicturesFitTheBound(const uint8_t* data, size_t size) {
  for (size_t i = 0; i + 7 < size; ++i) {
    if (data[i] != 0 || data[i + 1] != 0 || data[i + 2] != 1) continue;
    if (data[i + 3] == 0xB3) {
      const uint64_t width = uint64_t(data[i + 4]) << 4 | data[i + 5] >> 4;
      const uint64_t height = uint64_t(data[i + 5] & 15) << 8 | data[i + 6];
      if (width * height > kMaxPictureSamples) return false;
    } else if (data[i + 3] == 0xB5 && data[i + 4] >> 4 == 1) {
      // horizontal_size_extension and vertical_size_extension: 4096 and up.
      if ((data[i + 5] & 1) != 0 || (data[i + 6] & 0xE0) != 0) return false;
    }
  }
  return true;
}

}  // namespace

MemoryStream::MemoryStream(const uint8_t* data, size_t size) {
  if (!PicturesFitTheBound(data, size)) return;
  if (orv_tools::OpenMemorySource(std::vector<uint8_t>(data, data + size), &source_) != 0) {
    source_ = nullptr;
    return;
  }
  if (orvCreateVideoStream(&stream_, source_) != 0) stream_ = nullptr;
}

MemoryStream::~MemoryStream() {
  if (stream_ != nullptr) orvDestroyVideoStream(stream_);
  orv_tools::CloseFileSource(source_);
}

const std::string& ScratchDirectory() {
  static const std::string directory = [] {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/orvfuzz.XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    return mkdtemp(name.data()) != nullptr ? std::string(name.data()) : std::string();
  }();
  return directory;
}

namespace {

// The first and the last byte of every row: enough for the address checker
// to see a plane shorter than its geometry.
uint32_t TouchPlane(const VideoPlane& plane, int bytesPerRow) {
  if (plane.data == nullptr || plane.height <= 0 || bytesPerRow <= 0) return 0;
  uint32_t sum = 0;
  for (int r = 0; r < plane.height; ++r) {
    const uint8_t* row = plane.data + size_t(r) * size_t(plane.stride);
    sum += row[0] + row[bytesPerRow - 1];
  }
  return sum;
}

}  // namespace

uint32_t TouchFrame(const VideoFrame* frame) {
  if (frame == nullptr) return 0;
  uint32_t sum = TouchPlane(frame->luma, frame->luma.width);
  sum += TouchPlane(frame->chroma, frame->chroma.width);
  const int userBytes = frame->userDataLength;
  if (userBytes > 0 && userBytes <= VideoFrameUserDataSize) {
    for (int i = 0; i < userBytes; ++i) sum += frame->userData[i];
  }
  return sum;
}

}  // namespace orvfuzz
