// The extension dispatch and the copyright extension.
#include <cstdint>

#include "engine/bit_reader.h"
#include "engine/headers/header_events.h"
#include "engine/headers/headers.h"

namespace orv {

void ParseExtension(VideoStream* stream) {
  const uint32_t id = GetBits(stream->reader, 4);
  // Any other unit after a sequence header ends the place of its extension.
  if (id != uint32_t(kSequenceExtensionId)) stream->sequenceExtensionDue = 0;
  switch (id) {
    case kSequenceExtensionId: ParseSequenceExtension(stream); break;
    case kSequenceDisplayExtensionId: ParseSequenceDisplayExtension(stream); break;
    case kQuantMatrixExtensionId: ParseQuantMatrixExtension(stream); break;
    case kCopyrightExtensionId: ParseCopyrightExtension(stream); break;
    case kSequenceScalableExtensionId: ParseSequenceScalableExtension(stream); break;
    case kPictureDisplayExtensionId: ParsePictureDisplayExtension(stream); break;
    case kPictureCodingExtensionId: ParsePictureCodingExtension(stream); break;
    case kPictureSpatialScalableExtensionId: ParsePictureSpatialScalableExtension(stream); break;
    case kPictureTemporalScalableExtensionId: ParsePictureTemporalScalableExtension(stream); break;
    default: break;  // reserved identifiers: the walk skips the unit
  }
}

void ParseCopyrightExtension(VideoStream* stream) {
  BitReader* reader = stream->reader;
  CopyrightExtensionRecord& rec = stream->copyrightExtension;
  // Fields are cut from the top bit down: 0x20301 gives flag 1, identifier 1, original 1, reserved
  // 0 and marker 1.
  const uint32_t a = GetBits(reader, 18);
  rec.copyrightFlag = uint8_t(a >> 17);
  rec.copyrightIdentifier = uint8_t((a >> 9) & 0xFF);
  rec.originalOrCopy = uint8_t((a >> 8) & 1);
  rec.reservedBits = uint8_t((a >> 1) & 0x7F);
  rec.markerBit1 = uint8_t(a & 1);
  const uint32_t b = GetBits(reader, 21);
  // A marker bit ends the first two number parts, so each is shifted down by one. Markers are
  // stored, not checked, and the three parts stay separate.
  rec.copyrightNumber1 = b >> 1;
  rec.markerBit2 = uint8_t(b & 1);
  const uint32_t c = GetBits(reader, 23);
  rec.copyrightNumber2 = c >> 1;
  rec.markerBit3 = uint8_t(c & 1);
  rec.copyrightNumber3 = GetBits(reader, 22);
  RaiseHeaderEvent(stream, EventCopyrightExtension, &UserCallbackEvent::copyrightExtension, &rec);
}

}  // namespace orv
