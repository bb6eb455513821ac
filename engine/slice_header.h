// The slice header, read with the worker's reader standing on the slice's
// start code.
#pragma once

#include "engine/slice_context.h"

namespace orv {

// Reads the slice header into the worker's SliceRecord and the slice's
// quantiser scale into its MacroblockRecord, sets the DC predictors and the
// address before the slice's first macroblock. False (nothing raised) when
// the bytes at the position are not a slice start code: the source's list
// and its data disagree, and the slice is not decoded.
bool ParseSliceHeader(SliceContext* context);

}  // namespace orv
