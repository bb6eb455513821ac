// A StreamSource over an MPEG-1 or MPEG-2 video elementary-stream file.
//
// This is the source that the command-line tool and the tests use, and it is
// meant as the worked example for hosts that write their own. It maps the
// file (or takes a byte vector), finds every start code once, and then
// answers the library's callbacks from that map:
//
//   read                 one chunk per call: from the current position up to
//                        and including the next picture start code, with its
//                        start-code list and slice run (see chunk_plan.h);
//                        the buffer-growth exchange for chunks larger than the
//                        offered buffer; -1 bytes at the end of the data.
//                        Chunk times are -1.0: an elementary stream carries
//                        no time stamps the source could vouch for.
//   getPosition          StreamPosition of a byte of the current chunk:
//                        word 0 is 0, word 1 the chunk's first stream byte,
//                        word 2 the byte's offset in the chunk, so words 1 + 2
//                        are the stream byte (what the library reads).
//   seekPosition         the next read starts at stream byte word 1 + word 2.
//   getRelativePosition  stream byte / stream size.
//   seekRelative         rate 0.0 goes to the stream start; any other rate to
//                        the first random-access point (the headers leading
//                        to an I picture) at or after that share of the bytes,
//                        or to the end of the data when none follows.
//   seekTime             to the last random-access point whose I picture
//                        begins at or before seconds x frame rate frames (in
//                        stream order), or to the end of the data past the
//                        last frame.
//   properties           PropStreamSize, PropSourceStamp (a 64-bit hash of
//                        the content), PropExternalBuffer (0), PropVideoStreamId
//                        (0xE0, the only stream), PropStreamBitRate (the
//                        measured average: size x 8 x frame rate / frames),
//                        PropVideoBitRate (the value the library set, else the
//                        sequence header's).
//   connect              one stream at a time; each connect hands out a new
//                        decoder id, and every later call must bring it.
//
// Streams of 4 GiB or more are refused: positions are 32-bit sums. A file
// is mapped read-only, so it must not be truncated while the source is open.
//
// The callbacks never write past the ChunkBuffer's capacity, never report
// more bytes than the room offered, never list more than ChunkMaxStartCodes
// entries, and list only offsets inside the delivered chunk.
//
// Threads: the library calls getPosition from its worker threads while a
// picture is decoded; getPosition only reads state that changes in read and
// the seeks, which the library calls between pictures. Use one source per
// stream.
#pragma once

#include <cstdint>
#include <vector>

#include "orvvid.h"

namespace orv_tools {

// Opens `path`. On success *out is a new source (close it with
// CloseFileSource once the stream over it is destroyed) and the result is 0.
// Errors: ErrInvalidArgument (NULL argument), ErrFileOpen (cannot open or
// read the file), ErrSourceUnsupported (4 GiB or more), ErrNoMemory.
int OpenFileSource(const char* path, StreamSource** out);

// The same over bytes held in memory (the source keeps its own copy); for
// tests of damaged or hand-made streams.
int OpenMemorySource(std::vector<uint8_t> bytes, StreamSource** out);

// Frees a source made by OpenFileSource or OpenMemorySource; NULL is ignored.
void CloseFileSource(StreamSource* source);

// What the source found in its stream; for tools and tests.
struct FileSourceFacts {
  uint64_t size;             // stream bytes
  uint64_t startCodes;       // start codes in the stream
  uint32_t frames;           // frame pictures plus field pairs
  uint32_t entryPoints;      // random-access points
  double frameRate;          // 0 when unknown
  uint32_t headerBitRate;    // bits per second of the first sequence header, 0 when unknown
  uint64_t nextRead;         // stream byte the next read starts at
  uint64_t droppedEntries;   // start codes left out of chunk lists so far (over-long chunks)
  int connected;             // 1 while a stream is connected
  int decoderId;             // the id of the last connect, 0 before any
  int container;             // what the bytes look like: 0 elementary stream, 1 transport, 2 program stream
  uint64_t firstSequenceHeader;  // stream byte of the first sequence header start code, size when none
  // Stream byte of the first sequence end code after the first sequence
  // header, size when none. The decoder ends the stream there: the bytes
  // from sequenceEnd + 4 on are never decoded.
  uint64_t sequenceEnd;
};

// ErrInvalidArgument when `source` is not one of these sources or `facts` is NULL.
int GetFileSourceFacts(const StreamSource* source, FileSourceFacts* facts);

}  // namespace orv_tools
