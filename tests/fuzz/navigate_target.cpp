// Navigation over an arbitrary stream: an index table, then a script of
// jumps, steps and queries read from the input.
#include <cstring>

#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_targets.h"

namespace orvfuzz {

namespace {

// Reads a setup byte and a script of up to 24 steps, then opens what is left as a stream and runs
// the script on it. Threads, prescan, reduction, the optional index table and the frame buffers
// are set up before the first step, so all steps work on the same prepared stream. Results of the
// calls are mostly ignored, and a failed step does not stop the next one.
constexpr int kMaxSteps = 24;

// The frame and both counters start empty, so an operation that yields none of them adds 0. A
// returned frame is read here, before a later step can reuse it.
uint32_t Step(VideoStream* stream, int op, int arg) {
  VideoFrame* frame = nullptr;
  int a = 0, b = 0;
  switch (op) {
    // Taking 4 off makes arguments 0 to 3 negative frame numbers.
    case 0: orvSetVideoFrameNumber(stream, arg - 4); break;
    case 1: orvSetVideoFrameNumberEdit(stream, arg - 4); break;
    case 2: orvSetVideoFrameNumberBin(stream, arg - 4); break;
    // Runs from -0.05 to about 15.95, so both ends of the 0 to 1 range are overstepped; 2048 gives
    // 0.45.
    case 3: orvSetRateVideoPosition(stream, arg / 4096.0 - 0.05); break;
    case 4: orvSetRateVideoPositionEdit(stream, arg / 4096.0 - 0.05); break;
    case 5: orvSetTimeVideoPosition(stream, arg / 64.0 - 0.5); break;
    case 6: orvPrevVideoFrame(stream); break;
    case 7: orvGetPrevVideoFrame(stream, &frame); break;
    case 8: orvNextVideoFrame(stream); break;
    case 9: orvGetNextVideoFrame(stream, &frame); break;
    case 10: orvGetNextVideoFrameStreamOrder(stream, &frame); break;
    case 11: orvGetNextVideoFrameEdit(stream, &frame); break;
    case 12: orvGetNextVideoFrameBin(stream, &frame); break;
    case 13: orvCountVideoFrames(stream, &a); break;
    case 14: orvGetLastFrameNumber(stream, &a); break;
    // Two separate sizes of 0 to 7: an argument of 29 gives 5 and 3.
    case 15: orvSetVideoFrameBufferSize(stream, arg & 7, arg >> 3 & 7); break;
    case 16:
      orvGetVideoFrameBufferUtilization(stream, &a, &b);
      // The index runs from -8 to 7.
      orvGetBufferedVideoFrame(stream, (arg & 15) - 8, &frame);
      break;
    case 17: orvGetVideoFrame(stream, &frame); break;
    case 18: orvGetSequenceHeader(stream, &frame); break;
    case 19: orvGetBinaryStartEnd(stream, &a, &b); break;
    case 20: {
      StreamPosition position{};
      if (arg & 1) {
        orvGetAbsVideoPosition(stream, &position);
      } else {
        // An invented position: one word is a multiple of 64, the others stay zero.
        position.words[1] = uint32_t(arg) * 64;
      }
      orvSetAbsVideoPosition(stream, position);
      break;
    }
    case 21: {
      double rate = 0, seconds = 0;
      orvGetRateVideoPosition(stream, &rate);
      orvGetTimeVideoPosition(stream, &seconds);
      break;
    }
    case 22: orvSwapBuffer(stream); break;
    default: orvCreateVideoIndexTableEdit(stream, arg); break;
  }
  return TouchFrame(frame) + uint32_t(a + b);
}

}  // namespace

int FuzzNavigate(const uint8_t* data, size_t size) {
  Options options(data, size);
  const uint8_t setup = options.Byte();
  const int steps = options.Pick(kMaxSteps + 1);
  struct Scripted {
    int op, arg;
  } script[kMaxSteps];
  // The whole script, three bytes a step, must be read before the stream opens, since the stream
  // starts where the options stop.
  for (int i = 0; i < steps; ++i) {
    script[i].op = options.Pick(24);
    script[i].arg = options.Byte() << 8 | options.Byte();
  }

  MemoryStream ms(options.rest(), options.restSize());
  VideoStream* stream = ms.stream();
  if (stream == nullptr) return 0;
  orvSetVideoSP_Threads(stream, 1 + (setup >> 4 & 1));
  if (setup & 8) orvSetVideoSP_Prescan(stream, 1);
  if (setup & 32) orvSetVideoSP_ReduceCoefficient(stream, 4);
  switch (setup & 3) {
    case 1: orvCreateVideoIndexTable(stream); break;
    // The top two bits give 0, 7, 14 or 21; setup values 0 and 3 in the low bits build no table.
    case 2: orvCreateVideoIndexTableEdit(stream, (setup >> 6) * 7); break;
    default: break;
  }
  if (setup & 4) orvSetVideoFrameBufferSize(stream, 3, 3);
  uint32_t sum = 0;
  for (int i = 0; i < steps; ++i) sum += Step(stream, script[i].op, script[i].arg);
  StreamInfo info;
  std::memset(&info, 0, sizeof info);
  if (orvGetVideoStreamInfo(stream, &info) == 0 && info.indexFirstFrames != nullptr) {
    for (int i = 0; i < info.indexEntryCount; ++i) sum += uint32_t(info.indexFirstFrames[i]);
  }
  volatile uint32_t sink = sum;
  (void)sink;
  return 0;
}

}  // namespace orvfuzz
