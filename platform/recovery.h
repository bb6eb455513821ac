// Recovery points of the decoding engine.
//
// The engine does not pass failure codes up through every level of the
// bitstream parser. Two kinds of failure leave the current work at once:
//   * a refill of the bit reader that cannot be completed unwinds to the
//     running decode loop, which ends the stream and flushes its frames;
//   * an invalid variable-length code in the macroblock layer unwinds to the
//     slice loop of the worker that met it, which abandons the rest of the slice.
// Both are C++ exceptions. They are thrown only by library code and caught
// only by library code: no exception may cross a host callback frame, and
// every exported function catches everything.
#pragma once

namespace orv {

// Thrown when the bit reader cannot refill (no data, a chunk that breaks the
// source contract). Caught by the decode loops.
struct StreamJump {
  int code;  // the return code the decode loop reports (0 when it only ends the stream)
};

// Thrown for an invalid macroblock-layer code. Caught by the slice loop.
struct SliceJump {};

}  // namespace orv
