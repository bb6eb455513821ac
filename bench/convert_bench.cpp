// Colour conversion of one decoded 1080-line frame: microseconds per frame
// for every output format, through the export (the kernels this processor
// runs) and through each kernel set (portable, SSE2, AVX2).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "file_source/file_source.h"
#include "orvvid.h"
#include "output/convert.h"

namespace {

// The third frame of the stream (an interlaced B frame of the 1080i
// stream), decoded once; nullptr when the stream cannot be read.
VideoFrame* DecodedFrame() {
  // The initialiser of a function-local static runs on the first call only, so a failure is
  // remembered as well: later calls return the same nullptr without trying again. Both benchmarks
  // share the frame and must not modify or destroy it.
  static VideoFrame* frame = [] {
    const char* path = std::getenv("ORV_BENCH_STREAM");
    // The environment variable wins; the macro of the same name is the path fixed at build time.
    if (path == nullptr) path = ORV_BENCH_STREAM;
    StreamSource* source = nullptr;
    VideoStream* stream = nullptr;
    VideoFrame* copy = nullptr;
    if (orv_tools::OpenFileSource(path, &source) != 0 || orvCreateVideoStream(&stream, source) != 0) return copy;
    VideoFrame* f = nullptr;
    for (int i = 0; i < 3; ++i)
      if (orvGetNextVideoFrame(stream, &f) != 0) f = nullptr;
    // The picture is copied before the stream is destroyed, so the result does not depend on the
    // stream's own frames. The stream goes before the source it was created on.
    if (f != nullptr && orvCreateVideoFrameWHC(&copy, f->luma.width, f->luma.height, f->chromaFormat) == 0)
      orvCopyVideoFrame(f, copy);
    orvDestroyVideoStream(stream);
    orv_tools::CloseFileSource(source);
    return copy;
  }();
  return frame;
}

struct Format {
  int code;
  int bytesPerPixel;  // of the first plane
  int flags;
};

// Entries pair by index with kFormatName, so both arrays must change together. Codes 24 and 32
// appear twice: flags 7 give the bgr order and flags 15 the rgb order.
const Format kFormats[] = {
    {15, 2, 7},         {16, 2, 7},         {24, 3, 7},         {32, 4, 7},         {24, 3, 15},
    {32, 4, 15},        {0x32595559, 2, 7}, {0x59565955, 2, 7}, {0x32315659, 1, 7}, {0x39555659, 1, 7},
};
const char* const kFormatName[] = {"bgr555", "bgr565", "bgr24", "bgr32", "rgb24",
                                   "rgb32",  "yuy2",   "uyvy",  "yv12",  "yvu9"};

void BM_ConvertFrame(benchmark::State& state) {
  VideoFrame* frame = DecodedFrame();
  if (frame == nullptr) {
    state.SkipWithError("the benchmark stream could not be decoded");
    return;
  }
  const Format& f = kFormats[state.range(0)];
  state.SetLabel(kFormatName[state.range(0)]);
  const int w = frame->luma.width, h = frame->luma.height;
  // The width is rounded up to 4 pixels and the row then to 16 bytes. A 1922-pixel row at 3 bytes
  // per pixel becomes 1924 pixels, 5772 bytes, and a pitch of 5776.
  const int pitch = (f.bytesPerPixel * ((w + 3) & ~3) + 15) & ~15;
  const int rows = (h + 1) & ~1;
  std::vector<uint8_t> dst(size_t(pitch) * rows * 2);
  for (auto _ : state) {
    if (orvConvertVideoFrame(frame, f.code, dst.data(), pitch, rows, f.flags) != 0) {
      state.SkipWithError("conversion refused");
      return;
    }
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(w) * h);
}
BENCHMARK(BM_ConvertFrame)->DenseRange(0, 9)->Unit(benchmark::kMicrosecond);

// The portable set comes as a reference and cannot be null; the other two come as pointers, which
// the caller tests before use. The order of the cases must match kSetName.
const orv::ConversionKernelTable* SetAt(int64_t i) {
  switch (i) {
    case 0: return &orv::ConversionKernelsPortable();
    case 1: return orv::ConversionKernelsSse2();
    default: return orv::ConversionKernelsAvx2();
  }
}
const char* const kSetName[] = {"portable", "sse2", "avx2"};

// Arguments: format index, kernel set (0 portable, 1 SSE2, 2 AVX2).
void BM_ConvertKernels(benchmark::State& state) {
  VideoFrame* frame = DecodedFrame();
  const orv::ConversionKernelTable* set = SetAt(state.range(1));
  if (frame == nullptr || set == nullptr) {
    state.SkipWithError(frame == nullptr ? "the benchmark stream could not be decoded" : "instruction set not available");
    return;
  }
  const Format& f = kFormats[state.range(0)];
  state.SetLabel(std::string(kFormatName[state.range(0)]) + " " + kSetName[state.range(1)]);
  const int w = frame->luma.width, h = frame->luma.height;
  const int pitch = (f.bytesPerPixel * ((w + 3) & ~3) + 15) & ~15;
  const int rows = (h + 1) & ~1;
  std::vector<uint8_t> dst(size_t(pitch) * rows * 2);
  // The second half of the buffer is split evenly between the two chroma planes. With a pitch of
  // 1920 and 1080 rows, cr starts at 2073600 and cb at 3110400, and the buffer ends at 4147200.
  // rows is even, so the halving is exact.
  uint8_t* cr = dst.data() + size_t(pitch) * rows;
  uint8_t* cb = cr + size_t(pitch) * rows / 2;
  for (auto _ : state) {
    if (orv::ConvertVideoFrame(frame, f.code, dst.data(), cr, cb, pitch, 0, f.flags, *set) != 0) {
      state.SkipWithError("conversion refused");
      return;
    }
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(w) * h);
}
// Format indices stop at 7, so yv12 and yvu9 are timed only by BM_ConvertFrame.
BENCHMARK(BM_ConvertKernels)->ArgsProduct({benchmark::CreateDenseRange(0, 7, 1), {0, 1, 2}})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
