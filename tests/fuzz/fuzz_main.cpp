// The libFuzzer entry point of one harness; ORV_FUZZ_TARGET names its target.
#include "fuzz/fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return orvfuzz::ORV_FUZZ_TARGET(data, size);
}
