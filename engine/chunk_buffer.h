// Reading chunks through the source into the bit reader's ChunkBuffer.
//
// The source's read callback is host code: everything it writes into the
// chunk record (byte count, start-code list, slice run, data pointer and
// capacity) is checked before the engine uses any of it. A chunk that breaks
// the contract is a failed refill, exactly like a read that delivers nothing,
// and leaves the reader on an empty chunk (no list, no bytes) so that nothing
// later can index into what the source wrote.
//
// Growth: a source that answers ErrBufferTooSmall is offered a larger own
// buffer, 1 MiB doubling to at most 4 MiB, and asked again with `filled` set
// to the bytes it already delivered. A source-supplied buffer cannot grow.
#pragma once

#include <cstdint>

#include "engine/bit_reader.h"
#include "orvvid.h"

namespace orv {

// Reads the next chunk. Returns the byte count, or ErrEndOfData when the
// source reports the end of its data (nothing else changes then, and the list
// stays used up). Any other failure throws StreamJump (code 0).
int RefillBitReader(BitReader* reader);

// The same read, returning -1 where RefillBitReader would throw and for the
// end of data. A chunk time other than -1.0 always becomes the current time.
int RefillBitReaderNoJump(BitReader* reader);

// The same read for the coded-picture path. The end of data comes back as
// ErrEndOfData with an empty list (never the previous chunk's list); other
// failures throw StreamJump. Times as RefillBitReaderNoJump.
int RefillBitReaderBin(BitReader* reader);

// Checks the chunk record after a complete read of `bytes` bytes. With
// `ownData` non-null the data pointer and capacity must still be the
// reader's own. Normalises an empty slice run to first 0, last -1.
bool ChunkRecordIsValid(ChunkBuffer* chunk, int64_t bytes, const uint8_t* ownData,
                        int32_t ownCapacity);

}  // namespace orv
