/*
 * Gets reference pictures by running ffprobe and ffmpeg through the shell, and measures how far
 * other pictures are from them. ReferenceDecode first asks for the size and pixel format, because
 * the raw output that follows has no headers and can be cut into frames only by a known frame
 * size. FramePsnr relies on the same plane order to find Cb and Cr.
 */
#include "support/reference.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <sstream>
#include <sys/wait.h>

namespace orvtest {

// Within single quotes only the quote itself is special, so it is closed, escaped and reopened:
// it's becomes 'it'\''s'.
std::string ShellQuote(const std::string& s) {
  std::string out = "'";
  for (char c : s) {
    if (c == '\'') out += "'\\''";
    else out += c;
  }
  return out + "'";
}

std::string RunCommand(const std::string& command, int* status) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) {
    if (status) *status = -1;
    return out;
  }
  char buf[1 << 16];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  int rc = pclose(p);
  // A command ended by a signal has no exit code and reports -1, as does a failed pclose.
  if (status) *status = (rc != -1 && WIFEXITED(rc)) ? WEXITSTATUS(rc) : -1;
  return out;
}

bool HaveTool(const std::string& name) {
  int status = 0;
  RunCommand("command -v " + ShellQuote(name) + " >/dev/null 2>&1", &status);
  return status == 0;
}

bool ReferenceDecode(const std::string& stream, const std::string& idct, YuvFrames* out) {
  if (!HaveTool("ffmpeg") || !HaveTool("ffprobe")) return false;
  int status = 0;
  std::string probe = RunCommand("ffprobe -v error -select_streams v:0 -show_entries stream=width,height,pix_fmt -of csv=p=0 " +
                                     ShellQuote(stream), &status);
  if (status != 0) return false;
  int w = 0, h = 0;
  char fmt[32] = {0};
  if (std::sscanf(probe.c_str(), "%d,%d,%31s", &w, &h, fmt) != 3) return false;
  std::string pix = fmt;
  YuvFrames f;
  f.width = w;
  f.height = h;
  // Matching on the digits also takes variants such as yuvj420p; pix is then set to the plain
  // 8-bit name, so ffmpeg converts to one byte per sample.
  if (pix.find("420") != std::string::npos) {
    f.chromaFormat = 1;
    f.chromaWidth = (w + 1) / 2;
    f.chromaHeight = (h + 1) / 2;
    pix = "yuv420p";
  } else if (pix.find("422") != std::string::npos) {
    f.chromaFormat = 2;
    f.chromaWidth = (w + 1) / 2;
    f.chromaHeight = h;
    pix = "yuv422p";
  } else if (pix.find("444") != std::string::npos) {
    f.chromaFormat = 3;
    f.chromaWidth = w;
    f.chromaHeight = h;
    pix = "yuv444p";
  } else {
    return false;
  }
  std::string data = RunCommand("ffmpeg -v error -threads 1 -idct " + idct + " -i " + ShellQuote(stream) +
                                    " -fps_mode passthrough -f rawvideo -pix_fmt " + pix + " -", &status);
  if (status != 0) return false;
  const size_t n = f.FrameBytes();
  // A trailing piece shorter than a frame is dropped.
  for (size_t off = 0; off + n <= data.size(); off += n)
    f.frames.emplace_back(data.begin() + off, data.begin() + off + n);
  *out = std::move(f);
  return true;
}

double Psnr(const uint8_t* a, const uint8_t* b, size_t n) {
  if (n == 0) return std::numeric_limits<double>::infinity();
  double se = 0;
  for (size_t i = 0; i < n; ++i) {
    const double d = double(a[i]) - double(b[i]);
    se += d * d;
  }
  if (se == 0) return std::numeric_limits<double>::infinity();
  // This is 255 squared over the mean squared error, in dB. If every sample is off by 1, se equals
  // n and the result is about 48.13.
  return 10.0 * std::log10(255.0 * 255.0 * double(n) / se);
}

double PlanePsnr::Min() const { return std::fmin(y, std::fmin(cb, cr)); }

PlanePsnr FramePsnr(const YuvFrames& ref, size_t i, const uint8_t* planar) {
  const uint8_t* r = ref.frames[i].data();
  const size_t ny = size_t(ref.width) * ref.height;
  const size_t nc = size_t(ref.chromaWidth) * ref.chromaHeight;
  PlanePsnr p;
  p.y = Psnr(r, planar, ny);
  p.cb = Psnr(r + ny, planar + ny, nc);
  p.cr = Psnr(r + ny + nc, planar + ny + nc, nc);
  return p;
}

}  // namespace orvtest
