// One-time initialisation shared by all streams (the static code tables).
#pragma once

#include <mutex>

namespace orv {

using OnceFlag = std::once_flag;

// Runs init exactly once per flag, whichever thread comes first; the others
// wait until it has finished. init must not throw.
template <class Init>
void RunOnce(OnceFlag& flag, Init&& init) {
  std::call_once(flag, static_cast<Init&&>(init));
}

}  // namespace orv
