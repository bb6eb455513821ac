// Work mode 2: the frame list.
#include "engine/frame_list.h"

#include "engine/decode_loop.h"
#include "engine/index_table.h"
#include "engine/navigation.h"
#include "interface/entry_points.h"

namespace orv {
namespace {

int KeyFrameStep(VideoStream* stream, int32_t target) {
  FrameListState& list = stream->frameListState;
  int32_t keyFrame = 0;
  int32_t entry = -1;
  int result = 0;
  if (StreamIsIndexed(stream)) {
    const IndexTable& table = stream->index;
    if (table.entryCount < 1) return ErrNoFrame;  // a stream without I pictures
    entry = FindIndexEntry(&table, target);
    if (entry < 0) entry = 0;  // the target precedes every I picture: the first one stands for it
    keyFrame = table.firstFrame[entry];
    ClearWorkingPictures(stream);
    result = RestartAtIndexEntry(stream, entry) < 0 ? ErrSeekRead : DecodeJumpTarget(stream, keyFrame);
  } else {
    // I pictures only, from here on.
    stream->frameTypesToProcess = 1;
    result = GetNextFrame(stream, nullptr);
    if (result == 0 && stream->outputFrame != nullptr) keyFrame = stream->outputFrame->displayNumber;
  }
  if (result != 0) return result;
  list.lastListFrame = keyFrame;
  // Every list entry the delivered I picture stands for is passed: those
  // displayed up to it and, with an index, those whose restart entry is the
  // same (they would deliver the same picture again and the list would
  // never move on).
  while (list.listPosition < list.frameListCount) {
    const int32_t next = list.frameList[list.listPosition];
    const bool covered = next <= keyFrame || (entry >= 0 && FindIndexEntry(&stream->index, next) <= entry);
    if (!covered) break;
    ++list.listPosition;
  }
  return 0;
}

int AllFramesStep(VideoStream* stream, int32_t target) {
  FrameListState& list = stream->frameListState;
  int result = 0;
  if (StreamIsIndexed(stream)) {
    const int32_t entry = FindIndexEntry(&stream->index, target);
    const VideoFrame* output = stream->outputFrame;
    // Decoding on from where the stream stands is right as long as the
    // frame handed out last lies before the target; only a fresh stream
    // stands at its start without one.
    const bool ahead = output != nullptr ? target > output->displayNumber
                                         : stream->pictureCount == 0 && stream->sequenceHeaderCount == 0;
    if (entry == list.lastListEntry && ahead) {
      result = DecodeJumpTarget(stream, target);
    } else {
      // Entry -1: the target lies before the first entry's I picture and is
      // decoded from the stream start. The frame buffer, which the forward
      // step may be filling through this hook, is left alone.
      list.lastListEntry = entry;
      if (entry >= 0) {
        ClearWorkingPictures(stream);
        result = RestartAtIndexEntry(stream, entry) < 0 ? ErrSeekRead : DecodeJumpTarget(stream, target);
      } else {
        result = SeekToFrameIndexed(stream, target);
      }
    }
  } else {
    result = DecodeJumpTarget(stream, target);
  }
  ++list.listPosition;
  return result;
}

}  // namespace

int GetNextFrameFromList(VideoStream* stream, VideoFrame** frame) {
  if (frame != nullptr) *frame = nullptr;
  FrameListState& list = stream->frameListState;
  if (list.listPosition < 0) list.listPosition = 0;
  if (list.frameList == nullptr || list.listPosition >= list.frameListCount) return ErrFrameListEnd;
  const int32_t target = list.frameList[list.listPosition];
  const int result = list.keyFramesOnly ? KeyFrameStep(stream, target) : AllFramesStep(stream, target);
  if (result == 0 && frame != nullptr) *frame = stream->outputFrame;
  return result;
}

}  // namespace orv
