// Converting frames to every output format and saving them, for decoded
// frames of an arbitrary stream and for frames the host makes itself.
#include <algorithm>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_targets.h"

namespace orvfuzz {

namespace {

struct Format {
  int code;
  int bytesPerPixel;
  int chromaDivisor;  // planar formats: the chroma planes' sample spacing, else 0
};
constexpr Format kFormats[] = {
    {15, 2, 0}, {16, 2, 0}, {24, 3, 0}, {32, 4, 0}, {0x32595559, 2, 0}, {0x79767975, 2, 0},
    {0x32315659, 1, 2}, {0x39757679, 1, 4},
};

uint32_t Sum(const std::vector<uint8_t>& bytes) {
  uint32_t sum = 0;
  for (uint8_t b : bytes) sum += b;
  return sum;
}

// Three formats the options choose, each into a buffer of exactly the size
// its layout needs, and the three-plane form for the planar formats.
uint32_t ConvertSomeFormats(VideoFrame* frame, Options& options) {
  uint32_t sum = 0;
  const int width = frame->luma.width, height = frame->luma.height;
  if (width <= 0 || height <= 0) return 0;
  for (int n = 0; n < 3; ++n) {
    const Format& f = kFormats[options.Pick(8)];
    const int flags = 1 + options.Pick(15);
    const int pitch = (width * f.bytesPerPixel + 15) / 16 * 16 + 16 * options.Pick(2);
    const int rows = height + (height & 1) + 2 * options.Pick(2);
    const size_t plane = size_t(pitch) * size_t(rows);
    const size_t chroma = f.chromaDivisor != 0 ? plane / size_t(f.chromaDivisor * f.chromaDivisor) : 0;
    std::vector<uint8_t> out(plane + 2 * chroma);
    if (orvConvertVideoFrame(frame, f.code, out.data(), pitch, rows, flags) == 0) sum += Sum(out);
    if (f.chromaDivisor != 0) {
      const size_t chromaRows = size_t(rows + f.chromaDivisor - 1) / size_t(f.chromaDivisor);
      std::vector<uint8_t> y(plane), cr(size_t(pitch / f.chromaDivisor) * chromaRows), cb(cr.size());
      if (orvConvertVideoFrameEx(frame, f.code, y.data(), cr.data(), cb.data(), pitch, flags) == 0) {
        sum += Sum(y) + Sum(cr) + Sum(cb);
      }
    }
  }
  return sum;
}

// One kind of file (BMP, raw or JPEG) the options choose.
void Save(VideoFrame* frame, Options& options) {
  const std::string& directory = ScratchDirectory();
  if (directory.empty()) return;
  const std::string base = directory + "/frame";
  orvSaveVideoFrameToFile(frame, base.c_str(), 1 + unsigned(options.Pick(3)));
  for (const char* suffix : {".bmp", ".jpg", ".i", ".y", ".u", ".v"}) unlink((base + suffix).c_str());
}

uint32_t UseFrame(VideoFrame* frame, Options& options) {
  uint32_t sum = ConvertSomeFormats(frame, options);
  VideoFrame* copy = nullptr;
  if (orvDuplicateVideoFrame(frame, &copy) == 0) {
    sum += TouchFrame(copy);
    Save(copy, options);
    orvDestroyVideoFrame(copy);
  }
  return sum;
}

// A frame of the host's: size and chroma format from the options, samples
// from the rest of the input.
uint32_t HostFrame(Options& options, Options& choices) {
  const int width = 1 + (options.Byte() << 8 | options.Byte()) % 400;
  const int height = 1 + (options.Byte() << 8 | options.Byte()) % 300;
  const int chromaFormat = options.Pick(5);  // 0 and 4 must be refused
  const uint8_t kinds = options.Byte();
  VideoFrame* frame = nullptr;
  if (orvCreateVideoFrameWHC(&frame, width, height, chromaFormat) != 0 || frame == nullptr) return 0;
  frame->progressiveFrame = kinds & 1;
  frame->topFieldFirst = kinds >> 1 & 1;
  for (VideoPlane* plane : {&frame->luma, &frame->chroma}) {
    const size_t n = std::min(size_t(plane->size > 0 ? plane->size : 0), options.restSize());
    if (n > 0) std::memcpy(plane->data, options.rest(), n);
  }
  const uint32_t sum = UseFrame(frame, choices);
  orvDestroyVideoFrame(frame);
  return sum;
}

uint32_t DecodedFrames(Options& options, Options& choices) {
  const uint8_t setup = options.Byte();
  static constexpr int kReduce[4] = {1, 2, 4, 8};
  const int frames = 1 + (setup & 3);
  MemoryStream ms(options.rest(), options.restSize());
  VideoStream* stream = ms.stream();
  if (stream == nullptr) return 0;
  orvSetVideoSP_ReduceCoefficient(stream, kReduce[setup >> 2 & 3]);
  // A frame is the stream's until the next call, which may reuse or free it:
  // the chosen one is used at once.
  for (int i = 0; i < frames; ++i) {
    VideoFrame* frame = nullptr;
    if (orvGetNextVideoFrame(stream, &frame) != 0 || frame == nullptr) break;
    if (i == frames - 1) return UseFrame(frame, choices);
  }
  return 0;
}

}  // namespace

int FuzzConvert(const uint8_t* data, size_t size) {
  Options options(data, size);
  const bool hostFrame = (options.Byte() & 1) != 0;
  // The conversions' formats, flags, pitches and heights, the kind of file.
  uint8_t choiceBytes[16];
  options.Take(choiceBytes, sizeof choiceBytes);
  Options choices(choiceBytes, sizeof choiceBytes);
  const uint32_t sum = hostFrame ? HostFrame(options, choices) : DecodedFrames(options, choices);
  volatile uint32_t sink = sum;
  (void)sink;
  return 0;
}

}  // namespace orvfuzz
