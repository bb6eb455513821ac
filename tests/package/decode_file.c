/* A C99 host of the installed library: decodes a video elementary-stream
 * file through the installed file source and writes every frame to stdout
 * as planar 8-bit Y, Cb, Cr (what `orvdec decode FILE -o -` writes); the
 * frame count, size and the stream's information go to stderr.
 * The README's "Using it" example is this program. */
#include <orvvid.h>
#include <orvvid_file_source.h>

#include <stdio.h>
#include <stdlib.h>

/* One frame as planar Y, then Cb, then Cr; the chroma plane holds Cb and Cr
 * byte by byte. 0, or -1 when stdout failed. */
static int WritePlanar(const VideoFrame* frame, FILE* out) {
  const int w = frame->luma.width, h = frame->luma.height;
  const int cw = frame->chromaFormat == 3 ? w : (w + 1) / 2;
  const int ch = frame->chromaFormat == 1 ? (h + 1) / 2 : h;
  unsigned char* row = malloc((size_t)w + 1);
  int r, c, plane, ok = row != NULL;
  for (r = 0; ok && r < h; ++r) {
    ok = fwrite(frame->luma.data + (size_t)r * frame->luma.stride, 1, (size_t)w, out) == (size_t)w;
  }
  for (plane = 0; ok && plane < 2; ++plane) {
    for (r = 0; ok && r < ch; ++r) {
      const unsigned char* pairs = frame->chroma.data + (size_t)r * frame->chroma.stride;
      for (c = 0; c < cw; ++c) row[c] = pairs[2 * c + plane];
      ok = fwrite(row, 1, (size_t)cw, out) == (size_t)cw;
    }
  }
  free(row);
  return ok ? 0 : -1;
}

int main(int argc, char** argv) {
  StreamSource* source = NULL;
  VideoStream* stream = NULL;
  VideoFrame* frame = NULL;
  StreamInfo info;
  int r, frames = 0, endOfData = 0;

  if (argc != 2) {
    fprintf(stderr, "usage: decode_file FILE.m2v > frames.yuv\n");
    return 2;
  }
  r = orvOpenFileSource(argv[1], &source);
  if (r != 0) {
    fprintf(stderr, "%s: cannot open as a video elementary stream (%d)\n", argv[1], r);
    return 1;
  }
  r = orvCreateVideoStream(&stream, source);
  if (r < 0) {
    fprintf(stderr, "cannot create the stream (%d)\n", r);
    orvCloseFileSource(source);
    return 1;
  }
  for (;;) {
    r = orvGetNextVideoFrame(stream, &frame); /* the frame belongs to the stream */
    if (r == ErrEndOfData && ++endOfData < 2) continue; /* asked again, the stream ends */
    if (r != 0) break;                                  /* ErrNoFrame: every frame is out */
    endOfData = 0;
    if (WritePlanar(frame, stdout) != 0) break;
    ++frames;
  }
  /* The stream information is filled once the first sequence header has
   * been decoded, so it is read after the frames. */
  orvGetVideoStreamInfo(stream, &info);
  fprintf(stderr, "%d frames, MPEG-%d %dx%d, chroma format %d, %.3f frames/s\n", frames, info.streamType,
          info.width, info.height, info.chromaFormat, info.frameRate);
  orvDestroyVideoStream(stream);
  orvCloseFileSource(source);
  if (fflush(stdout) != 0) return 1;
  return r == ErrNoFrame && frames > 0 ? 0 : 1;
}
