#include "engine/macroblock_header.h"

#include "engine/bit_reader.h"
#include "engine/vlc_tables.h"

namespace orv {
namespace {

// The weights, class and integer weight of one code (weights coded 0 for 0,
// 1 for 1, 2 for 1/2).
struct WeightEntry {
  uint8_t top, bottom, weightClass, integerWeight;
};

// [table index][spatial_temporal_weight_code]; table 0 has only code 0.
constexpr WeightEntry kWeights[4][4] = {
    {{2, 2, 1, 0}, {2, 2, 1, 0}, {2, 2, 1, 0}, {2, 2, 1, 0}},
    {{0, 1, 3, 1}, {0, 2, 1, 0}, {2, 1, 3, 0}, {2, 2, 1, 0}},
    {{1, 0, 2, 1}, {2, 0, 1, 0}, {1, 2, 2, 0}, {2, 2, 1, 0}},
    {{1, 0, 2, 1}, {1, 2, 2, 0}, {2, 1, 3, 0}, {2, 2, 1, 0}},
};

void SetVectorFormat(MacroblockRecord* mb, uint8_t predictionType, uint8_t count, uint8_t mvFormat, uint8_t dmv) {
  mb->predictionType = predictionType;
  mb->motionVectorCount = count;
  mb->mvFormat = mvFormat;
  mb->dmv = dmv;
}

// The header is read through a local copy of the worker's reader: the
// record's byte-sized fields share the SliceContext with the reader, and a
// store to any of them would otherwise force the bit cache back to memory
// after every field. The helpers are inlined into the one function that owns
// the copy, so its address never leaves it.
#define ORV_HEADER_INLINE inline __attribute__((always_inline))

// One motion vector r of direction s: code, residual and dual-prime
// differential per component.
ORV_HEADER_INLINE void ParseOneVector(BitReader* reader, MacroblockRecord* mb, const MacroblockSyntax& syntax, int r,
                                      int s) {
  for (int t = 0; t < 2; ++t) {
    mb->motionResidual[r][s][t] = 0;
    const int code = ReadMotionCode(reader);
    mb->motionCode[r][s][t] = code;
    const int rSize = syntax.rSize[s][t];
    if (rSize != 0 && code != 0) mb->motionResidual[r][s][t] = int32_t(GetBits(reader, rSize));
    if (mb->dmv == 1) {
      // 0 -> 0, 10 -> 1, 11 -> -1
      if (GetBit(reader) == 0) {
        mb->dmvector[t] = 0;
      } else {
        mb->dmvector[t] = GetBit(reader) == 0 ? 1 : -1;
      }
    }
  }
}

}  // namespace

bool LoadMacroblockSyntax(const VideoStream* stream, const SliceContext* context, MacroblockSyntax* syntax) {
  const int32_t codingType = stream->pictureCodingType;
  if (codingType < 1 || codingType > 3) return false;
  int32_t scalability = stream->scalabilityTableIndex;
  if (scalability < 0 || scalability > 2) scalability = 0;
  syntax->typeTable = MacroblockTypeVlcTables[scalability][codingType - 1];
  for (int s = 0; s < 2; ++s) {
    for (int t = 0; t < 2; ++t) {
      // f_code 0 is forbidden and 15 means "no vector"; neither may become a
      // shift out of range.
      const int32_t r = stream->fCode[s][t];
      syntax->rSize[s][t] = r >= 0 && r <= 14 ? r : 0;
    }
  }
  syntax->dcReset = 1 << ((stream->intraDcPrecision & 3) + 7);
  const int32_t extra = context->macroblock.cbpExtraBits;
  syntax->cbpExtraBits = extra == 2 || extra == 6 ? extra : 0;
  syntax->weightTableIndex = stream->pictureSpatialScalableExtension.spatialTemporalWeightCodeTableIndex & 3;
  syntax->mpeg1 = stream->streamType != 2;
  syntax->fieldPicture = stream->pictureStructure != 3;
  syntax->framePredFrameDct = stream->framePredFrameDct != 0;
  syntax->concealmentVectors = stream->concealmentMotionVectors != 0;
  syntax->scalable = stream->scalableMode != 15;
  return true;
}

void SetSpatialTemporalWeights(MacroblockRecord* mb, int tableIndex) {
  const WeightEntry& w = kWeights[tableIndex & 3][mb->spatialTemporalWeightCode & 3];
  mb->spatialTemporalWeight[0] = w.top;
  mb->spatialTemporalWeight[1] = w.bottom;
  mb->spatialTemporalWeightClass = w.weightClass;
  mb->spatialTemporalIntegerWeight = w.integerWeight;
}

void SetMotionVectorFormat(MacroblockRecord* mb, int framePicture) {
  const int weightClass = mb->spatialTemporalWeightClass;
  if (framePicture) {
    switch (mb->frameMotionType) {
      case 1:  // field-based
        if (weightClass <= 1) SetVectorFormat(mb, 1, 2, 0, 0);
        else if (weightClass <= 3) SetVectorFormat(mb, 1, 1, 0, 0);
        break;
      case 2:  // frame-based
        SetVectorFormat(mb, 2, 1, 1, 0);
        break;
      case 3:  // dual-prime
        if (weightClass != 1) SetVectorFormat(mb, 3, 1, 0, 1);
        break;
      default:
        break;
    }
  } else {
    switch (mb->fieldMotionType) {
      case 1:  // field-based
        if (weightClass <= 1) SetVectorFormat(mb, 1, 1, 0, 0);
        break;
      case 2:  // 16x8
        if (weightClass <= 1) SetVectorFormat(mb, 2, 2, 0, 0);
        break;
      case 3:  // dual-prime
        if (weightClass == 0) SetVectorFormat(mb, 3, 1, 0, 1);
        break;
      default:
        break;
    }
  }
}

namespace {

ORV_HEADER_INLINE void ParseVectorsWith(BitReader* reader, MacroblockRecord* mb, const MacroblockSyntax& syntax,
                                        int s) {
  if (mb->motionVectorCount == 1) {
    if (mb->mvFormat == 0 && mb->dmv == 0) mb->motionVerticalFieldSelect[0][s] = uint8_t(GetBit(reader));
    ParseOneVector(reader, mb, syntax, 0, s);
  } else if (mb->motionVectorCount == 2) {
    for (int r = 0; r < 2; ++r) {
      mb->motionVerticalFieldSelect[r][s] = uint8_t(GetBit(reader));
      ParseOneVector(reader, mb, syntax, r, s);
    }
  }
}

ORV_HEADER_INLINE void ParseHeaderWith(BitReader* reader, SliceContext* context, const MacroblockSyntax& syntax) {
  MacroblockRecord* mb = &context->macroblock;

  const int flags = ReadVlc(reader, *syntax.typeTable);
  mb->macroblockQuant = (flags & mbtype::kQuant) != 0;
  mb->macroblockMotionForward = (flags & mbtype::kMotionForward) != 0;
  mb->macroblockMotionBackward = (flags & mbtype::kMotionBackward) != 0;
  mb->macroblockPattern = (flags & mbtype::kPattern) != 0;
  mb->macroblockIntra = (flags & mbtype::kIntra) != 0;
  mb->spatialTemporalWeightCodeFlag = (flags & mbtype::kSpatialTemporalWeightCodeFlag) != 0;
  mb->permittedSpatialTemporalWeightClasses = uint8_t(flags & mbtype::kWeightClassMask);
  // The flags are used from these locals from here on: reading the record's
  // byte fields back right after storing them lets the compiler merge two
  // of them into one wider load, which stalls on the narrower stores.
  const bool intra = (flags & mbtype::kIntra) != 0;
  const bool forward = (flags & mbtype::kMotionForward) != 0;
  const bool backward = (flags & mbtype::kMotionBackward) != 0;
  const bool pattern = (flags & mbtype::kPattern) != 0;
  mb->codedBlockMask = intra ? 0xFFF00000u : 0u;

  if (syntax.scalable) {
    mb->spatialTemporalWeightCode =
        mb->spatialTemporalWeightCodeFlag && syntax.weightTableIndex != 0 ? uint8_t(GetBits(reader, 2)) : 0;
    SetSpatialTemporalWeights(mb, syntax.weightTableIndex);
  } else {
    mb->spatialTemporalWeightCode = 0;
    mb->spatialTemporalWeight[0] = mb->spatialTemporalWeight[1] = 0;
    mb->spatialTemporalWeightClass = 0;
    mb->spatialTemporalIntegerWeight = 0;
  }

  const bool concealmentIntra = intra && syntax.concealmentVectors;
  const bool motion = forward || backward;
  mb->dctType = 0;
  if (syntax.fieldPicture) {
    mb->fieldMotionType = 1;
    if (!motion) {
      mb->motionVectorCount = 1;
      mb->mvFormat = 0;
      mb->dmv = 0;
    } else {
      mb->fieldMotionType = uint8_t(GetBits(reader, 2));
      SetMotionVectorFormat(mb, 0);
    }
  } else {
    mb->frameMotionType = 2;
    if (!motion) {
      if (concealmentIntra) {
        mb->motionVectorCount = 1;
        mb->mvFormat = 1;
        mb->dmv = 0;
      }
    } else {
      if (!syntax.framePredFrameDct) mb->frameMotionType = uint8_t(GetBits(reader, 2));
      SetMotionVectorFormat(mb, 1);
    }
    if (!syntax.framePredFrameDct && (intra || pattern)) mb->dctType = uint8_t(GetBit(reader));
  }

  if (mb->macroblockAddressIncrement > 1 || !intra) {
    context->dcDctPred[0] = context->dcDctPred[1] = context->dcDctPred[2] = syntax.dcReset;
  }

  if (flags & mbtype::kQuant) mb->quantiserScaleCode = uint8_t(GetBits(reader, 5));

  if (forward || concealmentIntra) ParseVectorsWith(reader, mb, syntax, 0);
  if (backward) ParseVectorsWith(reader, mb, syntax, 1);
  if (concealmentIntra) SkipBits(reader, 1);  // marker bit

  if (pattern) {
    const uint32_t cbp = uint32_t(ReadVlc(reader, CodedBlockPatternVlc));
    const int extraBits = syntax.cbpExtraBits;
    const uint32_t extra = GetBits(reader, extraBits);
    mb->codedBlockMask = (cbp << 26) | (extra << (26 - extraBits));
  }
}

// Only the reading state goes back: the copy's other fields are the worker's own.
inline void StoreReadingState(const BitReader& from, BitReader* to) {
  to->cache = from.cache;
  to->cacheBits = from.cacheBits;
  to->readPos = from.readPos;
}

}  // namespace

void ParseMotionVectors(SliceContext* context, const MacroblockSyntax& syntax, int s) {
  BitReader local = context->reader;
  try {
    ParseVectorsWith(&local, &context->macroblock, syntax, s);
  } catch (...) {
    StoreReadingState(local, &context->reader);
    throw;
  }
  StoreReadingState(local, &context->reader);
}

void ParseMacroblockHeader(SliceContext* context, const MacroblockSyntax& syntax) {
  BitReader local = context->reader;
  try {
    ParseHeaderWith(&local, context, syntax);
  } catch (...) {
    StoreReadingState(local, &context->reader);
    throw;
  }
  StoreReadingState(local, &context->reader);
}

}  // namespace orv
