// Damaged streams: random byte flips and truncations of corpus streams are
// decoded to the end, in display and in stream order, with one and with
// several threads. Every run must end (ErrNoFrame, or a failure code) within
// a bounded number of calls; run under the sanitizers, it must not report.
//
// Damaged variants (fixed seeds) must also give the same pictures at one and
// at eight threads, at every scale: slices that a damaged address or start code
// carries out of their place, or onto each other, are decoded as one worker
// would decode them; macroblocks that no slice decoded, and pictures
// without a reference, get defined content. Run under ThreadSanitizer too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>

#include "orvvid.h"
#include "support/decode_run.h"
#include "support/test_paths.h"

namespace {

std::vector<std::string> Streams() {
  std::vector<std::string> streams = {orvtest::ProjectData("sample.m1v"), orvtest::ProjectData("sample.m2v")};
  const std::string corpus = orvtest::CorpusDir();
  if (!corpus.empty()) {
    // Field pictures, 4:2:2 and 4:4:4, concealment vectors, MPEG-1.
    for (const char* name : {"r2_conceal_field.m2v", "r2_422_field.m2v", "r2_444_frame.m2v", "r2_mpeg1_ipb.m1v",
                             "m2_brokenlink.m2v", "m2_noseqend.m2v"}) {
      streams.push_back(corpus + "/streams/" + name);
    }
  }
  return streams;
}

enum class Damage { kFlips, kTruncation, kFlipsAndTruncation };

std::vector<uint8_t> Damaged(std::vector<uint8_t> bytes, Damage damage, std::mt19937& random) {
  if (bytes.empty()) return bytes;
  if (damage != Damage::kTruncation) {
    const int flips = std::uniform_int_distribution<int>(1, 40)(random);
    for (int i = 0; i < flips; ++i) {
      const size_t at = std::uniform_int_distribution<size_t>(0, bytes.size() - 1)(random);
      bytes[at] ^= uint8_t(std::uniform_int_distribution<int>(1, 255)(random));
    }
  }
  if (damage != Damage::kFlips) {
    bytes.resize(std::uniform_int_distribution<size_t>(1, bytes.size())(random));
  }
  return bytes;
}

bool IsKnownEnd(int code) {
  return code == ErrNoFrame || code == ErrEndOfData || code == ErrNoMemory || code == ErrThreadConflict;
}

TEST(CorruptStream, FlipsAndTruncationsDecodeToTheEnd) {
  std::mt19937 random(20261227);
  const Damage damages[] = {Damage::kFlips, Damage::kTruncation, Damage::kFlipsAndTruncation};
  for (const std::string& path : Streams()) {
    const std::vector<uint8_t> original = orvtest::ReadFileBytes(path);
    ASSERT_FALSE(original.empty()) << path;
    const size_t frames = orvtest::ScanStream(original).frames.size();
    for (int variant = 0; variant < 9; ++variant) {
      const std::vector<uint8_t> bytes = Damaged(original, damages[variant % 3], random);
      for (int mode = 0; mode < 2; ++mode) {
        SCOPED_TRACE(path + " variant " + std::to_string(variant) + " mode " + std::to_string(mode));
        orvtest::DecodeSettings settings;
        settings.streamOrder = mode == 1;
        settings.threads = variant % 2 == 0 ? 1 : 3;
        settings.keepPixels = variant < 2;  // read every byte handed out
        settings.maxCalls = int(4 * frames + 20);
        const orvtest::DecodeResult run = orvtest::DecodeBytes(bytes, settings);
        if (run.createResult < 0) continue;  // a source that refuses the bytes is fine
        ASSERT_EQ(run.setupResult, 0);
        EXPECT_LT(run.calls, settings.maxCalls) << "the decode did not come to an end";
        EXPECT_TRUE(IsKnownEnd(run.finalResult)) << run.finalResult;
        // Damage never makes more frames than there are pictures (a flip may
        // make a picture start code, so allow a few).
        EXPECT_LE(run.frames.size(), frames + 40);
        for (const orvtest::DecodedFrame& f : run.frames) {
          EXPECT_GE(f.codingType, 1);
          EXPECT_LE(f.codingType, 3);
        }
      }
    }
  }
}

// A stream cut inside its first picture and one cut before any picture:
// nothing to hand out except what was decoded, and the calls end.
TEST(CorruptStream, TruncatedBeforeAndInsideTheFirstPicture) {
  const std::vector<uint8_t> original = orvtest::ReadFileBytes(orvtest::ProjectData("sample.m2v"));
  for (size_t length : {size_t(0), size_t(3), size_t(12), size_t(100), size_t(2000), original.size() / 20}) {
    SCOPED_TRACE(length);
    std::vector<uint8_t> bytes(original.begin(), original.begin() + std::min(length, original.size()));
    orvtest::DecodeSettings settings;
    settings.maxCalls = 50;
    const orvtest::DecodeResult run = orvtest::DecodeBytes(bytes, settings);
    if (run.createResult < 0) continue;
    EXPECT_LT(run.calls, settings.maxCalls);
    EXPECT_TRUE(IsKnownEnd(run.finalResult)) << run.finalResult;
    EXPECT_LE(run.frames.size(), 1u);
  }
}

}  // namespace

// --- Damaged variants: the same pictures at every thread count ----------------------------

namespace {

// Offsets of the start codes with this last byte (first..last: a range).
std::vector<size_t> StartCodes(const std::vector<uint8_t>& b, int first, int last) {
  std::vector<size_t> at;
  for (size_t i = 0; i + 3 < b.size(); ++i) {
    if (b[i] == 0 && b[i + 1] == 0 && b[i + 2] == 1 && b[i + 3] >= first && b[i + 3] <= last) at.push_back(i);
  }
  return at;
}
std::vector<size_t> PictureStarts(const std::vector<uint8_t>& b) { return StartCodes(b, 0x00, 0x00); }

std::vector<uint8_t> Flipped(std::vector<uint8_t> b, double rate, uint32_t seed) {
  std::mt19937 random(seed);
  const size_t flips = std::max<size_t>(1, size_t(double(b.size()) * rate));
  for (size_t i = 0; i < flips; ++i) {
    const size_t at = std::uniform_int_distribution<size_t>(0, b.size() - 1)(random);
    b[at] ^= uint8_t(std::uniform_int_distribution<int>(1, 255)(random));
  }
  return b;
}

// Every 188-byte packet is lost with probability 1 in 60.
std::vector<uint8_t> PacketsDropped(const std::vector<uint8_t>& b, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> out;
  for (size_t at = 0; at < b.size(); at += 188) {
    if (std::uniform_int_distribution<int>(0, 59)(random) == 0) continue;
    out.insert(out.end(), b.begin() + ptrdiff_t(at), b.begin() + ptrdiff_t(std::min(b.size(), at + 188)));
  }
  return out;
}

std::vector<uint8_t> Truncated(const std::vector<uint8_t>& b, double fraction) {
  return std::vector<uint8_t>(b.begin(), b.begin() + ptrdiff_t(double(b.size()) * fraction));
}

struct Variant {
  std::string name;
  std::vector<uint8_t> bytes;
};

std::vector<Variant> DamagedVariants(const std::vector<uint8_t>& original, const std::vector<uint8_t>& other) {
  std::vector<Variant> v;
  for (double rate : {1e-5, 1e-4, 1e-3}) {
    for (uint32_t seed : {1u, 2u}) v.push_back({"flips " + std::to_string(rate) + " seed " + std::to_string(seed),
                                                Flipped(original, rate, seed)});
  }
  for (uint32_t seed : {3u, 4u}) v.push_back({"packets dropped seed " + std::to_string(seed), PacketsDropped(original, seed)});
  for (double fraction : {0.37, 0.81}) v.push_back({"cut at " + std::to_string(fraction), Truncated(original, fraction)});
  // Cut inside the other stream's data and followed by this one.
  std::vector<uint8_t> joined = Truncated(other, 0.6);
  joined.insert(joined.end(), original.begin(), original.end());
  v.push_back({"joined after another stream", std::move(joined)});
  return v;
}

// The pictures of a decode as one byte string per frame.
std::vector<std::vector<uint8_t>> Pictures(const std::vector<uint8_t>& bytes, int threads, int reduce) {
  orvtest::DecodeSettings settings;
  settings.threads = threads;
  settings.reduce = reduce;
  settings.keepPixels = true;
  settings.maxCalls = 2000;
  orvtest::DecodeResult run = orvtest::DecodeBytes(bytes, settings);
  std::vector<std::vector<uint8_t>> pictures;
  for (orvtest::DecodedFrame& f : run.frames) pictures.push_back(std::move(f.planar));
  return pictures;
}

void ExpectSameAtOneAndEightThreads(const std::vector<uint8_t>& bytes, int reduce) {
  const auto one = Pictures(bytes, 1, reduce);
  const auto eight = Pictures(bytes, 8, reduce);
  ASSERT_EQ(one.size(), eight.size());
  for (size_t i = 0; i < one.size(); ++i) EXPECT_TRUE(one[i] == eight[i]) << "frame " << i;
}

std::string Corpus(const char* name) {
  const std::string dir = orvtest::CorpusDir();
  return dir.empty() ? std::string() : dir + "/streams/" + name;
}

class DamagedIdentity : public testing::TestWithParam<const char*> {};

TEST_P(DamagedIdentity, OneAndEightThreadsGiveTheSamePictures) {
  const std::string name = GetParam();
  const std::string path = name.rfind("sample", 0) == 0 ? orvtest::ProjectData(name) : Corpus(name.c_str());
  if (path.empty()) GTEST_SKIP() << "no corpus";
  // The first 160 KB are enough pictures to show a fault, and keep the run
  // short under the thread sanitizer.
  std::vector<uint8_t> original = orvtest::ReadFileBytes(path);
  ASSERT_FALSE(original.empty()) << path;
  original.resize(std::min<size_t>(original.size(), 160 * 1024));
  const std::vector<uint8_t> other = orvtest::ReadFileBytes(orvtest::ProjectData(
      name.find(".m1v") != std::string::npos ? "sample.m2v" : "sample.m1v"));
  for (const Variant& v : DamagedVariants(original, other)) {
    for (int reduce : {1, 2, 4, 8}) {
      SCOPED_TRACE(v.name + ", reduce " + std::to_string(reduce));
      ExpectSameAtOneAndEightThreads(v.bytes, reduce);
    }
  }
}

// MPEG-1 with several slices per row and rows spanned by slices, MPEG-2
// with several slices per row, field pictures (4:2:0 and 4:2:2), 4:4:4,
// concealment vectors, dual-prime in frame and in field pictures (both field
// orders), low delay.
INSTANTIATE_TEST_SUITE_P(Streams, DamagedIdentity,
                         testing::Values("sample.m1v", "sample.m2v", "m1_slices.m1v", "r2_mpeg1_ipb.m1v",
                                         "m2_slices.m2v", "r2_422_field.m2v", "r2_conceal_field.m2v",
                                         "r2_444_frame.m2v", "e2_il_dualprime.m2v", "r2_field_dp_bff.m2v",
                                         "r2_field_ipb_sd.m2v", "m2_lowdelay_ip.m2v"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           std::string n = info.param;
                           std::replace(n.begin(), n.end(), '.', '_');
                           return n;
                         });

// --- Fixtures ---------------------------------------------------------------------------------

// One decoded frame with its planes' sizes.
struct Frame {
  int width = 0, height = 0, chromaWidth = 0, chromaHeight = 0;
  std::vector<uint8_t> planar;
  const uint8_t* Luma(int row) const { return planar.data() + size_t(row) * width; }
  const uint8_t* Chroma(int component, int row) const {
    return planar.data() + size_t(width) * height + size_t(component) * chromaWidth * chromaHeight +
           size_t(row) * chromaWidth;
  }
};

// 4:2:0 frames of a stream of `width` x `height` at `reduce`.
std::vector<Frame> Frames420(const std::vector<uint8_t>& bytes, int width, int height, int threads, int reduce) {
  std::vector<Frame> frames;
  for (std::vector<uint8_t>& p : Pictures(bytes, threads, reduce)) {
    Frame f;
    f.width = (width + reduce - 1) / reduce;
    f.height = (height + reduce - 1) / reduce;
    f.chromaWidth = (f.width + 1) / 2;
    f.chromaHeight = (f.height + 1) / 2;
    EXPECT_EQ(p.size(), size_t(f.width) * f.height + 2 * size_t(f.chromaWidth) * f.chromaHeight);
    f.planar = std::move(p);
    frames.push_back(std::move(f));
  }
  return frames;
}

// Whether lines [from, to) of both frames (luma, and the chroma lines under
// them) are equal; `step` 2 compares one field's lines, from its parity.
bool LinesEqual(const Frame& a, const Frame& b, int from, int to, int step = 1) {
  for (int y = from; y < to; y += step) {
    if (std::memcmp(a.Luma(y), b.Luma(y), size_t(a.width)) != 0) return false;
  }
  const int chromaStep = step;
  const int chromaFrom = step == 1 ? from / 2 : (from / 4) * 2 + from % 2;
  for (int y = chromaFrom; y < to / 2; y += chromaStep) {
    for (int c = 0; c < 2; ++c) {
      if (std::memcmp(a.Chroma(c, y), b.Chroma(c, y), size_t(a.chromaWidth)) != 0) return false;
    }
  }
  return true;
}

bool LinesBlack(const Frame& a, int from, int to) {
  for (int y = from; y < to; ++y) {
    for (int x = 0; x < a.width; ++x) {
      if (a.Luma(y)[x] != 0x10) return false;
    }
  }
  for (int y = from / 2; y < to / 2; ++y) {
    for (int c = 0; c < 2; ++c) {
      for (int x = 0; x < a.chromaWidth; ++x) {
        if (a.Chroma(c, y)[x] != 0x80) return false;
      }
    }
  }
  return true;
}

// The slices of picture `picture` (0-based in stream order) from slice row
// `row` (1-based start code) on are lost.
std::vector<uint8_t> SlicesLost(const std::vector<uint8_t>& b, size_t picture, int row) {
  const std::vector<size_t> pictures = PictureStarts(b);
  const size_t begin = pictures.at(picture);
  const size_t end = picture + 1 < pictures.size() ? pictures[picture + 1] : b.size();
  size_t cut = end;
  for (size_t at : StartCodes(b, row, 0xAF)) {
    if (at > begin && at < end) {
      cut = at;
      break;
    }
  }
  // Up to the next unit that is no slice (the next picture, GOP or sequence header).
  size_t resume = end;
  for (size_t at : StartCodes(b, 0xB0, 0xFF)) {
    if (at > cut && at < resume) resume = at;
  }
  std::vector<uint8_t> out(b.begin(), b.begin() + ptrdiff_t(cut));
  out.insert(out.end(), b.begin() + ptrdiff_t(resume), b.end());
  return out;
}

// Lost slices: the macroblocks no slice decoded show the co-located samples
// of the most recent reference picture (I: the one before it, P: its
// forward reference), not what the reused frame held, at every scale and
// thread count.
TEST(DamagedFixtures, UndecodedMacroblocksTakeTheReferenceSamples) {
  struct Case {
    const char* stream;
    size_t picture;  // stream order = display order in these streams
    int row;         // first lost slice
  };
  const Case cases[] = {{"m2_intra.m2v", 4, 10}, {"m2_lowdelay_ip.m2v", 5, 7}};
  for (const Case& c : cases) {
    const std::string path = Corpus(c.stream);
    if (path.empty()) GTEST_SKIP() << "no corpus";
    const std::vector<uint8_t> original = orvtest::ReadFileBytes(path);
    const std::vector<uint8_t> damaged = SlicesLost(original, c.picture, c.row);
    ASSERT_LT(damaged.size(), original.size());
    for (int reduce : {1, 2, 4, 8}) {
      for (int threads : {1, 8}) {
        SCOPED_TRACE(std::string(c.stream) + " reduce " + std::to_string(reduce) + " threads " +
                     std::to_string(threads));
        const std::vector<Frame> sound = Frames420(original, 352, 288, threads, reduce);
        const std::vector<Frame> cut = Frames420(damaged, 352, 288, threads, reduce);
        ASSERT_EQ(cut.size(), sound.size());
        const int rows = 288 / reduce;
        const int split = 16 * (c.row - 1) / reduce;
        EXPECT_TRUE(LinesEqual(cut[c.picture], sound[c.picture], 0, split)) << "decoded rows";
        EXPECT_TRUE(LinesEqual(cut[c.picture], sound[c.picture - 1], split, rows)) << "lost rows";
        EXPECT_FALSE(LinesEqual(sound[c.picture], sound[c.picture - 1], split, rows)) << "a fixture that shows nothing";
        for (size_t i = 0; i < c.picture; ++i) EXPECT_TRUE(LinesEqual(cut[i], sound[i], 0, rows)) << "frame " << i;
      }
    }
  }
}

// The same in field pictures: the first field of a P frame loses its lower
// slices; those lines take the lines of the same field of its forward
// reference.
TEST(DamagedFixtures, UndecodedFieldMacroblocksTakeTheReferenceField) {
  const std::string path = Corpus("r2_field_ipb_sd.m2v");
  if (path.empty()) GTEST_SKIP() << "no corpus";
  const std::vector<uint8_t> original = orvtest::ReadFileBytes(path);
  // Stream picture 2 is the top field of the P frame shown third after the
  // I frame (display 0: I, 1 and 2: B, 3: P); its reference is display 0.
  const std::vector<uint8_t> damaged = SlicesLost(original, 2, 12);
  for (int reduce : {1, 2, 4}) {
    for (int threads : {1, 8}) {
      SCOPED_TRACE("reduce " + std::to_string(reduce) + " threads " + std::to_string(threads));
      const std::vector<Frame> sound = Frames420(original, 720, 576, threads, reduce);
      const std::vector<Frame> cut = Frames420(damaged, 720, 576, threads, reduce);
      ASSERT_EQ(cut.size(), sound.size());
      ASSERT_GT(cut.size(), 3u);
      const int rows = 576 / reduce;
      const int split = 32 * 11 / reduce;  // field rows of 32 frame lines
      EXPECT_TRUE(cut[0].planar == sound[0].planar);
      EXPECT_TRUE(LinesEqual(cut[3], sound[3], 0, split, 2)) << "decoded lines";
      EXPECT_TRUE(LinesEqual(cut[3], sound[0], split, rows, 2)) << "lost lines";
      EXPECT_FALSE(LinesEqual(sound[3], sound[0], split, rows, 2)) << "a fixture that shows nothing";
    }
  }
}

// A stream that starts at a P picture (its first I picture dropped): the P
// picture does not predict from itself; its predicted macroblocks are black,
// its intra ones decoded, at every thread count and from run to run.
TEST(DamagedFixtures, PPictureWithoutReferenceDoesNotReadItself) {
  const std::string path = Corpus("m2_lowdelay_ip.m2v");
  if (path.empty()) GTEST_SKIP() << "no corpus";
  const std::vector<uint8_t> original = orvtest::ReadFileBytes(path);
  const std::vector<size_t> pictures = PictureStarts(original);
  std::vector<uint8_t> bytes(original.begin(), original.begin() + ptrdiff_t(pictures[0]));
  bytes.insert(bytes.end(), original.begin() + ptrdiff_t(pictures[1]), original.end());
  for (int reduce : {1, 4}) {
    SCOPED_TRACE("reduce " + std::to_string(reduce));
    const std::vector<Frame> one = Frames420(bytes, 352, 288, 1, reduce);
    ASSERT_GT(one.size(), 2u);
    for (int run = 0; run < 3; ++run) {
      const std::vector<Frame> eight = Frames420(bytes, 352, 288, 8, reduce);
      ASSERT_EQ(eight.size(), one.size());
      for (size_t i = 0; i < one.size(); ++i) EXPECT_TRUE(one[i].planar == eight[i].planar) << "frame " << i;
    }
    // Most macroblocks of the first P picture are predicted: black.
    const Frame& first = one[0];
    const int mb = 16 / reduce;
    int black = 0, total = 0;
    for (int y = 0; y + mb <= first.height; y += mb) {
      for (int x = 0; x + mb <= first.width; x += mb) {
        bool all = true;
        for (int r = 0; r < mb && all; ++r) all = std::all_of(first.Luma(y + r) + x, first.Luma(y + r) + x + mb,
                                                             [](uint8_t v) { return v == 0x10; });
        black += all;
        ++total;
      }
    }
    EXPECT_GT(black, total / 2);
    EXPECT_LT(black, total) << "its intra macroblocks are decoded";
  }
}

// Two slices on the same row (the first I picture of m2_intra with slice
// 5's start code naming row 4): they are decoded in stream order, the
// later one over the earlier one, and the row nobody decoded is black (no
// earlier reference), at every thread count.
TEST(DamagedFixtures, SlicesNamingTheSameRowDecodeInStreamOrder) {
  const std::string path = Corpus("m2_intra.m2v");
  if (path.empty()) GTEST_SKIP() << "no corpus";
  const std::vector<uint8_t> original = orvtest::ReadFileBytes(path);
  const std::vector<size_t> pictures = PictureStarts(original);
  std::vector<uint8_t> bytes = original;
  size_t renamed = 0;
  for (size_t at : StartCodes(original, 0x05, 0x05)) {
    if (at > pictures[0] && at < pictures[1]) {
      bytes[at + 3] = 0x04;
      ++renamed;
    }
  }
  ASSERT_EQ(renamed, 1u);
  for (int reduce : {1, 4}) {
    const std::vector<Frame> sound = Frames420(original, 352, 288, 1, reduce);
    for (int threads : {1, 2, 8}) {
      SCOPED_TRACE("reduce " + std::to_string(reduce) + " threads " + std::to_string(threads));
      const std::vector<Frame> frames = Frames420(bytes, 352, 288, threads, reduce);
      ASSERT_EQ(frames.size(), sound.size());
      const Frame& f = frames[0];
      const Frame& s = sound[0];
      const int mb = 16 / reduce;
      EXPECT_TRUE(LinesEqual(f, s, 0, 3 * mb));
      // Row 3 holds what slice 5 decodes (intra macroblocks do not depend
      // on their place), row 4 nothing.
      for (int y = 0; y < mb; ++y) EXPECT_EQ(std::memcmp(f.Luma(3 * mb + y), s.Luma(4 * mb + y), size_t(f.width)), 0);
      EXPECT_TRUE(LinesBlack(f, 4 * mb, 5 * mb));
      EXPECT_TRUE(LinesEqual(f, s, 5 * mb, 288 / reduce));
      for (size_t i = 1; i < frames.size(); ++i) EXPECT_TRUE(frames[i].planar == sound[i].planar) << "frame " << i;
    }
  }
}

// MPEG-1 slices run over several rows: slices renamed onto rows that other
// slices already cover (one back onto the top of the picture) are decoded
// alike at every thread count.
TEST(DamagedFixtures, Mpeg1SlicesRenamedOntoOtherRowsDecodeAlike) {
  const std::string path = Corpus("m1_slices.m1v");
  if (path.empty()) GTEST_SKIP() << "no corpus";
  std::vector<uint8_t> bytes = orvtest::ReadFileBytes(path);
  const std::vector<size_t> pictures = PictureStarts(bytes);
  int renamed = 0;
  for (size_t picture = 0; picture < 3; ++picture) {
    for (size_t at : StartCodes(bytes, 0x01, 0xAF)) {
      if (at < pictures[picture] || at > pictures[picture + 1]) continue;
      if (bytes[at + 3] == 9) bytes[at + 3] = 6, ++renamed;
      else if (bytes[at + 3] == 10) bytes[at + 3] = 1, ++renamed;
    }
  }
  ASSERT_GE(renamed, 4);
  for (int reduce : {1, 4}) {
    const auto one = Pictures(bytes, 1, reduce);
    ASSERT_FALSE(one.empty());
    for (int threads : {2, 3, 8}) {
      SCOPED_TRACE("reduce " + std::to_string(reduce) + " threads " + std::to_string(threads));
      const auto other = Pictures(bytes, threads, reduce);
      ASSERT_EQ(other.size(), one.size());
      for (size_t i = 0; i < one.size(); ++i) EXPECT_TRUE(one[i] == other[i]) << "frame " << i;
    }
  }
}

}  // namespace
