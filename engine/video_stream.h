// The per-stream context: everything the library keeps for one stream.
//
// The address of a VideoStream is the handle the host holds. The public header
// declares the type opaquely in the global namespace; it is completed here, in
// the global namespace too, so that the exports and the engine share one type
// without casts. orv::VideoStream names the same record.
//
// The record is organised in sections, one per concern. Each part of the
// engine adds its own members to its own section; keep sections in this
// order and add members with small edits. Blocks that belong to one concern
// (FrameBuffer, SlotPool, SpeedControl, FrameListState, IndexTable) are plain
// records defined below; their owners may move a block's definition into
// their own header and include it here.
//
// Creation zeroes the whole record and then sets the defaults
// (engine/stream_engine.cpp), so every member not given a default there
// starts as zero / NULL.
#pragma once

#include <cstdint>

#include "engine/headers/header_records.h"
#include "engine/index_table.h"
#include "engine/slice_context.h"
#include "engine/slot_pool.h"
#include "frame/frame_buffer.h"
#include "orvvid.h"

namespace orv {

struct SliceContext;
struct BitReader;
struct Event;
struct EditScanState;
struct SlicePlan;

// The four bytes "orv2" in memory order, read as a little-endian word.
inline constexpr uint32_t kStreamMagic =
    uint32_t('o') | uint32_t('r') << 8 | uint32_t('v') << 16 | uint32_t('2') << 24;

// streamKind once creation has succeeded. The checks accept 1 and 2.
inline constexpr int32_t kStreamKindMpeg = 1;

inline constexpr int32_t kDefaultVideoStreamId = VideoStreamIdFirst;  // 0xE0

// ---------------------------------------------------------------------------
// Blocks of the record.
// ---------------------------------------------------------------------------

// FrameBuffer, copies of decoded frames around the current one: frame/frame_buffer.h.

// SlotPool, the output slots of direct output: engine/slot_pool.h.

// Adjustable-speed work mode.
struct SpeedControl {
  int32_t speedLevel;
  int32_t speedIntraCounter;
  int32_t speedIntraInterval;
  int32_t speedPCounter;
  int32_t speedPQuota;
  int32_t speedBCounter;
  int32_t speedBQuota;
  // Score of the frame picture or field pair decided last; its output rule
  // reads it once the picture is complete (engine/speed_control.h).
  int32_t lastScore;
};
inline constexpr int32_t kSpeedQuotaAll = 0x0FFFFFFF;

// Frame-list work mode.
struct FrameListState {
  int32_t lastListFrame;
  int32_t lastListEntry;
  int32_t listPosition;
  int32_t keyFramesOnly;
  int32_t frameListCount;
  int32_t* frameList;         // the stream's own copy of the host's list
};

// IndexTable, the restart points and the Edit records: engine/index_table.h.

// Frame fetch hooks chosen by the work mode.
using FetchFrameFn = int (*)(VideoStream* stream, VideoFrame** frame);

// Per-macroblock hooks. ConfigureStream chooses the block-layer hooks by
// reduce coefficient, precision and callback; the decode loop chooses the
// reconstructor per P or B picture from MbReconstructors
// (recon/mb_reconstructors.h); the dispatch chooses the I-picture writer.
using ParseBlocksFn = int (*)(SliceContext* context);          // 0, or -1 on a bad code
using MacroblockHookFn = void (*)(SliceContext* context);      // intra hook, inter-residual hook
using ReconstructMacroblockFn = void (*)(SliceContext* context, int mbIndex);
using OutputWriterFn = void (*)(SliceContext* context);

}  // namespace orv

struct VideoStream {
  // --- Identity and lifecycle -----------------------------------------------
  uint32_t magic;             // orv::kStreamMagic once the engine is initialised
  int32_t streamType;         // 0 none yet, 1 MPEG-1, 2 MPEG-2
  int32_t streamKind;         // 0, then 1 once creation succeeded
  int32_t decoderId;          // written by the source's connect call
  int32_t connected;          // 1 while connected
  int32_t threadCount;        // number of workers, default 1
  int32_t state;              // StreamState*; 0 before the engine is initialised

  // --- Source ------------------------------------------------------------------
  // The host's callback table. The bit reader keeps its own copy of the table
  // and of decoderId for the reads; the creation and adapter code use these.
  StreamSource* source;
  // The stream's bit reader and chunk buffer (engine/bit_reader.h), made at
  // creation by CreateBitReader and destroyed with the stream.
  orv::BitReader* reader;

  // --- Seek state ----------------------------------------------------------------
  int32_t seekResync;

  // --- Frame buffer ----------------------------------------------------------------
  orv::FrameBuffer frameBuffer;

  // --- Worker control (worker threads and picture dispatch) -----------------------
  int32_t stopWorkers;
  int32_t threadConflict;
  orv::SliceContext** sliceContexts;  // threadCount contexts
  // The done events of workers 1..n-1 while a picture is decoded; present
  // only when threadCount is above 1.
  orv::Event** waitHandles;
  // Which worker decodes which slice of the picture, the macroblocks each
  // slice may write and the map of the macroblocks written (engine/slice_plan.h);
  // made and freed with the workers.
  orv::SlicePlan* slicePlan;

  // --- Macroblock template (slice layer) -------------------------------------------
  // Copied over every worker's macroblock record before each picture: zero
  // but for cbpExtraBits, which the dispatch takes from the sequence.
  MacroblockRecord macroblockTemplate;

  // --- Parsed headers (header parsers, engine/headers/) ----------------------------
  // The records are what the host's callback sees (engine/headers/header_records.h).
  // The working fields below them are what the engine decodes with: set from
  // an accepted header only, so they always hold the last valid state (a
  // header with a forbidden or reserved value is refused whole and sets
  // sequenceCorrupt / pictureCorrupt instead).
  SequenceHeaderRecord sequenceHeader;
  SequenceExtensionRecord sequenceExtension;
  SequenceDisplayExtensionRecord sequenceDisplayExtension;
  SequenceScalableExtensionRecord sequenceScalableExtension;
  CopyrightExtensionRecord copyrightExtension;
  GroupOfPicturesRecord groupOfPictures;
  PictureHeaderRecord pictureHeader;
  PictureCodingExtensionRecord pictureCodingExtension;
  PictureDisplayExtensionRecord pictureDisplayExtension;
  PictureSpatialScalableExtensionRecord pictureSpatialScalableExtension;
  PictureTemporalScalableExtensionRecord pictureTemporalScalableExtension;
  QuantMatrices quantMatrices;
  // weight x AAN scale x 128, same layout as the 8-bit matrices.
  alignas(32) int32_t intraQuantiserMatrixScaled[64];
  alignas(32) int32_t nonIntraQuantiserMatrixScaled[64];
  alignas(32) int32_t chromaIntraQuantiserMatrixScaled[64];
  alignas(32) int32_t chromaNonIntraQuantiserMatrixScaled[64];
  // Sequence level.
  uint32_t horizontalSize;         // coded size, extensions included
  uint32_t verticalSize;
  uint32_t bitRate;                // bits per second
  uint32_t horizontalSizeValue;    // the sequence header's own fields, before any extension
  uint32_t verticalSizeValue;
  uint32_t bitRateValue;
  int32_t lowDelay;
  int32_t chromaFormat;            // 1 4:2:0, 2 4:2:2, 3 4:4:4
  int32_t blocksPerMacroblock;     // 6, 8, 12
  int32_t cbpExtraBits;            // 0, 2, 6: for the macroblock template
  int32_t progressiveSequence;
  int32_t frameRateCode;           // last valid frame_rate_code (1..8), 0 none yet
  int32_t frameRateExtensionN;
  int32_t frameRateExtensionD;
  int32_t matrixCoefficients;
  int32_t scalableMode;            // 15 none
  int32_t scalabilityTableIndex;   // macroblock_type tables: 0 normal, 1 spatial, 2 SNR
  int32_t sequenceCorrupt;         // 1 when the last sequence header met was refused (state kept)
  int32_t sequenceExtensionDue;    // 1 right after an accepted header whose extension follows
  int32_t sequenceHeaderCount;
  // Picture level.
  int32_t pictureCodingType;       // as read; only 1..3 are ever decoded
  int32_t pictureCorrupt;          // 1: the current picture's headers were refused, decode nothing
  int32_t fullPelForwardVector;
  int32_t fullPelBackwardVector;
  int32_t fCode[2][2];             // r_size = f_code - 1, [s][t]
  int32_t intraDcPrecision;
  int32_t pictureStructure;        // 1 top, 2 bottom, 3 frame
  int32_t topFieldFirst;
  int32_t framePredFrameDct;
  int32_t concealmentMotionVectors;
  int32_t qScaleType;
  int32_t intraVlcFormat;
  int32_t alternateScan;
  int32_t repeatFirstField;
  int32_t progressiveFrame;
  // Extra display time of the current picture in half frame periods, set by
  // its picture coding extension: 1 for a repeated field, 2 or 4 for a frame
  // shown twice or three times in a progressive sequence. The decode loops add
  // repeatField x framePeriod / 2 and clear it.
  int32_t repeatField;
  int32_t codingTypeNow, codingTypeBefore;
  uint32_t temporalReferenceNow, temporalReferenceBefore;
  int32_t pictureHeaderCount;

  // --- Engine state (decode loops and reference pictures) ---------------------------
  int32_t storeWidth;         // coded size the working frames were made for
  int32_t storeHeight;
  VideoFrame* frames[3];      // the three working frames, owned
  VideoFrame* forwardReference;
  VideoFrame* backwardReference;
  VideoFrame* currentFrame;
  VideoFrame* outputFrame;
  uint32_t secondField;       // 1 while the second field of a field pair is awaited or decoded
  const uint8_t* blockOrderTable;  // BlockOrderTable row of the current picture (block/block_order.h)
  // Working-frame grid: width in 8-sample units, height in 8-line units
  // (rounded up to whole macroblocks, 32 lines for interlaced sequences).
  int32_t mbGridWidth;
  int32_t mbGridHeight;
  int32_t macroblockTotal;    // mbGridWidth x mbGridHeight / 4
  double currentTime;         // seconds, -1.0 none
  double framePeriod;
  // Reference rotation and numbering (engine/reference_frames.cpp).
  int32_t storeReduceCoefficient;  // reduce coefficient the working frames were made for
  int32_t storeChromaFormat;       // chroma format the working frames were made for
  int32_t referenceToggle;         // which of frames[0], frames[1] took the last I or P picture
  uint32_t skipSecondField;        // field pictures still to ignore (1 after an undecoded first field)
  int32_t pictureCount;            // frame pictures and field pairs met; decode number of the current one
  int32_t intraPictureCount;
  int32_t predictedPictureCount;
  double anchorTime;               // display order: time of the last picture that had one
  uint32_t anchorTemporalReference;
  double lastOutputTime;           // display order: time of the last frame handed out
  // Display order: display number of that frame, 0 when none was handed out
  // since the stream start or the last jump (until one is, display places
  // passed without a frame count a period each: see displayClock).
  int32_t lastOutputNumber;
  // Display order: where the next display place begins. Every frame handed
  // out (or passed over by a jump) moves it to its own time plus the time
  // it is shown, one period and the half periods of its repeated fields;
  // the temporal-reference dating adds the half periods shown since the
  // frame that brought the time (engine/decode_loop.cpp).
  struct DisplayClock {
    double next;               // time of the next display place
    int32_t nextNumber;        // its display number; 0 before any: place 1 at 0.0
    int32_t pictureHalves;     // extra half periods of the picture being parsed
    int32_t halves[3];         // per working frame: its extra half periods
    int64_t mark[3];           // per working frame: 1 + `shownHalves` before its time's origin, 0 none
    int64_t shownHalves;       // extra half periods of the frames shown so far
    int64_t originMark;        // `shownHalves` before the last frame that brought a time was shown
    int32_t originSlot;        // 1 + working frame of that frame until it is shown, else 0
  } displayClock;
  double pictureStartPosition;     // relative source position of the current picture's start code
  // Extra display time (half frame periods) of the current picture, waiting
  // to be counted once the picture's own time is taken (stream order).
  int32_t pendingRepeatHalves;
  // 1 once a call met the end of the source's data; a later call that finds
  // no data either ends the stream and hands out what is held.
  int32_t dataEndedOnce;
  int32_t firstFieldStructure;     // picture_structure of the first field of the pair being decoded
  // Eighth scale: the current frame as the first field of a P field pair
  // left it. Both fields of the reduced picture cover the same rows, so the
  // second field's predictions from the first field read this copy, not
  // the frame the second field's workers are rewriting. Made by the
  // dispatch, freed with the stream; NULL when it could not be made.
  VideoFrame* firstFieldCopy;

  // --- Hooks ------------------------------------------------------------------------
  orv::FetchFrameFn fetchFrame;
  orv::FetchFrameFn fetchFrameStreamOrder;
  orv::FetchFrameFn fetchFrameBin;
  orv::FetchFrameFn fetchFrameEdit;
  orv::ParseBlocksFn parseBlocks;
  orv::MacroblockHookFn reconstructIntra;
  orv::MacroblockHookFn computeInterResidual;
  orv::ReconstructMacroblockFn reconstructMacroblock;  // MbReconstructors entry of the current P/B picture
  orv::OutputWriterFn outputWriter;                    // MbOutputWriters slot of I pictures
  UserCallback userCallback;
  MemoryManagerCallback memoryManager;

  // --- Output settings ------------------------------------------------------------------
  int32_t memoryManagerCount;
  uint32_t conversionFourCC;
  int32_t conversionMode;
  uintptr_t userArgument;     // pointer-sized, handed to every event record

  // --- Output slots ------------------------------------------------------------------------
  orv::SlotPool slotPool;

  // --- Decoding settings ------------------------------------------------------------------
  int32_t workMode;
  int32_t reduceCoefficient;
  int32_t frameTypesToProcess;
  int32_t precision;
  orv::SpeedControl speed;
  orv::FrameListState frameListState;

  // --- Index -------------------------------------------------------------------------------
  orv::IndexTable index;
  // The context of an Edit scan that stopped at its limit, kept for the next
  // call to go on with (engine/edit_index.h); NULL otherwise. Owned.
  orv::EditScanState* editScan;

  // --- Coded-picture access (engine/coded_picture.h) -------------------------------------
  // The byte container of the Bin calls, owned; made on first use.
  VideoFrame* binFrame;
  // 1 once the Bin path has copied a sequence header.
  int32_t binSequenceSeen;

  // --- Tables and grids --------------------------------------------------------------------
  int32_t chunkTimeTaken;
  int32_t pendingTimeValid;
  double pendingTime;

  // --- User data and scans -----------------------------------------------------------------
  // The user data of the current picture, units joined by 00 00 01 B2.
  int32_t userDataKind;            // 1 sequence, 2 GOP, 3 picture, 0 handed to a frame
  int32_t userDataStoreLength;
  uint8_t userDataStore[65535];
  UserDataUnit userData;           // the unit of the running EventUserData
  uint8_t scanTables[2][64];       // zigzag and alternate scan (transposed indices)
};

namespace orv {
using VideoStream = ::VideoStream;
}  // namespace orv
