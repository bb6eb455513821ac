// Sequence header, sequence extension, sequence display and sequence
// scalable extensions, and the frame period.
#include <algorithm>
#include <cstdint>

#include "engine/bit_reader.h"
#include "engine/headers/header_events.h"
#include "engine/headers/headers.h"
#include "engine/headers/quant_matrix.h"
#include "engine/start_code.h"

namespace orv {

namespace {

// The MPEG-1 meaning of every field the MPEG-2 extensions set, chroma_format
// and everything derived from it included: a new sequence starts from these.
void ResetSequenceFields(VideoStream* s) {
  s->streamType = 1;
  s->chromaFormat = 1;
  s->blocksPerMacroblock = 6;
  s->cbpExtraBits = 0;
  s->progressiveSequence = 1;
  s->lowDelay = 0;
  s->frameRateExtensionN = 0;
  s->frameRateExtensionD = 0;
  s->matrixCoefficients = 5;
  s->scalableMode = 15;
  s->scalabilityTableIndex = 0;
  s->sequenceScalableExtension.scalableMode = 15;
  s->sequenceScalableExtension.scalableExtensionPresent = 0;
  s->progressiveFrame = 1;
  s->pictureStructure = 3;
  s->framePredFrameDct = 1;
  s->topFieldFirst = 0;
  s->repeatFirstField = 0;
  s->repeatField = 0;
  s->intraDcPrecision = 0;
  s->qScaleType = 0;
  s->intraVlcFormat = 0;
  s->alternateScan = 0;
  s->concealmentMotionVectors = 0;
}

bool IsValidFrameRateCode(uint32_t code) { return code >= 1 && code <= 8; }

// The unit that follows a sequence header, as the walk will hand it out next
// from the chunk's list (user data units passed over): whether it is a
// sequence extension, and then its chroma_format.
struct FollowingUnit {
  bool sequenceExtension = false;
  int chromaFormat = 0;
};

FollowingUnit UnitAfterSequenceHeader(const BitReader* reader) {
  const ChunkBuffer* chunk = reader->chunk;
  if (chunk == nullptr || reader->data == nullptr) return {};
  const int32_t count = std::min<int32_t>(chunk->count, ChunkMaxStartCodes);
  for (int32_t i = std::max<int32_t>(chunk->cursor, 0); i < count; ++i) {
    if (chunk->codes[i] == uint32_t(kUserDataStartCode)) continue;
    if (chunk->codes[i] != uint32_t(kExtensionStartCode)) return {};
    // After the 4-byte start code: the identifier, then 8 bits of profile
    // and level and progressive_sequence before chroma_format.
    const uint64_t at = uint64_t(chunk->offsets[i]) + 4;
    const auto byte = [&](uint64_t k) -> uint32_t { return k < reader->dataBytes ? reader->data[k] : 0u; };
    if ((byte(at) >> 4) != uint32_t(kSequenceExtensionId)) return {};
    return FollowingUnit{true, int(byte(at + 1) >> 1 & 3)};
  }
  return {};
}

}  // namespace

void InitHeaderState(VideoStream* stream) {
  ResetSequenceFields(stream);
  stream->streamType = 0;  // nothing parsed yet
  LoadQuantMatrix(stream, kDefaultIntraMatrix);
  LoadQuantMatrix(stream, kDefaultNonIntraMatrix);
  CopyIntraToChromaIntra(stream);
  CopyNonIntraToChromaNonIntra(stream);
}

void ParseSequenceHeader(VideoStream* stream) {
  BitReader* reader = stream->reader;
  SequenceHeaderRecord rec{};
  const uint32_t size = GetBits(reader, 24);
  rec.horizontalSize = size >> 12;
  rec.verticalSize = size & 0xFFF;
  const uint32_t codes = GetBits(reader, 8);
  rec.aspectRatioInformation = uint8_t(codes >> 4);
  rec.frameRateCode = uint8_t(codes & 15);
  const uint32_t rate = GetBits(reader, 19);
  const uint32_t bitRateValue = rate >> 1;
  rec.bitRate = bitRateValue * 400;
  rec.markerBit = uint8_t(rate & 1);
  const uint32_t vbv = GetBits(reader, 12);
  rec.vbvBufferSize = vbv >> 2;
  rec.constrainedParametersFlag = uint8_t((vbv >> 1) & 1);
  const bool loadIntra = (vbv & 1) != 0;

  // Refused, with the decoding state left as it was (the stream goes on at
  // its current size): a size of 0 (forbidden: pictures without
  // macroblocks); a marker bit of 0; a sequence extension after it with the
  // reserved chroma_format 0 (the pair is one sequence); and, while the
  // stream is MPEG-2, no sequence extension after it: such a header is a
  // damaged or stray one, not a switch to MPEG-1.
  const FollowingUnit next = UnitAfterSequenceHeader(reader);
  stream->sequenceExtensionDue = 0;
  if (rec.horizontalSize == 0 || rec.verticalSize == 0 || rec.markerBit == 0 ||
      (next.sequenceExtension ? next.chromaFormat == 0 : stream->streamType == 2)) {
    stream->sequenceCorrupt = 1;
    return;
  }

  ResetSequenceFields(stream);
  stream->sequenceCorrupt = 0;
  stream->sequenceHeader = rec;
  stream->horizontalSizeValue = rec.horizontalSize;
  stream->verticalSizeValue = rec.verticalSize;
  stream->bitRateValue = bitRateValue;
  stream->horizontalSize = rec.horizontalSize;
  stream->verticalSize = rec.verticalSize;
  stream->bitRate = rec.bitRate;
  if (IsValidFrameRateCode(rec.frameRateCode)) stream->frameRateCode = rec.frameRateCode;

  LoadQuantMatrix(stream, loadIntra ? kStreamIntraMatrix : kDefaultIntraMatrix);
  const bool loadNonIntra = GetBit(reader) != 0;
  LoadQuantMatrix(stream, loadNonIntra ? kStreamNonIntraMatrix : kDefaultNonIntraMatrix);
  CopyIntraToChromaIntra(stream);
  CopyNonIntraToChromaNonIntra(stream);

  ++stream->sequenceHeaderCount;
  stream->sequenceExtensionDue = next.sequenceExtension ? 1 : 0;
  RaiseHeaderEvent(stream, EventSequenceHeader, &UserCallbackEvent::sequenceHeader, &stream->sequenceHeader);
  stream->userDataStoreLength = 0;
  stream->userDataKind = 1;
}

void ParseSequenceExtension(VideoStream* stream) {
  // Only the extension of the sequence header just accepted is one; anywhere
  // else (a damaged picture coding extension, say) it is ignored.
  if (stream->sequenceExtensionDue == 0) return;
  stream->sequenceExtensionDue = 0;
  BitReader* reader = stream->reader;
  SequenceExtensionRecord rec{};
  const uint32_t a = GetBits(reader, 28);
  rec.profileAndLevelEscape = uint8_t(a >> 27);
  rec.profile = uint8_t((a >> 24) & 7);
  rec.level = uint8_t((a >> 20) & 15);
  rec.progressiveSequence = uint8_t((a >> 19) & 1);
  rec.chromaFormat = uint8_t((a >> 17) & 3);
  rec.horizontalSizeExtension = uint8_t((a >> 15) & 3);
  rec.verticalSizeExtension = uint8_t((a >> 13) & 3);
  rec.bitRateExtension = (a >> 1) & 0xFFF;
  rec.markerBit = uint8_t(a & 1);
  const uint32_t b = GetBits(reader, 16);
  rec.vbvBufferSizeExtension = uint8_t(b >> 8);
  rec.lowDelay = uint8_t((b >> 7) & 1);
  rec.frameRateExtensionN = uint8_t((b >> 5) & 3);
  rec.frameRateExtensionD = uint8_t(b & 31);

  // chroma_format 0 is reserved: it has no block count, no chroma size and no
  // reconstructor. Its sequence header was refused with it (this read can
  // differ from that look ahead only on a source whose list lies).
  if (rec.chromaFormat == 0) {
    stream->sequenceCorrupt = 1;
    return;
  }

  stream->streamType = 2;
  stream->sequenceExtension = rec;
  const int cf = rec.chromaFormat;
  stream->chromaFormat = cf;
  stream->blocksPerMacroblock = (1 << cf) + 4;
  static constexpr int32_t kCbpExtraBits[4] = {0, 0, 2, 6};
  stream->cbpExtraBits = kCbpExtraBits[cf];
  stream->progressiveSequence = rec.progressiveSequence;
  stream->lowDelay = rec.lowDelay;
  stream->frameRateExtensionN = rec.frameRateExtensionN;
  stream->frameRateExtensionD = rec.frameRateExtensionD;

  // The extension carries the high bits of the sequence header's fields; the
  // merge starts from the header's own values, so a repeated extension does
  // not add them twice.
  SequenceHeaderRecord& seq = stream->sequenceHeader;
  seq.horizontalSize = stream->horizontalSizeValue | uint32_t(rec.horizontalSizeExtension) << 12;
  seq.verticalSize = stream->verticalSizeValue | uint32_t(rec.verticalSizeExtension) << 12;
  // 30 bits of bit_rate in units of 400 can exceed 32 bits of bits per second.
  const uint64_t bitRate = ((uint64_t(rec.bitRateExtension) << 18) + stream->bitRateValue) * 400;
  seq.bitRate = uint32_t(std::min<uint64_t>(bitRate, UINT32_MAX));
  stream->horizontalSize = seq.horizontalSize;
  stream->verticalSize = seq.verticalSize;
  stream->bitRate = seq.bitRate;

  RaiseHeaderEvent(stream, EventSequenceExtension, &UserCallbackEvent::sequenceExtension,
                   &stream->sequenceExtension);
  stream->userDataKind = 1;
}

void ParseSequenceDisplayExtension(VideoStream* stream) {
  BitReader* reader = stream->reader;
  SequenceDisplayExtensionRecord& rec = stream->sequenceDisplayExtension;
  const uint32_t a = GetBits(reader, 4);
  rec.videoFormat = uint8_t(a >> 1);
  rec.colourDescription = uint8_t(a & 1);
  if (rec.colourDescription) {
    const uint32_t c = GetBits(reader, 24);
    rec.colourPrimaries = uint8_t(c >> 16);
    rec.transferCharacteristics = uint8_t(c >> 8);
    rec.matrixCoefficients = uint8_t(c);
    stream->matrixCoefficients = rec.matrixCoefficients;
  }
  const uint32_t d = GetBits(reader, 29);
  rec.displayHorizontalSize = d >> 15;
  rec.markerBit = uint8_t((d >> 14) & 1);
  rec.displayVerticalSize = d & 0x3FFF;
  RaiseHeaderEvent(stream, EventSequenceDisplayExtension, &UserCallbackEvent::sequenceDisplayExtension, &rec);
}

void ParseSequenceScalableExtension(VideoStream* stream) {
  BitReader* reader = stream->reader;
  SequenceScalableExtensionRecord& rec = stream->sequenceScalableExtension;
  const uint32_t a = GetBits(reader, 6);
  rec.scalableMode = uint8_t(a >> 4);
  rec.layerId = uint8_t(a & 15);
  if (rec.scalableMode == 1) {  // spatial scalability
    const uint32_t b = GetBits(reader, 29);
    rec.lowerLayerPredictionHorizontalSize = b >> 15;
    rec.markerBit = uint8_t((b >> 14) & 1);
    rec.lowerLayerPredictionVerticalSize = b & 0x3FFF;
    const uint32_t c = GetBits(reader, 20);
    rec.horizontalSubsamplingFactorM = uint8_t(c >> 15);
    rec.horizontalSubsamplingFactorN = uint8_t((c >> 10) & 31);
    rec.verticalSubsamplingFactorM = uint8_t((c >> 5) & 31);
    rec.verticalSubsamplingFactorN = uint8_t(c & 31);
  } else if (rec.scalableMode == 3) {  // temporal scalability
    rec.pictureMuxEnable = uint8_t(GetBit(reader));
    if (rec.pictureMuxEnable) rec.muxToProgressiveSequence = uint8_t(GetBit(reader));
    const uint32_t c = GetBits(reader, 6);
    rec.pictureMuxOrder = uint8_t(c >> 3);
    rec.pictureMuxFactor = uint8_t(c & 7);
  }
  rec.scalableExtensionPresent = 1;
  stream->scalableMode = rec.scalableMode;
  stream->scalabilityTableIndex = rec.scalableMode == 1 ? 1 : rec.scalableMode == 2 ? 2 : 0;
}

double BaseFramePeriod(int frameRateCode) {
  switch (frameRateCode) {
    case 1: return 1001.0 / 24000.0;
    case 2: return 1.0 / 24.0;
    case 3: return 1.0 / 25.0;
    case 4: return 1001.0 / 30000.0;
    case 5: return 1.0 / 30.0;
    case 6: return 1.0 / 50.0;
    case 7: return 1001.0 / 60000.0;
    case 8: return 1.0 / 60.0;
    default: return 1.0 / 30.0;
  }
}

void SetFramePeriod(VideoStream* stream) {
  const double base = BaseFramePeriod(stream->frameRateCode);
  const double n = double(stream->frameRateExtensionN & 3) + 1.0;
  const double d = double(stream->frameRateExtensionD & 31) + 1.0;
  stream->framePeriod = base * d / n;
  stream->index.frameRate = float(1.0 / stream->framePeriod);
}

}  // namespace orv
