// The macroblock block-layer loop shared by the three coefficient parsers.
//
// Internal to block/parse_coefficients_*.cpp. One template over the output
// form:
//   PrescaledForm  2 x F x a(u) x a(v) for the fixed-point transforms, low 16
//                  bits kept, rounding toward minus infinity; low-frequency
//                  flags collected;
//   SaturatedForm  F, saturated to -2048..2047, with MPEG-1 oddification or
//                  MPEG-2 mismatch control, for the floating-point transform;
//   RawForm        F cut to 16 bits, reported to the host's callback.
// Intra blocks always go to their own slot in bitstream order; non-intra
// blocks of the first two forms are placed by the block-order row, with the
// field-DCT interleave; the raw form keeps bitstream order throughout.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "block/coefficients_clear.h"
#include "block/coefficients_core.h"
#include "block/coefficients_params.h"

namespace orv::coeff {

// Each form takes the quantiser scale as a Scale made once per macroblock
// (IntraScale / InterScale), and the non-intra value from `twice`, which is
// 2 x level + sign(level): the fast entries of the non-intra loop hold it
// ready.
struct PrescaledForm {
  using Weight = int32_t;
  using Scale = int64_t;
  static constexpr bool kLowFrequencyFlags = true;
  static constexpr bool kSaturate = false;
  static constexpr bool kPlaceByOrder = true;
  static constexpr bool kScanPositions = false;
  static constexpr unsigned kDcShiftBase = 4;
  // The constant factors go into the scale; the products are exact in 64
  // bits, so the order of the factors does not matter.
  static ORV_COEFF_INLINE Scale IntraScale(int qs) { return int64_t{qs} * 256; }
  static ORV_COEFF_INLINE Scale InterScale(int qs) { return int64_t{qs} * 128; }
  static ORV_COEFF_INLINE int32_t Intra(int level, Scale scale, Weight m) {
    return static_cast<int32_t>((int64_t{level} * scale * m) >> 32);
  }
  static ORV_COEFF_INLINE int32_t Inter(int twice, Scale scale, Weight m) {
    return static_cast<int32_t>((int64_t{twice} * scale * m) >> 32);
  }
};

struct TrueValues {
  using Weight = uint8_t;
  using Scale = int;
  static constexpr bool kLowFrequencyFlags = false;
  static constexpr bool kScanPositions = false;
  static constexpr unsigned kDcShiftBase = 3;
  static ORV_COEFF_INLINE Scale IntraScale(int qs) { return qs; }
  static ORV_COEFF_INLINE Scale InterScale(int qs) { return qs; }
  // "/" truncates toward zero, as the standard's integer division does.
  static ORV_COEFF_INLINE int32_t Intra(int level, int qs, Weight w) { return level * w * qs / 16; }
  static ORV_COEFF_INLINE int32_t Inter(int twice, int qs, Weight w) { return twice * w * qs / 32; }
};

struct SaturatedForm : TrueValues {
  static constexpr bool kSaturate = true;
  static constexpr bool kPlaceByOrder = true;
};

struct RawForm : TrueValues {
  static constexpr bool kSaturate = false;
  static constexpr bool kPlaceByOrder = false;
};

// The codes' levels as they are, stored at their scan positions (no scan,
// no weight): the eighth scale's parser, which keeps two positions of each
// block, reads them from there. Non-intra values are 2 x level + sign(level)
// as the non-intra entries give them.
struct ScanLevelForm {
  using Weight = uint8_t;
  using Scale = int;
  static constexpr bool kLowFrequencyFlags = false;
  static constexpr bool kSaturate = false;
  static constexpr bool kPlaceByOrder = false;
  static constexpr bool kScanPositions = true;
  static ORV_COEFF_INLINE int32_t Intra(int level, Scale, Weight) { return level; }
  static ORV_COEFF_INLINE int32_t Inter(int twice, Scale, Weight) { return twice; }
};

template <class Form>
ORV_COEFF_INLINE const typename Form::Weight* Weights(const MatrixPair& m) {
  if constexpr (std::is_same_v<typename Form::Weight, int32_t>) return m.scaled;
  else return m.raw;
}

// Per-block state of the saturating form.
struct SaturationState {
  uint32_t parity;  // low bit of the sum of the block's stored values
};

template <class Form>
ORV_COEFF_INLINE void Store(int16_t* block, unsigned offset, int32_t value, bool oddify,
                            SaturationState& s) {
  if constexpr (Form::kSaturate) {
    value = value < -2048 ? -2048 : (value > 2047 ? 2047 : value);
    if (oddify && value != 0 && (value & 1) == 0) value -= Sign(value);
    // A position met twice (a run that wrapped) replaces its old value in the
    // sum as well.
    s.parity ^= static_cast<uint32_t>(block[offset] ^ value) & 1;
  } else {
    (void)oddify;
    (void)s;
  }
  block[offset] = static_cast<int16_t>(value);
}

// MPEG-2 mismatch control over one finished block.
ORV_COEFF_INLINE void MismatchControl(int16_t* block, unsigned offset63, const SaturationState& s) {
  if (s.parity == 0) {
    const int v = block[offset63];
    block[offset63] = static_cast<int16_t>((v & 1) ? v - 1 : v + 1);
  }
}

// Reads the run/level codes of one block from scan position `pos` (0 after
// an intra DC, all ones, i.e. -1, before the first code of a non-intra
// block). Returns 0 at end of block, -1 on an invalid code. The position is
// kept unreduced (64 bits never overflow: every code takes at least two bits
// of a chunk) and reduced modulo 64 only where it picks the coefficient, so
// on return `pos` is past 63 exactly when a run carried it beyond the end of
// the block, and `pos & 63` is the position of the last coefficient.
// Short codes come from the one-lookup entries: `first` for the block's
// first code, `fast` after it, codes of 11 bits and more from `longEntries`
// (for a non-intra block the entries that hold 2 x level + sign(level));
// escapes and invalid codes from the two-level `table`, read from the same
// position. A field-DCT interleaved destination puts row r at 16 r
// (kInterleave).
template <class Form, bool kIntra, bool kInterleave>
ORV_COEFF_INLINE int ReadAcCoefficients(BitCursor& bc, const uint16_t* table, const int32_t* first,
                                        const int32_t* fast, const int32_t* longEntries, bool mpeg2,
                                        const uint8_t* scan, const typename Form::Weight* matrix,
                                        typename Form::Scale scale, int16_t* block, bool oddify,
                                        SaturationState& sat, uint64_t& pos) {
  // The coefficient of `level` at scan position `pos`.
  const auto put = [&](int level) __attribute__((always_inline)) {
    if constexpr (Form::kScanPositions) {
      block[pos & 63] = static_cast<int16_t>(kIntra ? Form::Intra(level, scale, 0) : Form::Inter(level, scale, 0));
    } else {
      const unsigned i = scan[pos & 63];
      const int32_t v = kIntra ? Form::Intra(level, scale, matrix[i]) : Form::Inter(level, scale, matrix[i]);
      Store<Form>(block, kInterleave ? i + (i & ~7u) : i, v, oddify, sat);
    }
  };
  // One code through `entries`: 1 to go on, 0 at end of block, -1 for an
  // invalid code.
  const auto code = [&](const int32_t* entries) __attribute__((always_inline)) -> int {
    if (bc.bits < kFastBits) bc.Refill();
    // Widened as it is loaded, so the level comes out of one 64-bit shift.
    const int64_t e = entries[bc.cache >> (64 - kFastBits)];
    if (ORV_LIKELY((e & kFastKindMask) == kFastCoefficient)) {
      // The kind bits are 0 here, so the low byte is the length and the
      // shift takes it without a separate mask.
      bc.cache <<= static_cast<unsigned>(e) & 63u;
      bc.bits -= static_cast<int32_t>(static_cast<uint8_t>(e));
      pos += static_cast<uint8_t>(e >> 8);
      put(static_cast<int>(e >> 16));
      return 1;
    }
    if (e & kFastSlow) {
      if (e & kFastEndOfBlock) {  // kFastLastCoefficient
        bc.Drop(static_cast<unsigned>(e) & 31u);
        pos += static_cast<uint8_t>(e >> 8);
        put(static_cast<int>(e >> 16));
        return 0;
      }
      // A long code through its own entries, an MPEG-2 escape read here;
      // anything else (invalid codes, the MPEG-1 escape) out of line.
      const uint32_t x = bc.Peek32();
      const int64_t l = LongEntry(longEntries, x);
      if (ORV_LIKELY((l & kFastKindMask) == kFastCoefficient)) {
        bc.Drop(static_cast<unsigned>(l) & 31u);
        pos += static_cast<uint8_t>(l >> 8);
        put(static_cast<int>(l >> 16));
        return 1;
      }
      int run, level;
      if (mpeg2 && (x >> (32 - kEscapeZeros - 1)) == 1) {
        // 000001, 6-bit run, 12-bit two's-complement level.
        run = static_cast<int>((x >> 20) & 63);
        level = static_cast<int32_t>(x << 12) >> 20;
        bc.Drop(24);
      } else {
        BitCursor slow = bc;
        const RunLevel rl = ReadSlowRunLevel(slow, table, mpeg2);
        bc = slow;
        if (rl.run < 0) return rl.run == -1 ? 0 : -1;
        run = rl.run;
        level = rl.level;
      }
      pos += static_cast<unsigned>(run) + 1;
      put(kIntra ? level : 2 * level + Sign(level));
      return 1;
    }
    bc.Drop(static_cast<unsigned>(e) & 31u);  // kFastEndOfBlock
    return 0;
  };
  int r = code(first);
  while (r > 0) r = code(fast);
  return r;
}

// The low-frequency flag of a block that ended at unreduced position `pos`:
// no coefficient past scan position 9 and no run past the end (-1, a block
// that never got a coefficient, counts as low).
ORV_COEFF_INLINE uint32_t LowFrequencyFlag(uint64_t pos) { return pos + 1 <= 10 ? 1u : 0u; }
// Likewise for a block that got nothing past scan position 0 (the DC).
ORV_COEFF_INLINE uint32_t DcOnlyFlag(uint64_t pos) { return pos + 1 <= 1 ? 1u : 0u; }

// The slots (bit s for slot s) that a block placed at `place` covers: it
// reaches into the next slot when it is interleaved or does not start on a
// slot (at most 8 + 63 + 56 values past its slot's start either way).
ORV_COEFF_INLINE uint32_t SlotsOf(const BlockPlace& place) {
  return ((place.interleave || (place.start & 63u) != 0) ? 3u : 1u) << (place.start >> 6);
}

// The blocks of a macroblock's first `n` (0..12) in a coded-block mask (block
// 0 in the top bit), and the slots they take in bitstream order.
ORV_COEFF_INLINE uint32_t FirstBlocksMask(int n) {
  return static_cast<uint32_t>(~uint64_t{0} << (32 - n));
}
ORV_COEFF_INLINE uint32_t FirstSlots(int n) { return (1u << n) - 1; }

// A non-intra macroblock with no coded block reads no bits; what the parse
// would do is clear the slots `dirtySlots` names among its blocks' and set
// no flag. Does that and returns true, so that the parsers that place blocks
// by order leave before gathering anything for the block loop; returns false
// when there are blocks to read.
ORV_COEFF_INLINE bool ClearUncodedMacroblock(const SliceContext* ctx, int16_t (*out)[64],
                                             uint32_t* dirtySlots) {
  const MacroblockRecord& mb = ctx->macroblock;
  if (mb.macroblockIntra != 0) return false;
  const int blocks = ctx->stream->blocksPerMacroblock;
  const int n = blocks < 0 ? 0 : (blocks > kMaxBlocksPerMacroblock ? kMaxBlocksPerMacroblock : blocks);
  if ((mb.codedBlockMask & FirstBlocksMask(n)) != 0) return false;
  const uint32_t clear = *dirtySlots & FirstSlots(n);
  if (clear != 0) ProcessorClearSlots(out, clear);
  *dirtySlots &= ~FirstSlots(n);
  return true;
}

// Parses the blocks of one macroblock. `out` is the 12 x 64 area the form
// writes; `onBlockStart(k)` runs before the first code of every coded block.
// With `dirtySlots` (the forms that place blocks by order), only the slots it
// names are cleared, and it then names the slots this macroblock writes:
// the area's other slots are zero already, and the block hooks that
// transform in place stay inside the slots the parser wrote. Without it the
// first `blocks` slots are cleared. Returns 0, or -1 when an invalid code
// ended the parse.
template <class Form, class OnBlockStart>
int ParseMacroblock(const BlockParams& p, BitCursor& bc, int32_t* dcPred, int16_t (*out)[64],
                    uint32_t* lowFrequencyMask, uint32_t* dirtySlots, OnBlockStart&& onBlockStart,
                    uint32_t* dcOnlyMask = nullptr) {
  const int n = p.blocks;
  const uint32_t firstSlots = FirstSlots(n);  // n is 0..12
  if (Form::kPlaceByOrder && dirtySlots != nullptr) {
    // Slots past the macroblock's blocks are never read; they keep their bits.
    const uint32_t clear = *dirtySlots & firstSlots;
    if (clear != 0) ProcessorClearSlots(out, clear);
    *dirtySlots &= ~firstSlots;
  } else {
    dirtySlots = nullptr;
    ActiveClearBlocks()(out, n);
  }
  const bool oddify = Form::kSaturate && !p.mpeg2;
  const bool mismatch = Form::kSaturate && p.mpeg2;
  uint32_t flags = 0;
  uint32_t dcFlags = 0;
  if (dcOnlyMask != nullptr) *dcOnlyMask = 0;  // stays empty when a bad code ends the parse

  if (p.intra) {
    if (dirtySlots != nullptr) *dirtySlots |= firstSlots;
    const typename Form::Scale scale = Form::IntraScale(p.qs);
    for (int k = 0; k < n; ++k) {
      onBlockStart(k);
      const bool luma = k < 4;
      const int c = luma ? 0 : 1 + (k & 1);
      int16_t* block = out[k];
      // Predictors wrap like the 32-bit registers they model.
      const int32_t diff = luma ? ReadDcDifferentialFast(bc, p.dcLumaDifferentials, p.dcLumaSizes, 9)
                                : ReadDcDifferentialFast(bc, p.dcChromaDifferentials, p.dcChromaSizes, 10);
      const uint32_t pred = static_cast<uint32_t>(dcPred[c]) + static_cast<uint32_t>(diff);
      dcPred[c] = static_cast<int32_t>(pred);
      SaturationState sat{0};
      // DC: intra_dc_mult x predictor (x 2 on the prescaled path); the
      // oddification of MPEG-1 leaves the DC alone.
      Store<Form>(block, 0, static_cast<int32_t>(pred << (Form::kDcShiftBase - p.dcPrecision)),
                  false, sat);
      uint64_t pos = 0;
      const typename Form::Weight* matrix = luma ? Weights<Form>(p.intraMatrix)
                                                 : Weights<Form>(p.chromaIntraMatrix);
      if (ReadAcCoefficients<Form, true, false>(bc, p.intraTable, p.intraFast, p.intraFast, p.intraLong,
                                                p.mpeg2, p.scan, matrix, scale, block, oddify, sat, pos) != 0)
        return -1;
      if (mismatch) MismatchControl(block, 63, sat);
      if constexpr (Form::kLowFrequencyFlags) flags |= LowFrequencyFlag(pos) << (31 - k);
      dcFlags |= DcOnlyFlag(pos) << (31 - k);
    }
  } else {
    const typename Form::Scale scale = Form::InterScale(p.qs);
    // The coded blocks only, lowest k first (block 0 in the top bit).
    uint32_t coded = p.codedBlockMask & FirstBlocksMask(n);
    while (coded != 0) {
      const int k = __builtin_clz(coded);
      coded &= ~(0x80000000u >> k);
      onBlockStart(k);
      const bool luma = k < 4;
      int16_t* block;
      bool interleave = false;
      if constexpr (Form::kPlaceByOrder) {
        const BlockPlace place = PlaceBlock(p.order, k, n, p.fieldDct);
        interleave = place.interleave;
        block = &out[0][0] + place.start;
        if (dirtySlots != nullptr) *dirtySlots |= SlotsOf(place);
      } else {
        block = out[k];
      }
      const typename Form::Weight* matrix = luma ? Weights<Form>(p.nonIntraMatrix)
                                                 : Weights<Form>(p.chromaNonIntraMatrix);
      SaturationState sat{0};
      // The first code has its own entries: "1s" there is run 0, level +-1.
      uint64_t pos = ~uint64_t{0};
      const int r = interleave
                        ? ReadAcCoefficients<Form, false, true>(bc, p.nonIntraTable, p.nonIntraFirstFast,
                                                                p.nonIntraFast, p.nonIntraLong, p.mpeg2, p.scan,
                                                                matrix, scale, block, oddify, sat, pos)
                        : ReadAcCoefficients<Form, false, false>(bc, p.nonIntraTable, p.nonIntraFirstFast,
                                                                 p.nonIntraFast, p.nonIntraLong, p.mpeg2, p.scan,
                                                                 matrix, scale, block, oddify, sat, pos);
      if (r != 0) return -1;
      if (mismatch) MismatchControl(block, interleave ? 63 + 56 : 63, sat);
      if constexpr (Form::kLowFrequencyFlags) flags |= LowFrequencyFlag(pos) << (31 - k);
      dcFlags |= DcOnlyFlag(pos) << (31 - k);
    }
  }
  if constexpr (Form::kLowFrequencyFlags) *lowFrequencyMask = flags;
  else (void)lowFrequencyMask;
  if (dcOnlyMask != nullptr) *dcOnlyMask = dcFlags;
  return 0;
}

}  // namespace orv::coeff
