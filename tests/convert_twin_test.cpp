// The vector conversion kernels against their portable twins: byte for byte
// the same output and the same untouched bytes, for every format, chroma
// format, component set and channel order, over random and extreme samples,
// odd sizes and strides, progressive and interlaced frames at every reduce
// coefficient.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "orvvid.h"
#include "output/convert.h"

namespace {

using orv::ConversionKernelTable;

const int kFormats[] = {15, 16, 24, 32, 0x32595559, 0x59565955, 0x32315659, 0x39555659,
                        0x32797579, 0x79767975};  // the last two: lower-case YUY2, UYVY

enum class Content { Random, Extremes, Levels };

// Sample values where the arithmetic turns: the studio black and white
// levels, the chroma zero and both ends of the byte.
const uint8_t kLevels[] = {0, 1, 15, 16, 17, 127, 128, 129, 234, 235, 236, 239, 240, 254, 255};

struct TestFrame {
  std::vector<uint8_t> luma, chroma;
  VideoFrame frame{};
};

// A frame whose planes hold `content` everywhere, the rows and columns
// beyond the picture included (the kernels read the rounded-up area).
void MakeFrame(TestFrame* t, int width, int height, int chromaFormat, int lumaStride, int chromaExtra,
               int progressive, int reduce, Content content, std::mt19937* rng) {
  const int rows = height + 2;
  const int chromaStride = (chromaFormat == 3 ? 2 * lumaStride : lumaStride) + chromaExtra;
  t->luma.assign(size_t(lumaStride) * rows, 0);
  t->chroma.assign(size_t(chromaStride) * rows, 0);
  std::uniform_int_distribution<int> byte(0, 255), level(0, int(sizeof kLevels) - 1), coin(0, 1);
  for (auto* plane : {&t->luma, &t->chroma})
    for (uint8_t& v : *plane) {
      switch (content) {
        case Content::Random: v = uint8_t(byte(*rng)); break;
        case Content::Extremes: v = coin(*rng) ? 255 : 0; break;
        case Content::Levels: v = kLevels[level(*rng)]; break;
      }
    }
  VideoFrame& f = t->frame;
  f = VideoFrame{};
  f.chromaFormat = chromaFormat;
  f.reduceCoefficient = reduce;
  f.progressiveFrame = progressive;
  f.luma = VideoPlane{width, height, lumaStride, int32_t(t->luma.size()), t->luma.data()};
  const int chromaWidth = chromaFormat == 3 ? 2 * width : 2 * ((width + 1) / 2);
  const int chromaHeight = chromaFormat == 1 ? (height + 1) / 2 : height;
  f.chroma = VideoPlane{chromaWidth, chromaHeight, chromaStride, int32_t(t->chroma.size()), t->chroma.data()};
}

struct Output {
  std::vector<uint8_t> planes[3];
};

// Converts into sentinel-filled planes; the result code is returned.
int Convert(const TestFrame& t, int format, int pitch, int flags, const ConversionKernelTable& kernels,
            Output* out) {
  const size_t rows = size_t(t.frame.luma.height) + 3;
  out->planes[0].assign(size_t(pitch) * rows, 0xA5);
  out->planes[1].assign(size_t(pitch) * rows / 2, 0xA5);
  out->planes[2].assign(size_t(pitch) * rows / 2, 0xA5);
  return orv::ConvertVideoFrame(&t.frame, format, out->planes[0].data(), out->planes[1].data(),
                                out->planes[2].data(), pitch, 0, flags, kernels);
}

struct VectorSet {
  const char* name;
  const ConversionKernelTable* table;
};

std::vector<VectorSet> VectorSets() {
  std::vector<VectorSet> sets;
  if (const ConversionKernelTable* t = orv::ConversionKernelsSse2()) sets.push_back({"sse2", t});
  if (const ConversionKernelTable* t = orv::ConversionKernelsAvx2()) sets.push_back({"avx2", t});
  return sets;
}

int BytesPerPixel(int format) {
  switch (format) {
    case 15:
    case 16: return 2;
    case 24: return 3;
    case 32: return 4;
    default: return 2;
  }
}

// Every combination over small pictures of odd and even sizes around the
// vector widths (8, 16, 32 pixels), strides with slack, and pitches from the
// smallest accepted upwards.
TEST(ConvertTwins, VectorKernelsEqualPortable) {
  const std::vector<VectorSet> sets = VectorSets();
  ASSERT_FALSE(sets.empty());
  struct Size {
    int width, height;
  };
  const Size sizes[] = {{1, 1},  {2, 2},  {3, 5},  {7, 3},   {8, 4},   {9, 7},   {15, 2},  {16, 6},
                        {17, 9}, {31, 4}, {32, 3}, {33, 8},  {47, 5},  {63, 2},  {64, 11}, {65, 6},
                        {96, 4}, {100, 9}, {129, 3}, {161, 10}};
  std::mt19937 rng(12);
  std::uniform_int_distribution<int> slack(0, 40), chromaSlack(0, 9), extraPitch(0, 3);
  long conversions = 0, differing = 0;
  for (const Size& s : sizes)
    for (int chromaFormat = 1; chromaFormat <= 3; ++chromaFormat)
      for (Content content : {Content::Random, Content::Extremes, Content::Levels})
        for (int picture = 0; picture < 8; ++picture) {
          // Progressive and not, at reduce coefficients 1, 2, 4 and 8.
          const int progressive = picture & 1, reduce = 1 << (picture >> 1);
          TestFrame t;
          const int lumaStride = ((s.width + 3) & ~3) + slack(rng);
          MakeFrame(&t, s.width, s.height, chromaFormat, lumaStride, chromaSlack(rng), progressive, reduce, content,
                    &rng);
          for (int format : kFormats) {
            const int rowBytes = 2 * BytesPerPixel(format) * ((s.width + 3) / 4) * 2;
            const int pitch = ((std::max(rowBytes, s.width) + 15) & ~15) + 16 * extraPitch(rng);
            for (int flags = 1; flags < 16; ++flags) {
              if ((flags & 7) == 0) continue;
              Output portable;
              ASSERT_EQ(Convert(t, format, pitch, flags, orv::ConversionKernelsPortable(), &portable), 0)
                  << s.width << "x" << s.height << " format " << format;
              for (const VectorSet& set : sets) {
                Output vector;
                ASSERT_EQ(Convert(t, format, pitch, flags, *set.table, &vector), 0);
                ++conversions;
                bool same = true;
                for (int p = 0; p < 3; ++p) same = same && vector.planes[p] == portable.planes[p];
                if (!same) {
                  ++differing;
                  ADD_FAILURE() << set.name << ": " << s.width << "x" << s.height << " stride " << lumaStride
                                << " chroma format " << chromaFormat << " format 0x" << std::hex << format
                                << std::dec << " flags " << flags << " progressive " << progressive << " reduce "
                                << reduce << " content " << int(content);
                  if (differing > 10) return;
                }
              }
            }
          }
        }
  std::printf("[ figures ] %ld conversions compared, %ld differ\n", conversions, differing);
}

// A full-size picture: every vector step of a long row, the tails after them.
TEST(ConvertTwins, LargePictureEqualsPortable) {
  std::mt19937 rng(3);
  for (int chromaFormat = 1; chromaFormat <= 3; ++chromaFormat)
    for (int progressive = 0; progressive < 2; ++progressive) {
      TestFrame t;
      MakeFrame(&t, 1918, 69, chromaFormat, 1952, 0, progressive, 1, Content::Random, &rng);
      for (int format : kFormats) {
        const int pitch = 4 * 1920 + 16;
        Output portable;
        ASSERT_EQ(Convert(t, format, pitch, 7, orv::ConversionKernelsPortable(), &portable), 0);
        for (const VectorSet& set : VectorSets()) {
          Output vector;
          ASSERT_EQ(Convert(t, format, pitch, 7, *set.table, &vector), 0);
          for (int p = 0; p < 3; ++p)
            EXPECT_TRUE(vector.planes[p] == portable.planes[p])
                << set.name << " chroma format " << chromaFormat << " format 0x" << std::hex << format;
        }
      }
    }
}

// The exports use the widest set the processor runs.
TEST(ConvertTwins, ActiveSetIsTheWidest) {
  const ConversionKernelTable* widest = orv::ConversionKernelsAvx2();
  if (widest == nullptr) widest = orv::ConversionKernelsSse2();
  EXPECT_EQ(&orv::ConversionKernelsActive(), widest);
}

}  // namespace
