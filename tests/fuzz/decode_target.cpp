// Decoding every frame of an arbitrary stream under the settings its first
// bytes choose.
#include <cstring>

#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_targets.h"

namespace orvfuzz {

namespace {

// Takes two bytes of the input as settings, opens the rest as an in-memory stream and pulls frames
// from it until it ends, fails or has been asked 400 times. The settings go in before the first
// frame is requested. Frame reads and, with the callback on, event reads feed one sum, which the
// callback reaches through the address passed as its argument.
constexpr int kMaxCalls = 400;

// Reads what every event offers, so that a stale or short record shows up
// under the address checker.
int ReadEvent(UserCallbackEvent* event) {
  uint32_t sum = event->eventCode;
  if (event->userData != nullptr && event->userData->length > 0) {
    for (uint32_t i = 0; i < event->userData->length; ++i) sum += event->userData->bytes[i];
  }
  if (event->eventCode == EventBlocks) {
    // A block count outside 1 to 12 counts as none, so the loop never indexes by an unchecked
    // value.
    const int blocks = event->blockCount > 0 && event->blockCount <= 12 ? event->blockCount : 0;
    for (int b = 0; b < blocks; ++b) sum += uint32_t(event->blockCoefficients[b][0]);
  }
  *reinterpret_cast<uint32_t*>(event->userArgument) += sum;
  return 0;
}

}  // namespace

int FuzzDecode(const uint8_t* data, size_t size) {
  Options options(data, size);
  const uint8_t a = options.Byte(), b = options.Byte();
  static constexpr int kReduce[4] = {1, 2, 4, 8};
  // Each setting has its own bits of a: 0x4D gives 2 threads, precision 2, reduce 2, normal order
  // and the callback on.
  const int threads = 1 + (a & 3);
  const int precision = 1 + (a >> 2 & 1);
  const int reduce = kReduce[a >> 3 & 3];
  const bool streamOrder = (a >> 5 & 1) != 0;
  const bool callback = (a >> 6 & 1) != 0;
  const int frameTypes = 1 + b % 3;

  MemoryStream ms(options.rest(), options.restSize());
  VideoStream* stream = ms.stream();
  if (stream == nullptr) return 0;
  uint32_t sum = 0;
  orvSetVideoSP_Threads(stream, threads);
  orvSetVideoSP_Precision(stream, precision);
  orvSetVideoSP_ReduceCoefficient(stream, reduce);
  orvSetVideoSP_FrameTypesToProcess(stream, frameTypes);
  if (callback) orvSetVideoUserCallback(stream, ReadEvent, reinterpret_cast<uintptr_t>(&sum));

  int endOfData = 0;
  for (int call = 0; call < kMaxCalls; ++call) {
    VideoFrame* frame = nullptr;
    const int result = streamOrder ? orvGetNextVideoFrameStreamOrder(stream, &frame)
                                   : orvGetNextVideoFrame(stream, &frame);
    // The first end of data is asked again; a second in a row falls through to the break, and a
    // frame in between restarts the count.
    if (result == ErrEndOfData && ++endOfData < 2) continue;
    if (result != 0) break;
    endOfData = 0;
    sum += TouchFrame(frame);
  }
  StreamInfo info;
  std::memset(&info, 0, sizeof info);
  orvGetVideoStreamInfo(stream, &info);
  volatile uint32_t sink = sum + uint32_t(info.width);
  (void)sink;
  return 0;
}

}  // namespace orvfuzz
