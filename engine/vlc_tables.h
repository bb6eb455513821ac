// The static variable-length code tables of the macroblock and block layers
// (the fifteen tables of ISO/IEC 13818-2 Annex B that the decoder reads).
//
// All fifteen are built at compile time into one constant arena and are never
// written: there is no run-time build that could fail, race or leave a
// half-built table, so any thread may read them at any time, before or
// without any stream. The format and the lookup are in engine/vlc_decode.h.
//
// Values by table:
//   MacroblockAddressIncrementVlc   1..33; macroblock_escape = -1. The MPEG-1
//                                   macroblock_stuffing code is not in the
//                                   table (it decodes as invalid); the slice
//                                   layer skips it before the lookup.
//   MacroblockType*Vlc              the flag byte below
//   CodedBlockPatternVlc            coded_block_pattern 0..63
//   MotionCodeVlc                   motion_code -16..16
//   DmvectorVlc                     -1, 0, 1
//   DcSize{Luminance,Chrominance}Vlc dct_dc_size 0..11, one level (n 9 / 10)
//   DctCoefficients{Zero,One}Vlc    level x 32 + run (DctRun, DctLevel);
//                                   kDctEndOfBlock, kDctEscape. Lengths in the
//                                   kDctGiveBack form. The first-coefficient
//                                   form "1s" of the first table is not in it:
//                                   the non-intra parser tests the first bit.
// Every table but the two DCT tables uses the kCodeBits form.
#pragma once

#include <array>
#include <cstdint>

#include "engine/vlc_decode.h"

namespace orv {

// The macroblock_type flag byte.
namespace mbtype {
inline constexpr int kQuant = 0x80;
inline constexpr int kMotionForward = 0x40;
inline constexpr int kMotionBackward = 0x20;
inline constexpr int kPattern = 0x10;
inline constexpr int kIntra = 0x08;
inline constexpr int kSpatialTemporalWeightCodeFlag = 0x04;
// permitted_spatial_temporal_weight_classes in bits 0-1.
inline constexpr int kWeightClassMask = 0x03;
inline constexpr int kWeightClass0 = 0;       // class 0
inline constexpr int kWeightClass123 = 1;     // classes 1, 2 and 3
inline constexpr int kWeightClass4 = 2;       // class 4
}  // namespace mbtype

// macroblock_stuffing (MPEG-1): the 11 bits 0000 0001 111.
inline constexpr uint32_t kMacroblockStuffingCode = 0x00F;
inline constexpr int kMacroblockStuffingLength = 11;

// The tables in arena order.
enum VlcTableId : int {
  kVlcMacroblockAddressIncrement,
  kVlcMacroblockTypeI,
  kVlcMacroblockTypeP,
  kVlcMacroblockTypeB,
  kVlcMacroblockTypeISpatial,
  kVlcMacroblockTypePSpatial,
  kVlcMacroblockTypeBSpatial,
  kVlcMacroblockTypeSnr,
  kVlcCodedBlockPattern,
  kVlcMotionCode,
  kVlcDmvector,
  kVlcDcSizeLuminance,
  kVlcDcSizeChrominance,
  kVlcDctCoefficientsZero,
  kVlcDctCoefficientsOne,
  kVlcTableCount
};

// The arena: every table back to back from entry 0, the rest zero.
inline constexpr int kVlcArenaSize = 8192;
inline constexpr int kVlcArenaUsed = 4454;
extern const std::array<VlcEntry, kVlcArenaSize> StaticVlcTables;

// Every table by id.
extern const VlcDecodeTable* const VlcTables[kVlcTableCount];

extern const VlcDecodeTable MacroblockAddressIncrementVlc;
extern const VlcDecodeTable MacroblockTypeIVlc;
extern const VlcDecodeTable MacroblockTypePVlc;
extern const VlcDecodeTable MacroblockTypeBVlc;
extern const VlcDecodeTable MacroblockTypeISpatialVlc;
extern const VlcDecodeTable MacroblockTypePSpatialVlc;
extern const VlcDecodeTable MacroblockTypeBSpatialVlc;
extern const VlcDecodeTable MacroblockTypeSnrVlc;
extern const VlcDecodeTable CodedBlockPatternVlc;
extern const VlcDecodeTable MotionCodeVlc;
extern const VlcDecodeTable DmvectorVlc;
extern const VlcDecodeTable DcSizeLuminanceVlc;
extern const VlcDecodeTable DcSizeChrominanceVlc;
extern const VlcDecodeTable DctCoefficientsZeroVlc;
extern const VlcDecodeTable DctCoefficientsOneVlc;

// The coefficient parsers' tables as raw entry pointers, in the order
// DcSizeLuminanceVlc, DcSizeChrominanceVlc, DctCoefficientsZeroVlc,
// DctCoefficientsOneVlc.
extern const VlcEntry* const CoefficientVlcTables[4];

// motion_code by the next 11 stream bits (the longest code): value << 4 |
// length, or 0 where the bits start no valid code. One lookup instead of up
// to two dependent ones, for a code met up to eight times per macroblock.
inline constexpr int kMotionCodeWindowBits = 11;
extern const std::array<int16_t, 1 << kMotionCodeWindowBits> MotionCodeWindowTable;

// First-level width of CodedBlockPatternVlc (checked at compile time), for
// lookups that fold it into their shifts.
inline constexpr int kCodedBlockPatternFirstWidth = 4;

// coded_block_pattern by the next 9 stream bits (the longest code), in the
// form of MotionCodeWindowTable: value << 4 | length, 0 where the bits start
// no valid code.
inline constexpr int kCodedBlockPatternWindowBits = 9;
extern const std::array<int16_t, 1 << kCodedBlockPatternWindowBits> CodedBlockPatternWindowTable;

// Every macroblock_type table (checked at compile time) is one first level
// without second-level blocks.
// The macroblock_type tables by [scalability][picture coding type - 1]
// (scalability 0 none, 1 spatial, 2 SNR; SNR uses one table for I, P and B).
extern const VlcDecodeTable* const MacroblockTypeVlcTables[3][3];

}  // namespace orv
