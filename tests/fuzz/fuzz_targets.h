// The fuzz targets: each takes one input of arbitrary bytes and drives the
// public interface with it. They are linked into the libFuzzer harnesses
// (ORV_FUZZ builds) and into the regression test that replays the inputs
// that once failed (every build).
#pragma once

#include <cstddef>
#include <cstdint>

namespace orvfuzz {

// Option bytes, then the stream: decodes every frame with the threads,
// precision, reduce coefficient, order, frame types and user callback the
// options choose.
int FuzzDecode(const uint8_t* data, size_t size);
// Option bytes and a script of navigation steps, then the stream: an index
// table scan (plain or Edit), jumps by number, rate and time, steps back,
// frame buffers and counting.
int FuzzNavigate(const uint8_t* data, size_t size);
// A two-byte length, that many bytes of index file, then the stream: the
// file is read against the stream (its identity taken from the source, so
// that the contents are what gets tested) and the table then used.
int FuzzIndexFile(const uint8_t* data, size_t size);
// Option bytes, then either a stream one of whose first frames is used, or
// the size and samples of a frame made by the host: conversion to formats
// and flag sets the options choose (every one over the fuzzing), a copy, and
// saving as BMP, raw or JPEG.
int FuzzConvert(const uint8_t* data, size_t size);

}  // namespace orvfuzz
