#include "engine/macroblock_header.h"

#include <array>
#include <cstddef>
#include <cstring>

#include "block/motion_vectors.h"
#include "engine/bit_reader.h"
#include "engine/slice_layer.h"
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

// --- Grouped record stores ----------------------------------------------------
//
// The header's byte fields lie in two runs of the record, which the parser
// writes as whole words: dctType and the seven macroblock_type flags, then
// predictionType, motionVectorCount, mvFormat and dmv.
static_assert(offsetof(MacroblockRecord, macroblockQuant) == offsetof(MacroblockRecord, dctType) + 1);
static_assert(offsetof(MacroblockRecord, macroblockMotionForward) == offsetof(MacroblockRecord, dctType) + 2);
static_assert(offsetof(MacroblockRecord, macroblockMotionBackward) == offsetof(MacroblockRecord, dctType) + 3);
static_assert(offsetof(MacroblockRecord, macroblockPattern) == offsetof(MacroblockRecord, dctType) + 4);
static_assert(offsetof(MacroblockRecord, macroblockIntra) == offsetof(MacroblockRecord, dctType) + 5);
static_assert(offsetof(MacroblockRecord, spatialTemporalWeightCodeFlag) == offsetof(MacroblockRecord, dctType) + 6);
static_assert(offsetof(MacroblockRecord, permittedSpatialTemporalWeightClasses) ==
              offsetof(MacroblockRecord, dctType) + 7);
static_assert(offsetof(MacroblockRecord, motionVectorCount) == offsetof(MacroblockRecord, predictionType) + 1);
static_assert(offsetof(MacroblockRecord, mvFormat) == offsetof(MacroblockRecord, predictionType) + 2);
static_assert(offsetof(MacroblockRecord, dmv) == offsetof(MacroblockRecord, predictionType) + 3);
static_assert(offsetof(MacroblockRecord, spatialTemporalIntegerWeight) ==
              offsetof(MacroblockRecord, spatialTemporalWeight) + 3);

// The flag bytes of each macroblock_type value, placed after dctType's byte.
constexpr auto kFlagBytes = [] {
  std::array<uint64_t, 256> a{};
  for (uint32_t f = 0; f < 256; ++f) {
    const uint64_t bytes[8] = {0,
                               (f & mbtype::kQuant) != 0,
                               (f & mbtype::kMotionForward) != 0,
                               (f & mbtype::kMotionBackward) != 0,
                               (f & mbtype::kPattern) != 0,
                               (f & mbtype::kIntra) != 0,
                               (f & mbtype::kSpatialTemporalWeightCodeFlag) != 0,
                               f & mbtype::kWeightClassMask};
    for (int k = 0; k < 8; ++k) a[f] |= bytes[k] << (8 * k);
  }
  return a;
}();

// predictionType, motionVectorCount, mvFormat and dmv as one little-endian
// word, as SetMotionVectorFormat sets them for weight class 0.
constexpr uint32_t VectorFormatWord(uint32_t predictionType, uint32_t count, uint32_t mvFormat, uint32_t dmv) {
  return predictionType | count << 8 | mvFormat << 16 | dmv << 24;
}
constexpr uint32_t kLeaveFormat = 0;  // reserved motion type: the record keeps what it holds
// [framePicture][motion type]
constexpr uint32_t kVectorFormats[2][4] = {
    {kLeaveFormat, VectorFormatWord(1, 1, 0, 0), VectorFormatWord(2, 2, 0, 0), VectorFormatWord(3, 1, 0, 1)},
    {kLeaveFormat, VectorFormatWord(1, 2, 0, 0), VectorFormatWord(2, 1, 1, 0), VectorFormatWord(3, 1, 0, 1)},
};

// --- Reading -----------------------------------------------------------------
//
// The macroblock is read through a local copy of the worker's reading state:
// the record's fields share the SliceContext with the reader, and a store to
// any of them would otherwise force the bit cache back to memory after every
// field. The helpers are inlined into the one function that owns the copy,
// so its address never leaves it.
//
// Reads come in groups: one top-up test makes sure of the bits of a whole
// group (each fits the 57 bits a top-up guarantees), and the group's reads
// then take bits without testing again.
#define ORV_HEADER_INLINE inline __attribute__((always_inline))

// The end test (23 bits) and then an increment of 1 and the fixed fields.
constexpr int kStartBits = 32;
// macroblock_type (at most 9 bits), spatial_temporal_weight_code, the motion
// type, dct_type and quantiser_scale_code.
constexpr int kFixedFieldBits = 9 + 2 + 2 + 1 + 5;
// One vector: field select, then per component motion_code (11), residual
// (14) and dmvector (2).
constexpr int kVectorBits = 1 + 2 * (11 + 14 + 2);
// coded_block_pattern (9) and its extra bits (6).
constexpr int kPatternBits = 9 + 6;
static_assert(kStartBits - 1 >= kFixedFieldBits && kVectorBits <= 57 && kStartBits <= 57);

ORV_HEADER_INLINE void Ensure(BitReader* reader, int n) {
  if (reader->cacheBits < n) RefillCache(reader);
}

// n (0..32) bits the caller has made sure of.
ORV_HEADER_INLINE uint32_t Take(BitReader* reader, int n) {
  const uint32_t value = uint32_t(reader->cache >> (63 - n) >> 1);
  reader->cache <<= n;
  reader->cacheBits -= n;
  return value;
}

ORV_HEADER_INLINE uint32_t Peek(const BitReader* reader, int n) { return uint32_t(reader->cache >> (64 - n)); }

[[noreturn]] ORV_HEADER_INLINE void BadCode(const BitReader* reader) {
  RaiseBadCodeFor(reader->stream, reader->eventRecord);
}

ORV_HEADER_INLINE int TakeMotionCode(BitReader* reader) {
  const int16_t e = MotionCodeWindowTable[reader->cache >> (64 - kMotionCodeWindowBits)];
  if (e == kMotionCodeSlow) [[unlikely]] BadCode(reader);  // every valid code has an entry
  const int length = e & 15;
  reader->cache <<= length;
  reader->cacheBits -= length;
  return e >> 4;
}

// Where the header reconstructs the vectors: the predictors it updates in
// place, and the vertical shift of field vectors in frame pictures (their
// predictors are kept doubled, see block/motion_vectors.h).
struct VectorTarget {
  int32_t (*pmv)[2][2];  // null: the vectors are left to the reconstructor
  int verticalShift;
};

// One motion vector r of direction s: code, residual and dual-prime
// differential per component (kVectorBits made sure of).
ORV_HEADER_INLINE void TakeOneVector(BitReader* reader, MacroblockRecord* mb, const MacroblockSyntax& syntax, int r,
                                     int s, bool dualPrime, const VectorTarget& target) {
  for (int t = 0; t < 2; ++t) {
    const int code = TakeMotionCode(reader);
    mb->motionCode[r][s][t] = code;
    const int32_t residual = int32_t(Take(reader, code != 0 ? syntax.rSize[s][t] : 0));
    mb->motionResidual[r][s][t] = residual;
    if (target.pmv != nullptr) {
      // The same arithmetic as ReconstructMotionVectors, on the values in hand.
      int32_t& p = target.pmv[r][s][t];
      const int shift = t == 0 ? 0 : target.verticalShift;
      const int32_t v = MotionComponentOfStep(p >> shift, code, syntax.codeStep[s][t][code + 16], residual,
                                              syntax.vectorRSize[s][t], syntax.vectorHalf[s][t]);
      p = int32_t(uint32_t(v) << shift);
    }
    if (dualPrime) {
      // 0 -> 0, 10 -> 1, 11 -> -1
      mb->dmvector[t] = Take(reader, 1) == 0 ? 0 : (Take(reader, 1) == 0 ? 1 : -1);
    }
  }
}

// The vectors of direction s in the given vector format word.
ORV_HEADER_INLINE void ParseVectors(BitReader* reader, MacroblockRecord* mb, const MacroblockSyntax& syntax,
                                    uint32_t format, int s, const VectorTarget& target) {
  const uint32_t count = (format >> 8) & 0xFF;
  const uint32_t mvFormat = (format >> 16) & 0xFF;
  const uint32_t dmv = format >> 24;
  if (count == 1) {
    Ensure(reader, kVectorBits);
    if (mvFormat == 0 && dmv == 0) mb->motionVerticalFieldSelect[0][s] = uint8_t(Take(reader, 1));
    TakeOneVector(reader, mb, syntax, 0, s, dmv == 1, target);
    if (target.pmv != nullptr) {
      // One vector stands for both.
      target.pmv[1][s][0] = target.pmv[0][s][0];
      target.pmv[1][s][1] = target.pmv[0][s][1];
    }
  } else if (count == 2) {
    for (int r = 0; r < 2; ++r) {
      Ensure(reader, kVectorBits);
      mb->motionVerticalFieldSelect[r][s] = uint8_t(Take(reader, 1));
      TakeOneVector(reader, mb, syntax, r, s, dmv == 1, target);
    }
  }
}

// macroblock_type to the coded block pattern; kFixedFieldBits made sure of.
template <bool Scalable>
ORV_HEADER_INLINE void ParseHeaderWith(BitReader* reader, SliceContext* context, const MacroblockSyntax& syntax,
                                       int64_t increment, bool resetPredictors) {
  MacroblockRecord* mb = &context->macroblock;

  const VlcEntry e = syntax.typeEntries[1 + (reader->cache >> syntax.typeShift)];
  if (e == kVlcInvalidEntry) [[unlikely]] BadCode(reader);
  Take(reader, int(VlcEntryLength(e)));
  const uint32_t flags = uint32_t(VlcEntryValue(e)) & 0xFF;
  const bool intra = (flags & mbtype::kIntra) != 0;
  const bool forward = (flags & mbtype::kMotionForward) != 0;
  const bool backward = (flags & mbtype::kMotionBackward) != 0;
  const bool pattern = (flags & mbtype::kPattern) != 0;
  const bool quant = (flags & mbtype::kQuant) != 0;
  const bool motion = forward || backward;
  const bool concealmentIntra = intra && syntax.concealmentVectors;

  uint32_t weightCode = 0;
  if constexpr (Scalable) {
    if ((flags & mbtype::kSpatialTemporalWeightCodeFlag) != 0 && syntax.weightTableIndex != 0)
      weightCode = Take(reader, 2);
  }
  uint32_t motionType, dctType = 0;
  if (syntax.fieldPicture) {
    motionType = motion ? Take(reader, 2) : 1;
  } else {
    motionType = motion && !syntax.framePredFrameDct ? Take(reader, 2) : 2;
    if (!syntax.framePredFrameDct && (intra || pattern)) dctType = Take(reader, 1);
  }
  const uint32_t quantCode = quant ? Take(reader, 5) : 0;

  const uint64_t flagBytes = kFlagBytes[flags] | dctType;
  std::memcpy(&mb->dctType, &flagBytes, sizeof flagBytes);
  mb->codedBlockMask = intra ? 0xFFF00000u : 0u;
  if (quant) mb->quantiserScaleCode = uint8_t(quantCode);
  mb->spatialTemporalWeightCode = uint8_t(weightCode);
  if constexpr (Scalable) {
    SetSpatialTemporalWeights(mb, syntax.weightTableIndex);
  } else {
    const uint32_t noWeights = 0;
    std::memcpy(mb->spatialTemporalWeight, &noWeights, sizeof noWeights);
  }
  if (syntax.fieldPicture) {
    mb->fieldMotionType = uint8_t(motionType);
  } else {
    mb->frameMotionType = uint8_t(motionType);
  }

  // The vector format the vectors below are read in.
  uint32_t format = 0;
  if (motion) {
    if constexpr (Scalable) {
      SetMotionVectorFormat(mb, !syntax.fieldPicture);
      std::memcpy(&format, &mb->predictionType, sizeof format);
    } else {
      format = kVectorFormats[!syntax.fieldPicture][motionType & 3];
      if (format != kLeaveFormat) {
        std::memcpy(&mb->predictionType, &format, sizeof format);
      } else {
        std::memcpy(&format, &mb->predictionType, sizeof format);
      }
    }
  } else if (syntax.fieldPicture) {
    mb->motionVectorCount = 1;
    mb->mvFormat = 0;
    mb->dmv = 0;
    format = VectorFormatWord(0, 1, 0, 0);
  } else if (concealmentIntra) {
    mb->motionVectorCount = 1;
    mb->mvFormat = 1;
    mb->dmv = 0;
    format = VectorFormatWord(0, 1, 1, 0);
  }

  if (increment > 1 || !intra) {
    context->dcDctPred[0] = context->dcDctPred[1] = context->dcDctPred[2] = syntax.dcReset;
  }

  // A predicted macroblock's vectors are reconstructed here, into a copy of
  // the predictors as the reconstructor will find them: zero where it
  // resets them first (the slice's first macroblock, a skipped run of a P
  // picture). The record's codes are still written for the host and for
  // the other users of ReconstructMotionVectors. Formats of any other
  // vector count (a damaged record's) stay with the reconstructor.
  VectorTarget target{nullptr, 0};
  if (syntax.reconstructVectors && motion && !intra) {
    const uint32_t count = (format >> 8) & 0xFF;
    if (count == 1 || count == 2) {
      target.pmv = context->parsedPmv;
      if (resetPredictors) {
        std::memset(context->parsedPmv, 0, sizeof context->parsedPmv);
      } else {
        std::memcpy(context->parsedPmv, context->pmv, sizeof context->parsedPmv);
      }
      target.verticalShift = !syntax.fieldPicture && ((format >> 16) & 0xFF) == 0 ? 1 : 0;
    }
  }
  context->parsedPmvReady = target.pmv != nullptr;

  if (forward || concealmentIntra) ParseVectors(reader, mb, syntax, format, 0, target);
  if (backward) ParseVectors(reader, mb, syntax, format, 1, target);
  if (concealmentIntra) SkipBits(reader, 1);  // marker bit

  if (pattern) {
    Ensure(reader, kPatternBits);
    const int16_t e = CodedBlockPatternWindowTable[Peek(reader, kCodedBlockPatternWindowBits)];
    if (e == 0) [[unlikely]] BadCode(reader);  // every valid code has an entry
    Take(reader, e & 15);
    const int cbp = e >> 4;
    const int extraBits = syntax.cbpExtraBits;
    const uint32_t extra = Take(reader, extraBits);
    mb->codedBlockMask = (uint32_t(cbp) << 26) | (extra << (26 - extraBits));
  }
}

// macroblock_escape: the increment grows by 33 and another code follows.
constexpr int kMacroblockEscape = -1;

template <bool Scalable>
ORV_HEADER_INLINE bool ParseMacroblockWith(BitReader* reader, SliceContext* context, const MacroblockSyntax& syntax,
                                           bool firstInSlice) {
  MacroblockRecord* mb = &context->macroblock;
  Ensure(reader, kStartBits);
  if (Peek(reader, 23) == 0) return false;
  if (syntax.mpeg1) {
    while (Peek(reader, kMacroblockStuffingLength) == kMacroblockStuffingCode) {
      Take(reader, kMacroblockStuffingLength);
      Ensure(reader, kStartBits);
    }
  }
  int64_t increment;
  if ((reader->cache >> 63) != 0) [[likely]] {
    Take(reader, 1);  // "1": the next macroblock
    increment = 1;
  } else {
    // Escapes included; an address outside the picture ends the slice.
    increment = 0;
    for (;;) {
      const int value = ReadVlc(reader, MacroblockAddressIncrementVlc);
      if (value != kMacroblockEscape) {
        increment += value;
        break;
      }
      increment += 33;
      if (increment > syntax.macroblockCount) return false;
    }
    Ensure(reader, kFixedFieldBits);
  }
  const int64_t address = int64_t(mb->previousMacroblockAddress) + increment;
  if (address < syntax.firstAddress || address > syntax.lastAddress) return false;
  mb->macroblockAddressIncrement = int32_t(increment);
  mb->macroblockAddress = int32_t(address);
  ParseHeaderWith<Scalable>(reader, context, syntax, increment, firstInSlice || (syntax.pPicture && increment > 1));
  return true;
}

// Only the reading state goes back: the copy's other fields are the worker's own.
inline void StoreReadingState(const BitReader& from, BitReader* to) {
  to->cache = from.cache;
  to->cacheBits = from.cacheBits;
  to->readPos = from.readPos;
}

}  // namespace

bool LoadMacroblockSyntax(const VideoStream* stream, const SliceContext* context, MacroblockSyntax* syntax) {
  const int32_t codingType = stream->pictureCodingType;
  if (codingType < 1 || codingType > 3) return false;
  int32_t scalability = stream->scalabilityTableIndex;
  if (scalability < 0 || scalability > 2) scalability = 0;
  const VlcDecodeTable* typeTable = MacroblockTypeVlcTables[scalability][codingType - 1];
  syntax->typeEntries = typeTable->entries;
  syntax->typeShift = 64 - typeTable->width;
  syntax->macroblockCount = PictureMacroblockCount(stream);
  syntax->firstAddress = 0;
  syntax->lastAddress = syntax->macroblockCount - 1;
  if (context->sliceBounded) {
    if (context->sliceFirstAddress > syntax->firstAddress) syntax->firstAddress = context->sliceFirstAddress;
    if (context->sliceLastAddress < syntax->lastAddress) syntax->lastAddress = context->sliceLastAddress;
  }
  for (int s = 0; s < 2; ++s) {
    for (int t = 0; t < 2; ++t) {
      // f_code 0 is forbidden and 15 means "no vector"; neither may become a
      // shift out of range.
      const int32_t r = stream->fCode[s][t];
      syntax->rSize[s][t] = r >= 0 && r <= 14 ? r : 0;
      syntax->vectorRSize[s][t] = ClampMotionRSize(r);
      syntax->vectorHalf[s][t] = int64_t{16} << syntax->vectorRSize[s][t];
      for (int code = -16; code <= 16; ++code)
        syntax->codeStep[s][t][code + 16] = MotionCodeStep(code, syntax->vectorRSize[s][t]);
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
  syntax->pPicture = codingType == 2;
  syntax->reconstructVectors = codingType != 1 && stream->userCallback == nullptr;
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

bool ParseMacroblock(SliceContext* context, const MacroblockSyntax& syntax, bool firstInSlice) {
  // What the reads and the bad-code exit use; the rest of the copy stays unset.
  BitReader local;
  local.cache = context->reader.cache;
  local.cacheBits = context->reader.cacheBits;
  local.data = context->reader.data;
  local.readPos = context->reader.readPos;
  local.dataBytes = context->reader.dataBytes;
  local.stream = context->reader.stream;
  local.eventRecord = context->reader.eventRecord;
  bool more;
  try {
    more = syntax.scalable ? ParseMacroblockWith<true>(&local, context, syntax, firstInSlice)
                           : ParseMacroblockWith<false>(&local, context, syntax, firstInSlice);
  } catch (...) {
    StoreReadingState(local, &context->reader);
    throw;
  }
  StoreReadingState(local, &context->reader);
  return more;
}

}  // namespace orv
