// The C entry points of the file source (orvvid_file_source.h).
#include "file_source/file_source.h"
#include "file_source/orvvid_file_source.h"

// Hands out a source only after the opened file proves to be an elementary stream with a sequence
// header; on other failures *source stays null.
extern "C" int orvOpenFileSource(const char* path, StreamSource** source) {
  if (source == nullptr) return ErrInvalidArgument;
  *source = nullptr;
  StreamSource* opened = nullptr;
  int result = orv_tools::OpenFileSource(path, &opened);
  if (result != 0) return result;
  orv_tools::FileSourceFacts facts{};
  result = orv_tools::GetFileSourceFacts(opened, &facts);
  if (result == 0 && facts.container != 0) result = ErrSourceUnsupported;
  // Finish leaves firstSequenceHeader at size when none is found, so an empty file (0 >= 0) is
  // refused here too.
  if (result == 0 && facts.firstSequenceHeader >= facts.size) result = ErrNoSequenceHeader;
  if (result != 0) {
    orv_tools::CloseFileSource(opened);
    return result;
  }
  *source = opened;
  return 0;
}

// Null is accepted: From returns null and the delete does nothing.
extern "C" void orvCloseFileSource(StreamSource* source) { orv_tools::CloseFileSource(source); }
