// Reference decodes made by an independent decoder (ffmpeg) for picture checks,
// and the PSNR measures the picture tests report.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace orvtest {

// Planar 8-bit frames: Y, then Cb, then Cr, each frame width x height luma and
// chromaWidth x chromaHeight per chroma plane (rounded up), in display order.
struct YuvFrames {
  int width = 0;
  int height = 0;
  int chromaWidth = 0;
  int chromaHeight = 0;
  int chromaFormat = 0;  // 1 = 4:2:0, 2 = 4:2:2, 3 = 4:4:4
  std::vector<std::vector<uint8_t>> frames;
  size_t FrameBytes() const { return size_t(width) * height + 2 * size_t(chromaWidth) * chromaHeight; }
};

// True when the named program is on PATH.
bool HaveTool(const std::string& name);

// Decodes `stream` with ffmpeg (`idct` is "simple" or "faani"), one frame per
// coded frame, at the sequence's display size. False when ffmpeg is missing or fails.
bool ReferenceDecode(const std::string& stream, const std::string& idct, YuvFrames* out);

// PSNR in dB of two 8-bit buffers (infinity when identical).
double Psnr(const uint8_t* a, const uint8_t* b, size_t n);

struct PlanePsnr {
  double y = 0, cb = 0, cr = 0;
  double Min() const;
};

// Per-plane PSNR of a planar frame (same layout as YuvFrames) against reference frame i.
PlanePsnr FramePsnr(const YuvFrames& ref, size_t i, const uint8_t* planar);

// Runs a shell command and returns its standard output (binary safe); exit code in *status.
std::string RunCommand(const std::string& command, int* status);

// Quotes a string for the shell.
std::string ShellQuote(const std::string& s);

}  // namespace orvtest
