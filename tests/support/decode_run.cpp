/*
 * Runs a stream through the public decoder and, separately, reads picture headers straight from
 * the bytes, so that a test can compare the two. DecodeBytes and DecodeFile open a source and pass
 * it to Run, which applies the settings, fetches frames and destroys the stream before the source
 * is closed. ScanStream shares no state with that path: it gathers one entry per coded frame,
 * which DisplayRanks then sorts.
 */
#include "support/decode_run.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "file_source/file_source.h"
#include "orvvid.h"

namespace orvtest {

namespace {

// Drops the row padding and splits the interleaved chroma, Cb first in each pair, into two planes.
// Odd sizes round up: a 5x3 picture of chroma format 1 gives 15 luma bytes and two 3x2 planes, 27
// bytes in all.
void Planar(const VideoFrame& frame, std::vector<uint8_t>* out) {
  const int width = frame.luma.width;
  const int height = frame.luma.height;
  const int chromaWidth = frame.chromaFormat == 3 ? width : (width + 1) / 2;
  const int chromaHeight = frame.chromaFormat == 1 ? (height + 1) / 2 : height;
  out->assign(size_t(width) * height + 2 * size_t(chromaWidth) * chromaHeight, 0);
  uint8_t* y = out->data();
  for (int r = 0; r < height; ++r) std::memcpy(y + size_t(r) * width, frame.luma.data + size_t(r) * frame.luma.stride, width);
  uint8_t* cb = y + size_t(width) * height;
  uint8_t* cr = cb + size_t(chromaWidth) * chromaHeight;
  for (int r = 0; r < chromaHeight; ++r) {
    const uint8_t* row = frame.chroma.data + size_t(r) * frame.chroma.stride;
    for (int c = 0; c < chromaWidth; ++c) {
      cb[size_t(r) * chromaWidth + c] = row[2 * c];
      cr[size_t(r) * chromaWidth + c] = row[2 * c + 1];
    }
  }
}

DecodeResult Run(StreamSource* source, const DecodeSettings& settings) {
  DecodeResult out;
  VideoStream* stream = nullptr;
  out.createResult = orvCreateVideoStream(&stream, source);
  if (out.createResult < 0 || stream == nullptr) return out;
  // Later setters still run after a failure but cannot replace the first code, and any failure
  // skips the fetch loop.
  auto setup = [&](int result) {
    if (out.setupResult == 0) out.setupResult = result;
  };
  if (settings.threads > 0) setup(orvSetVideoSP_Threads(stream, settings.threads));
  if (settings.precision > 0) setup(orvSetVideoSP_Precision(stream, settings.precision));
  if (settings.reduce > 0) setup(orvSetVideoSP_ReduceCoefficient(stream, settings.reduce));
  if (settings.frameTypes > 0) setup(orvSetVideoSP_FrameTypesToProcess(stream, settings.frameTypes));
  if (out.setupResult == 0) {
    int endOfData = 0;
    for (out.calls = 0; out.calls < settings.maxCalls; ++out.calls) {
      VideoFrame* frame = nullptr;
      const int result = settings.streamOrder ? orvGetNextVideoFrameStreamOrder(stream, &frame)
                                              : orvGetNextVideoFrame(stream, &frame);
      out.finalResult = result;
      // The first ErrEndOfData is retried because frames can still follow it. The retry counts as
      // a call but the fetch that breaks the loop does not: three frames, ErrEndOfData, then
      // ErrNoFrame leave calls at 4.
      if (result == ErrEndOfData && ++endOfData < 2) continue;
      if (result != 0) break;
      endOfData = 0;
      if (frame == nullptr) {
        out.finalResult = -99999;  // success without a frame
        break;
      }
      DecodedFrame f;
      f.displayNumber = frame->displayNumber;
      f.decodeNumber = frame->decodeNumber;
      f.codingType = frame->pictureCodingType;
      f.time = frame->time;
      f.chromaFormat = frame->chromaFormat;
      // The samples are copied because the result outlives the stream destroyed below.
      if (settings.keepPixels) Planar(*frame, &f.planar);
      out.frames.push_back(std::move(f));
    }
  }
  orvDestroyVideoStream(stream);
  return out;
}

// Reads bits from a byte string, zeros past its end.
struct Bits {
  const std::vector<uint8_t>& bytes;
  size_t bit;
  uint32_t Get(int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i, ++bit) {
      const size_t byte = bit / 8;
      const uint32_t b = byte < bytes.size() ? (bytes[byte] >> (7 - bit % 8)) & 1 : 0;
      v = v << 1 | b;
    }
    return v;
  }
};

// Codes 1 to 8 index the table directly, so 3 gives 1/25 s; entry 0 only fills the unused slot.
double BasePeriod(int code) {
  static const double kPeriods[9] = {1.0 / 30, 1001.0 / 24000, 1.0 / 24, 1.0 / 25, 1001.0 / 30000,
                                     1.0 / 30, 1.0 / 50, 1001.0 / 60000, 1.0 / 60};
  return code >= 1 && code <= 8 ? kPeriods[code] : 1.0 / 30;
}

}  // namespace

DecodeResult DecodeBytes(const std::vector<uint8_t>& bytes, const DecodeSettings& settings) {
  StreamSource* source = nullptr;
  DecodeResult out;
  out.createResult = orv_tools::OpenMemorySource(bytes, &source);
  if (out.createResult != 0) return out;
  // Replaces the whole result, so createResult now reports the stream's creation, not the source's
  // opening.
  out = Run(source, settings);
  orv_tools::CloseFileSource(source);
  return out;
}

DecodeResult DecodeFile(const std::string& path, const DecodeSettings& settings) {
  StreamSource* source = nullptr;
  DecodeResult out;
  out.createResult = orv_tools::OpenFileSource(path.c_str(), &source);
  if (out.createResult != 0) return out;
  out = Run(source, settings);
  orv_tools::CloseFileSource(source);
  return out;
}

StreamScan ScanStream(const std::vector<uint8_t>& bytes) {
  StreamScan scan;
  int gop = 0;
  int progressiveSequence = 1;
  bool mpeg2 = false;
  bool awaitingSecondField = false;
  ScannedFrame* last = nullptr;
  for (size_t i = 0; i + 4 <= bytes.size(); ++i) {
    if (bytes[i] != 0 || bytes[i + 1] != 0 || bytes[i + 2] != 1) continue;
    const uint8_t code = bytes[i + 3];
    Bits bits{bytes, (i + 4) * 8};
    if (code == 0xB3) {
      bits.Get(24 + 4);
      if (scan.framePeriod == 0) scan.framePeriod = BasePeriod(int(bits.Get(4)));
    } else if (code == 0xB8) {
      ++gop;
    } else if (code == 0x00) {
      const int temporalReference = int(bits.Get(10));
      const int type = int(bits.Get(3));
      if (awaitingSecondField) {
        awaitingSecondField = false;  // the second field of the pair just begun
        // With no current frame, the second field's own coding extension is ignored; otherwise it
        // would set the flag again and the next frame would be swallowed as a second field.
        last = nullptr;
        continue;
      }
      scan.frames.push_back(ScannedFrame{type, gop, temporalReference, 2, i});
      // Taken anew after each push_back, which may move the entries.
      last = &scan.frames.back();
    } else if (code == 0xB5) {
      const int id = int(bits.Get(4));
      if (id == 1) {
        mpeg2 = true;
        bits.Get(8);
        progressiveSequence = int(bits.Get(1));
      } else if (id == 8 && last != nullptr) {
        // Skips the four motion vector range codes and the intra DC precision to reach the picture
        // structure.
        bits.Get(16 + 2);
        const int structure = int(bits.Get(2));
        const int topFieldFirst = int(bits.Get(1));
        bits.Get(5);
        const int repeatFirstField = int(bits.Get(1));
        bits.Get(1);
        const int progressiveFrame = int(bits.Get(1));
        if (structure != 3) {
          awaitingSecondField = true;
        } else if (repeatFirstField) {
          // A repeated frame in a progressive sequence is shown twice (4 halves), or three times
          // with top field first (6); elsewhere a progressive frame gains one field (3).
          if (progressiveSequence) last->displayHalves = topFieldFirst ? 6 : 4;
          else if (progressiveFrame) last->displayHalves = 3;
        }
      }
    }
  }
  (void)mpeg2;
  return scan;
}

// Sorts decoding indices into display order, then inverts that list. Temporal references 2, 0, 1
// in one GOP sort to indices 1, 2, 0 and give ranks 2, 0, 1. Equal keys keep decoding order.
std::vector<int> StreamScan::DisplayRanks() const {
  std::vector<int> order(frames.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    if (frames[a].gop != frames[b].gop) return frames[a].gop < frames[b].gop;
    return frames[a].temporalReference < frames[b].temporalReference;
  });
  std::vector<int> rank(frames.size());
  for (size_t r = 0; r < order.size(); ++r) rank[order[r]] = int(r);
  return rank;
}

}  // namespace orvtest
