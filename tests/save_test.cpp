// Saving frames: BMP and raw planes read back by independent readers, the
// argument checks, file names, and what a failed write leaves behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <string>
#include <vector>

#include "orvvid.h"
#include "support/picture_frames.h"
#include "support/reference.h"
#include "support/test_paths.h"

namespace {

using orvtest::ChromaAt;
using orvtest::LumaAt;

struct SizeCase {
  int width, height, chromaFormat;
};

std::string Name(const SizeCase& c) {
  return std::to_string(c.width) + "x" + std::to_string(c.height) + "_cf" + std::to_string(c.chromaFormat);
}

const SizeCase kSizes[] = {{720, 480, 1}, {721, 481, 1}, {721, 481, 2}, {37, 21, 3}, {352, 288, 3}, {37, 22, 2}};

uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}

// A python with Pillow, or "".
std::string PillowPython() {
  for (const char* py : {"python3", "/usr/bin/python3"}) {
    int status = 0;
    orvtest::RunCommand(std::string(py) + " -c 'import PIL' 2>/dev/null", &status);
    if (status == 0) return py;
  }
  return "";
}

class SaveBmp : public ::testing::TestWithParam<SizeCase> {};

// The header as laid out for W2 x H2 (sizes rounded up to even), ImageMagick
// and Pillow read it, and its pixels are the 24-bit conversion (bottom-up,
// rows padded to 4 bytes; for 4:2:2 and 4:4:4 of odd height the added row is
// black).
TEST_P(SaveBmp, ReadersSeeTheConvertedPixels) {
  const SizeCase c = GetParam();
  const orvtest::FramePtr f = orvtest::MakeSyntheticFrame(c.width, c.height, c.chromaFormat, 11);
  orvtest::TempDir dir;
  const std::string base = dir.path + "/" + Name(c);
  ASSERT_EQ(orvSaveVideoFrameToFile(f.get(), base.c_str(), SaveKindBmp), 0);
  const std::vector<uint8_t> b = orvtest::ReadFileBytes(base + ".bmp");
  const int w2 = (c.width + 1) & ~1, h2 = (c.height + 1) & ~1, rowBytes = (3 * w2 + 3) & ~3;
  ASSERT_EQ(b.size(), size_t(rowBytes) * h2 + 54);
  EXPECT_EQ(b[0], 'B');
  EXPECT_EQ(b[1], 'M');
  EXPECT_EQ(Le32(b, 2), b.size());
  EXPECT_EQ(Le32(b, 10), 54u);
  EXPECT_EQ(Le32(b, 14), 40u);
  EXPECT_EQ(Le32(b, 18), uint32_t(w2));
  EXPECT_EQ(Le32(b, 22), uint32_t(h2));
  EXPECT_EQ(b[26] | b[27] << 8, 1);
  EXPECT_EQ(b[28] | b[29] << 8, 24);
  EXPECT_EQ(Le32(b, 34), uint32_t(rowBytes) * h2);

  // The conversion, red first, as Pillow gives RGB rows top-down.
  const int pitch = (3 * w2 + 31) & ~31;
  std::vector<uint8_t> rgb(size_t(pitch) * h2, 0);
  ASSERT_EQ(orvConvertVideoFrame(f.get(), 24, rgb.data(), pitch, h2, 7 | 8), 0);
  std::string want;
  for (int r = 0; r < h2; ++r) want.append(reinterpret_cast<const char*>(&rgb[size_t(r) * pitch]), size_t(3) * w2);
  if (c.chromaFormat != 1 && c.height % 2) {
    EXPECT_EQ(std::count(b.begin() + 54, b.begin() + 54 + rowBytes, 0), rowBytes) << "bottom row not black";
  }

  int status = 0;
  if (orvtest::HaveTool("identify")) {
    const std::string id = orvtest::RunCommand("identify -format '%m %wx%h' " + orvtest::ShellQuote(base + ".bmp") + " 2>&1", &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(id, "BMP3 " + std::to_string(w2) + "x" + std::to_string(h2));
  }
  const std::string py = PillowPython();
  if (py.empty()) GTEST_SKIP() << "no Pillow";
  const std::string pixels = orvtest::RunCommand(
      py + " -c 'import sys; from PIL import Image; im = Image.open(sys.argv[1]); "
           "assert im.format == \"BMP\" and im.mode == \"RGB\"; sys.stdout.buffer.write(im.tobytes())' " +
          orvtest::ShellQuote(base + ".bmp"),
      &status);
  ASSERT_EQ(status, 0);
  EXPECT_TRUE(pixels == want) << "Pillow's pixels differ from the 24-bit conversion";
}

INSTANTIATE_TEST_SUITE_P(Sizes, SaveBmp, ::testing::ValuesIn(kSizes), [](const auto& i) { return Name(i.param); });

class SaveRaw : public ::testing::TestWithParam<SizeCase> {};

// The text header, and planes that ffmpeg reads back as exactly one rawvideo
// frame equal to the frame; chroma planes of odd sizes are rounded up.
TEST_P(SaveRaw, FfmpegReadsThePlanes) {
  const SizeCase c = GetParam();
  const orvtest::FramePtr f = orvtest::MakeSyntheticFrame(c.width, c.height, c.chromaFormat, 13);
  orvtest::TempDir dir;
  const std::string base = dir.path + "/" + Name(c);
  ASSERT_EQ(orvSaveVideoFrameToFile(f.get(), base.c_str(), SaveKindRaw), 0);
  const std::vector<uint8_t> header = orvtest::ReadFileBytes(base + ".i");
  const char* tag = c.chromaFormat == 1 ? "420" : c.chromaFormat == 2 ? "422" : "444";
  EXPECT_EQ(std::string(header.begin(), header.end()),
            std::string(tag) + "  " + std::to_string(c.width) + "  " + std::to_string(c.height));

  const int cw = c.chromaFormat == 3 ? c.width : (c.width + 1) / 2;
  const int ch = c.chromaFormat == 1 ? (c.height + 1) / 2 : c.height;
  std::vector<uint8_t> want;
  for (int r = 0; r < c.height; ++r)
    for (int x = 0; x < c.width; ++x) want.push_back(LumaAt(*f, r, x));
  for (int comp = 0; comp < 2; ++comp)
    for (int r = 0; r < ch; ++r)
      for (int k = 0; k < cw; ++k) want.push_back(ChromaAt(*f, comp, r, k));
  std::vector<uint8_t> files;
  for (const char* s : {".y", ".u", ".v"}) {
    const std::vector<uint8_t> part = orvtest::ReadFileBytes(base + s);
    EXPECT_EQ(part.size(), size_t(s[1] == 'y' ? c.width * c.height : cw * ch)) << s;
    files.insert(files.end(), part.begin(), part.end());
  }
  EXPECT_TRUE(files == want);

  if (!orvtest::HaveTool("ffmpeg")) GTEST_SKIP() << "no ffmpeg";
  ASSERT_TRUE(orvtest::WriteFileBytes(base + ".yuv", files.data(), files.size()));
  const std::string fmt = std::string("yuv") + tag + "p";
  int status = 0;
  const std::string out = orvtest::RunCommand(
      "ffmpeg -v error -f rawvideo -pix_fmt " + fmt + " -s " + std::to_string(c.width) + "x" +
          std::to_string(c.height) + " -i " + orvtest::ShellQuote(base + ".yuv") + " -f rawvideo -pix_fmt " + fmt + " -",
      &status);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(std::vector<uint8_t>(out.begin(), out.end()) == want) << "ffmpeg read " << out.size() << " bytes";
}

INSTANTIATE_TEST_SUITE_P(Sizes, SaveRaw, ::testing::ValuesIn(kSizes), [](const auto& i) { return Name(i.param); });

std::vector<std::string> DirEntries(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(SaveVideoFrame, ArgumentsAndNames) {
  const orvtest::FramePtr f = orvtest::MakeSyntheticFrame(32, 16, 1, 1);
  orvtest::TempDir dir;
  const std::string base = dir.path + "/a.b";
  for (unsigned kind : {0u, 1u, 2u, 3u}) {
    EXPECT_EQ(orvSaveVideoFrameToFile(nullptr, base.c_str(), kind), -7);
    EXPECT_EQ(orvSaveVideoFrameToFile(f.get(), nullptr, kind), -7);
    EXPECT_EQ(orvSaveVideoFrameToFile(f.get(), "", kind), -7);
  }
  EXPECT_EQ(orvSaveVideoFrameToFile(f.get(), base.c_str(), 4), -7);
  EXPECT_EQ(orvSaveVideoFrameToFile(f.get(), base.c_str(), unsigned(-1)), -7);
  EXPECT_EQ(orvSaveVideoFrameToFile(f.get(), base.c_str(), SaveKindNone), 0);
  EXPECT_TRUE(DirEntries(dir.path).empty());

  // Each file is the caller's path plus its extension, nothing else.
  for (unsigned kind : {SaveKindBmp, SaveKindRaw, SaveKindJpeg}) EXPECT_EQ(orvSaveVideoFrameToFile(f.get(), base.c_str(), kind), 0);
  EXPECT_EQ(DirEntries(dir.path),
            (std::vector<std::string>{"a.b.bmp", "a.b.i", "a.b.jpg", "a.b.u", "a.b.v", "a.b.y"}));

  // Raw saving of an unknown chroma format: -26, nothing written.
  orvtest::TempDir other;
  f->chromaFormat = 4;
  EXPECT_EQ(orvSaveVideoFrameToFile(f.get(), (other.path + "/x").c_str(), SaveKindRaw), -26);
  f->chromaFormat = 0;
  EXPECT_EQ(orvSaveVideoFrameToFile(f.get(), (other.path + "/x").c_str(), SaveKindRaw), -26);
  EXPECT_TRUE(DirEntries(other.path).empty());
}

// Limits the size of files this process writes; writes past it fail (EFBIG).
struct FileSizeLimit {
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved);
    previous = signal(SIGXFSZ, SIG_IGN);
    rlimit l = saved;
    l.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &l);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previous);
  }
  rlimit saved{};
  sighandler_t previous{};
};

// A file that cannot be created gives -11, a short write -12; neither leaves
// a file (or a temporary one) behind, and an earlier file of the same name
// stays as it was.
TEST(SaveVideoFrame, FailedWritesLeaveNoPartialFile) {
  const orvtest::FramePtr f = orvtest::MakeSyntheticFrame(720, 480, 1, 1);
  orvtest::TempDir dir;
  for (unsigned kind : {SaveKindBmp, SaveKindRaw, SaveKindJpeg})
    EXPECT_EQ(orvSaveVideoFrameToFile(f.get(), (dir.path + "/missing/x").c_str(), kind), -11) << kind;

  const std::string base = dir.path + "/x";
  const std::string old = "earlier file";
  ASSERT_TRUE(orvtest::WriteFileBytes(base + ".bmp", old.data(), old.size()));
  {
    FileSizeLimit limit(4096);
    for (unsigned kind : {SaveKindBmp, SaveKindRaw, SaveKindJpeg}) EXPECT_EQ(orvSaveVideoFrameToFile(f.get(), base.c_str(), kind), -12) << kind;
  }
  EXPECT_EQ(DirEntries(dir.path), std::vector<std::string>{"x.bmp"});
  const std::vector<uint8_t> kept = orvtest::ReadFileBytes(base + ".bmp");
  EXPECT_EQ(std::string(kept.begin(), kept.end()), old);
  // And without the limit the same saves succeed and replace the old file.
  for (unsigned kind : {SaveKindBmp, SaveKindRaw, SaveKindJpeg}) EXPECT_EQ(orvSaveVideoFrameToFile(f.get(), base.c_str(), kind), 0);
  EXPECT_EQ(orvtest::ReadFileBytes(base + ".bmp").size(), 1036854u);
}

}  // namespace
