// The named motion-compensation entry points of every scale, declared and
// defined from one list.
//
// Per component (Luma, Chroma444, Chroma422, Chroma420) a scale exports the
// predictions of ORV_MC_PREDICTION_ROLES
//   void Predict<Component><Role>_<Suffix>(SliceContext* context,
//       int32_t referenceOffset | const int32_t* referenceOffsets,
//       int32_t destinationOffset, const int32_t* fine)
// (one reference offset for the One roles, a list for the List roles; the
// list orders are each scale's header's), and the skipped-macroblock calls
//   void CopySkipped<Component>Field_<Suffix>(SliceContext*, int32_t destinationOffset)
//   void CopySkipped<Component>Frame_<Suffix>(...)
//   void AddZeroMv<Component>Field_<Suffix>(...)
//   void AddZeroMv<Component>Frame_<Suffix>(...)
// Suffix is the scale: Full, Half, Quarter or Eighth.
//
// A header declares one component's names with
//   ORV_MC_DECLARE_ENTRY_POINTS(Component, Suffix, Copies)
// and one source file defines them with
//   ORV_MC_DEFINE_ENTRY_POINTS(Component, Suffix, Copies, S, Skipped)
// S is the component's passes for the wrapper family
// (recon/mc_wrapper_family.h): Predict<Component><Role>_<Suffix> is
// mcfamily::<Role><S>. Skipped is a type with the static functions
// CopySkippedField, CopySkippedFrame, AddZeroMvField and AddZeroMvFrame
// (SliceContext*, int32_t). Copies is Own, or Shared for a component whose
// skipped copy is the 16-byte block copy of recon/copy_skipped_chroma_block.h
// (4:2:0 at full scale, 4:4:4 at half scale): it has no CopySkipped names of
// its own. S and Skipped are single type names (an alias where the type has
// a comma). Every definition is a one-line call, so an entry point compiles
// to the family's body for its component.
#pragma once

#include <cstdint>

#include "engine/slice_context.h"

// The prediction roles, frame pictures first: X(Role, One | List, args...).
// A file's definitions follow this order, then the zero-vector calls, then
// the copies. Keep it: it is the order the half scale's chroma file was
// written in, and gcc lays out its 4:4:4 bidirectional bodies differently
// (same calls, other registers) in another order.
#define ORV_MC_PREDICTION_ROLES(X, ...)      \
  X(FrameFwd, One, __VA_ARGS__)              \
  X(FrameBwd, One, __VA_ARGS__)              \
  X(FrameBidir, List, __VA_ARGS__)           \
  X(FrameFieldFwd, List, __VA_ARGS__)        \
  X(FrameFieldBwd, List, __VA_ARGS__)        \
  X(FrameFieldBidir, List, __VA_ARGS__)      \
  X(FrameDualPrime, List, __VA_ARGS__)       \
  X(FieldFwd, One, __VA_ARGS__)              \
  X(FieldFromCurrentFrame, One, __VA_ARGS__) \
  X(FieldBwd, One, __VA_ARGS__)              \
  X(FieldBidir, List, __VA_ARGS__)           \
  X(Field16x8Fwd, List, __VA_ARGS__)         \
  X(Field16x8Bwd, List, __VA_ARGS__)         \
  X(Field16x8Bidir, List, __VA_ARGS__)       \
  X(FieldDualPrime, List, __VA_ARGS__)

// The reference-offset argument of a One or List role.
#define ORV_MC_OFFSETS_One int32_t
#define ORV_MC_OFFSETS_List const int32_t*

// --- Declarations ----------------------------------------------------------------

#define ORV_MC_DECLARE_PREDICTION(Role, Kind, Component, Suffix)                                         \
  void Predict##Component##Role##_##Suffix(SliceContext* context, ORV_MC_OFFSETS_##Kind referenceOffset, \
                                           int32_t destinationOffset, const int32_t* fine);
#define ORV_MC_DECLARE_COPIES_Own(Component, Suffix)                                             \
  void CopySkipped##Component##Field_##Suffix(SliceContext* context, int32_t destinationOffset); \
  void CopySkipped##Component##Frame_##Suffix(SliceContext* context, int32_t destinationOffset);
#define ORV_MC_DECLARE_COPIES_Shared(Component, Suffix)

#define ORV_MC_DECLARE_ENTRY_POINTS(Component, Suffix, Copies)                                 \
  ORV_MC_PREDICTION_ROLES(ORV_MC_DECLARE_PREDICTION, Component, Suffix)                        \
  void AddZeroMv##Component##Frame_##Suffix(SliceContext* context, int32_t destinationOffset); \
  void AddZeroMv##Component##Field_##Suffix(SliceContext* context, int32_t destinationOffset); \
  ORV_MC_DECLARE_COPIES_##Copies(Component, Suffix)

// --- Definitions -----------------------------------------------------------------

#define ORV_MC_DEFINE_PREDICTION(Role, Kind, Component, Suffix, S)                                                  \
  void Predict##Component##Role##_##Suffix(SliceContext* c, ORV_MC_OFFSETS_##Kind o, int32_t d, const int32_t* f) { \
    ::orv::mcfamily::Role<S>(c, o, d, f);                                                                           \
  }
#define ORV_MC_DEFINE_COPIES_Own(Component, Suffix, Skipped)                                                   \
  void CopySkipped##Component##Field_##Suffix(SliceContext* c, int32_t d) { Skipped::CopySkippedField(c, d); } \
  void CopySkipped##Component##Frame_##Suffix(SliceContext* c, int32_t d) { Skipped::CopySkippedFrame(c, d); }
#define ORV_MC_DEFINE_COPIES_Shared(Component, Suffix, Skipped)

#define ORV_MC_DEFINE_ENTRY_POINTS(Component, Suffix, Copies, S, Skipped)                                  \
  ORV_MC_PREDICTION_ROLES(ORV_MC_DEFINE_PREDICTION, Component, Suffix, S)                                  \
  void AddZeroMv##Component##Frame_##Suffix(SliceContext* c, int32_t d) { Skipped::AddZeroMvFrame(c, d); } \
  void AddZeroMv##Component##Field_##Suffix(SliceContext* c, int32_t d) { Skipped::AddZeroMvField(c, d); } \
  ORV_MC_DEFINE_COPIES_##Copies(Component, Suffix, Skipped)
