// Damaged header units in otherwise valid streams: an out-of-place sequence
// extension, stray sequence headers in picture data and an empty user data
// unit. Each costs at most the picture it lies in: the stream keeps decoding
// every other picture, at its own size, exactly as without the damage.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "orvvid.h"
#include "support/bit_writer.h"
#include "support/decode_run.h"
#include "support/test_paths.h"

namespace {

using orvtest::BitWriter;
using Bytes = std::vector<uint8_t>;

struct Unit {
  size_t offset;  // of the 00 00 01 prefix
  uint8_t code;
};

std::vector<Unit> Units(const Bytes& b) {
  std::vector<Unit> out;
  for (size_t i = 0; i + 3 < b.size(); ++i) {
    if (b[i] == 0 && b[i + 1] == 0 && b[i + 2] == 1) {
      out.push_back({i, b[i + 3]});
      i += 3;
    }
  }
  return out;
}

// The units of picture `n` (decoding order, from 0): from its picture start
// code up to the next picture start code.
std::vector<Unit> PictureUnits(const Bytes& b, int n) {
  std::vector<Unit> out;
  int picture = -1;
  for (const Unit& u : Units(b)) {
    if (u.code == 0x00) ++picture;
    if (picture > n) break;
    if (picture == n) out.push_back(u);
  }
  return out;
}

size_t FirstSliceOf(const Bytes& b, int n, int slice) {
  int k = 0;
  for (const Unit& u : PictureUnits(b, n)) {
    if (u.code >= 0x01 && u.code <= 0xAF && k++ == slice) return u.offset;
  }
  ADD_FAILURE() << "picture " << n << " has no slice " << slice;
  return 0;
}

// A byte in the middle of the data of slice `slice` of picture `n`.
size_t InsideSlice(const Bytes& b, int n, int slice) {
  const size_t begin = FirstSliceOf(b, n, slice);
  for (const Unit& u : Units(b)) {
    if (u.offset > begin) return begin + (u.offset - begin) / 2;
  }
  return begin + 4;
}

Bytes Insert(Bytes b, size_t at, const Bytes& what) {
  b.insert(b.begin() + ptrdiff_t(at), what.begin(), what.end());
  return b;
}

// A sequence header of 3234 x 2297 with the given marker bit and nothing
// after it, as one flipped byte in picture data can make.
Bytes StraySequenceHeader(uint32_t marker) {
  BitWriter w;
  w.PutStartCode(0xB3).Put(3234, 12).Put(2297, 12).Put(1, 4).Put(3, 4);
  w.Put(5000, 18).Put(marker, 1).Put(112, 10).Put(0, 1).Put(0, 1).Put(0, 1);
  return w.Bytes();
}

struct Case {
  const char* what;
  const char* stream;  // in tests/data
  int picture;         // the damaged picture, decoding order from 0
  std::function<Bytes(const Bytes&, int picture)> damage;
  bool pictureIntact;  // the damaged picture itself must come out unchanged too
};

// The damaged stream decodes to as many frames as the clean one, each at its
// size, and every frame but the damaged picture's is the clean decode's.
void ExpectOnlyThePictureLost(const Case& k, const Bytes& clean, const Bytes& damaged, int threads) {
  SCOPED_TRACE(threads);
  orvtest::DecodeSettings settings;
  settings.keepPixels = true;
  settings.threads = threads;
  const orvtest::DecodeResult want = orvtest::DecodeBytes(clean, settings);
  const orvtest::DecodeResult got = orvtest::DecodeBytes(damaged, settings);
  ASSERT_GT(want.frames.size(), 10u);
  EXPECT_EQ(got.finalResult, ErrNoFrame);
  ASSERT_EQ(got.frames.size(), want.frames.size());
  for (size_t f = 0; f < want.frames.size(); ++f) {
    SCOPED_TRACE(f);
    EXPECT_EQ(got.frames[f].decodeNumber, want.frames[f].decodeNumber);
    EXPECT_EQ(got.frames[f].chromaFormat, want.frames[f].chromaFormat);
    ASSERT_EQ(got.frames[f].planar.size(), want.frames[f].planar.size());
    const bool damagedPicture = want.frames[f].decodeNumber == k.picture + 1;
    if (!damagedPicture || k.pictureIntact) {
      EXPECT_TRUE(got.frames[f].planar == want.frames[f].planar);
    }
  }
}

TEST(DamagedHeaders, CostAtMostTheirPicture) {
  const Case cases[] = {
      // One flipped byte: the picture coding extension's identifier 8 reads
      // 1, and the bits where a sequence extension has chroma_format are 0.
      {"picture coding extension read as a sequence extension with chroma_format 0", "sample.m2v", 2,
       [](const Bytes& b, int n) {
         Bytes d = b;
         for (const Unit& u : PictureUnits(b, n)) {
           if (u.code != 0xB5 || (b[u.offset + 4] >> 4) != 8) continue;
           d[u.offset + 4] = uint8_t(0x10 | (b[u.offset + 4] & 0x0F));
           d[u.offset + 5] = uint8_t(b[u.offset + 5] & ~0x06);
           return d;
         }
         ADD_FAILURE() << "no picture coding extension";
         return d;
       },
       false},
      {"a valid sequence extension after a picture header", "sample.m2v", 5,
       [](const Bytes& b, int n) {
         BitWriter w;  // 4:2:2, 704 x 576
         w.PutStartCode(0xB5).Put(1, 4).Put(0x48, 8).Put(1, 1).Put(2, 2).Put(0, 2).Put(0, 2);
         w.Put(0, 12).Put(1, 1).Put(0, 8).Put(0, 1).Put(0, 2).Put(0, 5);
         return Insert(b, FirstSliceOf(b, n, 0), w.Bytes());
       },
       true},
      {"stray sequence header, marker bit 0, in MPEG-2 picture data", "sample.m2v", 2,
       [](const Bytes& b, int n) { return Insert(b, InsideSlice(b, n, 5), StraySequenceHeader(0)); }, false},
      {"stray sequence header without a sequence extension in MPEG-2 picture data", "sample.m2v", 3,
       [](const Bytes& b, int n) { return Insert(b, InsideSlice(b, n, 5), StraySequenceHeader(1)); }, false},
      {"stray sequence header, marker bit 0, in MPEG-1 picture data", "sample.m1v", 2,
       [](const Bytes& b, int n) { return Insert(b, InsideSlice(b, n, 0), StraySequenceHeader(0)); }, false},
      {"empty user data unit before the slices", "sample.m2v", 4,
       [](const Bytes& b, int n) { return Insert(b, FirstSliceOf(b, n, 0), {0, 0, 1, 0xB2}); }, true},
      {"empty user data unit after another one", "sample.m2v", 4,
       [](const Bytes& b, int n) {
         return Insert(b, FirstSliceOf(b, n, 0), {0, 0, 1, 0xB2, 'o', 'r', 'v', 0, 0, 1, 0xB2});
       },
       true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const Bytes clean = orvtest::ReadFileBytes(orvtest::ProjectData(k.stream));
    const Bytes damaged = k.damage(clean, k.picture);
    for (int threads : {1, 3}) ExpectOnlyThePictureLost(k, clean, damaged, threads);
  }
}

}  // namespace
