// The index table the display-order and stream-order loops build on the fly
// while prescan is on: one entry per I picture with the source positions of
// the headers needed to restart there, completed when the stream ends.
//
// Every function does nothing unless a build is running (prescan on, the
// table not complete, its arrays made by StartOnTheFlyIndex).
#pragma once

#include "engine/video_stream.h"

namespace orv {

// At the entry of a loop: makes the arrays (1000 entries) when prescan is on,
// the stream is not indexed and the table has none yet. False when they
// cannot be made (the build is then not started).
bool StartOnTheFlyIndex(VideoStream* stream);

// The unit whose start code the walk handed out last, before it is parsed.
void IndexSequenceHeader(VideoStream* stream);
void IndexGopHeader(VideoStream* stream);
void IndexExtension(VideoStream* stream);         // records quant matrix extensions
void IndexPictureStartCode(VideoStream* stream);  // first fields and frame pictures

// After the picture header of a first field or frame picture.
void IndexPictureHeader(VideoStream* stream);

// When the stream has ended: completes and closes the table.
void FinishOnTheFlyIndex(VideoStream* stream);

// Frees the table's arrays and clears it (prescan off). For the engine's end.
void FreeIndexTable(IndexTable* table);

}  // namespace orv
