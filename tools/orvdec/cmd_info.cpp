// orvdec info FILE: opens the file through the file source, creates a stream,
// prints what the library reports and destroys the stream again.
#include <cstdio>

#include "file_source/file_source.h"
#include "orvdec/commands.h"
#include "orvvid.h"

namespace orvdec {
namespace {

const char* ChromaName(int chromaFormat) {
  switch (chromaFormat) {
    case 1: return "4:2:0";
    case 2: return "4:2:2";
    case 3: return "4:4:4";
    default: return "unknown";
  }
}

const char* TypeName(int streamType) {
  switch (streamType) {
    case 1: return "MPEG-1";
    case 2: return "MPEG-2";
    default: return "not known yet";
  }
}

// Everything after the stream exists; the caller destroys it.
int PrintStream(const char* path, VideoStream* stream) {
  StreamInfo info{};
  int result = orvGetVideoStreamInfo(stream, &info);
  if (result != 0) return ReportFailure("stream information", result);
  int type = 0;
  result = orvGetVideoStreamType(stream, &type);
  if (result != 0) return ReportFailure("stream type", result);
  int decoderId = 0;
  result = orvGetVideoDecoderID(stream, &decoderId);
  if (result != 0) return ReportFailure("decoder id", result);

  std::printf("file:          %s\n", path);
  std::printf("stream type:   %d (%s)\n", type, TypeName(type));
  std::printf("coded size:    %dx%d\n", info.width, info.height);
  std::printf("chroma format: %d (%s)\n", info.chromaFormat, ChromaName(info.chromaFormat));
  std::printf("frame rate:    %.3f\n", double(info.frameRate));
  std::printf("bit rate:      %d\n", info.bitRate);
  std::printf("frames:        %d%s\n", info.frameCount, info.indexEntryCount > 0 ? "" : " (estimate)");
  std::printf("index entries: %d\n", info.indexEntryCount);
  std::printf("decoder id:    %d\n", decoderId);
  return 0;
}

}  // namespace

int RunInfo(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: orvdec info FILE\n");
    return 2;
  }
  const char* path = argv[1];
  StreamSource* source = nullptr;
  int result = orv_tools::OpenFileSource(path, &source);
  if (result != 0) return ReportFailure(path, result);

  VideoStream* stream = nullptr;
  result = orvCreateVideoStream(&stream, source);
  int status = 0;
  if (result < 0) {
    status = ReportFailure("creating the stream", result);
  } else {
    status = PrintStream(path, stream);
    result = orvDestroyVideoStream(stream);
    if (result != 0 && status == 0) status = ReportFailure("destroying the stream", result);
  }
  orv_tools::CloseFileSource(source);
  return status;
}

}  // namespace orvdec
