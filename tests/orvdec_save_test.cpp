// orvdec decode --save and --convert: the files and bytes they write are the
// frames handed out, named by display number.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/picture_frames.h"
#include "support/reference.h"
#include "support/test_paths.h"

namespace {

using orvtest::ReadFileBytes;
using orvtest::RunCommand;
using orvtest::ShellQuote;

const std::string kStream = orvtest::ProjectData("sample.m2v");  // 352x288 4:2:0, 30 frames
constexpr int kWidth = 352, kHeight = 288;
// Chroma at half width and half height adds two quarter planes to the luma: 101376 + 2 * 25344 =
// 152064 bytes a frame. The offsets below rest on this, so a different sample needs new
// dimensions.
constexpr size_t kPlanarBytes = size_t(kWidth) * kHeight * 3 / 2;

std::string Orvdec(const std::string& arguments, int* status) {
  return RunCommand(std::string(ORV_ORVDEC_PATH) + " decode " + arguments + " 2>/dev/null", status);
}

// Display numbers of the frames handed out, from the --md5 lines.
std::vector<int> DisplayNumbers(const std::string& extra) {
  // Each output line begins with the display number, and std::stoi stops at the first character
  // after it. The order of the lines is kept, as it is the order the frames were handed out.
  int status = 0;
  std::istringstream lines(Orvdec(ShellQuote(kStream) + " --md5 " + extra, &status));
  EXPECT_EQ(status, 0);
  std::vector<int> numbers;
  std::string line;
  while (std::getline(lines, line)) numbers.push_back(std::stoi(line));
  return numbers;
}

// Gives the reference the other outputs are held against: the first frames, end to end, in the
// order handed out. The file is read back before dir goes out of scope.
std::vector<uint8_t> Planar(int frames) {
  orvtest::TempDir dir;
  const std::string out = dir.path + "/planar.yuv";
  int status = 0;
  Orvdec(ShellQuote(kStream) + " --frames " + std::to_string(frames) + " -o " + ShellQuote(out), &status);
  EXPECT_EQ(status, 0);
  return ReadFileBytes(out);
}

std::vector<uint8_t> Slice(const std::vector<uint8_t>& v, size_t at, size_t n) {
  // A range past the end gives an empty vector instead of an invalid read. Two empty slices
  // compare equal, so the tests assert total sizes before they compare slices.
  if (at + n > v.size()) return {};
  return std::vector<uint8_t>(v.begin() + ptrdiff_t(at), v.begin() + ptrdiff_t(at + n));
}

TEST(OrvdecSave, SavesEveryFrameByDisplayNumber) {
  constexpr int kFrames = 6;
  const std::vector<int> numbers = DisplayNumbers("--frames " + std::to_string(kFrames));
  // numbers and planar come from separate runs with the same frame limit, so index i must mean the
  // same frame in both.
  ASSERT_EQ(numbers.size(), size_t(kFrames));
  const std::vector<uint8_t> planar = Planar(kFrames);
  ASSERT_EQ(planar.size(), kFrames * kPlanarBytes);

  struct Kind {
    const char* name;
    std::vector<std::string> extensions;
  };
  // A raw save makes four files for a frame, the others one; six frames therefore give 24 names
  // for raw and 6 for bmp or jpeg.
  const Kind kinds[] = {{"bmp", {".bmp"}}, {"raw", {".i", ".y", ".u", ".v"}}, {"jpeg", {".jpg"}}};
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    orvtest::TempDir dir;
    // None of these nested directories exists yet, so the run succeeds only if the tool creates
    // the whole path.
    const std::string saveDir = dir.path + "/made/on/demand";
    int status = 0;
    Orvdec(ShellQuote(kStream) + " --frames " + std::to_string(kFrames) + " --save " + kind.name + " " +
               ShellQuote(saveDir),
           &status);
    ASSERT_EQ(status, 0);
    std::set<std::string> expected, found;
    for (int n : numbers) {
      char name[16];
      std::snprintf(name, sizeof name, "%06d", n);
      for (const std::string& ext : kind.extensions) expected.insert(name + ext);
    }
    for (const auto& entry : std::filesystem::directory_iterator(saveDir)) found.insert(entry.path().filename());
    // Comparing whole sets catches a surplus file as well as a missing one.
    EXPECT_EQ(found, expected);

    // The file of display number n holds the frame handed out as n.
    for (size_t i = 0; i < numbers.size(); ++i) {
      char base[16];
      std::snprintf(base, sizeof base, "/%06d", numbers[i]);
      const std::string path = saveDir + base;
      // The position i finds the frame in the planar data while numbers[i] names its file, so a
      // frame saved under another frame's number shows up as a content mismatch.
      const std::vector<uint8_t> frame = Slice(planar, i * kPlanarBytes, kPlanarBytes);
      if (std::string(kind.name) == "raw") {
        // Joining .y, .u and .v in this order rebuilds the planar layout, which must match byte
        // for byte; .i is checked by name only.
        std::vector<uint8_t> joined = ReadFileBytes(path + ".y");
        for (const char* ext : {".u", ".v"}) {
          const auto part = ReadFileBytes(path + ext);
          joined.insert(joined.end(), part.begin(), part.end());
        }
        EXPECT_TRUE(joined == frame) << path;
      } else {
        // Decoded by independent readers back to planar: BMP through
        // ffmpeg's BT.601 conversion (within the rounding of two
        // conversions), JPEG within its quantisation error.
        const std::string fmt = std::string(kind.name) == "bmp" ? ".bmp" : ".jpg";
        const std::string decoded =
            RunCommand("ffmpeg -v error -i " + ShellQuote(path + fmt) + " -f rawvideo -pix_fmt " +
                           (fmt == ".bmp" ? "yuv420p" : "yuvj420p") + " -",
                       &status);
        if (status != 0) GTEST_SKIP() << "ffmpeg cannot read " << fmt;
        ASSERT_EQ(decoded.size(), kPlanarBytes);
        // The length covers the luma plane alone, so chroma does not enter the figure. JPEG gets
        // the lower limit because its coding loses more than the colour conversion of BMP.
        const double psnr = orvtest::Psnr(frame.data(), reinterpret_cast<const uint8_t*>(decoded.data()),
                                          size_t(kWidth) * kHeight);
        EXPECT_GT(psnr, fmt == ".bmp" ? 38.0 : 30.0) << path << fmt;
      }
    }
  }
}

TEST(OrvdecSave, ConvertWritesTheConvertedFrames) {
  constexpr int kFrames = 4;
  const std::vector<uint8_t> planar = Planar(kFrames);
  ASSERT_EQ(planar.size(), kFrames * kPlanarBytes);
  const size_t lumaBytes = size_t(kWidth) * kHeight;
  const size_t quarter = lumaBytes / 4;

  struct Case {
    const char* format;
    size_t frameBytes;
  };
  // Bytes per frame follow from the layout: packed 4:2:2 takes 2 per pixel, 202752 in all; yvu9
  // adds two chroma planes of one sixteenth each, 101376 + 12672 = 114048; RGB takes 3 or 4 per
  // pixel.
  const Case cases[] = {{"yv12", kPlanarBytes}, {"yuy2", lumaBytes * 2}, {"uyvy", lumaBytes * 2},
                        {"yvu9", lumaBytes + lumaBytes / 8}, {"24", lumaBytes * 3}, {"32", lumaBytes * 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    orvtest::TempDir dir;
    const std::string out = dir.path + "/converted";
    int status = 0;
    Orvdec(ShellQuote(kStream) + " --frames " + std::to_string(kFrames) + " --convert " + c.format + " -o " +
               ShellQuote(out),
           &status);
    ASSERT_EQ(status, 0);
    const std::vector<uint8_t> bytes = ReadFileBytes(out);
    ASSERT_EQ(bytes.size(), kFrames * c.frameBytes);
    for (int i = 0; i < kFrames; ++i) {
      const std::vector<uint8_t> frame = Slice(planar, i * kPlanarBytes, kPlanarBytes);
      const std::vector<uint8_t> got = Slice(bytes, i * c.frameBytes, c.frameBytes);
      const std::string format = c.format;
      if (format == "yv12") {
        // Y, then Cr, then Cb: the planar frame with its chroma planes swapped.
        EXPECT_TRUE(Slice(got, 0, lumaBytes) == Slice(frame, 0, lumaBytes));
        // With a luma size of 101376 and a quarter of 25344, the converted plane at 101376 is held
        // against the planar one at 126720, and the next line checks the reverse.
        EXPECT_TRUE(Slice(got, lumaBytes, quarter) == Slice(frame, lumaBytes + quarter, quarter));
        EXPECT_TRUE(Slice(got, lumaBytes + quarter, quarter) == Slice(frame, lumaBytes, quarter));
      } else if (format == "yuy2" || format == "uyvy") {
        // Luma takes every second byte, at even places in yuy2 and odd ones in uyvy: sample 5 is
        // byte 10 or byte 11. The chroma bytes between them are not compared.
        const size_t lumaAt = format == "yuy2" ? 0 : 1;
        size_t wrong = 0;
        // Mismatches are added up so that a bad frame gives one failure with a count, not one for
        // each pixel.
        for (size_t k = 0; k < lumaBytes; ++k) wrong += got[2 * k + lumaAt] != frame[k];
        EXPECT_EQ(wrong, 0u);
      } else if (format == "yvu9") {
        // For yvu9 the luma is compared exactly, and the chroma is covered only by the total size
        // asserted above.
        EXPECT_TRUE(Slice(got, 0, lumaBytes) == Slice(frame, 0, lumaBytes));
      } else {
        // RGB: within 1 of ffmpeg's own conversion of the same planar frame.
        orvtest::TempDir tmp;
        const std::string in = tmp.path + "/frame.yuv";
        ASSERT_TRUE(orvtest::WriteFileBytes(in, frame.data(), frame.size()));
        // ffmpeg cannot tell the size of raw input, so 352x288 must agree with kWidth and kHeight.
        // The flags ask for exact rounding and repeatable results, without which a tolerance of 1
        // would be too tight. The bgr formats put blue first, as the tool's output must.
        const std::string ref = RunCommand(
            "ffmpeg -v error -f rawvideo -pix_fmt yuv420p -s 352x288 -i " + ShellQuote(in) +
                " -sws_flags neighbor+accurate_rnd+full_chroma_int+bitexact -f rawvideo -pix_fmt " +
                (format == "24" ? "bgr24" : "bgr0") + " -",
            &status);
        if (status != 0) GTEST_SKIP() << "ffmpeg not available";
        ASSERT_EQ(ref.size(), got.size());
        int worst = 0;
        for (size_t k = 0; k < got.size(); ++k) {
          if (format == "32" && k % 4 == 3) continue;  // the pad byte
          // ref is a string whose char may be signed, so each byte passes through uint8_t first;
          // 200 could otherwise be read as -56.
          worst = std::max(worst, std::abs(int(got[k]) - int(uint8_t(ref[k]))));
        }
        EXPECT_LE(worst, 1) << "frame " << i;
      }
    }
  }
}

TEST(OrvdecSave, RefusesUnknownKindsAndFormats) {
  orvtest::TempDir dir;
  // Covers an unknown kind, a kind without its directory, an unknown format and a missing format.
  const std::string arguments[] = {"--save gif " + ShellQuote(dir.path), "--save bmp", "--convert rgb7",
                                   "--convert"};
  for (const std::string& a : arguments) {
    int status = 0;
    // The stream itself is valid, so the status of 2 can only come from the options.
    Orvdec(ShellQuote(kStream) + " " + a, &status);
    EXPECT_EQ(status, 2) << a;  // usage error, nothing decoded
  }
  // The first case names this directory as its target, so it must still be empty once the run has
  // been refused.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path));
}

}  // namespace
