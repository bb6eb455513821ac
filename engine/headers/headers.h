// Parsers of the sequence, GOP, picture and extension headers.
//
// Each parser reads its unit through the stream's reader, which stands on the
// first byte after the unit's start code (for the picture header: on bit 0 of
// the chunk that follows the picture start code), updates the header record
// and the working fields of the VideoStream, and raises the unit's user event
// through worker context 0's record. None refills; reads past the chunk's
// bytes yield zeros.
//
// Refused units: a unit that carries a value the standard forbids or reserves
// and that the decoder would otherwise turn into a shift, a table index or a
// size (horizontal or vertical size 0, chroma_format 0, picture_structure 0,
// f_code 0 or 10..14, picture_coding_type 0 or 5..7) is refused whole: its
// record and the working fields keep the last valid state and no event is
// raised. A refusal costs at most the picture it belongs to: pictureCorrupt
// stops the decode of that picture only (the next picture header clears it);
// a refused sequence header (sequenceCorrupt reports it) leaves the stream
// decoding with the sequence in force. A sequence header is also refused
// when its marker bit is 0, when the sequence extension after it is refused,
// and, in an MPEG-2 stream, when no sequence extension follows it. A
// sequence extension anywhere but right after an accepted sequence header is
// ignored, without an event. A reserved frame_rate_code keeps the last valid
// frame rate.
#pragma once

#include <cstdint>

#include "engine/video_stream.h"

namespace orv {

// The header defaults of a new stream: the MPEG-1 meaning of every MPEG-2
// field and the default quantiser matrices. Called once at stream creation.
void InitHeaderState(VideoStream* stream);

void ParseSequenceHeader(VideoStream* stream);    // 0x1B3
void ParseGopHeader(VideoStream* stream);         // 0x1B8
void ParsePictureHeader(VideoStream* stream);     // the chunk after 0x100
void ParseUserData(VideoStream* stream);          // 0x1B2
// 0x1B5: reads the 4-bit identifier and parses the extension it names.
void ParseExtension(VideoStream* stream);

// Identifiers of extension_start_code_identifier.
inline constexpr int kSequenceExtensionId = 1;
inline constexpr int kSequenceDisplayExtensionId = 2;
inline constexpr int kQuantMatrixExtensionId = 3;
inline constexpr int kCopyrightExtensionId = 4;
inline constexpr int kSequenceScalableExtensionId = 5;
inline constexpr int kPictureDisplayExtensionId = 7;
inline constexpr int kPictureCodingExtensionId = 8;
inline constexpr int kPictureSpatialScalableExtensionId = 9;
inline constexpr int kPictureTemporalScalableExtensionId = 10;

// The extension bodies, the reader standing after the identifier.
void ParseSequenceExtension(VideoStream* stream);
void ParseSequenceDisplayExtension(VideoStream* stream);
void ParseSequenceScalableExtension(VideoStream* stream);
void ParseQuantMatrixExtension(VideoStream* stream);
void ParseCopyrightExtension(VideoStream* stream);
void ParsePictureCodingExtension(VideoStream* stream);
void ParsePictureDisplayExtension(VideoStream* stream);
void ParsePictureSpatialScalableExtension(VideoStream* stream);
void ParsePictureTemporalScalableExtension(VideoStream* stream);

// framePeriod (and the index's frame rate) from the current sequence fields.
void SetFramePeriod(VideoStream* stream);

// Base frame period of a frame_rate_code in seconds; codes 0 and 9..15
// (forbidden, reserved) answer 1/30.
double BaseFramePeriod(int frameRateCode);

// The size of the user-data store (one byte short of 64 KiB).
inline constexpr int32_t kUserDataStoreSize = 65535;

}  // namespace orv
