/*
 * Splits a frame with interleaved chroma into a text header and three planar files. The geometry
 * is checked first, then four staged files are opened, filled and finally committed in turn. An
 * early return relies on the StagedFile destructors to remove the temporary files that are not yet
 * committed.
 */
#include "output/raw_writer.h"

#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "output/convert.h"
#include "output/save_file.h"

namespace orv {

int SaveFrameRaw(const VideoFrame* frame, const char* basename) {
  if (!frame || !basename) return ErrInvalidArgument;
  const int cf = frame->chromaFormat;
  if (cf < 1 || cf > 3) return ErrRawChromaFormat;
  const int width = frame->luma.width, height = frame->luma.height;
  if (width < 1 || height < 1) return ErrInvalidArgument;
  // Chroma planes of odd sizes are rounded up, so the last column and row
  // of a 4:2:0 or 4:2:2 picture are kept.
  const int chromaWidth = cf == 3 ? width : (width + 1) / 2;
  // A 5 x 5 picture has 3 x 3 chroma samples in 4:2:0, 3 x 5 in 4:2:2 and 5 x 5 in 4:4:4.
  const int chromaHeight = cf == 1 ? (height + 1) / 2 : height;
  // The row loops below do no bounds checks of their own and depend on this test. A chroma row
  // holds two bytes per sample position, and the int64_t factor keeps the doubling from
  // overflowing int.
  if (!PlaneHoldsTouchedBytes(frame->luma, height, width) ||
      !PlaneHoldsTouchedBytes(frame->chroma, chromaHeight, 2 * int64_t(chromaWidth)))
    return ErrInvalidArgument;
  try {
    const std::string base(basename);
    char header[64];
    // The text needs at most 27 characters, with two ten-digit sizes. The returned length excludes
    // the terminating zero, so that byte is not written to the file.
    const int headerBytes = std::snprintf(header, sizeof header, "%d  %d  %d",
                                          cf == 1 ? 420 : cf == 2 ? 422 : 444, width, height);

    StagedFile info, y, u, v;
    if (const int rc = info.Open(base + ".i"); rc != 0) return rc;
    if (const int rc = y.Open(base + ".y"); rc != 0) return rc;
    if (const int rc = u.Open(base + ".u"); rc != 0) return rc;
    if (const int rc = v.Open(base + ".v"); rc != 0) return rc;
    if (const int rc = info.Write(header, size_t(headerBytes)); rc != 0) return rc;
    // Luma rows go out straight from the frame; the interleaved chroma plane
    // is split one row at a time.
    for (int r = 0; r < height; ++r)
      if (const int rc = y.Write(frame->luma.data + ptrdiff_t(r) * frame->luma.stride, size_t(width)); rc != 0)
        return rc;
    std::vector<uint8_t> cb(static_cast<size_t>(chromaWidth)), cr(static_cast<size_t>(chromaWidth));
    for (int r = 0; r < chromaHeight; ++r) {
      const uint8_t* row = frame->chroma.data + ptrdiff_t(r) * frame->chroma.stride;
      for (int k = 0; k < chromaWidth; ++k) {
        cb[size_t(k)] = row[2 * k];
        cr[size_t(k)] = row[2 * k + 1];
      }
      if (const int rc = u.Write(cb.data(), cb.size()); rc != 0) return rc;
      if (const int rc = v.Write(cr.data(), cr.size()); rc != 0) return rc;
    }
    // Renaming starts only after every write has succeeded, so a write error leaves earlier files
    // under the final names untouched.
    for (StagedFile* f : {&info, &y, &u, &v})
      if (const int rc = f->Commit(); rc != 0) return rc;
    return 0;
  } catch (const std::bad_alloc&) {
    return ErrNoMemory;
  }
}

}  // namespace orv
