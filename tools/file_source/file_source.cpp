#include "file_source/file_source.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>

#include "file_source/chunk_plan.h"
#include "file_source/container_sniff.h"
#include "file_source/content_stamp.h"
#include "file_source/start_code_scan.h"
#include "file_source/stream_survey.h"

namespace orv_tools {

namespace {

constexpr uint64_t kMaxStreamSize = std::numeric_limits<uint32_t>::max();
constexpr uint32_t kShellMagic = 0x46535243;  // "FSRC"
constexpr int32_t kVideoStreamId = VideoStreamIdFirst;

// The stream bytes: a read-only mapping of the file, or an owned vector.
class StreamBytes {
 public:
  StreamBytes() = default;
  StreamBytes(const StreamBytes&) = delete;
  StreamBytes& operator=(const StreamBytes&) = delete;
  ~StreamBytes() {
    if (mapped_ != nullptr) munmap(mapped_, size_);
  }

  void Own(std::vector<uint8_t> bytes) {
    owned_ = std::move(bytes);
    data_ = owned_.data();
    size_ = owned_.size();
  }
  bool Map(int fd, size_t size) {
    void* p = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (p == MAP_FAILED) return false;
    madvise(p, size, MADV_SEQUENTIAL);
    mapped_ = p;
    data_ = static_cast<const uint8_t*>(p);
    size_ = size;
    return true;
  }
  const uint8_t* data() const { return data_; }
  uint64_t size() const { return size_; }

 private:
  std::vector<uint8_t> owned_;
  void* mapped_ = nullptr;
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

struct FileSource;

// The table the library holds. It is the first member of a standard-layout
// record, so the table's address converts back to the record and from
// there to the source's state.
struct SourceShell {
  StreamSource table;
  uint32_t magic;
  FileSource* self;
};
static_assert(std::is_standard_layout_v<SourceShell>);

struct FileSource {
  SourceShell shell{};
  StreamBytes bytes;
  StartCodeMap map;
  StreamSurvey survey;
  Container container = Container::kElementary;
  uint64_t firstSequenceHeader = 0;
  uint64_t sequenceEnd = 0;

  // Reading: byte 0 of the current chunk is stream byte chunkStart; the next
  // read begins at nextRead. A chunk part-way through the buffer-growth
  // exchange is kept in `plan` while `pending` is set.
  uint64_t chunkStart = 0;
  uint64_t nextRead = 0;
  bool pending = false;
  ChunkPlan plan;
  uint64_t droppedEntries = 0;

  // Connection and properties.
  bool connected = false;
  int decoderId = 0;
  int32_t videoStreamId = kVideoStreamId;
  bool videoBitRateSet = false;
  int32_t videoBitRate = 0;
  bool stampKnown = false;
  uint64_t stamp = 0;
};

int Read(StreamSource* table, int decoderId, ChunkBuffer* chunk, int* bytes);

// The source behind a table. Only tables made here pass: the read slot is
// tested first, so a foreign table is not read beyond its own 15 slots.
FileSource* From(StreamSource* table) {
  if (table == nullptr || table->read != Read) return nullptr;
  SourceShell* shell = reinterpret_cast<SourceShell*>(table);
  return shell->magic == kShellMagic ? shell->self : nullptr;
}

// Every call after connect brings the decoder id that connect wrote.
bool IdMatches(const FileSource* s, int decoderId) { return decoderId == s->decoderId; }

uint64_t StreamByteOf(const FileSource* s, int byteOffset) {
  const uint64_t p = s->chunkStart + static_cast<uint64_t>(byteOffset);
  return p < s->bytes.size() ? p : s->bytes.size();  // the end padding maps to the end
}

void PutWords64(uint64_t value, void* out) {
  const uint32_t words[2] = {static_cast<uint32_t>(value >> 32), static_cast<uint32_t>(value)};
  std::memcpy(out, words, sizeof words);
}

// Moves the read position; any chunk part-way through the growth exchange
// is dropped.
void PositionAt(FileSource* s, uint64_t streamByte) {
  s->pending = false;
  s->chunkStart = streamByte;
  s->nextRead = streamByte;
}

// ---- the callbacks ----------------------------------------------------

int Read(StreamSource* table, int decoderId, ChunkBuffer* chunk, int* bytes) {
  FileSource* s = From(table);
  if (s == nullptr || chunk == nullptr || bytes == nullptr) return ErrInvalidArgument;
  *bytes = 0;
  if (!s->connected || !IdMatches(s, decoderId)) return ErrInvalidArgument;

  if (chunk->filled > 0 && !s->pending) return ErrInvalidArgument;  // nothing to append to
  if (!s->pending) {
    if (s->nextRead >= s->bytes.size()) {
      chunk->count = 0;
      chunk->firstSlice = 0;
      chunk->lastSlice = -1;
      chunk->sliceCount = 0;
      *bytes = -1;  // end of the data
      return 0;
    }
    s->plan = PlanChunk(s->map, s->bytes.size(), s->nextRead);
    s->pending = true;
    s->chunkStart = s->plan.begin;
  }
  // With filled 0 a pending chunk starts over from its first byte (the
  // library offers a larger buffer after an answer that delivered nothing).
  const int result = FillChunk(s->bytes.data(), s->map, s->plan, -1.0, chunk, bytes);
  if (result == 0) {
    s->pending = false;
    s->nextRead = s->plan.end;
    s->droppedEntries += s->plan.droppedEntries;
  }
  return result;
}

int GetInfo(StreamSource* table, StreamSourceInfo* info) {
  FileSource* s = From(table);
  if (s == nullptr || info == nullptr) return ErrInvalidArgument;
  // Kind 2: the library's frame-count estimate uses PropStreamBitRate, which
  // this source measures; kind 1 (the sequence header's rate) otherwise.
  const bool measured = s->survey.frameRate > 0 && s->survey.frameCount > 0;
  info->sourceKind = measured ? 2 : 1;
  info->word1 = 0;
  info->videoStreamCount = 1;
  info->word3 = 0;
  info->entryCount = 0;
  if (info->entryCapacity > 0 && info->entries != nullptr) {
    info->entries[0].streamId = kVideoStreamId;
    info->entries[0].reserved = 0;
    info->entries[0].streamType = 1;
    info->entryCount = 1;
  }
  return 0;
}

int GetPosition(StreamSource* table, int decoderId, int byteOffset, StreamPosition* position) {
  FileSource* s = From(table);
  if (s == nullptr || position == nullptr || byteOffset < 0 || !IdMatches(s, decoderId)) return ErrInvalidArgument;
  const uint64_t p = StreamByteOf(s, byteOffset);
  const uint64_t start = s->chunkStart < p ? s->chunkStart : p;
  position->words[0] = 0;
  position->words[1] = static_cast<uint32_t>(start);
  position->words[2] = static_cast<uint32_t>(p - start);
  return 0;
}

int SeekPosition(StreamSource* table, int decoderId, const StreamPosition* position) {
  FileSource* s = From(table);
  if (s == nullptr || position == nullptr || !s->connected || !IdMatches(s, decoderId)) return ErrInvalidArgument;
  const uint64_t target = static_cast<uint32_t>(position->words[1] + position->words[2]);
  if (target > s->bytes.size()) return ErrOutOfRange;
  PositionAt(s, target);
  return 0;
}

int GetRelativePosition(StreamSource* table, int decoderId, int byteOffset, double* rate) {
  FileSource* s = From(table);
  if (s == nullptr || rate == nullptr || byteOffset < 0 || !IdMatches(s, decoderId)) return ErrInvalidArgument;
  const uint64_t size = s->bytes.size();
  *rate = size == 0 ? 0.0 : static_cast<double>(StreamByteOf(s, byteOffset)) / static_cast<double>(size);
  return 0;
}

int SeekRelative(StreamSource* table, int decoderId, const double* rate) {
  FileSource* s = From(table);
  if (s == nullptr || rate == nullptr || !s->connected || !IdMatches(s, decoderId)) return ErrInvalidArgument;
  const double r = *rate;
  if (!(r >= 0.0 && r <= 1.0)) return ErrOutOfRange;  // also NaN
  const uint64_t size = s->bytes.size();
  if (r == 0.0) {
    PositionAt(s, 0);
    return 0;
  }
  const uint64_t target = static_cast<uint64_t>(r * static_cast<double>(size));
  uint64_t to = size;
  for (const EntryPoint& e : s->survey.entryPoints) {
    if (e.offset >= target) {
      to = e.offset;
      break;
    }
  }
  if (s->survey.entryPoints.empty()) {
    // No I picture found: fall back to the next header a decoder can start from.
    for (size_t i = s->map.FirstAtOrAfter(target); i < s->map.size(); ++i) {
      const uint8_t c = s->map.codes[i];
      if (c == CodeSequenceHeader || c == CodeGroupOfPictures || c == CodePicture) {
        to = s->map.offsets[i];
        break;
      }
    }
  }
  PositionAt(s, to);
  return 0;
}

int SeekTime(StreamSource* table, int decoderId, const double* seconds) {
  FileSource* s = From(table);
  if (s == nullptr || seconds == nullptr || !s->connected || !IdMatches(s, decoderId)) return ErrInvalidArgument;
  const double t = *seconds;
  if (!(t >= 0.0) || std::isinf(t)) return ErrOutOfRange;
  if (s->survey.frameRate <= 0.0) return ErrNotSupported;  // no frame rate to turn time into frames
  // A small tolerance so that a time computed as frame / rate lands on that frame.
  const double frame = std::floor(t * s->survey.frameRate + 1e-6);
  if (frame >= static_cast<double>(s->survey.frameCount)) {
    PositionAt(s, s->bytes.size());
    return 0;
  }
  uint64_t to = 0;
  for (const EntryPoint& e : s->survey.entryPoints) {
    if (static_cast<double>(e.framesBefore) > frame) break;
    to = e.offset;
  }
  PositionAt(s, to);
  return 0;
}

int GetProperty(StreamSource* table, int decoderId, int property, void* value) {
  FileSource* s = From(table);
  if (s == nullptr || value == nullptr || !IdMatches(s, decoderId)) return ErrInvalidArgument;
  int32_t v = 0;
  switch (property) {
    case PropSourceStamp:
      if (!s->stampKnown) {
        s->stamp = ContentStamp(s->bytes.data(), s->bytes.size());
        s->stampKnown = true;
      }
      PutWords64(s->stamp, value);
      return 0;
    case PropStreamSize:
      PutWords64(s->bytes.size(), value);
      return 0;
    case PropExternalBuffer:
      v = 0;  // the library supplies the chunk buffer
      break;
    case PropVideoStreamId:
      v = s->videoStreamId;
      break;
    case PropStreamBitRate: {
      const StreamSurvey& sv = s->survey;
      if (sv.frameRate > 0 && sv.frameCount > 0) {
        const double rate = static_cast<double>(s->bytes.size()) * 8.0 * sv.frameRate / sv.frameCount;
        v = rate >= 2147483647.0 ? 2147483647 : static_cast<int32_t>(rate);
        if (v == 0) v = 1;  // a tiny stream still has a rate
      } else if (sv.headerBitRate > 0) {
        v = sv.headerBitRate > 2147483647u ? 2147483647 : static_cast<int32_t>(sv.headerBitRate);
      } else {
        return ErrNotSupported;
      }
      break;
    }
    case PropVideoBitRate:
      if (s->videoBitRateSet) {
        v = s->videoBitRate;
      } else if (s->survey.headerBitRate > 0) {
        v = s->survey.headerBitRate > 2147483647u ? 2147483647 : static_cast<int32_t>(s->survey.headerBitRate);
      } else {
        return ErrNotSupported;
      }
      break;
    default:
      return ErrNotSupported;
  }
  std::memcpy(value, &v, sizeof v);
  return 0;
}

int SetProperty(StreamSource* table, int decoderId, int property, const void* value) {
  FileSource* s = From(table);
  if (s == nullptr || value == nullptr || !IdMatches(s, decoderId)) return ErrInvalidArgument;
  int32_t v;
  std::memcpy(&v, value, sizeof v);
  switch (property) {
    case PropVideoStreamId:
      // An elementary stream holds exactly one video stream.
      if (v != kVideoStreamId) return ErrOutOfRange;
      s->videoStreamId = v;
      return 0;
    case PropVideoBitRate:
      s->videoBitRate = v;
      s->videoBitRateSet = true;
      return 0;
    default:
      return ErrNotSupported;
  }
}

int Connect(StreamSource* table, int* decoderId, int mode) {
  FileSource* s = From(table);
  if (s == nullptr || decoderId == nullptr) return ErrInvalidArgument;
  if (mode == SourceConnect) {
    if (s->connected) return ErrBusy;  // one stream per source: they would share one read position
    // A new id per connection, so calls made with a stale id are refused.
    s->decoderId = s->decoderId >= 0x7FFF ? 1 : s->decoderId + 1;
    *decoderId = s->decoderId;
    s->connected = true;
    return 0;
  }
  if (mode == SourceDisconnect) {
    if (!s->connected || *decoderId != s->decoderId) return ErrInvalidArgument;
    s->connected = false;
    s->pending = false;
    return 0;
  }
  return ErrInvalidArgument;
}

// Builds the source over bytes already in place.
int Finish(std::unique_ptr<FileSource> s, StreamSource** out) {
  if (s->bytes.size() > kMaxStreamSize) return ErrSourceUnsupported;
  s->map = FindStartCodes(s->bytes.data(), s->bytes.size());
  s->survey = SurveyStream(s->bytes.data(), s->bytes.size(), s->map);
  s->container = SniffContainer(s->bytes.data(), s->bytes.size(), s->map);
  s->firstSequenceHeader = s->sequenceEnd = s->bytes.size();
  for (size_t i = 0; i < s->map.size(); ++i) {
    if (s->firstSequenceHeader == s->bytes.size()) {
      if (s->map.codes[i] == CodeSequenceHeader) s->firstSequenceHeader = s->map.offsets[i];
    } else if (s->map.codes[i] == CodeSequenceEnd) {
      s->sequenceEnd = s->map.offsets[i];
      break;
    }
  }

  StreamSource& t = s->shell.table;
  t.read = Read;
  t.getInfo = GetInfo;
  t.getPosition = GetPosition;
  t.seekPosition = SeekPosition;
  t.getRelativePosition = GetRelativePosition;
  t.seekRelative = SeekRelative;
  t.seekTime = SeekTime;
  t.getProperty = GetProperty;
  t.setProperty = SetProperty;
  t.connect = Connect;
  s->shell.magic = kShellMagic;
  s->shell.self = s.get();
  *out = &s.release()->shell.table;
  return 0;
}

bool ReadAll(int fd, std::vector<uint8_t>& out) {
  uint8_t buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    out.insert(out.end(), buffer, buffer + n);
    if (out.size() > kMaxStreamSize) return true;  // refused by Finish
  }
}

}  // namespace

int OpenFileSource(const char* path, StreamSource** out) {
  if (out == nullptr) return ErrInvalidArgument;
  *out = nullptr;
  if (path == nullptr) return ErrInvalidArgument;
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return ErrFileOpen;
  int result = ErrFileOpen;
  try {
    auto s = std::make_unique<FileSource>();
    struct stat st;
    const bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (regular && static_cast<uint64_t>(st.st_size) > kMaxStreamSize) {
      result = ErrSourceUnsupported;
    } else if (regular && st.st_size > 0 && s->bytes.Map(fd, static_cast<size_t>(st.st_size))) {
      result = Finish(std::move(s), out);
    } else {
      // Empty, not a regular file (a pipe), or not mappable: read it.
      std::vector<uint8_t> bytes;
      if (ReadAll(fd, bytes)) {
        s->bytes.Own(std::move(bytes));
        result = Finish(std::move(s), out);
      }
    }
  } catch (const std::bad_alloc&) {
    result = ErrNoMemory;
  }
  ::close(fd);
  return result;
}

int OpenMemorySource(std::vector<uint8_t> bytes, StreamSource** out) {
  if (out == nullptr) return ErrInvalidArgument;
  *out = nullptr;
  try {
    auto s = std::make_unique<FileSource>();
    s->bytes.Own(std::move(bytes));
    return Finish(std::move(s), out);
  } catch (const std::bad_alloc&) {
    return ErrNoMemory;
  }
}

void CloseFileSource(StreamSource* source) { delete From(source); }

int GetFileSourceFacts(const StreamSource* source, FileSourceFacts* facts) {
  const FileSource* s = From(const_cast<StreamSource*>(source));
  if (s == nullptr || facts == nullptr) return ErrInvalidArgument;
  facts->size = s->bytes.size();
  facts->startCodes = s->map.size();
  facts->frames = s->survey.frameCount;
  facts->entryPoints = static_cast<uint32_t>(s->survey.entryPoints.size());
  facts->frameRate = s->survey.frameRate;
  facts->headerBitRate = s->survey.headerBitRate;
  facts->nextRead = s->nextRead;
  facts->droppedEntries = s->droppedEntries;
  facts->connected = s->connected ? 1 : 0;
  facts->decoderId = s->decoderId;
  facts->container = static_cast<int>(s->container);
  facts->firstSequenceHeader = s->firstSequenceHeader;
  facts->sequenceEnd = s->sequenceEnd;
  return 0;
}

}  // namespace orv_tools
