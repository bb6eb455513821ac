// The parsed header records.
//
// The user callback's header pointers point at these records inside the
// VideoStream, so their field order and widths are part of the host
// interface: fields hold the syntax elements of the sequence, GOP, picture
// and extension headers under their names, u8 fields the element in the low
// bits. The public header declares them opaquely in the global namespace; they
// are completed here, in the global namespace too.
//
// A record holds what the last accepted unit carried. A unit that carries a
// forbidden or reserved value the decoder cannot work with is refused whole:
// its record keeps the previous values (see engine/headers/*.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

#include "orvvid.h"

struct SequenceHeaderRecord {
  uint32_t horizontalSize;  // horizontal_size_value (+ extension << 12 once a sequence extension is parsed)
  uint32_t verticalSize;    // vertical_size_value (+ extension << 12 likewise)
  uint32_t bitRate;         // bits per second: bit_rate_value x 400 (with the extension's high bits)
  uint32_t vbvBufferSize;   // vbv_buffer_size_value
  uint8_t aspectRatioInformation;
  uint8_t frameRateCode;
  uint8_t markerBit;
  uint8_t constrainedParametersFlag;
};

struct GroupOfPicturesRecord {
  uint8_t dropFrameFlag;
  uint8_t timeCodeHours;
  uint8_t timeCodeMinutes;
  uint8_t markerBit;
  uint8_t timeCodeSeconds;
  uint8_t timeCodePictures;
  uint8_t closedGop;
  uint8_t brokenLink;
  uint32_t timeCode;  // the whole 25-bit time_code
};

struct PictureHeaderRecord {
  uint32_t temporalReference;
  uint32_t vbvDelay;
  uint8_t pictureCodingType;  // 1 I, 2 P, 3 B, 4 D
  uint8_t fullPelForwardVector;
  uint8_t forwardFCode;
  uint8_t fullPelBackwardVector;
  uint8_t backwardFCode;
  uint8_t extraBitPicture;
  uint8_t extraInformationPicture[1024];
};

struct SequenceExtensionRecord {
  uint32_t bitRateExtension;
  uint8_t profileAndLevelEscape;
  uint8_t profile;  // 3 bits
  uint8_t level;    // 4 bits
  uint8_t progressiveSequence;
  uint8_t chromaFormat;  // 1 4:2:0, 2 4:2:2, 3 4:4:4
  uint8_t horizontalSizeExtension;
  uint8_t verticalSizeExtension;
  uint8_t markerBit;
  uint8_t vbvBufferSizeExtension;
  uint8_t lowDelay;
  uint8_t frameRateExtensionN;
  uint8_t frameRateExtensionD;
};

struct SequenceDisplayExtensionRecord {
  uint32_t displayHorizontalSize;
  uint32_t displayVerticalSize;
  uint8_t videoFormat;
  uint8_t colourDescription;
  uint8_t colourPrimaries;
  uint8_t transferCharacteristics;
  uint8_t matrixCoefficients;
  uint8_t markerBit;
};

// The four 8-bit quantiser matrices, each transposed: the weight of row r,
// column c is at index 8c + r.
struct QuantMatrices {
  uint8_t loadIntraQuantiserMatrix;
  uint8_t intraQuantiserMatrix[64];
  uint8_t loadNonIntraQuantiserMatrix;
  uint8_t nonIntraQuantiserMatrix[64];
  uint8_t loadChromaIntraQuantiserMatrix;
  uint8_t chromaIntraQuantiserMatrix[64];
  uint8_t loadChromaNonIntraQuantiserMatrix;
  uint8_t chromaNonIntraQuantiserMatrix[64];
};

struct CopyrightExtensionRecord {
  uint32_t copyrightNumber1;  // 20 bits
  uint32_t copyrightNumber2;  // 22 bits
  uint32_t copyrightNumber3;  // 22 bits
  uint8_t copyrightFlag;
  uint8_t copyrightIdentifier;
  uint8_t originalOrCopy;
  uint8_t reservedBits;  // 7 bits
  uint8_t markerBit1;
  uint8_t markerBit2;
  uint8_t markerBit3;
};

struct SequenceScalableExtensionRecord {
  uint32_t lowerLayerPredictionHorizontalSize;
  uint32_t lowerLayerPredictionVerticalSize;
  uint8_t scalableMode;  // 15: no scalable extension
  uint8_t layerId;
  uint8_t scalableExtensionPresent;  // set by every sequence scalable extension, cleared by every sequence header
  uint8_t markerBit;
  uint8_t horizontalSubsamplingFactorM;
  uint8_t horizontalSubsamplingFactorN;
  uint8_t verticalSubsamplingFactorM;
  uint8_t verticalSubsamplingFactorN;
  uint8_t pictureMuxEnable;
  uint8_t muxToProgressiveSequence;
  uint8_t pictureMuxOrder;
  uint8_t pictureMuxFactor;
};

struct PictureDisplayExtensionRecord {
  // Up to three used; each the 16-bit two's-complement value as read.
  uint32_t frameCentreHorizontalOffset[4];
  uint32_t frameCentreVerticalOffset[4];
  uint8_t markerBit1;  // marker bits of the last offset pair
  uint8_t markerBit2;
};

struct PictureCodingExtensionRecord {
  uint32_t fCode[2][2];  // f_code[s][t] - 1 (r_size); s 0 forward, 1 backward; t 0 horizontal, 1 vertical
  uint8_t intraDcPrecision;
  uint8_t pictureStructure;  // 1 top field, 2 bottom field, 3 frame
  uint8_t topFieldFirst;
  uint8_t framePredFrameDct;
  uint8_t concealmentMotionVectors;
  uint8_t qScaleType;
  uint8_t intraVlcFormat;
  uint8_t alternateScan;
  uint8_t repeatFirstField;
  uint8_t chroma420Type;
  uint8_t progressiveFrame;
  uint8_t compositeDisplayFlag;
  uint8_t vAxis;
  uint8_t fieldSequence;
  uint8_t subCarrier;
  uint8_t burstAmplitude;
  uint8_t subCarrierPhase;
};

struct PictureSpatialScalableExtensionRecord {
  uint32_t lowerLayerTemporalReference;
  int32_t lowerLayerHorizontalOffset;  // 15-bit two's complement, sign-extended
  int32_t lowerLayerVerticalOffset;
  uint8_t markerBit1;
  uint8_t markerBit2;
  uint8_t spatialTemporalWeightCodeTableIndex;
  uint8_t lowerLayerProgressiveFrame;
  uint8_t lowerLayerDeinterlacedFieldSelect;
};

struct PictureTemporalScalableExtensionRecord {
  uint32_t forwardTemporalReference;
  uint32_t backwardTemporalReference;
  uint8_t referenceSelectCode;
  uint8_t markerBit;
};

// The host reads these records by offset.
static_assert(sizeof(SequenceHeaderRecord) == 20);
static_assert(offsetof(GroupOfPicturesRecord, timeCode) == 8);
static_assert(offsetof(PictureHeaderRecord, extraInformationPicture) == 14);
static_assert(offsetof(SequenceExtensionRecord, frameRateExtensionD) == 15);
static_assert(offsetof(SequenceDisplayExtensionRecord, markerBit) == 13);
static_assert(sizeof(QuantMatrices) == 260);
static_assert(offsetof(CopyrightExtensionRecord, markerBit3) == 18);
static_assert(offsetof(PictureDisplayExtensionRecord, markerBit2) == 33);
static_assert(offsetof(PictureCodingExtensionRecord, subCarrierPhase) == 32);
