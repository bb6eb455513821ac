// The Edit records of the index table and the Edit numbering.
//
// Besides its entries (one per I picture), the index table can keep one
// record per picture: for every display place the decode number of the
// picture shown there, and for every picture its coding type and the I
// picture from which decoding must start for it to come out right (the I
// picture before, for the leading B pictures of an open GOP and for an open
// GOP's own I picture; otherwise the latest I picture). The records are
// built by the Edit scan, which can run in steps (each call stops once a
// given number of display places is known), or on the fly while the host
// steps with orvGetNextVideoFrameEdit and prescan is on. An Edit jump needs
// only the part built so far, so a host can jump within the scanned part
// while the rest of the stream is not scanned yet.
//
// Numbers: decode numbers count frames (frame pictures and field pairs) in
// stream order from 1; display places count from 1. Index 0 of the
// per-picture arrays is unused. IndexTable.editFrameCount is always the
// number of display places filled, and IndexTable.binFrameCount the number
// of pictures recorded (the limit of the coded-picture jump).
#pragma once

#include <cstdint>

#include "engine/index_table.h"
#include "engine/video_stream.h"

namespace orv {

inline constexpr int32_t kEditInitialCapacity = 10000;

// --- The records ---------------------------------------------------------------

// Fresh zeroed Edit arrays for kEditInitialCapacity pictures (any held are
// released) and every Edit field zeroed. 0 or ErrNoMemory (no arrays then).
int StartEditArrays(IndexTable* table);

// The record of one counted picture (a frame picture or the first field of
// a pair) with decode number `decodeNumber` (1 and up, rising), its coding
// type and the closed_gop flag of the last GOP header: its display place
// or that of the pending reference, its type and its restart picture. The
// arrays double when the decode number comes close to their room. 0, or
// ErrNoMemory when they cannot grow: the Edit part is then dropped whole
// rather than kept with a gap. Nothing is recorded without arrays.
int RecordEditPicture(IndexTable* table, int32_t decodeNumber, int codingType, bool closedGop);

// At the end of the stream: the pending reference takes the last place.
void FinishEditRecords(IndexTable* table);

// --- On the fly (the Edit stepping loop) ----------------------------------------
// At the entry of the loop: starts the table when prescan is on and the
// table is neither complete nor started (2000 entries and the Edit arrays).
void StartEditPrescan(VideoStream* stream);
// Once per counted picture, right after the plain recording.
void RecordEditPrescanPicture(VideoStream* stream);
// When the stream ends, before the table is finished.
void FinishEditPrescan(VideoStream* stream);

// --- The Edit scan -----------------------------------------------------------------
// orvCreateVideoIndexTableEdit. The first call (no Edit records yet, or a
// complete table) scans from the stream start and builds the whole table
// anew: plain entries and Edit records. It stops after the start code at
// which `limit` display places are known (a limit of 0 stops after the
// first sequence header) or at the end of the stream, where the table is
// finished and complete. A later call goes on from where the previous one
// stopped, with the scan's own context and position (the source is put back
// there, so decoding or jumping between the calls does no harm). The
// reader is left where the scan stopped: the host positions the stream
// before decoding again. 0, ErrNoMemory, or the source's code when a seek
// fails.
int BuildIndexTableEdit(VideoStream* stream, int limit);
int ScanStreamForIndexEdit(VideoStream* stream, IndexTable* table, int limit);

// Frees the context a stopped Edit scan keeps (stream destruction).
void FreeEditScanState(VideoStream* stream);

// --- Edit navigation ----------------------------------------------------------------
// The Edit stepping fetch hook (VideoStream.fetchFrameEdit): GetNextFrame
// that also builds the Edit records while prescan is on.
int GetNextFrameEdit(VideoStream* stream, VideoFrame** frame);

// DecodeToFrame with the display-order times and the Edit resumption.
int DecodeToFrameEdit(VideoStream* stream, int32_t target);

// orvSetVideoFrameNumberEdit: ErrNotIndexed beyond the display places known,
// ErrFrameOutOfRange below 1; otherwise restarts at the index entry of the
// target's restart picture (or at the stream start when that entry's I
// picture is displayed after the target) and decodes to the target.
int SetFrameNumberEdit(VideoStream* stream, int frameNumber);

}  // namespace orv
