// The saving export: BMP, raw planes or JPEG by kind.
#include <new>

#include "orvvid.h"
#include "output/bmp_writer.h"
#include "output/jpeg_encoder.h"
#include "output/raw_writer.h"

namespace orv {

enum SaveKind : unsigned { SaveNothing = 0, SaveBmp = 1, SaveRaw = 2, SaveJpeg = 3 };

}  // namespace orv

extern "C" ORV_API int orvSaveVideoFrameToFile(VideoFrame* frame, const char* basename, unsigned kind) {
  if (!frame || !basename || basename[0] == '\0' || kind > orv::SaveJpeg) return ErrInvalidArgument;
  try {
    switch (kind) {
      case orv::SaveBmp: return orv::SaveFrameBmp(frame, basename);
      case orv::SaveRaw: return orv::SaveFrameRaw(frame, basename);
      case orv::SaveJpeg: return orv::SaveFrameJpeg(frame, basename);
      default: return 0;
    }
  } catch (...) {
    return ErrNoMemory;  // the writers throw nothing but allocation failures
  }
}
