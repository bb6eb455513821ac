// Building the index table by a scan of the whole stream.
//
// The scan runs on a private copy of the stream context, so the stream's
// decoding state (references, counters, working frames) is untouched; it
// borrows the stream's bit reader and chunk buffer, pointing the reader at
// the copy for the duration, and gives it back on every exit. It decodes no
// picture: it walks the source's start-code lists, reads each picture's
// chunk, and parses only sequence headers, the sequence and picture coding
// extensions and picture headers. Pictures are counted where the decode
// loops count them (at their first slice, a second field not on its own),
// so the table's numbers are those that decoding hands out.
#pragma once

#include "engine/index_table.h"

namespace orv {

// orvCreateVideoIndexTable: remembers the reader's source position, scans,
// then seeks the source back there (to the start when the position was not
// available; that seek's result is not reported). The scan's result:
// 0 (also for a stream without pictures: the table then has no entries and
// is not complete), ErrNoMemory, or the source's code when the seek to the
// start failed (the table is then unchanged).
int BuildIndexTable(VideoStream* stream);

// The scan itself into `table` (the stream's own table).
int ScanStreamForIndex(VideoStream* stream, IndexTable* table);

}  // namespace orv
