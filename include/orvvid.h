/*
 * orvvid: MPEG-1 and MPEG-2 video elementary stream decoder.
 *
 * The public interface is a flat set of C functions. Every function returns
 * an int: 0 for success, a negative Err code for failure; results come back
 * through out-pointers. A stream is opened over a StreamSource, a table of
 * callbacks that the host implements and that delivers the stream in chunks
 * already split at start codes (see ChunkBuffer).
 *
 * This header compiles as C99 and as C++. The library is built for x86-64:
 * records that hold pointers take the natural 64-bit layout; the layouts of
 * the records without pointers are fixed and pinned by static assertions at
 * the end of this file.
 */
#ifndef ORVVID_H
#define ORVVID_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#  if defined(ORV_BUILDING_LIBRARY)
#    define ORV_API __declspec(dllexport)
#  else
#    define ORV_API
#  endif
#elif defined(__GNUC__)
#  define ORV_API __attribute__((visibility("default")))
#else
#  define ORV_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ------------------------------------------------------------------------ */
/* Return codes                                                              */
/* ------------------------------------------------------------------------ */

/* Results of the source's information, connect, property and seek callbacks
 * pass through the exports unchanged, whatever their value. */
enum {
  OrvSuccess = 0,
  ErrSeekRead = -1,            /* a positioning request cannot be carried out */
  ErrNoMemory = -2,            /* an allocation failed */
  ErrThreadsWrongType = -3,    /* thread-count calls on a stream of the wrong kind */
  ErrInvalidArgument = -7,     /* NULL handle or out-pointer, value outside its set */
  ErrScaleWithCallback = -8,   /* reduce coefficient 8 while a user callback is installed */
  ErrOutOfRange = -9,          /* stream id outside 480..495, rate outside 0..1, negative time */
  ErrFileOpen = -11,           /* a frame file cannot be created */
  ErrFileWrite = -12,          /* a frame file was written short */
  ErrSourceUnsupported = -13,  /* the source's information fails the creation test */
  ErrWrongStreamType = -14,    /* wrong stream kind; no video stream; FAP calls */
  ErrBadHandle = -15,          /* the handle is not a live stream */
  ErrBusy = -16,               /* the stream is decoding */
  ErrNoSequenceHeader = -17,   /* picture size and chroma format not known yet */
  ErrNotSupported = -18,       /* VOP calls on an MPEG stream */
  ErrNoFrame = -20,            /* no further frame to hand out */
  ErrIndexFileWrite = -22,     /* the index file cannot be created or was written short */
  ErrIndexFileOpen = -23,      /* the index file cannot be opened */
  ErrIndexFileMismatch = -24,  /* the index file does not belong to this source */
  ErrNotIndexed = -25,         /* the operation needs an index table */
  ErrRawChromaFormat = -26,    /* raw saving of a frame of unknown chroma format */
  ErrNoTimeCode = -1001,       /* no GOP time code or picture for the last frame number */
  ErrBufferTooSmall = -1009,   /* source read result: the chunk does not fit the data buffer */
  ErrFrameListOrder = -2001,   /* the frame list is not strictly ascending */
  ErrWrongWorkMode = -2002,    /* an adjustable-speed command outside work mode 1 */
  ErrNoCurrentFrame = -2003,   /* previous frame requested without a current frame >= 2 */
  ErrFrameOutOfRange = -2004,  /* frame number or buffered-frame index out of range */
  ErrNoFrameBuffer = -2005,    /* frame-buffer query without a frame buffer */
  ErrNothingDecoded = -2007,   /* no current frame and nothing decoded yet */
  ErrFrameListEnd = -2008,     /* a step past either end of the frame list */
  ErrEndOfData = -2009,        /* the source reported the end of its data */
  ErrThreadConflict = -2010    /* a worker thread failed; no further picture is decoded */
};

/* ------------------------------------------------------------------------ */
/* Streams                                                                   */
/* ------------------------------------------------------------------------ */

/* The stream handle. Opaque to the host. */
typedef struct VideoStream VideoStream;

/* Stream states (VideoStream.state). */
enum {
  StreamStateCreated = 1,      /* engine initialised, nothing decoded */
  StreamStateIdle = 2,         /* a decoding or navigation call has ended */
  StreamStateDecoding = 3,     /* a decoding or navigation call is running */
  StreamStateEnded = 4,        /* sequence end met or a refill failed */
  StreamStateDataEnded = 5     /* the source's data ended inside a picture */
};

/* What orvGetVideoStreamInfo reports. With an index table the fields are
 * the index's. Without one they are the headers decoded so far: until a
 * call has decoded the first sequence header (orvGetNextVideoFrame and the
 * other decoding, stepping and positioning calls) streamType, width,
 * height, bitRate and frameCount are 0, chromaFormat is 1 and frameRate is
 * 30.0; orvCreateVideoStream decodes nothing. */
typedef struct StreamInfo {
  int32_t streamType;          /* 1 MPEG-1, 2 MPEG-2, 0 before the first sequence header */
  int32_t width;               /* coded picture width */
  int32_t height;              /* coded picture height */
  int32_t chromaFormat;        /* 1 4:2:0, 2 4:2:2, 3 4:4:4 */
  int32_t frameCount;          /* number of frames (an estimate without an index) */
  float frameRate;             /* frames per second */
  int32_t bitRate;             /* bits per second */
  int32_t maxEntrySpacing;     /* largest distance in frames between index entries */
  int32_t indexEntryCount;     /* index entries, 0 without an index */
  int32_t* indexFirstFrames;   /* first frame number of each entry (owned by the stream) or NULL */
} StreamInfo;

/* The static version record of orvGetVideoLibraryVersion. */
typedef struct VideoLibraryVersion {
  int32_t version;             /* 1 */
  int32_t revision;            /* 75 */
  const char* buildDate;       /* "Mmm dd yyyy" */
  const char* code;            /* "KT" */
} VideoLibraryVersion;

/* ------------------------------------------------------------------------ */
/* The stream source: the host's callback table                              */
/* ------------------------------------------------------------------------ */

typedef struct StreamSource StreamSource;

/* Property ids of StreamSource.getProperty / setProperty. */
enum {
  PropSourceStamp = 0,         /* 8 bytes identifying the source's content */
  PropExternalBuffer = 8,      /* 4 bytes; non-zero: the source supplies ChunkBuffer.data */
  PropVideoStreamId = 9,       /* 4 bytes: MPEG stream id of the active video stream, 480..495 */
  PropStreamBitRate = 11,      /* 4 bytes: bit rate of the whole source stream */
  PropVideoBitRate = 12,       /* 4 bytes: the video bit rate of the sequence header */
  PropStreamSize = 14          /* 8 bytes: stream size in bytes, first word high, second low */
};

/* Modes of StreamSource.connect. */
enum {
  SourceConnect = 1,
  SourceDisconnect = 2
};

/* Default and allowed MPEG video stream ids. */
enum {
  VideoStreamIdFirst = 0xE0,   /* 480 */
  VideoStreamIdLast = 0xEF     /* 495 */
};

/* One stream of the source's stream list. */
typedef struct SourceStreamEntry {
  int32_t streamId;            /* MPEG stream id, 0xE0..0xEF for video */
  int32_t reserved;            /* the source's own, not read */
  int32_t streamType;          /* 1 = video */
} SourceStreamEntry;

/* What StreamSource.getInfo reports. */
typedef struct StreamSourceInfo {
  int32_t sourceKind;          /* 1: estimates use the sequence bit rate; 2: PropStreamBitRate */
  int32_t word1;               /* the source's own; creation accepts 0, 1 and 2 */
  int32_t videoStreamCount;    /* creation needs exactly 1 */
  int32_t word3;               /* the source's own, not read */
  int32_t entryCount;          /* entries the source wrote into the array */
  int32_t entryCapacity;       /* room in the array, set by the caller; 0: no list asked for */
  SourceStreamEntry* entries;  /* caller-owned array, or NULL */
} StreamSourceInfo;

/* A position in the source. Word 0 is the source's own; the library reads
 * only words 1 and 2, whose unsigned sum is the byte position. */
typedef struct StreamPosition {
  uint32_t words[3];
} StreamPosition;

/* The most start codes one chunk can list. */
#define ChunkMaxStartCodes 4096

/* One chunk of stream data, allocated (zeroed) by the library and filled by
 * StreamSource.read. A chunk runs from the byte after one picture start code
 * up to and including the next picture start code, which is the last entry
 * of its list; the first chunk holds everything before the first picture and
 * the last may end with the sequence end code. Each slice's data is followed
 * in data by a start-code prefix (the next start code, or at least 23 zero
 * bits after the last slice of the stream): a slice ends there and no
 * length is checked.
 *
 * What a read must leave in the record when it succeeds (a record that
 * breaks a rule is not used and ends the stream, as an empty read does):
 *   - offsets strictly ascending and each below the chunk's byte count;
 *     count at most ChunkMaxStartCodes;
 *   - the slices of the chunk's picture contiguous in the list: sliceCount
 *     entries from firstSlice on, each a slice code (0x101..0x1AF), and
 *     lastSlice = firstSlice + sliceCount - 1;
 *   - a chunk without slices (the first chunk, headers only, the end):
 *     sliceCount 0; firstSlice and lastSlice are then not read (write 0 and
 *     -1);
 *   - data and capacity as the library set them, unless the source supplies
 *     the buffer (PropExternalBuffer non-zero: data then points to the
 *     source's bytes and capacity gives their room);
 *   - time: exactly -1.0 when the source has no time for the picture.
 * cursor is the library's and need not be written. */
typedef struct ChunkBuffer {
  uint32_t codes[ChunkMaxStartCodes];   /* 0x100 + start-code byte, in stream order */
  uint32_t offsets[ChunkMaxStartCodes]; /* byte offset in data of each start code's first 0x00 */
  int32_t count;               /* listed start codes (at most ChunkMaxStartCodes) */
  int32_t cursor;              /* the library's: next entry to hand out */
  int32_t firstSlice;          /* list index of the picture's first slice start code */
  int32_t lastSlice;           /* list index of its last slice start code */
  int32_t sliceCount;          /* slices of the picture, contiguous from firstSlice */
  uint8_t* data;               /* the chunk bytes */
  int32_t capacity;            /* size of data in bytes */
  int32_t filled;              /* bytes already in data to keep and append to; 0 normally */
  double time;                 /* seconds of the chunk's picture, or exactly -1.0 */
} ChunkBuffer;

/* The callback table. Every callback returns a signed 32-bit result and gets
 * the table's own address first (embed the table at the start of a larger
 * record to reach the host's state); all but getInfo and connect get the
 * decoder id that connect wrote as their second argument. Reserved slots are
 * never called. The table must outlive the stream; one table serves one
 * stream at a time (it holds that stream's read position).
 *
 * Required: read, getInfo, getProperty, setProperty and connect;
 * orvCreateVideoStream answers ErrInvalidArgument when one is NULL.
 * Optional (NULL allowed): getPosition, seekPosition, getRelativePosition,
 * seekRelative, seekTime. A call that needs a missing one gets
 * ErrNotSupported from it: the positioning calls and the index scans that
 * need a seek fail with it, frame positions (startPosition, outputPosition)
 * read 0.0, and index entries record zero positions; a host without seeks
 * can still decode from the start.
 *
 * Which calls use which callbacks:
 *   orvCreateVideoStream      getInfo (twice: the test, then the stream
 *                             list), connect(SourceConnect),
 *                             getProperty(PropExternalBuffer),
 *                             setProperty(PropVideoStreamId)
 *   orvDisconnectVideoStream, orvDestroyVideoStream
 *                             connect(SourceDisconnect)
 *   orvConnectVideoStream     connect(SourceConnect)
 *   orvTestVideoStream        getInfo, with the host's record
 *   orvGetVideoStreamInfo     getProperty(PropStreamSize) for the
 *                             frame-count estimate without an index
 *   decoding and stepping     read; getRelativePosition for each frame's
 *                             startPosition and outputPosition; getPosition
 *                             for the bit positions of EventBlocks (only
 *                             while a user callback is installed)
 *   every seek                setProperty(PropVideoBitRate) first (its
 *                             result is not used), then one of the seeks
 *   orvCreateVideoIndexTable(Edit), orvCountVideoFrames, a jump before the
 *   first index entry         seekRelative with 0.0 (back to the start),
 *                             then read; the index scan also calls
 *                             getPosition for each entry's headers, and
 *                             orvCreateVideoIndexTable returns to where the
 *                             stream stood with getPosition / seekPosition
 *   orvSetVideoFrameNumber(Edit), orvGetPrevVideoFrame (without a frame
 *   buffer), indexed rate and time positions
 *                             seekPosition to the recorded headers
 *   orvSetRateVideoPosition, orvSetTimeVideoPosition without an index
 *                             seekRelative / seekTime, and getInfo and
 *                             getProperty(PropStreamSize, PropStreamBitRate)
 *                             for the estimate that numbers the frames
 *   orvSetAbsVideoPosition    seekPosition; orvGetAbsVideoPosition
 *                             getPosition
 *   orvReadVideoIndexTable, orvWriteVideoIndexTable
 *                             getProperty(PropStreamSize, PropSourceStamp)
 *   orvSetActiveVideoLayer / orvGetActiveVideoLayer
 *                             setProperty / getProperty(PropVideoStreamId)
 *
 * Threads: the callbacks are called on the thread of the library call that
 * needs them, with one exception: with more than one thread
 * (orvSetVideoSP_Threads) and a user callback installed, getPosition is
 * called from the worker threads, several at once, while a picture is
 * decoded. It must then only read state; read and the seeks, which change
 * the state, are called between pictures on the caller's thread. */
struct StreamSource {
  void (*reserved0)(void);
  /* Fill the next chunk (see ChunkBuffer) and write its length to *bytes
   * (preset to 0). The result is ignored except for ErrBufferTooSmall;
   * *bytes decides:
   *   > 0  the chunk is in data (at most chunk->capacity bytes);
   *   -1   the end of the data: the library call answers ErrEndOfData and
   *        the stream stays resumable (the next call reads again); when the
   *        next call finds no data either, the stream ends and hands out
   *        the frames it still holds, then ErrNoFrame;
   *   0    (or a record that breaks the ChunkBuffer rules): the stream
   *        ends at once, the frames still held are handed out.
   * A chunk larger than capacity: write what fits (capacity - filled bytes
   * at most) after the chunk->filled bytes already there, put that count
   * in *bytes and return ErrBufferTooSmall. The library then doubles its
   * buffer (1 MiB at first, never beyond 4 MiB), sets chunk->filled to the
   * bytes it holds and calls read again with *bytes preset to 0; the source
   * appends the rest (or as much as fits, with ErrBufferTooSmall again) and
   * writes the start-code list with the final answer, offsets counted from
   * the start of data. A source still answering ErrBufferTooSmall at 4 MiB,
   * or at all with PropExternalBuffer set, ends the stream. chunk->filled is
   * 0 on every ordinary read. */
  int (*read)(StreamSource* self, int decoderId, ChunkBuffer* chunk, int* bytes);
  /* 0 and the record filled (see StreamSourceInfo); the stream list only
   * when info->entryCapacity is non-zero. */
  int (*getInfo)(StreamSource* self, StreamSourceInfo* info);
  /* The source position of byte byteOffset of the current chunk (the chunk
   * of the last read); seekPosition to it must bring that byte back. May be
   * called from worker threads (see above). */
  int (*getPosition)(StreamSource* self, int decoderId, int byteOffset, StreamPosition* position);
  /* Position the source so that the next read delivers a chunk beginning at
   * exactly that byte: the first listed start code is the one at offset 0
   * (the library seeks to recorded sequence headers, quantiser-matrix
   * extensions and picture start codes and reads them from there), and the
   * chunk runs up to and including the next picture start code (a seek to
   * a picture start code gives a chunk of that start code alone). */
  int (*seekPosition)(StreamSource* self, int decoderId, const StreamPosition* position);
  /* Where byte byteOffset of the current chunk lies in the stream, 0.0..1.0. */
  int (*getRelativePosition)(StreamSource* self, int decoderId, int byteOffset, double* rate);
  /* Position the source at that share of the stream. 0.0 must give the
   * stream start, so the next read is the stream's first chunk. For other
   * rates the next read may begin anywhere at or after the share (best at a
   * sequence header, GOP or I picture): the library skips to a sequence
   * header when it has none yet and resynchronises on the next I picture. */
  int (*seekRelative)(StreamSource* self, int decoderId, const double* rate);
  void (*reserved28)(void);
  /* Position the source at that time (seconds); the next read as after
   * seekRelative with a rate other than 0.0. Called only without an
   * index. */
  int (*seekTime)(StreamSource* self, int decoderId, const double* seconds);
  /* Write the property's value (see the Prop ids for sizes); negative for
   * failure. A failed PropExternalBuffer read counts as 0. */
  int (*getProperty)(StreamSource* self, int decoderId, int property, void* value);
  /* Take the value; negative for failure (a failed PropVideoStreamId at
   * creation fails the creation; a failed PropVideoBitRate is ignored). */
  int (*setProperty)(StreamSource* self, int decoderId, int property, const void* value);
  void (*reserved44)(void);
  void (*reserved48)(void);
  void (*reserved52)(void);
  /* SourceConnect: write the decoder id, 0 or a negative code.
   * SourceDisconnect: 0 on success. */
  int (*connect)(StreamSource* self, int* decoderId, int mode);
};

/* ------------------------------------------------------------------------ */
/* Video frames                                                              */
/* ------------------------------------------------------------------------ */

typedef struct VideoPlane {
  int32_t width;               /* bytes of picture data per row */
  int32_t height;              /* rows of picture data */
  int32_t stride;              /* bytes from one row to the next */
  int32_t size;                /* bytes of the buffer */
  uint8_t* data;               /* 512-byte aligned */
} VideoPlane;

/* Room for a picture's user data, units separated by 00 00 01 B2. */
#define VideoFrameUserDataSize 65540

/* Picture coding types (VideoFrame.pictureCodingType). */
enum {
  CodingTypeI = 1,
  CodingTypeP = 2,
  CodingTypeB = 3,
  CodingTypeD = 4
};

typedef struct VideoFrame {
  int32_t chromaFormat;        /* 1 4:2:0, 2 4:2:2, 3 4:4:4 */
  int32_t pictureCodingType;   /* 1 I, 2 P, 3 B, 4 D */
  int32_t reduceCoefficient;   /* 1, 2, 4 or 8 */
  int32_t displayNumber;       /* display order, from 1 */
  int32_t decodeNumber;        /* decoding order, from 1 */
  int32_t state;               /* 0 being decoded, 2 decoded, 1 handed out */
  double startPosition;        /* relative source position of the picture start code */
  double outputPosition;       /* relative source position when handed out */
  double time;                 /* presentation time in seconds */
  VideoPlane luma;             /* Y */
  VideoPlane chroma;           /* Cb on even byte offsets, Cr on odd ones */
  int32_t outputSlot;          /* output slot of the picture, see orvSetMemoryManager */
  uint8_t* outputBuffer;       /* the host's output buffer for the picture */
  int32_t progressiveFrame;
  int32_t topFieldFirst;
  int32_t repeatFirstField;
  int32_t userDataKind;        /* 1 sequence, 2 GOP, 3 picture, 0 none */
  int32_t userDataLength;      /* bytes in userData */
  uint8_t userData[VideoFrameUserDataSize];
} VideoFrame;

/* ------------------------------------------------------------------------ */
/* Callbacks: memory manager and user events                                 */
/* ------------------------------------------------------------------------ */

/* Memory-manager kinds. */
enum {
  MemoryWorkingFramesMade = 0,   /* argument: the first working frame */
  MemoryEngineDestroyed = 1,     /* argument: the array of the three working-frame pointers */
  MemoryBeforeSlices = 2,        /* argument: the current frame; set its outputBuffer */
  MemoryAfterSlices = 3          /* argument: the current frame; its buffer is filled */
};

/* The result of the memory manager is not used. */
typedef int (*MemoryManagerCallback)(int kind, void* argument);

/* Records the user events point to. Their contents are the stream's parsed
 * headers and the worker's slice and macroblock state. */
typedef struct SequenceHeaderRecord SequenceHeaderRecord;
typedef struct SequenceExtensionRecord SequenceExtensionRecord;
typedef struct SequenceDisplayExtensionRecord SequenceDisplayExtensionRecord;
typedef struct QuantMatrices QuantMatrices;
typedef struct CopyrightExtensionRecord CopyrightExtensionRecord;
typedef struct GroupOfPicturesRecord GroupOfPicturesRecord;
typedef struct PictureHeaderRecord PictureHeaderRecord;
typedef struct PictureCodingExtensionRecord PictureCodingExtensionRecord;
typedef struct PictureDisplayExtensionRecord PictureDisplayExtensionRecord;
typedef struct SliceRecord SliceRecord;
typedef struct MacroblockRecord MacroblockRecord;

/* One user data unit, reachable only during EventUserData. */
typedef struct UserDataUnit {
  const uint8_t* bytes;
  uint32_t length;
} UserDataUnit;

/* User event codes (UserCallbackEvent.eventCode). */
enum {
  EventSequenceHeader = 1,
  EventSequenceExtension = 2,
  EventSequenceDisplayExtension = 3,
  EventQuantMatrixExtension = 4,
  EventCopyrightExtension = 5,
  EventGroupOfPictures = 6,
  EventPictureHeader = 7,
  EventPictureCodingExtension = 8,
  EventPictureDisplayExtension = 9,
  EventSlice = 10,
  EventMacroblockHeader = 11,
  EventBlocks = 12,
  EventUserData = 13,
  EventMacroblockDone = 14,
  EventSkippedMacroblockB = 15
};
/* An invalid variable-length code (does not fit an int enumerator). */
#define EventBadCode ((uint32_t)0x80000001u)

/* The record the user callback receives; one per worker. */
typedef struct UserCallbackEvent {
  uint32_t eventCode;
  SequenceHeaderRecord* sequenceHeader;
  SequenceExtensionRecord* sequenceExtension;
  SequenceDisplayExtensionRecord* sequenceDisplayExtension;
  QuantMatrices* quantMatrixExtension;
  CopyrightExtensionRecord* copyrightExtension;
  GroupOfPicturesRecord* groupOfPictures;
  PictureHeaderRecord* pictureHeader;
  PictureCodingExtensionRecord* pictureCodingExtension;
  PictureDisplayExtensionRecord* pictureDisplayExtension;
  SliceRecord* slice;
  MacroblockRecord* macroblock;
  UserDataUnit* userData;      /* set only during EventUserData */
  int32_t blockCount;          /* blocks per macroblock: 6, 8 or 12 */
  uint64_t blockBitPosition[12];
  int16_t blockCoefficients[12][64];
  uintptr_t userArgument;      /* the value given to orvSetVideoUserCallback (pointer-sized) */
  int32_t* motionVectors;      /* the worker's vectors, indexed [vector][direction][component] */
} UserCallbackEvent;

/* The result of the user callback is not used. */
typedef int (*UserCallback)(UserCallbackEvent* event);

/* ------------------------------------------------------------------------ */
/* Stream parameters                                                         */
/* ------------------------------------------------------------------------ */

/* Bits of orvSetVideoSP_Flags (other bits are ignored). A new stream has
 * StreamFlagResetOnSeek. */
enum {
  StreamFlagKeyFramesOnly = 1,   /* work mode 2 steps through the frame list by key frames */
  StreamFlagResetOnSeek = 2      /* the seeks empty the frame buffer */
};

/* orvSetVideoSP_FrameTypesToProcess: pictures of a higher coding type are
 * neither decoded nor handed out. */
enum {
  FrameTypesI = 1,               /* I pictures only */
  FrameTypesIP = 2,              /* I and P pictures */
  FrameTypesAll = 3              /* every picture (the default) */
};

/* orvSetVideoSP_Precision: the full-size inverse DCT. */
enum {
  PrecisionFloat = 1,            /* floating point; reduce coefficient 1 only */
  PrecisionInteger = 2           /* fixed point (the default) */
};

ORV_API int orvSetVideoSP_Flags(VideoStream* stream, int flags);
ORV_API int orvGetVideoSP_Flags(VideoStream* stream, uint32_t* flags);
ORV_API int orvSetVideoSP_Threads(VideoStream* stream, int count);
ORV_API int orvGetVideoSP_Threads(VideoStream* stream, int* count);
ORV_API int orvSetVideoSP_FrameList(VideoStream* stream, const int* list, int count);
ORV_API int orvGetVideoSP_FrameList(VideoStream* stream, const int** list, int* count);
ORV_API int orvSetVideoSP_ReduceCoefficient(VideoStream* stream, int coefficient);
ORV_API int orvGetVideoSP_ReduceCoefficient(VideoStream* stream, int* coefficient);
ORV_API int orvSetVideoSP_FrameTypesToProcess(VideoStream* stream, int types);
ORV_API int orvGetVideoSP_FrameTypesToProcess(VideoStream* stream, int* types);
ORV_API int orvSetVideoSP_VOPTypesToProcess(VideoStream* stream);
ORV_API int orvGetVideoSP_VOPTypesToProcess(VideoStream* stream);
ORV_API int orvSetVideoSP_Prescan(VideoStream* stream, int on);
ORV_API int orvSetVideoSP_PrescanEdit(VideoStream* stream, int on);
ORV_API int orvGetVideoSP_Prescan(VideoStream* stream, int* on);
ORV_API int orvSetVideoSP_Precision(VideoStream* stream, int precision);
ORV_API int orvGetVideoSP_Precision(VideoStream* stream, int* precision);

/* ------------------------------------------------------------------------ */
/* Stream lifecycle and queries                                              */
/* ------------------------------------------------------------------------ */

/* The source table must outlive the stream. Creation connects to the source
 * and reads its information but decodes nothing (see StreamInfo). A
 * positive result is the source's last property answer handed on; the
 * stream is usable then too. */
ORV_API int orvCreateVideoStream(VideoStream** out, StreamSource* source);
ORV_API int orvConnectVideoStream(VideoStream* stream);
ORV_API int orvDisconnectVideoStream(VideoStream* stream);
ORV_API int orvDestroyVideoStream(VideoStream* stream);
ORV_API int orvTestVideoStream(VideoStream* stream, StreamSourceInfo* info);
ORV_API int orvGetVideoStreamInfo(VideoStream* stream, StreamInfo* info);
ORV_API int orvGetVideoStreamType(VideoStream* stream, int* type);
ORV_API int orvSetActiveVideoLayer(VideoStream* stream, int streamId);
ORV_API int orvGetActiveVideoLayer(VideoStream* stream, int* streamId);
ORV_API int orvGetVideoLibraryVersion(const VideoLibraryVersion** version);
ORV_API int orvGetVideoDecoderID(VideoStream* stream, int* decoderId);

/* ------------------------------------------------------------------------ */
/* Navigation and positioning                                                */
/* ------------------------------------------------------------------------ */

/* Frames handed out here belong to the stream and are reused by later calls. */
ORV_API int orvNextVideoFrame(VideoStream* stream);
ORV_API int orvNextVideoFrameStreamOrder(VideoStream* stream);
ORV_API int orvPrevVideoFrame(VideoStream* stream);
ORV_API int orvGetVideoFrame(VideoStream* stream, VideoFrame** frame);
ORV_API int orvGetVideoFrameBin(VideoStream* stream, VideoFrame** frame);  /* same entry point */
ORV_API int orvGetNextVideoFrame(VideoStream* stream, VideoFrame** frame);
ORV_API int orvGetNextVideoFrameStreamOrder(VideoStream* stream, VideoFrame** frame);
ORV_API int orvCountVideoFrames(VideoStream* stream, int* count);
ORV_API int orvGetNextVideoFrameEdit(VideoStream* stream, VideoFrame** frame);
ORV_API int orvGetNextVideoFrameBin(VideoStream* stream, VideoFrame** frame);
ORV_API int orvGetPrevVideoFrame(VideoStream* stream, VideoFrame** frame);
ORV_API int orvSetVideoFrameNumber(VideoStream* stream, int frameNumber);
ORV_API int orvSetVideoFrameNumberEdit(VideoStream* stream, int frameNumber);
ORV_API int orvSetVideoFrameNumberBin(VideoStream* stream, int frameNumber);
ORV_API int orvGetBinaryStartEnd(VideoStream* stream, int* startFrame, int* endFrame);
ORV_API int orvGetSequenceHeader(VideoStream* stream, VideoFrame** frame);
ORV_API int orvSwapBuffer(VideoStream* stream);
ORV_API int orvSetAbsVideoPosition(VideoStream* stream, StreamPosition position);
ORV_API int orvGetAbsVideoPosition(VideoStream* stream, StreamPosition* position);
ORV_API int orvSetRateVideoPosition(VideoStream* stream, double rate);
ORV_API int orvSetRateVideoPositionEdit(VideoStream* stream, double rate);
ORV_API int orvGetRateVideoPosition(VideoStream* stream, double* rate);
ORV_API int orvSetTimeVideoPosition(VideoStream* stream, double seconds);
ORV_API int orvGetTimeVideoPosition(VideoStream* stream, double* seconds);

/* ------------------------------------------------------------------------ */
/* Frame buffer                                                              */
/* ------------------------------------------------------------------------ */

ORV_API int orvSetVideoFrameBufferSize(VideoStream* stream, int forwardSize, int backwardSize);
ORV_API int orvGetVideoFrameBufferSize(VideoStream* stream, int* forwardSize, int* backwardSize);
ORV_API int orvGetVideoFrameBufferUtilization(VideoStream* stream, int* forwardFill, int* backwardFill);
ORV_API int orvGetBufferedVideoFrame(VideoStream* stream, int index, VideoFrame** frame);

/* ------------------------------------------------------------------------ */
/* Index tables                                                              */
/* ------------------------------------------------------------------------ */

ORV_API int orvCreateVideoIndexTable(VideoStream* stream);
ORV_API int orvCreateVideoIndexTableEdit(VideoStream* stream, int limit);
ORV_API int orvGetLastFrameNumber(VideoStream* stream, int* frameNumber);
ORV_API int orvReadVideoIndexTable(VideoStream* stream, const char* path);
ORV_API int orvWriteVideoIndexTable(VideoStream* stream, const char* path);
ORV_API int orvIsVideoStreamIndexed(VideoStream* stream);

/* ------------------------------------------------------------------------ */
/* Work mode, direct output, user callback                                   */
/* ------------------------------------------------------------------------ */

/* Work modes of orvSetVideoWorkMode. */
enum {
  WorkModeNormal = 0,            /* every picture (within the frame types), the default */
  WorkModeAdjustableSpeed = 1,   /* part of the pictures, along the speed ladder below */
  WorkModeFrameList = 2          /* the frames of orvSetVideoSP_FrameList */
};

/* Commands of orvSetVideoAdjustableSpeed (work mode 1 only, else
 * ErrWrongWorkMode). A command takes effect at the next picture. */
enum {
  SpeedCommandJumpI = 1,         /* I pictures only */
  SpeedCommandJumpIP = 2,        /* I pictures and up to five P pictures after each */
  SpeedCommandJumpIPB = 3,       /* I and P pictures and up to two B pictures after each */
  SpeedCommandJumpAll = 4,       /* every picture */
  SpeedCommandStepFaster = 5,    /* one rung faster (fewer pictures) */
  SpeedCommandStepSlower = 6     /* one rung slower (more pictures) */
};

ORV_API int orvSetVideoWorkMode(VideoStream* stream, int mode);
ORV_API int orvGetVideoWorkMode(VideoStream* stream, int* mode);
ORV_API int orvSetVideoAdjustableSpeed(VideoStream* stream, int command);
/* Direct output. With a memory manager installed, the kind-2 call of every
 * picture may set the frame's outputBuffer; each macroblock is then written
 * into it, as it is finished, in the layout chosen with
 * orvSetVideoConversionType. With w x h the frame's luma size (after the
 * reduce coefficient), P = (w + 31) & ~31, H = (h + 15) & ~15 and S = P * H,
 * the buffer must hold at least:
 *   YUY2, UYVY  2 * S bytes: one packed plane, row pitch 2 * P
 *               (YUY2: Y0 Cb Y1 Cr per pixel pair; UYVY: Cb Y0 Cr Y1);
 *   YV12        S + S / 2 bytes: Y at 0 (pitch P), Cr at S and Cb at
 *               S + S / 4 (pitch P / 2, one sample per 2 x 2 pixels);
 *   YVU9        S + S / 8 bytes: Y at 0 (pitch P), Cr at S and Cb at
 *               S + S / 16 (pitch P / 4, one sample per 4 x 4 pixels).
 * Field pictures are written into the same frame layout (field row r of
 * parity f is row 2r + f, in the chroma planes counted in chroma rows).
 * Nothing outside those bytes is written, and bytes no macroblock covers are
 * left as they were. */
ORV_API int orvSetMemoryManager(VideoStream* stream, MemoryManagerCallback callback, int count);
ORV_API int orvGetMemoryManager(VideoStream* stream, MemoryManagerCallback* callback, int* count);
/* Accepted while the stream decodes, so a slot can be given back from inside
 * the memory-manager callback. */
ORV_API int orvSetMemoryAvailable(VideoStream* stream, int slot);
ORV_API int orvSetVideoConversionType(VideoStream* stream, uint32_t fourCC);
ORV_API int orvGetVideoConversionType(VideoStream* stream, uint32_t* fourCC);
/* The user argument is pointer-sized, so a host can pass the address of its
 * own state; it reaches every UserCallbackEvent.userArgument. */
ORV_API int orvSetVideoUserCallback(VideoStream* stream, UserCallback callback, uintptr_t userArgument);

/* Always ErrWrongStreamType for MPEG streams. */
ORV_API int orvGetNextFAPPlain(VideoStream* stream);
ORV_API int orvGetNextFAPSegment(VideoStream* stream);  /* same entry point */

/* ------------------------------------------------------------------------ */
/* Frames, conversion and saving                                             */
/* ------------------------------------------------------------------------ */

/* A frame of the stream's picture size at its reduce coefficient. */
ORV_API int orvCreateVideoFrame(VideoStream* stream, VideoFrame** frame);
ORV_API int orvCreateVideoFrameWHC(VideoFrame** frame, int width, int height, int chromaFormat);
ORV_API int orvCopyVideoFrame(const VideoFrame* source, VideoFrame* destination);
ORV_API int orvCopyVideoFrameMT(int unused, const VideoFrame* source, VideoFrame* destination);
ORV_API int orvDuplicateVideoFrame(const VideoFrame* source, VideoFrame** copy);
ORV_API int orvDuplicateVideoFrameMT(int unused, const VideoFrame* source, VideoFrame** copy);
ORV_API int orvDestroyVideoFrame(VideoFrame* frame);

/* Conversion formats: the RGB depths and the YUV FourCCs (the four
 * characters as a little-endian 32-bit value, first character lowest; the
 * lower-case spellings are accepted too). The FourCCs are also the direct
 * output layouts of orvSetVideoConversionType. */
enum {
  FormatRgb15 = 15,              /* 16-bit words: blue bits 0-4, green 5-9, red 10-14 */
  FormatRgb16 = 16,              /* 16-bit words: blue bits 0-4, green 5-10, red 11-15 */
  FormatRgb24 = 24,              /* bytes blue, green, red */
  FormatRgb32 = 32,              /* bytes blue, green, red, 0 */
  FormatYuy2 = 0x32595559,       /* 'YUY2': Y0 Cb Y1 Cr per pixel pair */
  FormatUyvy = 0x59565955,       /* 'UYVY': Cb Y0 Cr Y1 per pixel pair */
  FormatYv12 = 0x32315659,       /* 'YV12': Y plane, then Cr and Cb planes at 2x2 */
  FormatYvu9 = 0x39555659        /* 'YVU9': Y plane, then Cr and Cb planes at 4x4 */
};

/* Conversion flags; at least one of the first three must be set. */
enum {
  ConvertFlagY = 1,              /* use luma; when clear luma counts as 16 */
  ConvertFlagCb = 2,             /* use Cb; when clear Cb counts as 128 */
  ConvertFlagCr = 4,             /* use Cr; when clear Cr counts as 128 */
  ConvertFlagYCbCr = 7,          /* all three: the picture as decoded */
  ConvertFlagRgbOrder = 8        /* RGB formats: red first (red in the low bits) */
};

ORV_API int orvConvertVideoFrame(VideoFrame* frame, int format, void* dst, int pitch, int height, int flags);
ORV_API int orvConvertVideoFrameEx(VideoFrame* frame, int format, void* dst0, void* dst1, void* dst2,
                                   int pitch, int flags);
ORV_API int orvConvertVideoFrameMT(int unused, VideoFrame* frame, int format, void* dst, int pitch,
                                   int height, int flags);
/* Kinds of orvSaveVideoFrameToFile. The file names are basename plus the
 * suffix; existing files of those names are replaced. */
enum {
  SaveKindNone = 0,              /* nothing is written */
  SaveKindBmp = 1,               /* basename.bmp, 24-bit BMP */
  SaveKindRaw = 2,               /* basename.i (text: chroma, width, height), .y, .u, .v planes */
  SaveKindJpeg = 3               /* basename.jpg, baseline JPEG (JFIF) */
};

ORV_API int orvSaveVideoFrameToFile(VideoFrame* frame, const char* basename, unsigned kind);

#ifdef __cplusplus
}  /* extern "C" */
#endif

/* ------------------------------------------------------------------------ */
/* Layout checks                                                             */
/* ------------------------------------------------------------------------ */

#if defined(__cplusplus)
#  define ORV_STATIC_ASSERT(cond, name) static_assert(cond, #name)
#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
#  define ORV_STATIC_ASSERT(cond, name) _Static_assert(cond, #name)
#else
#  define ORV_STATIC_ASSERT(cond, name) typedef char orv_layout_check_##name[(cond) ? 1 : -1]
#endif

ORV_STATIC_ASSERT(sizeof(StreamPosition) == 12, stream_position_size);
ORV_STATIC_ASSERT(sizeof(SourceStreamEntry) == 12, source_stream_entry_size);
ORV_STATIC_ASSERT(offsetof(StreamSourceInfo, entryCapacity) == 20, source_info_words);
ORV_STATIC_ASSERT(offsetof(StreamSourceInfo, entries) == 24, source_info_entries);
ORV_STATIC_ASSERT(offsetof(StreamInfo, frameRate) == 20, stream_info_frame_rate);
ORV_STATIC_ASSERT(offsetof(StreamInfo, indexEntryCount) == 32, stream_info_index_count);
ORV_STATIC_ASSERT(sizeof(StreamSource) == 15 * sizeof(void (*)(void)), stream_source_slots);
ORV_STATIC_ASSERT(offsetof(StreamSource, connect) == 14 * sizeof(void (*)(void)), stream_source_connect);
ORV_STATIC_ASSERT(offsetof(ChunkBuffer, offsets) == 4 * ChunkMaxStartCodes, chunk_offsets);
ORV_STATIC_ASSERT(offsetof(ChunkBuffer, count) == 8 * ChunkMaxStartCodes, chunk_count);
ORV_STATIC_ASSERT(offsetof(ChunkBuffer, sliceCount) == 8 * ChunkMaxStartCodes + 16, chunk_slice_count);
ORV_STATIC_ASSERT(offsetof(VideoPlane, size) == 12, video_plane_size);
ORV_STATIC_ASSERT(offsetof(VideoFrame, startPosition) == 24, video_frame_start_position);
ORV_STATIC_ASSERT(offsetof(VideoFrame, luma) == 48, video_frame_luma);
ORV_STATIC_ASSERT(offsetof(VideoLibraryVersion, buildDate) == 8, version_build_date);
ORV_STATIC_ASSERT(sizeof(uintptr_t) == sizeof(void*), user_argument_pointer_sized);

#endif /* ORVVID_H */
