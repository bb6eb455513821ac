// Names and sentences for the library's return codes.
#include <cstdio>

#include "orvdec/commands.h"
#include "orvvid.h"

namespace orvdec {
namespace {

// One row of the table that turns a return code into words: the constant's name for looking it up
// in the library header, and a sentence for the person reading the message. Both are string
// literals, so the pointers handed out stay valid for the whole run.
struct ResultText {
  int code;
  const char* name;
  const char* sentence;
};

// The rows need no particular order, because Find compares them one by one. If two rows had the
// same code, the first would win. A code without a row still gets a message through the fallback
// texts below.
constexpr ResultText kResults[] = {
    {0, "OrvSuccess", "the call did what was asked"},
    {ErrSeekRead, "ErrSeekRead", "the positioning request cannot be carried out"},
    {ErrNoMemory, "ErrNoMemory", "out of memory"},
    {ErrThreadsWrongType, "ErrThreadsWrongType", "thread count of a stream of the wrong kind"},
    {ErrInvalidArgument, "ErrInvalidArgument", "an argument is missing or outside its allowed values"},
    {ErrScaleWithCallback, "ErrScaleWithCallback", "reduce coefficient 8 cannot be used with a user callback"},
    {ErrOutOfRange, "ErrOutOfRange", "a stream id, rate or time is out of range"},
    {ErrFileOpen, "ErrFileOpen", "the file cannot be opened or created"},
    {ErrFileWrite, "ErrFileWrite", "the file was written short"},
    {ErrSourceUnsupported, "ErrSourceUnsupported", "the source is not supported"},
    {ErrWrongStreamType, "ErrWrongStreamType", "the source holds no usable video stream"},
    {ErrBadHandle, "ErrBadHandle", "the handle is not a live stream"},
    {ErrBusy, "ErrBusy", "the stream is busy decoding"},
    {ErrNoSequenceHeader, "ErrNoSequenceHeader", "no sequence header has been read yet"},
    {ErrNotSupported, "ErrNotSupported", "the operation is not supported"},
    {ErrNoFrame, "ErrNoFrame", "there is no further frame"},
    {ErrIndexFileWrite, "ErrIndexFileWrite", "the index file cannot be written"},
    {ErrIndexFileOpen, "ErrIndexFileOpen", "the index file cannot be opened"},
    {ErrIndexFileMismatch, "ErrIndexFileMismatch", "the index file does not belong to this stream"},
    {ErrNotIndexed, "ErrNotIndexed", "the stream has no index table"},
    {ErrRawChromaFormat, "ErrRawChromaFormat", "raw saving needs chroma format 1, 2 or 3"},
    {ErrNoTimeCode, "ErrNoTimeCode", "no time code was found for the last frame"},
    {ErrBufferTooSmall, "ErrBufferTooSmall", "the chunk does not fit the data buffer"},
    {ErrFrameListOrder, "ErrFrameListOrder", "the frame list is not strictly ascending"},
    {ErrWrongWorkMode, "ErrWrongWorkMode", "the command needs work mode 1"},
    {ErrNoCurrentFrame, "ErrNoCurrentFrame", "there is no current frame to step back from"},
    {ErrFrameOutOfRange, "ErrFrameOutOfRange", "the frame number is out of range"},
    {ErrNoFrameBuffer, "ErrNoFrameBuffer", "no frame buffer is configured"},
    {ErrNothingDecoded, "ErrNothingDecoded", "nothing has been decoded yet"},
    {ErrFrameListEnd, "ErrFrameListEnd", "the frame list has no further entry"},
    {ErrEndOfData, "ErrEndOfData", "the end of the stream's data was reached"},
    {ErrThreadConflict, "ErrThreadConflict", "a worker thread failed; the stream decodes no further picture"},
};

// Returns a pointer into the constant table, or null for a code it doesn't hold. Both callers must
// test for null before they read a field.
const ResultText* Find(int code) {
  for (const ResultText& r : kResults) {
    if (r.code == code) return &r;
  }
  return nullptr;
}

}  // namespace

// Never returns null, so the result can go straight into a printf format.
const char* ResultName(int code) {
  const ResultText* r = Find(code);
  return r != nullptr ? r->name : "unknown code";
}

// The fallback names the source as well as the library, because codes from opening the file source
// are reported through here too.
const char* ResultSentence(int code) {
  const ResultText* r = Find(code);
  return r != nullptr ? r->sentence : "the source or library answered an unknown code";
}

// Returns 1 whatever the code was, so a caller can print and leave in one statement, as in "return
// ReportFailure(path, result)". That keeps failures of the work apart from usage errors, which
// return 2. The number is printed beside the name because it is the only clue when the code is
// unknown. The first argument is a path or the step that failed, such as "index scan".
int ReportFailure(const char* what, int code) {
  std::fprintf(stderr, "orvdec: %s: %s (%d): %s\n", what, ResultName(code), code, ResultSentence(code));
  return 1;
}

}  // namespace orvdec
