/*
 * orvvid_file_source: the ready StreamSource for MPEG-1 and MPEG-2 video
 * elementary-stream files (.m1v, .m2v), for hosts written in C or C++.
 *
 *   StreamSource* source = NULL;
 *   VideoStream* stream = NULL;
 *   if (orvOpenFileSource("clip.m2v", &source) == 0 &&
 *       orvCreateVideoStream(&stream, source) == 0) {
 *     VideoFrame* frame = NULL;
 *     while (orvGetNextVideoFrame(stream, &frame) == 0) { ... }
 *     orvDestroyVideoStream(stream);
 *   }
 *   orvCloseFileSource(source);
 *
 * The source maps the file read-only and finds every start code once; it
 * hands the library one chunk per read (from the byte after a picture start
 * code up to and including the next one), answers the position, seek and
 * property callbacks (stream size, content stamp for index files, bit
 * rates), and carries no time stamps (chunk times are -1.0). It serves one
 * stream at a time; close it only after the stream over it is destroyed.
 * Files of 4 GiB or more are refused. The file must not be truncated while
 * the source is open.
 *
 * Link with `pkg-config --libs orvvid_filesource` (or the CMake target
 * orvvid::orvvid_filesource), next to the library itself.
 */
#ifndef ORVVID_FILE_SOURCE_H
#define ORVVID_FILE_SOURCE_H

#include <orvvid.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Opens a video elementary-stream file. On success *source is a new source
 * and the result is 0. Errors (with *source NULL):
 *   ErrInvalidArgument    path or source NULL;
 *   ErrFileOpen           the file cannot be opened or read;
 *   ErrSourceUnsupported  4 GiB or more, or an MPEG transport or program
 *                         stream (extract the video elementary stream first);
 *   ErrNoSequenceHeader   no sequence header in the file;
 *   ErrNoMemory. */
ORV_API int orvOpenFileSource(const char* path, StreamSource** source);

/* Frees a source made by orvOpenFileSource; NULL is ignored. */
ORV_API void orvCloseFileSource(StreamSource* source);

#ifdef __cplusplus
}  /* extern "C" */
#endif

#endif /* ORVVID_FILE_SOURCE_H */
