// The baseline JPEG encoder: files that independent decoders read without
// complaint and that come back within the quantisation error of the frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "orvvid.h"
#include "frame/video_frame.h"
#include "support/picture_frames.h"
#include "support/reference.h"
#include "support/test_paths.h"

namespace {

using orvtest::ChromaAt;
using orvtest::LumaAt;

int ChromaWidth(const VideoFrame& f) { return f.chromaFormat == 3 ? f.luma.width : (f.luma.width + 1) / 2; }
int ChromaHeight(const VideoFrame& f) { return f.chromaFormat == 1 ? (f.luma.height + 1) / 2 : f.luma.height; }

// The frame's pictures as planar Y, Cb, Cr (chroma sizes rounded up).
std::vector<uint8_t> FramePlanes(const VideoFrame& f) {
  std::vector<uint8_t> out;
  for (int r = 0; r < f.luma.height; ++r)
    for (int x = 0; x < f.luma.width; ++x) out.push_back(LumaAt(f, r, x));
  for (int comp = 0; comp < 2; ++comp)
    for (int r = 0; r < ChromaHeight(f); ++r)
      for (int k = 0; k < ChromaWidth(f); ++k) out.push_back(ChromaAt(f, comp, r, k));
  return out;
}

struct Decoded {
  bool ok = false;
  std::vector<uint8_t> planes;
};

// djpeg must read the file without a warning; ffmpeg then gives its planes in
// the file's own sampling.
Decoded DecodeJpeg(const std::string& file, const VideoFrame& f) {
  Decoded d;
  int status = 0;
  const std::string djpeg = orvtest::RunCommand("djpeg -outfile /dev/null " + orvtest::ShellQuote(file) + " 2>&1", &status);
  EXPECT_EQ(status, 0) << djpeg;
  EXPECT_EQ(djpeg, "") << "djpeg warnings";
  const char* fmt = f.chromaFormat == 1 ? "yuvj420p" : f.chromaFormat == 2 ? "yuvj422p" : "yuvj444p";
  const std::string out = orvtest::RunCommand("ffmpeg -v error -i " + orvtest::ShellQuote(file) +
                                                  " -f rawvideo -pix_fmt " + fmt + " -",
                                              &status);
  EXPECT_EQ(status, 0);
  d.planes.assign(out.begin(), out.end());
  d.ok = status == 0;
  return d;
}

bool HaveDecoders() { return orvtest::HaveTool("djpeg") && orvtest::HaveTool("ffmpeg"); }

struct Psnrs {
  double y, cb, cr;
  int maxError;
};

Psnrs Compare(const VideoFrame& f, const std::vector<uint8_t>& decoded) {
  const std::vector<uint8_t> want = FramePlanes(f);
  EXPECT_EQ(decoded.size(), want.size());
  if (decoded.size() != want.size()) return {0, 0, 0, 255};
  const size_t ly = size_t(f.luma.width) * f.luma.height, lc = size_t(ChromaWidth(f)) * ChromaHeight(f);
  Psnrs p{orvtest::Psnr(want.data(), decoded.data(), ly), orvtest::Psnr(want.data() + ly, decoded.data() + ly, lc),
          orvtest::Psnr(want.data() + ly + lc, decoded.data() + ly + lc, lc), 0};
  for (size_t i = 0; i < want.size(); ++i) p.maxError = std::max(p.maxError, std::abs(want[i] - decoded[i]));
  return p;
}

std::string SaveJpeg(VideoFrame* f, const std::string& base) {
  EXPECT_EQ(orvSaveVideoFrameToFile(f, base.c_str(), SaveKindJpeg), 0);
  return base + ".jpg";
}

// Saves that start at the same time, as the first ones of the process (this
// test comes first), all produce the same bytes.
TEST(JpegEncoder, ConcurrentSavesAgree) {
  const orvtest::FramePtr f = orvtest::MakeSyntheticFrame(160, 96, 1, 9);
  orvtest::TempDir dir;
  std::vector<std::thread> threads;
  std::vector<int> results(6, 1);
  for (int i = 0; i < 6; ++i)
    threads.emplace_back([&, i] {
      results[i] = orvSaveVideoFrameToFile(f.get(), (dir.path + "/t" + std::to_string(i)).c_str(), SaveKindJpeg);
    });
  for (auto& t : threads) t.join();
  const std::vector<uint8_t> first = orvtest::ReadFileBytes(dir.path + "/t0.jpg");
  ASSERT_GT(first.size(), 623u);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(results[i], 0);
    EXPECT_EQ(orvtest::ReadFileBytes(dir.path + "/t" + std::to_string(i) + ".jpg"), first) << i;
  }
}

// Each 8x8 block (of every plane) holds one value, spread over the whole
// range, so the file carries DC coefficients only and every decoder must
// give the values back within rounding. An encoder that quantises with a
// step other than the one its DQT segment declares reconstructs them wrongly
// (chroma by up to 7).
TEST(JpegEncoder, FlatBlocksComeBackExactly) {
  if (!HaveDecoders()) GTEST_SKIP() << "djpeg or ffmpeg missing";
  for (int cf = 1; cf <= 3; ++cf) {
    SCOPED_TRACE(cf);
    const orvtest::FramePtr f = orvtest::MakeSyntheticFrame(64, 48, cf, 1);
    for (VideoPlane* p : {&f->luma, &f->chroma}) {
      const int bytes = p == &f->chroma ? 2 : 1;
      for (int r = 0; r < p->size / p->stride; ++r)
        for (int x = 0; x < p->stride; ++x) {
          const int block = (r / 8) * 11 + (x / bytes) / 8 * 7 + (x % bytes) * 5;
          p->data[r * p->stride + x] = uint8_t(block * 37 % 256);
        }
    }
    orvtest::TempDir dir;
    const std::string file = SaveJpeg(f.get(), dir.path + "/flat");
    const Decoded d = DecodeJpeg(file, *f);
    ASSERT_TRUE(d.ok);
    EXPECT_LE(Compare(*f, d.planes).maxError, 1);
  }
}

struct JpegCase {
  const char* name;
  int width, height, chromaFormat;
  const char* stream;  // corpus stream whose first picture is the content, or null for synthetic
  double minPsnr;      // luma; the chroma planes have their own tables
};

// Sizes with incomplete units at the right and bottom, all three samplings,
// synthetic content (smooth ramps plus noise) and real pictures.
const JpegCase kCases[] = {
    {"synthetic_420", 64, 48, 1, nullptr, 36},
    {"synthetic_422", 64, 48, 2, nullptr, 36},
    {"synthetic_444", 64, 48, 3, nullptr, 36},
    {"odd_420", 37, 21, 1, nullptr, 36},
    {"odd_422", 37, 21, 2, nullptr, 36},
    {"odd_444", 101, 51, 3, nullptr, 36},
    {"picture_420_710x478", 0, 0, 1, "m2_710x478.m2v", 32},
    {"picture_422", 0, 0, 2, "m2_422_prog.m2v", 32},
    {"picture_444", 0, 0, 3, "r2_444_frame.m2v", 32},
};

orvtest::FramePtr CaseFrame(const JpegCase& c) {
  if (!c.stream) return orvtest::MakeSyntheticFrame(c.width, c.height, c.chromaFormat, 5);
  const std::string dir = orvtest::CorpusDir();
  orvtest::YuvFrames ref;
  if (dir.empty() || !orvtest::ReferenceDecode(dir + "/streams/" + c.stream, "simple", &ref) || ref.frames.empty() ||
      ref.chromaFormat != c.chromaFormat)
    return nullptr;
  orvtest::FramePtr f = orvtest::MakeSyntheticFrame(ref.width, ref.height, c.chromaFormat, 1);
  const uint8_t* src = ref.frames[0].data();
  for (int r = 0; r < ref.height; ++r)
    for (int x = 0; x < ref.width; ++x) f->luma.data[r * f->luma.stride + x] = *src++;
  for (int comp = 0; comp < 2; ++comp)
    for (int r = 0; r < ref.chromaHeight; ++r)
      for (int k = 0; k < ref.chromaWidth; ++k) f->chroma.data[r * f->chroma.stride + 2 * k + comp] = *src++;
  return f;
}

uint16_t Be16(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] << 8 | b[at + 1]); }

class JpegFiles : public ::testing::TestWithParam<JpegCase> {};

TEST_P(JpegFiles, DecodeWithinQuantisationError) {
  const JpegCase& c = GetParam();
  if (!HaveDecoders()) GTEST_SKIP() << "djpeg or ffmpeg missing";
  const orvtest::FramePtr f = CaseFrame(c);
  if (!f) GTEST_SKIP() << "corpus stream not available";
  orvtest::TempDir dir;
  const std::string file = SaveJpeg(f.get(), dir.path + "/" + c.name);
  const std::vector<uint8_t> b = orvtest::ReadFileBytes(file);

  // The layout: headers unstuffed, sampling and size in SOF0, the declared
  // steps (Annex K halved, rounded up) in DQT, the scan ending in FF D9.
  ASSERT_GT(b.size(), 625u);
  EXPECT_EQ(Be16(b, 0), 0xFFD8);
  EXPECT_EQ(Be16(b, 20), 0xFFDB);
  EXPECT_EQ(std::vector<uint8_t>(b.begin() + 25, b.begin() + 33), (std::vector<uint8_t>{8, 6, 6, 7, 6, 5, 8, 7}));
  EXPECT_EQ(*std::max_element(b.begin() + 25, b.begin() + 89), 61);
  EXPECT_EQ(Be16(b, 590), 0xFFC0);
  EXPECT_EQ(Be16(b, 595), f->luma.height);
  EXPECT_EQ(Be16(b, 597), f->luma.width);
  EXPECT_EQ(b[601], c.chromaFormat == 1 ? 0x22 : c.chromaFormat == 2 ? 0x21 : 0x11);
  EXPECT_EQ(Be16(b, 609), 0xFFDA);
  EXPECT_EQ(Be16(b, b.size() - 2), 0xFFD9);
  for (size_t i = 623; i + 2 < b.size(); ++i) {
    if (b[i] == 0xFF) {
      ASSERT_EQ(b[i + 1], 0x00) << "unstuffed 0xFF at " << i;
    }
  }

  const Decoded d = DecodeJpeg(file, *f);
  ASSERT_TRUE(d.ok);
  const Psnrs p = Compare(*f, d.planes);
  std::printf("[ figures ] %s %dx%d: PSNR Y %.2f Cb %.2f Cr %.2f dB, %zu bytes\n", c.name, f->luma.width,
              f->luma.height, p.y, p.cb, p.cr, b.size());
  EXPECT_GE(p.y, c.minPsnr);
  EXPECT_GE(std::min(p.cb, p.cr), c.minPsnr);
}

INSTANTIATE_TEST_SUITE_P(Cases, JpegFiles, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A frame the encoder cannot describe is refused before any file appears.
TEST(JpegEncoder, RefusesUnknownChromaFormat) {
  const orvtest::FramePtr f = orvtest::MakeSyntheticFrame(32, 32, 1, 1);
  orvtest::TempDir dir;
  for (int cf : {0, 4, -1}) {
    f->chromaFormat = cf;
    EXPECT_EQ(orvSaveVideoFrameToFile(f.get(), (dir.path + "/x").c_str(), SaveKindJpeg), -7);
    EXPECT_EQ(orvSaveVideoFrameToFile(f.get(), (dir.path + "/x").c_str(), SaveKindBmp), -7);
  }
  EXPECT_FALSE(orvtest::FileExists(dir.path + "/x.jpg"));
  EXPECT_FALSE(orvtest::FileExists(dir.path + "/x.bmp"));
}

// A flat frame, luma 160 and chroma 128, written bit for bit from the Annex K
// codes: the first luma block's DC is 8 x 32 / 8 = 32 (size 6 '1110', then
// '100000'), every later block repeats its component's DC (size 0), and
// every block ends at once (luma EOB '1010', chroma '00'). The minimum coded
// units cover the padded grid: 2 x 2 luma blocks in 4:2:0, 2 x 1 in 4:2:2,
// 1 in 4:4:4, each followed by one Cb and one Cr block; the last byte is
// filled with 1-bits. A wrong count of units or blocks, a DC predictor not
// kept per component, or a bad code changes the bytes.
TEST(JpegEncoder, FlatFrameIsCodedBitForBit) {
  struct Case {
    int width, height, chromaFormat, unitsAcross, unitsDown, lumaBlocks;
  };
  for (const Case& c : {Case{37, 21, 1, 3, 2, 4}, Case{37, 21, 2, 3, 3, 2}, Case{37, 21, 3, 5, 3, 1},
                        Case{16, 16, 1, 1, 1, 4}}) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " chroma format " << c.chromaFormat);
    const orvtest::FramePtr f = orvtest::MakeSyntheticFrame(c.width, c.height, c.chromaFormat, 1);
    std::fill(f->luma.data, f->luma.data + f->luma.size, uint8_t(160));
    std::fill(f->chroma.data, f->chroma.data + f->chroma.size, uint8_t(128));
    orvtest::TempDir dir;
    const std::string file = SaveJpeg(f.get(), dir.path + "/flat");
    const std::vector<uint8_t> bytes = orvtest::ReadFileBytes(file);

    std::string bits;
    for (int unit = 0; unit < c.unitsAcross * c.unitsDown; ++unit) {
      for (int b = 0; b < c.lumaBlocks; ++b) bits += (unit == 0 && b == 0 ? "1110100000" : "00") + std::string("1010");
      bits += "00000000";  // Cb, Cr: DC size 0 '00', EOB '00'
    }
    while (bits.size() % 8 != 0) bits += '1';
    std::vector<uint8_t> scan;
    for (size_t i = 0; i < bits.size(); i += 8) {
      scan.push_back(uint8_t(std::stoi(bits.substr(i, 8), nullptr, 2)));
      if (scan.back() == 0xFF) scan.push_back(0x00);
    }

    // The scan follows the 14-byte SOS segment and ends at EOI.
    size_t sos = 0;
    while (sos + 1 < bytes.size() && !(bytes[sos] == 0xFF && bytes[sos + 1] == 0xDA)) ++sos;
    ASSERT_LT(sos + 14, bytes.size());
    ASSERT_GE(bytes.size(), sos + 14 + 2);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + ptrdiff_t(sos + 14), bytes.end() - 2), scan);
    EXPECT_EQ(bytes[bytes.size() - 2], 0xFF);
    EXPECT_EQ(bytes[bytes.size() - 1], 0xD9);
  }
}

}  // namespace
