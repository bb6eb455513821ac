// Reading an arbitrary index file against a stream, then using the table.
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_targets.h"

namespace orvfuzz {

namespace {

// Cuts the input into a flag byte, a two-byte length, the index file's bytes and a stream. The
// stream is opened first, because its identity may have to be patched into the bytes before they
// are written to the scratch directory and read back as a table. Only a table that was accepted
// goes on to the jumps, counting and rewriting. The patch stores each 4-byte word low byte first,
// whatever the host's byte order.
void PutWords(uint8_t* at, const uint8_t value[8]) {
  for (int w = 0; w < 2; ++w) {
    uint32_t word;
    std::memcpy(&word, value + 4 * w, 4);
    for (int i = 0; i < 4; ++i) at[4 * w + i] = uint8_t(word >> 8 * i);
  }
}

// Writes the stream's own identity (its source's stamp and size answers)
// into the file bytes, where a file records them.
void TakeIdentity(VideoStream* stream, StreamSource* source, uint8_t* file, size_t fileSize) {
  int decoderId = 0;
  // The two 8-byte fields sit at offsets 16 and 24, so a file under 32 bytes has no room for both
  // and stays as it is.
  if (fileSize < 32 || orvGetVideoDecoderID(stream, &decoderId) != 0) return;
  uint8_t stamp[8] = {}, size[8] = {};
  if (source->getProperty(source, decoderId, PropSourceStamp, stamp) == 0) PutWords(file + 16, stamp);
  if (source->getProperty(source, decoderId, PropStreamSize, size) == 0) PutWords(file + 24, size);
}

}  // namespace

int FuzzIndexFile(const uint8_t* data, size_t size) {
  Options options(data, size);
  const uint8_t flags = options.Byte();
  size_t fileSize = size_t(options.Byte()) << 8;
  fileSize |= options.Byte();
  // The length is high byte first and cut to what is left: 0x01 0x20 asks for 288 bytes, but with
  // 100 left the file gets 100 and the stream none.
  if (fileSize > options.restSize()) fileSize = options.restSize();
  std::string file(reinterpret_cast<const char*>(options.rest()), fileSize);
  const uint8_t* streamBytes = options.rest() + fileSize;
  const size_t streamSize = options.restSize() - fileSize;

  const std::string& directory = ScratchDirectory();
  if (directory.empty()) return 0;
  const std::string path = directory + "/in.vidx";
  MemoryStream ms(streamBytes, streamSize);
  VideoStream* stream = ms.stream();
  if (stream == nullptr) return 0;
  if ((flags & 1) == 0) {
    TakeIdentity(stream, ms.source(), reinterpret_cast<uint8_t*>(file.data()), file.size());
  }
  FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return 0;
  const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
  // Buffered bytes may reach the disk only on closing, so a failed close counts as a failed write.
  if (std::fclose(out) != 0 || !written) return 0;
  if (flags & 2) orvSetVideoSP_Threads(stream, 2);

  uint32_t sum = 0;
  if (orvReadVideoIndexTable(stream, path.c_str()) == 0) {
    StreamInfo info;
    std::memset(&info, 0, sizeof info);
    orvGetVideoStreamInfo(stream, &info);
    for (int i = 0; i < info.indexEntryCount && info.indexFirstFrames != nullptr; ++i) {
      sum += uint32_t(info.indexFirstFrames[i]);
    }
    int last = 0, count = 0;
    orvGetLastFrameNumber(stream, &last);
    // With flags 0x35 and a last frame of 9 the first three targets are 3, 9 and 4; a frame count
    // of 0 makes the fourth -1.
    const int targets[4] = {flags >> 4, last, last / 2, info.frameCount - 1};
    for (int target : targets) {
      VideoFrame* frame = nullptr;
      orvSetVideoFrameNumber(stream, target);
      if (orvGetNextVideoFrame(stream, &frame) == 0) sum += TouchFrame(frame);
    }
    orvSetTimeVideoPosition(stream, double(flags >> 3));
    // Six bits over 64 keep the rate between 0 and 63/64.
    orvSetRateVideoPosition(stream, (flags >> 2) / 64.0);
    VideoFrame* frame = nullptr;
    if (orvPrevVideoFrame(stream) == 0 && orvGetVideoFrame(stream, &frame) == 0) sum += TouchFrame(frame);
    orvCountVideoFrames(stream, &count);
    const std::string copy = directory + "/out.vidx";
    orvWriteVideoIndexTable(stream, copy.c_str());
    unlink(copy.c_str());
    sum += uint32_t(last + count);
  }
  unlink(path.c_str());
  volatile uint32_t sink = sum;
  (void)sink;
  return 0;
}

}  // namespace orvfuzz
