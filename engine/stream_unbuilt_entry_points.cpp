// STUBS: entry points whose part of the engine is not built yet.
//
// Each one answers ErrNotSupported so that every export links and answers
// its handle checks. The part that implements a function deletes its line
// here (one line per function).
#include "interface/entry_points.h"

namespace orv {


}  // namespace orv
