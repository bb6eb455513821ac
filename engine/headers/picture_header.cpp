// Picture header, picture coding extension and the other picture-level
// extensions.
#include <cstdint>

#include "engine/bit_reader.h"
#include "engine/headers/header_events.h"
#include "engine/headers/headers.h"

namespace orv {

namespace {

// f_code 0 is forbidden and 10..14 are reserved; 15 marks an unused
// direction. A used r_size of -1 would be a negative shift.
bool IsValidMpeg2FCode(uint32_t f) { return (f >= 1 && f <= 9) || f == 15; }

}  // namespace

void ParsePictureHeader(VideoStream* stream) {
  stream->sequenceExtensionDue = 0;
  BitReader* reader = stream->reader;
  const uint32_t a = GetBits(reader, 29);
  const uint32_t temporalReference = a >> 19;
  const uint32_t codingType = (a >> 16) & 7;
  const uint32_t vbvDelay = a & 0xFFFF;

  stream->codingTypeBefore = stream->codingTypeNow;
  stream->temporalReferenceBefore = stream->temporalReferenceNow;
  stream->codingTypeNow = int32_t(codingType);
  stream->temporalReferenceNow = temporalReference;
  stream->pictureCodingType = int32_t(codingType);
  stream->pictureCorrupt = 0;

  // Only I, P and B pictures go further; a D picture (or a forbidden or
  // reserved type) is not counted and raises no event. The forbidden and
  // reserved types also mark the picture as not decodable.
  if (codingType < 1 || codingType > 3) {
    if (codingType != 4) stream->pictureCorrupt = 1;
    return;
  }

  PictureHeaderRecord& rec = stream->pictureHeader;
  uint32_t forward = 0, backward = 0;
  if (codingType >= 2) forward = GetBits(reader, 4);
  if (codingType == 3) backward = GetBits(reader, 4);
  // forward_f_code / backward_f_code 0 is forbidden (r_size -1).
  if ((codingType >= 2 && (forward & 7) == 0) || (codingType == 3 && (backward & 7) == 0)) {
    stream->pictureCorrupt = 1;
    return;
  }

  rec.temporalReference = temporalReference;
  rec.vbvDelay = vbvDelay;
  rec.pictureCodingType = uint8_t(codingType);
  if (codingType >= 2) {
    rec.fullPelForwardVector = uint8_t(forward >> 3);
    rec.forwardFCode = uint8_t(forward & 7);
    stream->fullPelForwardVector = rec.fullPelForwardVector;
    stream->fCode[0][0] = stream->fCode[0][1] = int32_t(rec.forwardFCode) - 1;
  }
  if (codingType == 3) {
    rec.fullPelBackwardVector = uint8_t(backward >> 3);
    rec.backwardFCode = uint8_t(backward & 7);
    stream->fullPelBackwardVector = rec.fullPelBackwardVector;
    stream->fCode[1][0] = stream->fCode[1][1] = int32_t(rec.backwardFCode) - 1;
  }

  // extra_information_picture: the first 1024 bytes are kept. The loop ends
  // at the chunk's end at the latest, where the reader yields zero bits.
  uint32_t extra = 0;
  while ((rec.extraBitPicture = uint8_t(GetBit(reader))) != 0) {
    const uint8_t byte = uint8_t(GetBits(reader, 8));
    if (extra < sizeof rec.extraInformationPicture) rec.extraInformationPicture[extra] = byte;
    ++extra;
  }

  ++stream->pictureHeaderCount;
  RaiseHeaderEvent(stream, EventPictureHeader, &UserCallbackEvent::pictureHeader, &rec);
  stream->userDataStoreLength = 0;
  stream->userDataKind = 3;
}

void ParsePictureCodingExtension(VideoStream* stream) {
  BitReader* reader = stream->reader;
  PictureCodingExtensionRecord rec = stream->pictureCodingExtension;  // keeps the composite fields
  const uint32_t f = GetBits(reader, 16);
  const uint32_t fCodes[2][2] = {{f >> 12, (f >> 8) & 15}, {(f >> 4) & 15, f & 15}};
  const uint32_t a = GetBits(reader, 14);
  const uint32_t pictureStructure = (a >> 10) & 3;

  // picture_structure 0 is reserved: no field parity, no block order.
  bool valid = pictureStructure != 0;
  for (const auto& direction : fCodes)
    for (uint32_t code : direction) valid = valid && IsValidMpeg2FCode(code);
  if (!valid) {
    stream->pictureCorrupt = 1;
    return;
  }

  for (int s = 0; s < 2; ++s)
    for (int t = 0; t < 2; ++t) rec.fCode[s][t] = fCodes[s][t] - 1;
  rec.intraDcPrecision = uint8_t(a >> 12);
  rec.pictureStructure = uint8_t(pictureStructure);
  rec.topFieldFirst = uint8_t((a >> 9) & 1);
  rec.framePredFrameDct = uint8_t((a >> 8) & 1);
  rec.concealmentMotionVectors = uint8_t((a >> 7) & 1);
  rec.qScaleType = uint8_t((a >> 6) & 1);
  rec.intraVlcFormat = uint8_t((a >> 5) & 1);
  rec.alternateScan = uint8_t((a >> 4) & 1);
  rec.repeatFirstField = uint8_t((a >> 3) & 1);
  rec.chroma420Type = uint8_t((a >> 2) & 1);
  rec.progressiveFrame = uint8_t((a >> 1) & 1);
  rec.compositeDisplayFlag = uint8_t(a & 1);
  if (rec.compositeDisplayFlag) {
    const uint32_t c = GetBits(reader, 20);
    rec.vAxis = uint8_t(c >> 19);
    rec.fieldSequence = uint8_t((c >> 16) & 7);
    rec.subCarrier = uint8_t((c >> 15) & 1);
    rec.burstAmplitude = uint8_t((c >> 8) & 127);
    rec.subCarrierPhase = uint8_t(c & 255);
  }
  stream->pictureCodingExtension = rec;

  for (int s = 0; s < 2; ++s)
    for (int t = 0; t < 2; ++t) stream->fCode[s][t] = int32_t(rec.fCode[s][t]);
  stream->intraDcPrecision = rec.intraDcPrecision;
  stream->pictureStructure = rec.pictureStructure;
  stream->topFieldFirst = rec.topFieldFirst;
  stream->framePredFrameDct = rec.framePredFrameDct;
  stream->concealmentMotionVectors = rec.concealmentMotionVectors;
  stream->qScaleType = rec.qScaleType;
  stream->intraVlcFormat = rec.intraVlcFormat;
  stream->alternateScan = rec.alternateScan;
  stream->repeatFirstField = rec.repeatFirstField;
  stream->progressiveFrame = rec.progressiveFrame;

  RaiseHeaderEvent(stream, EventPictureCodingExtension, &UserCallbackEvent::pictureCodingExtension,
                   &stream->pictureCodingExtension);

  // Display time beyond one frame period, in half periods. An interlaced
  // sequence shows a progressive frame with repeat_first_field for three
  // fields (one half period more); a progressive sequence shows the frame
  // twice (top_field_first 0) or three times (top_field_first 1).
  stream->repeatField = 0;
  if (rec.pictureStructure == 3 && rec.repeatFirstField && rec.progressiveFrame) {
    if (stream->progressiveSequence)
      stream->repeatField = rec.topFieldFirst ? 4 : 2;
    else
      stream->repeatField = 1;
  }
}

void ParsePictureDisplayExtension(VideoStream* stream) {
  BitReader* reader = stream->reader;
  PictureDisplayExtensionRecord& rec = stream->pictureDisplayExtension;
  int offsets;
  if (stream->progressiveSequence) {
    offsets = stream->repeatFirstField ? (stream->topFieldFirst ? 3 : 2) : 1;
  } else if (stream->pictureStructure != 3) {
    offsets = 1;
  } else {
    offsets = stream->repeatFirstField ? 3 : 2;
  }
  for (int i = 0; i < offsets; ++i) {
    const uint32_t h = GetBits(reader, 17);
    const uint32_t v = GetBits(reader, 17);
    rec.frameCentreHorizontalOffset[i] = h >> 1;
    rec.markerBit1 = uint8_t(h & 1);
    rec.frameCentreVerticalOffset[i] = v >> 1;
    rec.markerBit2 = uint8_t(v & 1);
  }
  RaiseHeaderEvent(stream, EventPictureDisplayExtension, &UserCallbackEvent::pictureDisplayExtension, &rec);
}

void ParsePictureSpatialScalableExtension(VideoStream* stream) {
  BitReader* reader = stream->reader;
  PictureSpatialScalableExtensionRecord& rec = stream->pictureSpatialScalableExtension;
  const auto signExtend15 = [](uint32_t v) { return v >= 0x4000 ? int32_t(v) - 0x8000 : int32_t(v); };
  const uint32_t a = GetBits(reader, 26);
  rec.lowerLayerTemporalReference = a >> 16;
  rec.markerBit1 = uint8_t((a >> 15) & 1);
  rec.lowerLayerHorizontalOffset = signExtend15(a & 0x7FFF);
  const uint32_t b = GetBits(reader, 20);
  rec.markerBit2 = uint8_t(b >> 19);
  rec.lowerLayerVerticalOffset = signExtend15((b >> 4) & 0x7FFF);
  rec.spatialTemporalWeightCodeTableIndex = uint8_t((b >> 2) & 3);
  rec.lowerLayerProgressiveFrame = uint8_t((b >> 1) & 1);
  rec.lowerLayerDeinterlacedFieldSelect = uint8_t(b & 1);
}

void ParsePictureTemporalScalableExtension(VideoStream* stream) {
  BitReader* reader = stream->reader;
  PictureTemporalScalableExtensionRecord& rec = stream->pictureTemporalScalableExtension;
  const uint32_t a = GetBits(reader, 23);
  rec.referenceSelectCode = uint8_t(a >> 21);
  rec.forwardTemporalReference = (a >> 11) & 0x3FF;
  rec.markerBit = uint8_t((a >> 10) & 1);
  rec.backwardTemporalReference = a & 0x3FF;
}

}  // namespace orv
