// Saving a frame: BMP, raw planes or JPEG by kind.
#include "interface/entry_points.h"
#include "orvvid.h"
#include "output/bmp_writer.h"
#include "output/jpeg_encoder.h"
#include "output/raw_writer.h"

namespace orv {

namespace {
enum SaveKind : unsigned { SaveNothing = 0, SaveBmp = 1, SaveRaw = 2, SaveJpeg = 3 };
}

// The writers throw nothing but allocation failures, which the export turns
// into ErrNoMemory.
int SaveFrameToFile(const VideoFrame* frame, const char* basename, unsigned kind) {
  if (!frame || !basename || basename[0] == '\0' || kind > SaveJpeg) return ErrInvalidArgument;
  switch (kind) {
    case SaveBmp: return SaveFrameBmp(frame, basename);
    case SaveRaw: return SaveFrameRaw(frame, basename);
    case SaveJpeg: return SaveFrameJpeg(frame, basename);
    default: return 0;
  }
}

}  // namespace orv
