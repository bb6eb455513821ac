// ConfigureStream: the settings become the stream's hooks.
#include "engine/configure_stream.h"

#include "block/eighth_parse_blocks.h"
#include "block/parse_coefficients.h"
#include "engine/coded_picture.h"
#include "engine/decode_loop.h"
#include "engine/edit_index.h"
#include "engine/frame_list.h"
#include "engine/slice_context.h"
#include "engine/speed_control.h"
#include "interface/entry_points.h"
#include "recon/eighth/block_layer.h"
#include "recon/full/block_hooks.h"
#include "recon/half/block_hooks.h"
#include "recon/quarter/block_drivers.h"

namespace orv {
namespace {

// The frame-fetch hooks of one work mode. A NULL member in modes 1 and 2
// means "keep what work mode 0 installed".
struct FetchHooks {
  FetchFrameFn fetchFrame;
  FetchFrameFn fetchFrameStreamOrder;
  FetchFrameFn fetchFrameEdit;
  FetchFrameFn fetchFrameBin;
};

// Work modes 0 normal, 1 adjustable speed, 2 frame list. The loops behind
// these hooks join the table as they are built; until then a slot stays NULL
// and the navigation calls answer that the operation is not supported.
constexpr FetchHooks kFetchHooks[3] = {
    {GetNextFrame, GetNextFrameStreamOrder, GetNextFrameEdit, GetNextFrameBin},
    {GetNextFrameMode1, nullptr, nullptr, nullptr},
    {GetNextFrameFromList, nullptr, nullptr, nullptr},
};

// Rows by scale (1, 2, 4, 8), then precision. The reduced scales share one
// row for both precisions (their transforms are integer only).
constexpr BlockHooks kFullIntegerHooks = {ParseBlocks, ReconstructIntraMb_Full, ComputeInterResidual_Full};
constexpr BlockHooks kFullFloatHooks = {ParseBlocksFloat, ReconstructIntraMbFloat_Full,
                                        ComputeInterResidualFloat_Full};
constexpr BlockHooks kHalfHooks = {ParseBlocks, ReconstructIntraMb_Half, ComputeInterResidual_Half};
constexpr BlockHooks kQuarterHooks = {ParseBlocks, ReconstructIntraMb_Quarter, ComputeInterResidual_Quarter};
constexpr BlockHooks kEighthHooks = {ParseBlocks_Eighth, ReconstructIntraMb_Eighth, ComputeInterResidual_Eighth};
constexpr BlockHooks kNoHooks = {nullptr, nullptr, nullptr};

void InstallFetchHooks(VideoStream* stream) {
  const int mode = stream->workMode;
  if (mode < 0 || mode > 2) return;  // the setter admits only 0..2
  const FetchHooks& hooks = kFetchHooks[mode];
  stream->fetchFrame = hooks.fetchFrame;
  if (mode == 0) {
    stream->fetchFrameStreamOrder = hooks.fetchFrameStreamOrder;
    stream->fetchFrameEdit = hooks.fetchFrameEdit;
    stream->fetchFrameBin = hooks.fetchFrameBin;
  }
}

// The state ResetSlotPool gives: every slot free, none reserved, the search
// from slot 0; the count stays.
void ResetOutputSlots(VideoStream* stream) { ResetSlotPool(&stream->slotPool); }

}  // namespace

BlockHooks BlockHooksFor(int reduceCoefficient, int precision) {
  switch (reduceCoefficient) {
    case 1: return precision == 1 ? kFullFloatHooks : kFullIntegerHooks;
    case 2: return kHalfHooks;
    case 4: return kQuarterHooks;
    case 8: return kEighthHooks;
    default: return kNoHooks;
  }
}

bool IsReduceCoefficientBuilt(int reduceCoefficient) {
  const BlockHooks hooks = BlockHooksFor(reduceCoefficient, 2);
  return hooks.parseBlocks != nullptr && hooks.reconstructIntra != nullptr && hooks.computeInterResidual != nullptr;
}

bool ScaleConflictsWithCallback(const VideoStream* stream) {
  return stream->userCallback != nullptr && stream->reduceCoefficient == 8;
}

int ConfigureStream(VideoStream* stream) {
  if (stream->state == StreamStateDecoding) return ErrBusy;

  if (stream->memoryManager != nullptr) ResetOutputSlots(stream);

  InstallFetchHooks(stream);

  stream->reconstructMacroblock = nullptr;

  const BlockHooks hooks = BlockHooksFor(stream->reduceCoefficient, stream->precision);
  stream->parseBlocks = hooks.parseBlocks;
  stream->reconstructIntra = hooks.reconstructIntra;
  stream->computeInterResidual = hooks.computeInterResidual;

  // With a callback the coefficients go to the host as well, through the
  // reporting parser. The eighth scale parses its own way and keeps its
  // parser; that combination is refused by the setter that made it.
  if (stream->userCallback != nullptr && stream->reduceCoefficient != 8 && stream->parseBlocks != nullptr) {
    stream->parseBlocks = ParseBlocksAndReport;
  }
  return 0;
}

}  // namespace orv
