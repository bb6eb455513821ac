// The start-code walk over the chunk's list, and the byte copies of the
// coded-picture path.
//
// The engine never searches the data for start codes: the source lists them
// with their offsets, and the walk hands them out one by one, refilling when
// the list is used up. After NextStartCode the reader stands on the first
// byte after the 4-byte start code, whatever its alignment in the chunk.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/bit_reader.h"

namespace orv {

// Codes handed out are 0x100 plus the start-code byte. A listed value outside
// 0x100..0x1FF is no start code and is handed out as 0 (which every walk
// ignores).
inline constexpr int kPictureStartCode = 0x100;
inline constexpr int kSliceStartCodeFirst = 0x101;
inline constexpr int kSliceStartCodeLast = 0x1AF;
inline constexpr int kUserDataStartCode = 0x1B2;
inline constexpr int kSequenceHeaderCode = 0x1B3;
inline constexpr int kExtensionStartCode = 0x1B5;
inline constexpr int kSequenceEndCode = 0x1B7;
inline constexpr int kGroupStartCode = 0x1B8;

inline bool IsSliceStartCode(int code) { return code >= kSliceStartCodeFirst && code <= kSliceStartCodeLast; }

// Hands out the next listed start code and positions the reader after it;
// refills (RefillBitReader) when the list is used up. ErrEndOfData comes back
// unchanged; failed refills throw StreamJump.
int NextStartCode(BitReader* reader);

// The same over RefillBitReaderBin (chunk bytes kept for copying).
// ErrEndOfData when the source's data has ended.
int NextStartCodeBin(BitReader* reader);

// Copies the unit whose start code was handed out last (from its start code
// up to the next listed one; from byte 0 when nothing was handed out yet) to
// `destination`, positions the reader at the end of the copy and leaves the
// cursor. Refills (Bin) first when the list is used up. Returns the byte
// count; -1 (nothing copied, nothing moved) when it exceeds destinationSize;
// ErrEndOfData when a needed refill met the end of the data.
int64_t CopyUnitBytes(BitReader* reader, uint8_t* destination, size_t destinationSize);

// Copies the chunk from byte 0 up to the first picture start code, GOP header
// or sequence header listed after its first entry (the last listed entry when
// there is none; the whole chunk when the list is empty), positions the
// reader and the cursor there. Returns 0 when the cursor already stands just
// past that entry, otherwise the byte count; -1 when it exceeds
// destinationSize (nothing copied); ErrEndOfData as CopyUnitBytes.
int64_t CopyPictureUnitBytes(BitReader* reader, uint8_t* destination, size_t destinationSize);

// Writes 00 00 01 00 and returns 4; -1 when destinationSize is below 4.
int64_t PutPictureStartCode(uint8_t* destination, size_t destinationSize);

}  // namespace orv
