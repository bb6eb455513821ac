// Group of pictures header.
#include <cstdint>

#include "engine/bit_reader.h"
#include "engine/headers/header_events.h"
#include "engine/headers/headers.h"

namespace orv {

// Restarts user data collection for the GOP level, then unpacks the time code and the two link
// flags from one 27-bit read and raises the event.
void ParseGopHeader(VideoStream* stream) {
  stream->sequenceExtensionDue = 0;
  stream->userDataStoreLength = 0;
  stream->userDataKind = 2;
  GroupOfPicturesRecord& rec = stream->groupOfPictures;
  const uint32_t a = GetBits(stream->reader, 27);
  // Dropping the two flag bits leaves the 25-bit time code, whose parts, marker included, are also
  // stored singly below.
  rec.timeCode = a >> 2;
  rec.dropFrameFlag = uint8_t(a >> 26);
  rec.timeCodeHours = uint8_t((a >> 21) & 31);
  rec.timeCodeMinutes = uint8_t((a >> 15) & 63);
  rec.markerBit = uint8_t((a >> 14) & 1);
  rec.timeCodeSeconds = uint8_t((a >> 8) & 63);
  rec.timeCodePictures = uint8_t((a >> 2) & 63);
  rec.closedGop = uint8_t((a >> 1) & 1);
  rec.brokenLink = uint8_t(a & 1);
  RaiseHeaderEvent(stream, EventGroupOfPictures, &UserCallbackEvent::groupOfPictures, &rec);
}

}  // namespace orv
