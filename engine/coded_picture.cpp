// Coded-picture access: stepping and jumping by coded picture, raw sequence
// headers, rounding a picture range to index entries.
#include "engine/coded_picture.h"

#include <algorithm>
#include <cstring>

#include "engine/chunk_buffer.h"
#include "engine/headers/headers.h"
#include "engine/index_table.h"
#include "engine/navigation.h"
#include "engine/source_adapter.h"
#include "engine/start_code.h"
#include "frame/aligned_alloc.h"
#include "frame/frame_buffer.h"
#include "frame/video_frame.h"
#include "interface/entry_points.h"
#include "platform/recovery.h"

namespace orv {

namespace {

constexpr size_t kContainerInitialBytes = size_t{1} << 18;

// Thrown by the walks when the source reports the end of its data.
struct DataEnded {};

// The bytes of one call, appended to the stream's container.
struct BinCopy {
  VideoStream* stream;
  BitReader* reader;
  size_t count;
  bool failed;  // the container could not take the bytes
};

size_t ContainerCapacity(const VideoFrame* frame) {
  return frame != nullptr && frame->luma.data != nullptr ? AlignedBlockSize(frame->luma.data) : 0;
}

// Room for `needed` bytes, keeping the `keep` bytes already there.
bool ReserveContainer(VideoStream* stream, size_t needed, size_t keep) {
  VideoFrame* frame = stream->binFrame;
  if (frame == nullptr) {
    frame = static_cast<VideoFrame*>(AllocAligned(sizeof(VideoFrame), 32));
    if (frame == nullptr) return false;
    std::memset(static_cast<void*>(frame), 0, sizeof *frame);
    stream->binFrame = frame;
  }
  const size_t capacity = ContainerCapacity(frame);
  if (needed <= capacity) return true;
  if (needed > size_t(kCodedPictureMaxBytes)) return false;
  size_t grown = std::max(capacity * 2, kContainerInitialBytes);
  while (grown < needed) grown *= 2;
  grown = std::min(grown, size_t(kCodedPictureMaxBytes));
  auto* data = static_cast<uint8_t*>(AllocAligned(grown, 32));
  if (data == nullptr) return false;
  if (keep > 0) std::memcpy(data, frame->luma.data, keep);
  FreeAligned(frame->luma.data);
  frame->luma.data = data;
  return true;
}

bool Append(BinCopy& copy, const uint8_t* bytes, size_t length) {
  if (copy.failed) return false;
  if (length == 0) return true;
  if (!ReserveContainer(copy.stream, copy.count + length, copy.count)) {
    copy.failed = true;
    return false;
  }
  std::memcpy(copy.stream->binFrame->luma.data + copy.count, bytes, length);
  copy.count += length;
  return true;
}

// Chunk bytes [begin, end); the reader then stands at `end`. The offsets
// were checked at the refill; the range is checked again here all the same.
bool AppendChunkRange(BinCopy& copy, uint64_t begin, uint64_t end) {
  BitReader* reader = copy.reader;
  end = std::min<uint64_t>(end, reader->dataBytes);
  if (begin >= end) return !copy.failed;
  if (!Append(copy, reader->data + begin, size_t(end - begin))) return false;
  SetByteOffset(reader, end);
  return true;
}

// The unit whose start code was handed out last: from its start code up to
// the next listed one, or to the end of the chunk's bytes for the last.
bool AppendCurrentUnit(BinCopy& copy) {
  const ChunkBuffer* chunk = copy.reader->chunk;
  const int32_t k = chunk->cursor - 1;
  if (k < 0 || k >= chunk->count) return !copy.failed;
  const uint64_t end = k + 1 < chunk->count ? chunk->offsets[k + 1] : copy.reader->dataBytes;
  return AppendChunkRange(copy, chunk->offsets[k], end);
}

bool EndsPicture(uint32_t code) {
  return code == uint32_t(kPictureStartCode) || code == uint32_t(kGroupStartCode) ||
         code == uint32_t(kSequenceHeaderCode) || code == uint32_t(kSequenceEndCode);
}

// From byte `begin` up to the first picture start code, GOP header, sequence
// header or sequence end code listed at or after entry `from` (to the end of
// the chunk's bytes when there is none: the last picture of a stream without
// a sequence end code keeps its last slice). The cursor is left on that code,
// which the next walk takes. The bytes appended, or -1.
int64_t AppendPictureBytes(BinCopy& copy, uint64_t begin, int32_t from) {
  ChunkBuffer* chunk = copy.reader->chunk;
  int32_t stop = chunk->count;
  for (int32_t k = std::max(from, 0); k < chunk->count; ++k) {
    if (EndsPicture(chunk->codes[k])) {
      stop = k;
      break;
    }
  }
  const uint64_t end = stop < chunk->count ? chunk->offsets[stop] : copy.reader->dataBytes;
  const size_t before = copy.count;
  if (!AppendChunkRange(copy, begin, end)) return -1;
  chunk->cursor = stop;
  return int64_t(copy.count - before);
}

bool EndsSkip(int code) {
  return code == kPictureStartCode || code == kSequenceHeaderCode || code == kGroupStartCode ||
         code == kSequenceEndCode;
}

// The source's data ended. A second time in a row the stream has ended.
int EndOfData(VideoStream* stream) {
  if (stream->dataEndedOnce) {
    stream->dataEndedOnce = 0;
    stream->state = StreamStateEnded;
    return ErrNoFrame;
  }
  stream->dataEndedOnce = 1;
  return ErrEndOfData;
}

// The container as the host sees it: the bytes as a one-row luma plane.
void PublishContainer(VideoStream* stream, size_t count) {
  if (!ReserveContainer(stream, 0, 0)) return;
  VideoFrame* frame = stream->binFrame;
  frame->luma.width = int32_t(count);
  frame->luma.height = count > 0 ? 1 : 0;
  frame->luma.stride = int32_t(count);
  frame->luma.size = int32_t(count);
  frame->chroma = VideoPlane{0, 0, 0, 0, nullptr};
  frame->chromaFormat = 0;
  frame->reduceCoefficient = 1;
  frame->pictureCodingType = 0;
  frame->displayNumber = 0;
  frame->decodeNumber = 0;
  frame->state = 1;  // handed out: orvGetVideoFrameBin answers it
  frame->userDataLength = 0;
  frame->userDataKind = 0;
  frame->outputSlot = 0;
  frame->outputBuffer = nullptr;
  stream->outputFrame = frame;
}

enum class Step { kGoOn, kComplete, kEnded };

// One start code of the walk.
Step TakeCode(BinCopy& copy, int code) {
  VideoStream* s = copy.stream;
  BitReader* reader = copy.reader;
  switch (code) {
    case kPictureStartCode: {
      static constexpr uint8_t kPictureCode[4] = {0x00, 0x00, 0x01, 0x00};
      Append(copy, kPictureCode, sizeof kPictureCode);
      // The picture's chunk begins right after its start code.
      if (RefillBitReaderBin(reader) == ErrEndOfData) throw DataEnded{};
      SetFramePeriod(s);
      const int64_t appended = AppendPictureBytes(copy, 0, 1);
      return appended > 0 ? Step::kComplete : Step::kGoOn;
    }
    case kUserDataStartCode:
    case kGroupStartCode:
      AppendCurrentUnit(copy);
      return Step::kGoOn;
    case kSequenceHeaderCode:
      AppendCurrentUnit(copy);
      s->sequenceScalableExtension.scalableExtensionPresent = 0;
      s->secondField = 0;
      s->skipSecondField = 0;
      s->binSequenceSeen = 1;
      return Step::kGoOn;
    case kExtensionStartCode:
      AppendCurrentUnit(copy);
      if (s->repeatField != 0) {
        s->currentTime += double(s->repeatField) * s->framePeriod * 0.5;
        s->repeatField = 0;
      }
      return Step::kGoOn;
    case kSequenceEndCode:
      s->state = StreamStateEnded;
      return Step::kEnded;
    default:
      break;
  }
  if (IsSliceStartCode(code)) {
    // A chunk that began inside a picture: the rest of the picture, from
    // this slice on.
    const ChunkBuffer* chunk = reader->chunk;
    const int32_t k = chunk->cursor - 1;
    if (k >= 0 && k < chunk->count && AppendPictureBytes(copy, chunk->offsets[k], k + 1) > 0) return Step::kComplete;
  }
  return Step::kGoOn;
}

int TakeNext(BitReader* reader) {
  const int code = NextStartCodeBin(reader);
  if (code == ErrEndOfData) throw DataEnded{};
  return code;
}

int WalkToPicture(BinCopy& copy) {
  VideoStream* s = copy.stream;
  if (s->state == StreamStateEnded) return ErrNoFrame;
  int code;
  if (s->sequenceHeaderCount == 0 && s->binSequenceSeen == 0) {
    // Nothing of the stream known yet: from its first sequence header on.
    do code = TakeNext(copy.reader);
    while (code != kSequenceHeaderCode);
  } else {
    do code = TakeNext(copy.reader);
    while (!EndsSkip(code));
  }
  s->dataEndedOnce = 0;
  for (;;) {
    const Step step = TakeCode(copy, code);
    if (copy.failed) return ErrNoMemory;
    if (step == Step::kComplete) return 0;
    if (step == Step::kEnded || s->state == StreamStateEnded) return ErrNoFrame;
    code = TakeNext(copy.reader);
  }
}

}  // namespace

int GetNextFrameBin(VideoStream* stream, VideoFrame** frame) {
  if (frame != nullptr) *frame = nullptr;
  BinCopy copy{stream, stream->reader, 0, false};
  int result = 0;
  try {
    result = WalkToPicture(copy);
  } catch (const DataEnded&) {
    result = EndOfData(stream);
  } catch (const StreamJump&) {
    stream->state = StreamStateEnded;  // a refill that cannot be completed
    result = ErrNoFrame;
  }
  if (result == 0) {
    PublishContainer(stream, copy.count);
    if (frame != nullptr) *frame = stream->outputFrame;
  }
  return result;
}

int GetNextVideoFrameBin(VideoStream* stream, VideoFrame** frame) {
  if (frame == nullptr) return ErrInvalidArgument;
  *frame = nullptr;
  if (stream->fetchFrameBin == nullptr) return ErrNotSupported;
  const int result = RunMarkedBusy(stream, [&] { return stream->fetchFrameBin(stream, nullptr); });
  if (result == 0) *frame = stream->outputFrame;
  return result;
}

int SetFrameNumberBin(VideoStream* stream, int frameNumber) {
  const IndexTable& table = stream->index;
  if (frameNumber > table.binFrameCount) return ErrNotIndexed;
  if (frameNumber < 1) return ErrFrameOutOfRange;
  // The I picture at or after the target.
  int32_t entry = -1;
  if (table.decodeNumber != nullptr) {
    for (int32_t i = 0; i < table.entryCount && i < table.capacity; ++i) {
      if (table.decodeNumber[i] >= frameNumber) {
        entry = i;
        break;
      }
    }
  }

  return RunMarkedBusy(stream, [&]() -> int {
    // Nothing is decoded before the copy: no first headers are needed.
    BeginRepositioning(stream, nullptr, true);
    // No I picture at or after the target (a number after the last one, or
    // beyond the entries a partial table holds so far): the source is not
    // moved and the copy goes on from where the stream stands. Nothing is
    // decoded on this road, so this needs no restart point.
    if (entry >= 0) {
      if (RestartAtIndexEntry(stream, entry) < 0) return ErrSeekRead;
      // The bytes begin at the entry's GOP header; for the first entry at the
      // first sequence header. Without GOP headers the chunk already begins
      // at the picture start code.
      const StreamPosition& from = entry == 0 ? table.seqHeaderPos[0] : table.gopPos[entry];
      // (The first sequence header may well sit at the all-zero position of
      // the stream's first byte.)
      if ((entry == 0 || !PositionIsZero(from)) && SeekSourceAbsolute(stream, &from) != 0) return ErrSeekRead;
    }
    return GetNextFrameBin(stream, nullptr);
  });
}

int GetSequenceHeader(VideoStream* stream, VideoFrame** frame) {
  if (frame == nullptr) return ErrInvalidArgument;
  *frame = nullptr;
  if (!ReserveContainer(stream, 0, 0)) return ErrNoMemory;
  MarkStreamBusy(stream);
  BitReader* reader = stream->reader;
  BinCopy copy{stream, reader, 0, false};
  try {
    for (;;) {
      int code = TakeNext(reader);
      if (code == kSequenceEndCode) break;
      if (code != kSequenceHeaderCode) continue;
      AppendCurrentUnit(copy);
      stream->secondField = 0;
      stream->skipSecondField = 0;
      stream->sequenceScalableExtension.scalableExtensionPresent = 0;
      do {
        code = TakeNext(reader);
        if (code == kExtensionStartCode) AppendCurrentUnit(copy);
      } while (code == kExtensionStartCode);
      if (code == kSequenceEndCode) continue;  // search on, the bytes so far in front
      // The next Bin step goes on after this header instead of searching
      // for another one.
      stream->binSequenceSeen = 1;
      // The code that ended the copy is the next walk's to take.
      if (reader->chunk->cursor > 0) --reader->chunk->cursor;
      break;
    }
  } catch (const DataEnded&) {
    // The stream ends first: what was collected (nothing, usually) is the answer.
  } catch (const StreamJump&) {
  }
  MarkStreamIdle(stream);
  if (copy.failed) return ErrNoMemory;
  PublishContainer(stream, copy.count);
  *frame = stream->outputFrame;
  return 0;
}

int RoundFrameRangeToIndexEntries(VideoStream* stream, int* start, int* end) {
  if (start == nullptr || end == nullptr) return ErrInvalidArgument;
  const IndexTable& table = stream->index;
  const int32_t entries = table.decodeNumber != nullptr ? std::min(table.entryCount, table.capacity) : 0;
  if (entries <= 0) return ErrNotIndexed;
  auto lastAtOrBefore = [&](int value) {
    int32_t found = 0;
    for (int32_t i = 0; i < entries && table.decodeNumber[i] <= value; ++i) found = i;
    return found;
  };
  const int32_t i = lastAtOrBefore(*start);
  if (i + 1 >= entries) return ErrFrameOutOfRange;
  const int32_t j = lastAtOrBefore(*end);
  *start = table.decodeNumber[i + 1];
  *end = table.decodeNumber[j];
  return 0;
}

int SwapBufferWords(VideoStream*) { return 0; }

void FreeCodedPictureState(VideoStream* stream) {
  FreeVideoFrame(stream->binFrame);
  stream->binFrame = nullptr;
}

}  // namespace orv
