// The half-scale kernel table, built once from a kernel set: the portable
// and the SSE2 files each name their kernels in a set and instantiate
// MakeHalfMcKernelTable with it.
//
// A set is a struct with two variable templates:
//   fieldRow<kind, layout, fx, fy>       a HalfFieldRowFn
//   framePhase<kind, layout, fx, phase>  a HalfFramePhaseFn
#pragma once

#include <cstddef>
#include <utility>

#include "recon/half/mc_kernels.h"

namespace orv {
namespace half_table_detail {

template <class Set, int kind, int layout, size_t... c>
constexpr void FillFieldRow(HalfFieldRowFn (&t)[16], std::index_sequence<c...>) {
  ((t[c] = Set::template fieldRow<kind, layout, static_cast<int>(c & 3), static_cast<int>(c >> 2)>), ...);
}
template <class Set, int kind, int layout, size_t... c>
constexpr void FillFramePhase(HalfFramePhaseFn (&t)[32], std::index_sequence<c...>) {
  ((t[c] = Set::template framePhase<kind, layout, static_cast<int>(c & 3), static_cast<int>(c >> 2)>), ...);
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
