// The half-scale kernel table, built once from a kernel set: the portable
// and the SSE2 files each name their kernels in a set and instantiate
// MakeHalfMcKernelTable with it.
//
// A set is a struct with a variable template and a function template:
//   fieldRow<kind, layout, fx, fy>  a HalfFieldRowFn
//   PhaseLine<kind, layout, fx, phase, odd>(l0, srcStep, out, res, split)
//                                   one output line of a frame-phase pair
// The frame-phase kernels are FramePhasePairs over the set's line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "recon/half/mc_kernels.h"

namespace orv {
namespace half_table_detail {

// A frame-phase kernel: `pairs` line pairs, each line from the set's
// PhaseLine.
template <class Set, int kind, int layout, int fx, int phase>
void FramePhasePairs(const uint8_t* src, ptrdiff_t srcStep, uint8_t* dst, ptrdiff_t dstStep, int16_t* residual,
                     ptrdiff_t resRowStep, ptrdiff_t split, int pairs) {
  for (int k = 0; k < pairs; ++k) {
    const uint8_t* l0 = src + 2 * k * srcStep;
    const int line = 2 * k;
    uint8_t* d0 = kind == kHalfAccumulate ? nullptr : dst + line * dstStep;
    uint8_t* d1 = kind == kHalfAccumulate ? nullptr : dst + (line + 1) * dstStep;
    Set::template PhaseLine<kind, layout, fx, phase, 0>(l0, srcStep, d0, residual + line * resRowStep, split);
    Set::template PhaseLine<kind, layout, fx, phase, 1>(l0, srcStep, d1, residual + (line + 1) * resRowStep, split);
  }
}

template <class Set, int kind, int layout, size_t... c>
constexpr void FillFieldRow(HalfFieldRowFn (&t)[16], std::index_sequence<c...>) {
  ((t[c] = Set::template fieldRow<kind, layout, static_cast<int>(c & 3), static_cast<int>(c >> 2)>), ...);
}
template <class Set, int kind, int layout, size_t... c>
constexpr void FillFramePhase(HalfFramePhaseFn (&t)[32], std::index_sequence<c...>) {
  ((t[c] = &FramePhasePairs<Set, kind, layout, static_cast<int>(c & 3), static_cast<int>(c >> 2)>), ...);
}
template <class Set, int kind, int layout>
constexpr void FillOne(HalfMcKernelTable& t) {
  FillFieldRow<Set, kind, layout>(t.fieldRow[kind][layout], std::make_index_sequence<16>());
  FillFramePhase<Set, kind, layout>(t.framePhase[kind][layout], std::make_index_sequence<32>());
}

}  // namespace half_table_detail

template <class Set>
constexpr HalfMcKernelTable MakeHalfMcKernelTable(const char* name) {
  using namespace half_table_detail;
  HalfMcKernelTable t{};
  t.name = name;
  FillOne<Set, kHalfPut, kHalfLumaRows>(t);
  FillOne<Set, kHalfPut, kHalfChromaRows>(t);
  FillOne<Set, kHalfAccumulate, kHalfLumaRows>(t);
  FillOne<Set, kHalfAccumulate, kHalfChromaRows>(t);
  FillOne<Set, kHalfAverage, kHalfLumaRows>(t);
  FillOne<Set, kHalfAverage, kHalfChromaRows>(t);
  return t;
}

}  // namespace orv
