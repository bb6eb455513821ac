// Writing and reading the index file, item by item in little-endian order.
#include "engine/index_file.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/source_adapter.h"
#include "engine/video_stream.h"
#include "platform/allocation.h"

namespace orv {

namespace {

// Widest plausible coded size: 12 bits of the sequence header plus 2 of the
// extension.
constexpr int32_t kMaxCodedSize = 16383;
// 1 / the shortest frame period any frame_rate_code with extension can give
// is 240; anything far beyond is no frame rate.
constexpr float kMaxFrameRate = 1000.0f;

// --- Items -------------------------------------------------------------------------

void PutU32(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(value >> (8 * i)));
}
void PutI32(std::vector<uint8_t>& out, int32_t value) { PutU32(out, uint32_t(value)); }
void PutF32(std::vector<uint8_t>& out, float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  PutU32(out, bits);
}
void PutF64(std::vector<uint8_t>& out, double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  PutU32(out, uint32_t(bits));
  PutU32(out, uint32_t(bits >> 32));
}
void PutPosition(std::vector<uint8_t>& out, const StreamPosition& position) {
  for (uint32_t word : position.words) PutU32(out, word);
}

// Reads items from a byte range whose length was checked up front.
struct ItemReader {
  const uint8_t* at;
  uint32_t U32() {
    const uint32_t value = uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
    at += 4;
    return value;
  }
  int32_t I32() { return int32_t(U32()); }
  float F32() {
    const uint32_t bits = U32();
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
  double F64() {
    const uint64_t low = U32();
    const uint64_t bits = low | uint64_t(U32()) << 32;
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
  StreamPosition Position() {
    StreamPosition position;
    for (uint32_t& word : position.words) word = U32();
    return position;
  }
};

// The source's identity answers. 0 or the source's code.
int QueryIdentity(VideoStream* stream, IndexFileIdentity* identity) {
  *identity = IndexFileIdentity{};
  int result = CallSourceGetProperty(stream->source, stream->decoderId, PropStreamSize, identity->size);
  if (result != 0) return result;
  result = CallSourceGetProperty(stream->source, stream->decoderId, PropSourceStamp, identity->stamp);
  return result;
}

bool InRange(int64_t value, int64_t low, int64_t high) { return value >= low && value <= high; }

// The whole file, or false when it cannot be read. The length is known
// before any buffer is made, and the caller refuses lengths no index file
// can have before reading.
bool FileLength(std::FILE* file, long* length) {
  if (std::fseek(file, 0, SEEK_END) != 0) return false;
  *length = std::ftell(file);
  if (*length < 0 || std::fseek(file, 0, SEEK_SET) != 0) return false;
  return true;
}

}  // namespace

std::vector<uint8_t> EncodeIndexFile(const IndexTable& table, const IndexFileIdentity& identity) {
  const int32_t n = table.entryCount > 0 && table.firstFrame != nullptr ? table.entryCount : 0;
  std::vector<uint8_t> out;
  out.reserve(kIndexFileHeaderBytes + kIndexFileEntryBytes * size_t(n));
  out.insert(out.end(), kIndexFileMagic, kIndexFileMagic + sizeof kIndexFileMagic);
  PutU32(out, identity.stamp[0]);
  PutU32(out, identity.stamp[1]);
  PutU32(out, identity.size[0]);
  PutU32(out, identity.size[1]);
  PutI32(out, table.frameCount);
  PutI32(out, n);
  PutI32(out, table.streamType);
  PutI32(out, table.width);
  PutI32(out, table.height);
  PutI32(out, table.chromaFormat);
  PutF32(out, table.frameRate);
  PutF32(out, table.duration);
  PutI32(out, table.bitRate);
  PutI32(out, table.maxEntrySpacing);
  for (int32_t i = 0; i < n; ++i) PutPosition(out, table.seqHeaderPos[i]);
  for (int32_t i = 0; i < n; ++i) PutPosition(out, table.quantMatrixPos[i]);
  for (int32_t i = 0; i < n; ++i) PutPosition(out, table.picturePos[i]);
  for (int32_t i = 0; i < n; ++i) PutPosition(out, table.gopPos[i]);
  for (int32_t i = 0; i < n; ++i) PutI32(out, table.firstFrame[i]);
  for (int32_t i = 0; i < n; ++i) PutI32(out, table.decodeNumber[i]);
  for (int32_t i = 0; i < n; ++i) PutF64(out, table.time[i]);
  return out;
}

int DecodeIndexFile(const uint8_t* bytes, size_t length, const IndexFileIdentity& identity, IndexTable* out) {
  *out = IndexTable{};
  if (bytes == nullptr || length < kIndexFileHeaderBytes) return ErrIndexFileMismatch;
  // Compared as a zero-terminated string: the 16 bytes must be the magic
  // with its terminator.
  if (std::memcmp(bytes, kIndexFileMagic, sizeof kIndexFileMagic) != 0) return ErrIndexFileMismatch;
  ItemReader r{bytes + 16};
  const uint32_t stamp0 = r.U32(), stamp1 = r.U32();
  const uint32_t size0 = r.U32(), size1 = r.U32();
  if (stamp0 != identity.stamp[0] || stamp1 != identity.stamp[1] || size0 != identity.size[0] ||
      size1 != identity.size[1]) {
    return ErrIndexFileMismatch;
  }
  IndexTable summary{};
  summary.frameCount = r.I32();
  const int32_t n = r.I32();
  summary.streamType = r.I32();
  summary.width = r.I32();
  summary.height = r.I32();
  summary.chromaFormat = r.I32();
  summary.frameRate = r.F32();
  summary.duration = r.F32();
  summary.bitRate = r.I32();
  summary.maxEntrySpacing = r.I32();

  // The entry count must account for the file's length exactly, and the
  // summary must be one a scan can produce, before anything is allocated.
  if (n < 0 || (length - kIndexFileHeaderBytes) % kIndexFileEntryBytes != 0 ||
      uint64_t(n) != (length - kIndexFileHeaderBytes) / kIndexFileEntryBytes) {
    return ErrIndexFileMismatch;
  }
  if (summary.frameCount < 1 || n > summary.frameCount || !InRange(summary.streamType, 1, 2) ||
      !InRange(summary.width, 0, kMaxCodedSize) || !InRange(summary.height, 0, kMaxCodedSize) ||
      !InRange(summary.chromaFormat, 0, 3) || !std::isfinite(summary.frameRate) || !(summary.frameRate > 0.0f) ||
      summary.frameRate > kMaxFrameRate || !std::isfinite(summary.duration) ||
      !InRange(summary.maxEntrySpacing, 0, summary.frameCount)) {
    return ErrIndexFileMismatch;
  }

  IndexTable table = summary;
  if (ResizeIndexArrays(&table, 0, n > 0 ? n : 1) != 0) return ErrNoMemory;
  table.capacity = n;
  for (int32_t i = 0; i < n; ++i) table.seqHeaderPos[i] = r.Position();
  for (int32_t i = 0; i < n; ++i) table.quantMatrixPos[i] = r.Position();
  for (int32_t i = 0; i < n; ++i) table.picturePos[i] = r.Position();
  for (int32_t i = 0; i < n; ++i) table.gopPos[i] = r.Position();
  for (int32_t i = 0; i < n; ++i) table.firstFrame[i] = r.I32();
  for (int32_t i = 0; i < n; ++i) table.decodeNumber[i] = r.I32();
  for (int32_t i = 0; i < n; ++i) table.time[i] = r.F64();
  table.entryCount = n;

  // The entries are in stream order: both numbers rise strictly and stay
  // within the frame count, and every time is a number.
  bool valid = true;
  for (int32_t i = 0; i < n && valid; ++i) {
    valid = InRange(table.firstFrame[i], 1, table.frameCount) && InRange(table.decodeNumber[i], 1, table.frameCount) &&
            std::isfinite(table.time[i]) &&
            (i == 0 ||
             (table.firstFrame[i] > table.firstFrame[i - 1] && table.decodeNumber[i] > table.decodeNumber[i - 1]));
  }
  if (!valid) {
    ReleaseIndexArrays(&table);
    return ErrIndexFileMismatch;
  }
  *out = table;
  return 0;
}

int ReadIndexFile(VideoStream* stream, const char* path) {
  if (path == nullptr || path[0] == '\0') return ErrInvalidArgument;
  IndexFileIdentity identity;
  const int asked = QueryIdentity(stream, &identity);
  if (asked != 0) return asked;

  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return ErrIndexFileOpen;
  long length = 0;
  int result = ErrIndexFileMismatch;
  IndexTable read{};
  // The largest file an int32 entry count can describe; a longer one is
  // refused before a buffer is made for it.
  constexpr long kMaxLength = long(kIndexFileHeaderBytes + kIndexFileEntryBytes * size_t(INT32_MAX));
  if (FileLength(file, &length) && length >= long(kIndexFileHeaderBytes) && length <= kMaxLength) {
    // The header first: its entry count must match the length before the
    // entries are read.
    uint8_t header[kIndexFileHeaderBytes];
    if (std::fread(header, 1, sizeof header, file) == sizeof header) {
      const int32_t n = int32_t(uint32_t(header[36]) | uint32_t(header[37]) << 8 | uint32_t(header[38]) << 16 |
                                uint32_t(header[39]) << 24);
      if (n >= 0 && uint64_t(length) == kIndexFileHeaderBytes + kIndexFileEntryBytes * uint64_t(n)) {
        auto* bytes = static_cast<uint8_t*>(AllocMemory(size_t(length)));
        if (bytes == nullptr) {
          result = ErrNoMemory;
        } else {
          std::memcpy(bytes, header, sizeof header);
          const size_t rest = size_t(length) - sizeof header;
          if (std::fread(bytes + sizeof header, 1, rest, file) == rest) {
            result = DecodeIndexFile(bytes, size_t(length), identity, &read);
          }
          FreeMemory(bytes);
        }
      }
    }
  }
  std::fclose(file);

  IndexTable* table = &stream->index;
  if (result == ErrNoMemory) return result;  // the table as it was
  if (result != 0) {
    // Not this stream's index, or no index at all: the entries go.
    ReleaseIndexArrays(table);
    table->indexed = 0;
    return ErrIndexFileMismatch;
  }
  // The entries replace the table's; its Edit records described another
  // numbering and go too. prescan stays.
  ReleaseIndexArrays(table);
  ReleaseEditArrays(table);
  const int32_t prescan = table->prescan;
  *table = read;
  table->prescan = prescan;
  table->indexed = 1;
  stream->streamType = table->streamType;
  stream->horizontalSize = uint32_t(table->width);
  stream->verticalSize = uint32_t(table->height);
  stream->chromaFormat = int32_t(uint8_t(table->chromaFormat));
  return 0;
}

int WriteIndexFile(VideoStream* stream, const char* path) {
  if (path == nullptr || path[0] == '\0') return ErrInvalidArgument;
  if (stream->index.indexed != 1) return ErrNotIndexed;
  IndexFileIdentity identity;
  const int asked = QueryIdentity(stream, &identity);
  if (asked != 0) return asked;
  const std::vector<uint8_t> bytes = EncodeIndexFile(stream->index, identity);
  std::FILE* file = std::fopen(path, "wb");
  if (file == nullptr) return ErrIndexFileWrite;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // The data may reach the disk only at the close: its failure is a failed write.
  const bool closed = std::fclose(file) == 0;
  return written && closed ? 0 : ErrIndexFileWrite;
}

}  // namespace orv
