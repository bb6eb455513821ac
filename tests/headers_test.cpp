// Header parsing: every corpus stream walked with the bit reader and the
// header parsers over the file source must match the inspector's facts; and
// small bit-writer-made units for what the corpus lacks (forbidden and
// reserved values, matrices, extensions, user data, display timing).
#include "engine/headers/headers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "block/idct_tables.h"
#include "block/scan_tables.h"
#include "engine/bit_reader.h"
#include "engine/chunk_buffer.h"
#include "engine/headers/quant_matrix.h"
#include "engine/slice_context.h"
#include "engine/start_code.h"
#include "engine/video_stream.h"
#include "file_source/file_source.h"
#include "platform/recovery.h"
#include "support/bit_writer.h"
#include "support/scripted_source.h"
#include "support/test_paths.h"

namespace {

using orvtest::BitWriter;

// A zeroed stream with a reader, worker context 0 (for header events) and
// the header defaults.
struct Harness {
  // The memory starts as all zero bytes, so whatever is not set here begins as 0 or null. The
  // source is borrowed: the caller opens it, keeps it alive past the harness and closes it.
  explicit Harness(StreamSource* source) {
    stream = static_cast<VideoStream*>(std::calloc(1, sizeof(VideoStream)));
    stream->source = source;
    stream->currentTime = -1.0;
    stream->reader = orv::CreateBitReader(stream, 0);
    context = std::make_unique<orv::SliceContext>();
    contexts[0] = context.get();
    stream->sliceContexts = contexts;
    orv::InitHeaderState(stream);
  }
  // The reader was created from the stream, so it goes first, while the stream still exists. The
  // stream came from calloc and therefore goes back through free, not delete.
  ~Harness() {
    orv::DestroyBitReader(stream->reader);
    std::free(stream);
  }
  // A copy would hold the same raw stream pointer, and both destructors would then release the
  // same reader and the same memory.
  Harness(const Harness&) = delete;
  Harness& operator=(const Harness&) = delete;

  VideoStream* stream;
  std::unique_ptr<orv::SliceContext> context;
  // The stream keeps a pointer to this array, which lives inside the harness, so the harness must
  // stay at one address as long as the stream is in use.
  orv::SliceContext* contexts[1];
};

// ---------------------------------------------------------------------------
// The corpus walk.
// ---------------------------------------------------------------------------

struct PictureFacts {
  char type = '?';
  // Filled at the first slice of the picture; a picture without slices ends up with just
  // "slices=0".
  std::vector<std::string> tokens;  // as the inspector prints them, "slices=N" last
  int slices = 0;
};

// What one walk gathers, to be compared with the inspector's files. sawCorrupt is sticky: once a
// unit has raised a corrupt flag it stays true, even if a later valid unit clears the flag in the
// stream.
struct WalkResult {
  std::vector<PictureFacts> pictures;
  int gops = 0;
  int userData = 0;
  bool sawCorrupt = false;
};

// Values other than 1 and 2, including 0, come out as "frame".
std::string PictureStructureName(int s) { return s == 1 ? "top" : s == 2 ? "bot" : "frame"; }

// The facts of the picture whose headers were just parsed, as the
// inspector's per-picture line gives them.
std::vector<std::string> Tokens(const VideoStream* s) {
  std::vector<std::string> t;
  const PictureHeaderRecord& ph = s->pictureHeader;
  // The coding type indexes the letters directly: 1 gives I, 2 P, 3 B, 4 D. Larger values are sent
  // to index 0, the question mark, so the lookup stays inside the string.
  t.push_back(std::string(1, "?IPBD"[ph.pictureCodingType <= 4 ? ph.pictureCodingType : 0]));
  t.push_back("tref=" + std::to_string(ph.temporalReference));
  if (s->streamType == 2) {
    char f[8];
    std::snprintf(f, sizeof f, "%x%x%x%x", s->fCode[0][0] + 1, s->fCode[0][1] + 1, s->fCode[1][0] + 1,
                  s->fCode[1][1] + 1);
    t.push_back("struct=" + PictureStructureName(s->pictureStructure));
    t.push_back("tff=" + std::to_string(s->topFieldFirst));
    t.push_back("rff=" + std::to_string(s->repeatFirstField));
    t.push_back("pf=" + std::to_string(s->progressiveFrame));
    t.push_back("fpfd=" + std::to_string(s->framePredFrameDct));
    t.push_back("cmv=" + std::to_string(s->concealmentMotionVectors));
    t.push_back("qst=" + std::to_string(s->qScaleType));
    t.push_back("ivlc=" + std::to_string(s->intraVlcFormat));
    t.push_back("alt=" + std::to_string(s->alternateScan));
    // The field holds the precision as an offset from 8 bits: 0 prints as dc=8 and 3 as dc=11.
    t.push_back("dc=" + std::to_string(8 + s->intraDcPrecision));
    t.push_back(std::string("f=") + f);
  } else {
    if (ph.pictureCodingType >= 2) {
      t.push_back("fpel_f=" + std::to_string(ph.fullPelForwardVector));
      t.push_back("ffc=" + std::to_string(ph.forwardFCode));
    }
    if (ph.pictureCodingType == 3) {
      t.push_back("fpel_b=" + std::to_string(ph.fullPelBackwardVector));
      t.push_back("bfc=" + std::to_string(ph.backwardFCode));
    }
  }
  return t;
}

// Walks the stream as the decode loop does, parsing every header unit.
WalkResult Walk(VideoStream* s) {
  WalkResult out;
  orv::BitReader* reader = s->reader;
  // Points into out.pictures, whose elements may move when the vector grows. close() therefore
  // resets it before each emplace_back, and it is taken afresh from back() afterwards.
  PictureFacts* open = nullptr;
  // Tokens are read at the first slice, not at the picture header, because an MPEG-2 picture
  // coding extension in between still changes the fields they show.
  bool tokensTaken = false;
  // Ends the current picture by adding its slice count as the last token. Calling it with no open
  // picture does nothing, so each unit that ends a picture can call it freely.
  auto close = [&] {
    if (open != nullptr) open->tokens.push_back("slices=" + std::to_string(open->slices));
    open = nullptr;
  };
  try {
    for (;;) {
      const int code = orv::NextStartCode(reader);
      // The walk stops at the first sequence end code, so headers behind one would not be counted.
      if (code == ErrEndOfData || code == orv::kSequenceEndCode) break;
      switch (code) {
        case orv::kSequenceHeaderCode: close(); orv::ParseSequenceHeader(s); break;
        case orv::kExtensionStartCode: orv::ParseExtension(s); break;
        case orv::kGroupStartCode: close(); orv::ParseGopHeader(s); ++out.gops; break;
        case orv::kUserDataStartCode: orv::ParseUserData(s); ++out.userData; break;
        case orv::kPictureStartCode:
          close();
          // A picture header begins a new chunk, so the reader must be refilled before its bits
          // can be read. If the data ends here, the picture is not added; close() has already run,
          // so the one before it is complete.
          if (orv::RefillBitReader(reader) == ErrEndOfData) return out;
          // Done at each picture start, when the sequence header and its extension have both been
          // read, since the extension can change the rate.
          orv::SetFramePeriod(s);
          orv::ParsePictureHeader(s);
          out.pictures.emplace_back();
          open = &out.pictures.back();
          open->type = "?IPBD"[s->pictureCodingType <= 4 ? s->pictureCodingType : 0];
          tokensTaken = false;
          break;
        default:
          // Slices that come before any picture header have no picture to count towards and are
          // passed over.
          if (orv::IsSliceStartCode(code) && open != nullptr) {
            if (!tokensTaken) open->tokens = Tokens(s);
            tokensTaken = true;
            ++open->slices;
          }
          break;
      }
      // Checked after each unit rather than once at the end, because a later valid header clears
      // the flags and would hide an earlier failure.
      out.sawCorrupt = out.sawCorrupt || s->sequenceCorrupt || s->pictureCorrupt;
    }
  } catch (const orv::StreamJump&) {
  }
  // Also reached after a StreamJump, so the picture that was open at the jump still gets its slice
  // count.
  close();
  return out;
}

// A file that cannot be opened gives an empty string, which the callers have to test for.
std::string ReadText(const std::string& path) {
  std::ifstream f(path);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// The first `"key": value` of the inspector's JSON; -1 or "" when absent.
size_t JsonValueAt(const std::string& json, const std::string& key) {
  // The match needs exactly one space after the colon. The search takes the first hit in the whole
  // text, whatever object the key is nested in.
  const std::string needle = "\"" + key + "\": ";
  const size_t at = json.find(needle);
  // npos is handed on unchanged; adding the needle's length to it would wrap round to a small,
  // valid-looking offset.
  return at == std::string::npos ? at : at + needle.size();
}
long JsonNumber(const std::string& json, const std::string& key) {
  const size_t at = JsonValueAt(json, key);
  if (at == std::string::npos) return -1;
  // strtol stops at the first character that is not part of a number, so the comma or brace behind
  // the value needs no handling. A value that is not a number reads as 0, unlike a missing key,
  // which gives -1.
  return std::strtol(json.c_str() + at, nullptr, 10);
}
std::string JsonString(const std::string& json, const std::string& key) {
  const size_t at = JsonValueAt(json, key);
  if (at == std::string::npos || json[at] != '"') return "";
  // The text runs from behind the opening quote to the next quote, and escaped quotes are not
  // recognised. With the opening quote at 20 and the closing one at 24 the length is 24 - 20 - 1 =
  // 3, as for "420".
  return json.substr(at + 1, json.find('"', at + 1) - at - 1);
}

// The per-picture lines of the inspector's text, tokens before the "|".
std::vector<std::vector<std::string>> InspectorPictures(const std::string& path) {
  std::vector<std::vector<std::string>> out;
  std::istringstream in(ReadText(path));
  for (std::string line; std::getline(in, line);) {
    // Picture lines begin with '#'; the rest of the text file is skipped.
    if (line.empty() || line[0] != '#') continue;
    // Without a bar, find gives npos and substr keeps the whole line.
    std::istringstream words(line.substr(0, line.find('|')));
    std::vector<std::string> t;
    std::string w;
    words >> w;  // "#N"
    while (words >> w) t.push_back(w);
    out.push_back(t);
  }
  return out;
}

// The rate for a frame_rate_code. Index 0 is only a filler so that codes 1 to 8 index the table
// directly; codes outside that range count as 30, the same fallback the FramePeriods test expects
// of the parser.
double FramesPerSecond(int code) {
  static const double kRates[9] = {0, 24000.0 / 1001, 24, 25, 30000.0 / 1001, 30, 50, 60000.0 / 1001, 60};
  return code >= 1 && code <= 8 ? kRates[code] : 30;
}

TEST(HeadersCorpus, EveryStreamMatchesTheInspectorFacts) {
  const auto streams = orvtest::CorpusStreams();
  if (streams.empty()) GTEST_SKIP() << "corpus not present";
  for (const std::string& path : streams) {
    // The file name without directory and extension, which also names its info files. For
    // "/a/b.m2v" the slash is at 2 and the dot at 4, so substr(3, 1) gives "b".
    const std::string name = path.substr(path.find_last_of('/') + 1, path.find_last_of('.') - path.find_last_of('/') - 1);
    SCOPED_TRACE(name);
    const std::string info = orvtest::CorpusDir() + "/info/" + name;
    const std::string json = ReadText(info + ".json");
    // An unreadable facts file stops the test here; otherwise each lookup would return -1 or an
    // empty string and fail with a misleading message.
    ASSERT_FALSE(json.empty());

    StreamSource* source = nullptr;
    ASSERT_EQ(orv_tools::OpenFileSource(path.c_str(), &source), 0);
    int decoderId = 0;
    ASSERT_EQ(source->connect(source, &decoderId, SourceConnect), 0);
    {
      // The inner block destroys the harness, and with it the reader, before the source is
      // disconnected and closed below.
      Harness h(source);
      // connect has just filled in the id, and the reader gets it before the walk makes its first
      // read.
      h.stream->reader->decoderId = decoderId;
      const WalkResult walk = Walk(h.stream);
      const VideoStream* s = h.stream;

      EXPECT_FALSE(walk.sawCorrupt);
      const bool mpeg2 = JsonString(json, "standard") == "MPEG-2";
      EXPECT_EQ(s->streamType, mpeg2 ? 2 : 1);
      EXPECT_EQ(long(s->horizontalSize), JsonNumber(json, "horizontal_size"));
      EXPECT_EQ(long(s->verticalSize), JsonNumber(json, "vertical_size"));
      EXPECT_EQ(long(s->sequenceHeader.frameRateCode), JsonNumber(json, "frame_rate_code"));
      EXPECT_EQ(long(s->sequenceHeader.aspectRatioInformation), JsonNumber(json, "aspect_ratio_information"));
      long bitRateUnits = JsonNumber(json, "bit_rate_value");
      // The header carries the low 18 bits of the bit rate and the MPEG-2 extension the bits above
      // them. The sum counts units of 400 bits per second, so a value of 5000 stands for
      // 2,000,000.
      if (mpeg2) bitRateUnits += JsonNumber(json, "bit_rate_extension") << 18;
      EXPECT_EQ(long(s->bitRate), bitRateUnits * 400);
      EXPECT_EQ(s->sequenceHeaderCount, JsonNumber(json, "sequence_headers"));
      EXPECT_EQ(walk.gops, JsonNumber(json, "gops"));
      EXPECT_EQ(walk.userData, JsonNumber(json, "user_data"));
      EXPECT_EQ(s->pictureHeaderCount, JsonNumber(json, "pictures"));

      double fps = FramesPerSecond(s->sequenceHeader.frameRateCode);
      if (mpeg2) {
        const SequenceExtensionRecord& ext = s->sequenceExtension;
        // Rebuilds the indication byte from its parts: the escape in bit 7, the profile in bits 4
        // to 6 and the level in bits 0 to 3. 0x48 splits into escape 0, profile 4 and level 8.
        EXPECT_EQ(long(ext.profileAndLevelEscape) << 7 | long(ext.profile) << 4 | ext.level,
                  JsonNumber(json, "profile_and_level_indication"));
        static const char* kChroma[4] = {"", "420", "422", "444"};
        EXPECT_EQ(kChroma[s->chromaFormat], JsonString(json, "chroma_format"));
        // Four luma blocks plus the chroma blocks: format 1 gives 2 + 4 = 6, format 2 gives 8 and
        // format 3 gives 12.
        EXPECT_EQ(s->blocksPerMacroblock, (1 << s->chromaFormat) + 4);
        EXPECT_EQ(s->progressiveSequence, JsonNumber(json, "progressive_sequence"));
        EXPECT_EQ(long(ext.lowDelay), JsonNumber(json, "low_delay"));
        // The extension scales the table rate by (n + 1) / (d + 1). With both at 0 the rate is
        // unchanged.
        fps = fps * (JsonNumber(json, "frame_rate_extension_n") + 1) / (JsonNumber(json, "frame_rate_extension_d") + 1);
        // The display extension is optional. A key that is absent reads as -1, and then nothing is
        // compared.
        if (JsonNumber(json, "display_horizontal_size") >= 0) {
          EXPECT_EQ(long(s->sequenceDisplayExtension.displayHorizontalSize), JsonNumber(json, "display_horizontal_size"));
          EXPECT_EQ(long(s->sequenceDisplayExtension.displayVerticalSize), JsonNumber(json, "display_vertical_size"));
          EXPECT_EQ(long(s->sequenceDisplayExtension.videoFormat), JsonNumber(json, "video_format"));
        }
      } else {
        EXPECT_EQ(s->chromaFormat, 1);
        EXPECT_EQ(s->blocksPerMacroblock, 6);
      }
      // A tolerance is needed because the period is inverted here and the two sides may round
      // differently on the way.
      EXPECT_NEAR(1.0 / s->framePeriod, fps, 1e-9);

      std::string types;
      for (const auto& p : walk.pictures) types += p.type;
      EXPECT_EQ(types, JsonString(json, "picture_types"));
      const auto expected = InspectorPictures(info + ".txt");
      // An assert rather than an expect, because the loop below indexes both lists with the same
      // counter.
      ASSERT_EQ(walk.pictures.size(), expected.size());
      for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(walk.pictures[i].tokens, expected[i]) << "picture " << i;
    }
    source->connect(source, &decoderId, SourceDisconnect);
    orv_tools::CloseFileSource(source);
  }
}

TEST(HeadersCorpus, TruncatedStreamEndsTheWalkCleanly) {
  const std::string path = orvtest::CorpusDir() + "/real/truncated_in_first_picture.m2v";
  // With no corpus directory the path would begin at the file system root, so the directory is
  // tested as well as the file.
  if (orvtest::CorpusDir().empty() || !orvtest::FileExists(path)) GTEST_SKIP() << "stream not present";
  StreamSource* source = nullptr;
  ASSERT_EQ(orv_tools::OpenFileSource(path.c_str(), &source), 0);
  int decoderId = 0;
  ASSERT_EQ(source->connect(source, &decoderId, SourceConnect), 0);
  {
    Harness h(source);
    h.stream->reader->decoderId = decoderId;
    const WalkResult walk = Walk(h.stream);
    EXPECT_EQ(h.stream->sequenceHeaderCount, 1);
    // The picture counts as soon as its header has been read, so the cut inside its data leaves
    // one picture in the result.
    EXPECT_EQ(walk.pictures.size(), 1u);
  }
  source->connect(source, &decoderId, SourceDisconnect);
  orv_tools::CloseFileSource(source);
}

// ---------------------------------------------------------------------------
// Hand-made units.
// ---------------------------------------------------------------------------

// Unit writers. Fields not given take plain MPEG-2 main-profile values.
struct SequenceFields {
  // The defaults describe a 352 by 288 picture at 25 Hz (code 3) with 5000 * 400 = 2,000,000 bits
  // per second. The marker is a field so that a test can write the forbidden value 0.
  uint32_t width = 352, height = 288, aspect = 1, frameRate = 3, bitRate = 5000, vbv = 112, marker = 1;
  const uint8_t* intraMatrix = nullptr;  // zigzag order
};
void PutSequenceHeader(BitWriter& w, const SequenceFields& f) {
  // The fields up to the first matrix flag take 62 bits and the two flags make 64, so a header
  // without matrices is exactly 8 bytes long. Width and height have 12 bits here; larger sizes
  // need the sequence extension.
  w.PutStartCode(0xB3).Put(f.width, 12).Put(f.height, 12).Put(f.aspect, 4).Put(f.frameRate, 4);
  w.Put(f.bitRate, 18).Put(f.marker, 1).Put(f.vbv, 10).Put(0, 1);
  w.PutBit(f.intraMatrix != nullptr);
  if (f.intraMatrix != nullptr)
    for (int j = 0; j < 64; ++j) w.Put(f.intraMatrix[j], 8);
  w.Put(0, 1);  // no non-intra matrix
}

struct ExtensionFields {
  // Profile 4 and level 8 in one byte, which is Main profile at Main level.
  uint32_t profileLevel = 0x48, progressive = 1, chroma = 1, frameRateN = 0, frameRateD = 0;
};
void PutSequenceExtension(BitWriter& w, const ExtensionFields& f) {
  // The body is 48 bits, 6 whole bytes. The size, bit rate and buffer size extensions are written
  // as 0, so the values in the sequence header stand as they are.
  w.PutStartCode(0xB5).Put(1, 4).Put(f.profileLevel, 8).Put(f.progressive, 1).Put(f.chroma, 2);
  w.Put(0, 2).Put(0, 2).Put(0, 12).Put(1, 1).Put(0, 8).Put(0, 1).Put(f.frameRateN, 2).Put(f.frameRateD, 5);
}

struct CodingFields {
  uint32_t f[4] = {15, 15, 15, 15};
  uint32_t dc = 0, structure = 3, tff = 0, fpfd = 1, cmv = 0, qst = 0, ivlc = 0, alt = 0, rff = 0, pf = 1;
};
void PutPictureCodingExtension(BitWriter& w, const CodingFields& c) {
  w.PutStartCode(0xB5).Put(8, 4);
  for (uint32_t f : c.f) w.Put(f, 4);
  w.Put(c.dc, 2).Put(c.structure, 2).Put(c.tff, 1).Put(c.fpfd, 1).Put(c.cmv, 1).Put(c.qst, 1);
  // The last bit is the composite display flag. Being 0, it means that no further fields follow in
  // this extension.
  w.Put(c.ivlc, 1).Put(c.alt, 1).Put(c.rff, 1).Put(0, 1).Put(c.pf, 1).Put(0, 1);
}

// The bits of a picture header (no start code: it begins a chunk).
void PutPictureHeader(BitWriter& w, uint32_t tref, uint32_t type, uint32_t forward = 0, uint32_t backward = 0) {
  // 0xFFFF is the vbv_delay value for streams without a constant bit rate.
  w.Put(tref, 10).Put(type, 3).Put(0xFFFF, 16);
  if (type == 2 || type == 3) w.Put(0, 1).Put(forward, 3);
  if (type == 3) w.Put(0, 1).Put(backward, 3);
  w.Put(0, 1);  // extra_bit_picture
}

// Feeds one chunk and parses it as the decode loop would: the picture header
// first when the chunk follows a picture start code, then every listed unit.
void Feed(orvtest::ScriptedSource& source, VideoStream* s, const BitWriter& w, bool pictureFirst = false) {
  // The whole unit list goes in as one chunk. When it is used up the source reports the end of
  // data, which ends the loop below; a later call can queue more and go on with the same stream.
  source.QueueRead(orvtest::ChunkFromBytes(w.Bytes()));
  if (pictureFirst) {
    // The chunk must be loaded first, since no start code search comes before the picture header.
    // A failed assert leaves only this function, and the calling test runs on.
    ASSERT_GT(orv::RefillBitReader(s->reader), 0);
    orv::ParsePictureHeader(s);
  }
  for (;;) {
    const int code = orv::NextStartCode(s->reader);
    // Start codes not listed below, such as slices, fall through and the search goes on behind
    // them.
    if (code == ErrEndOfData) break;
    if (code == orv::kSequenceHeaderCode) orv::ParseSequenceHeader(s);
    if (code == orv::kExtensionStartCode) orv::ParseExtension(s);
    if (code == orv::kGroupStartCode) orv::ParseGopHeader(s);
    if (code == orv::kUserDataStartCode) orv::ParseUserData(s);
  }
}

class HeaderUnits : public ::testing::Test {
 protected:
  // The harness is built on the table of source_, so source_ has to be constructed first.
  HeaderUnits() : h_(source_.table()) {}

  // The qualified name is needed because this member hides the free function of the same name.
  void Feed(const BitWriter& w, bool pictureFirst = false) { ::Feed(source_, h_.stream, w, pictureFirst); }

  // A 4:2:0 progressive MPEG-2 sequence with one I picture's headers.
  void FeedMpeg2Sequence(const ExtensionFields& e = {}) {
    BitWriter w;
    PutSequenceHeader(w, {});
    PutSequenceExtension(w, e);
    Feed(w);
  }

  // The order of these two members matters: source_ is built before h_ and destroyed after it, so
  // the reader does not outlive its source.
  orvtest::ScriptedSource source_;
  Harness h_;
};

// Globals, because the callback is a plain function without captures. They keep their contents
// from one test to the next, so a test clears them before it compares them.
std::vector<uint32_t> g_events;
std::vector<bool> g_userDataSeen;
// Whether user data was attached has to be noted during the call, since the pointer is reset once
// the event is over.
int RecordEvent(UserCallbackEvent* e) {
  g_events.push_back(e->eventCode);
  g_userDataSeen.push_back(e->userData != nullptr);
  return 0;
}

TEST_F(HeaderUnits, SequenceFieldsAndTheResetOfChromaDerivedFields) {
  ExtensionFields e;
  e.chroma = 2;
  FeedMpeg2Sequence(e);
  VideoStream* s = h_.stream;
  EXPECT_EQ(s->streamType, 2);
  EXPECT_EQ(s->chromaFormat, 2);
  // Format 2 gives (1 << 2) + 4 = 8 blocks. The two beyond the usual six need two more coded block
  // pattern bits, hence the 2 below.
  EXPECT_EQ(s->blocksPerMacroblock, 8);
  EXPECT_EQ(s->cbpExtraBits, 2);

  // A sequence header alone in an MPEG-2 stream is a damaged or stray one,
  // not a switch to MPEG-1: refused, the sequence stays.
  BitWriter w;
  PutSequenceHeader(w, {});
  Feed(w);
  EXPECT_EQ(s->sequenceCorrupt, 1);
  EXPECT_EQ(s->streamType, 2);
  EXPECT_EQ(s->chromaFormat, 2);
  EXPECT_EQ(s->blocksPerMacroblock, 8);
  EXPECT_EQ(s->sequenceHeaderCount, 1);

  // A new 4:2:0 sequence: everything derived from chroma_format follows.
  FeedMpeg2Sequence();
  EXPECT_EQ(s->sequenceCorrupt, 0);
  EXPECT_EQ(s->chromaFormat, 1);
  EXPECT_EQ(s->blocksPerMacroblock, 6);
  EXPECT_EQ(s->cbpExtraBits, 0);
  EXPECT_EQ(s->sequenceHeaderCount, 2);
}

TEST_F(HeaderUnits, ASequenceHeaderAloneStartsAnMpeg1Stream) {
  VideoStream* s = h_.stream;
  BitWriter w;
  PutSequenceHeader(w, {});
  // The group start code directly after the header shows that no extension follows, which settles
  // the stream as MPEG-1. The 27 zero bits are the 25-bit time code and the two group flags.
  w.PutStartCode(0xB8).Put(0, 27);
  Feed(w);
  EXPECT_EQ(s->sequenceCorrupt, 0);
  EXPECT_EQ(s->streamType, 1);
  EXPECT_EQ(s->horizontalSize, 352u);
  EXPECT_EQ(s->sequenceHeaderCount, 1);
}

// A sequence extension belongs right after its sequence header (user data
// may come between); anywhere else it is ignored without an event, whatever
// it holds, and nothing is marked corrupt.
TEST_F(HeaderUnits, ASequenceExtensionCountsOnlyAfterItsHeader) {
  // The stream starts as 4:2:0, so a misplaced extension that was taken after all would show up:
  // e422 would change the format to 2 and the blocks to 8, while e0 would raise the corrupt flag.
  FeedMpeg2Sequence();
  VideoStream* s = h_.stream;
  g_events.clear();
  s->userCallback = RecordEvent;
  ExtensionFields e422, e0;
  e422.chroma = 2;
  e0.chroma = 0;
  // Behind a picture header, with a forbidden and a valid chroma format, and behind a picture
  // coding extension. The place after a group header is tested separately, since that chunk does
  // not start with a picture.
  const std::function<void(BitWriter&)> places[] = {
      [&](BitWriter& w) { PutPictureHeader(w, 1, 1); PutSequenceExtension(w, e0); },
      [&](BitWriter& w) { PutPictureHeader(w, 1, 1); PutSequenceExtension(w, e422); },
      [&](BitWriter& w) { PutPictureHeader(w, 1, 1); PutPictureCodingExtension(w, {}); PutSequenceExtension(w, e422); },
  };
  for (const auto& place : places) {
    BitWriter w;
    place(w);
    Feed(w, true);
  }
  BitWriter gop;
  gop.PutStartCode(0xB8).Put(0, 27);
  PutSequenceExtension(gop, e422);
  Feed(gop);
  // Picture and group events are expected here, so the list is searched for the one unwanted code
  // instead of being required to be empty.
  for (uint32_t event : g_events) EXPECT_NE(event, uint32_t(EventSequenceExtension));
  EXPECT_EQ(s->sequenceCorrupt, 0);
  EXPECT_EQ(s->pictureCorrupt, 0);
  EXPECT_EQ(s->chromaFormat, 1);
  EXPECT_EQ(s->blocksPerMacroblock, 6);
  EXPECT_EQ(s->sequenceExtension.chromaFormat, 1);

  // User data between a header and its extension is passed over.
  BitWriter w;
  PutSequenceHeader(w, {});
  w.PutStartCode(0xB2).PutBytes({'u'});
  PutSequenceExtension(w, e422);
  Feed(w);
  EXPECT_EQ(s->sequenceCorrupt, 0);
  EXPECT_EQ(s->chromaFormat, 2);
  // One count from the first sequence and one from this header; the misplaced extensions added
  // none.
  EXPECT_EQ(s->sequenceHeaderCount, 2);
}

TEST_F(HeaderUnits, SizeAndBitRateExtensionsMerge) {
  BitWriter w;
  SequenceFields f;
  // 1920 is below 4096, so the mask changes nothing and the extension's upper bits for the width
  // stay 0.
  f.width = 1920 & 0xFFF;
  f.height = 1088;
  f.bitRate = 0x3FFFF;
  PutSequenceHeader(w, f);
  w.PutStartCode(0xB5).Put(1, 4).Put(0x44, 8).Put(0, 1).Put(1, 2);
  // The vertical size extension 1 adds 1 << 12 = 4096 to 1088, giving 5184. The bit rate extension
  // 0xFFF above the header's 18 set bits makes 30 set bits.
  w.Put(0, 2).Put(1, 2).Put(0xFFF, 12).Put(1, 1).Put(0, 8).Put(0, 1).Put(0, 2).Put(0, 5);
  Feed(w);
  const VideoStream* s = h_.stream;
  EXPECT_EQ(s->horizontalSize, 1920u);
  EXPECT_EQ(s->verticalSize, 1088u + 4096u);
  EXPECT_EQ(s->sequenceHeader.verticalSize, 1088u + 4096u);
  EXPECT_EQ(s->bitRate, UINT32_MAX);  // 2^30 - 1 units of 400 do not fit: saturated, not wrapped
  EXPECT_EQ(s->sequenceExtension.profile, 4);
  EXPECT_EQ(s->sequenceExtension.level, 4);
}

TEST_F(HeaderUnits, FramePeriods) {
  struct Case {
    uint32_t code, n, d;
    double period;
  };
  // Code 5 with n = 1 doubles 30 to 60 Hz, and code 3 with d = 1 halves 25 to 12.5 Hz, a period of
  // 2/25. Codes 0 and 9 have no rate and, with no earlier one to keep, fall back to 30 Hz.
  const Case cases[] = {
      {4, 0, 0, 1001.0 / 30000}, {0, 0, 0, 1.0 / 30}, {9, 0, 0, 1.0 / 30},
      {5, 1, 0, 1.0 / 60},       {1, 0, 0, 1001.0 / 24000}, {3, 0, 1, 2.0 / 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    orvtest::ScriptedSource source;
    Harness h(source.table());  // a fresh stream: no earlier valid rate
    BitWriter w;
    SequenceFields f;
    f.frameRate = c.code;
    PutSequenceHeader(w, f);
    ExtensionFields e;
    e.frameRateN = c.n;
    e.frameRateD = c.d;
    PutSequenceExtension(w, e);
    ::Feed(source, h.stream, w);
    // Feed only parses, so the period has to be worked out by an explicit call before it can be
    // checked.
    orv::SetFramePeriod(h.stream);
    EXPECT_DOUBLE_EQ(h.stream->framePeriod, c.period);
    EXPECT_FLOAT_EQ(h.stream->index.frameRate, float(1.0 / c.period));
  }
}

TEST_F(HeaderUnits, ReservedFrameRateCodeKeepsTheLastValidRate) {
  BitWriter w;
  SequenceFields f;
  f.frameRate = 3;  // 25 Hz
  PutSequenceHeader(w, f);
  f.frameRate = 12;  // reserved
  // Both headers arrive in one chunk. The period must still come from code 3 after the second
  // header, although that header is otherwise accepted.
  PutSequenceHeader(w, f);
  Feed(w);
  orv::SetFramePeriod(h_.stream);
  EXPECT_DOUBLE_EQ(h_.stream->framePeriod, 1.0 / 25);
  EXPECT_EQ(h_.stream->sequenceHeader.frameRateCode, 12);  // the record shows what was read
}

TEST_F(HeaderUnits, QuantiserMatricesZigzagPrescaleDefaultsAndChroma) {
  uint8_t zigzag[64];
  // Each value is its own scan position plus one, so an entry found in the matrix tells which
  // position it was read from.
  for (int j = 0; j < 64; ++j) zigzag[j] = uint8_t(j + 1);
  BitWriter w;
  SequenceFields f;
  f.intraMatrix = zigzag;
  PutSequenceHeader(w, f);
  Feed(w);
  const VideoStream* s = h_.stream;
  // A reference into the live stream, so the checks after each later Feed see the new contents.
  const QuantMatrices& q = s->quantMatrices;
  // Zigzag 1 is row 0 column 1 (transposed index 8), zigzag 2 row 1 column 0 (index 1).
  EXPECT_EQ(q.intraQuantiserMatrix[0], 1);
  EXPECT_EQ(q.intraQuantiserMatrix[8], 2);
  EXPECT_EQ(q.intraQuantiserMatrix[1], 3);
  EXPECT_EQ(q.intraQuantiserMatrix[63], 64);
  for (int i = 0; i < 64; ++i) {
    // The scaled matrix combines the quantiser weight with the transform's own factor at the same
    // index, times 128. The products outgrow 16 bits, as the one checked at index 9 shows: 5 *
    // 31521 * 128 = 20,173,440.
    EXPECT_EQ(s->intraQuantiserMatrixScaled[i], q.intraQuantiserMatrix[i] * orv::IdctAanScale[i] * 128);
    EXPECT_EQ(q.chromaIntraQuantiserMatrix[i], q.intraQuantiserMatrix[i]);
    EXPECT_EQ(s->chromaIntraQuantiserMatrixScaled[i], s->intraQuantiserMatrixScaled[i]);
    EXPECT_EQ(q.nonIntraQuantiserMatrix[i], 16);
  }
  EXPECT_EQ(s->intraQuantiserMatrixScaled[9], 5 * 31521 * 128);  // the largest AAN factor (row 1, column 1 = zigzag 4)

  // A quant matrix extension loading only the chroma intra matrix leaves the luma one.
  BitWriter x;
  // The three bits after the identifier are the load flags for intra, non-intra and chroma intra.
  // Only the third is set, so its 64 values follow at once, and the chroma non-intra flag comes
  // after them.
  x.PutStartCode(0xB5).Put(3, 4).Put(0, 1).Put(0, 1).Put(1, 1);
  for (int j = 0; j < 64; ++j) x.Put(200, 8);
  x.Put(0, 1);
  Feed(x);
  EXPECT_EQ(q.intraQuantiserMatrix[8], 2);
  EXPECT_EQ(q.chromaIntraQuantiserMatrix[8], 200);
  EXPECT_EQ(q.loadChromaIntraQuantiserMatrix, 1);

  // A new sequence header without a matrix restores the default, chroma follows.
  BitWriter y;
  PutSequenceHeader(y, {});
  Feed(y);
  for (int i = 0; i < 64; ++i) {
    EXPECT_EQ(q.intraQuantiserMatrix[i], orv::DefaultIntraQuantMatrix[i]);
    EXPECT_EQ(q.chromaIntraQuantiserMatrix[i], orv::DefaultIntraQuantMatrix[i]);
  }
  EXPECT_EQ(orv::DefaultIntraQuantMatrix[1], 16);  // row 1, column 0 of the standard's table
  EXPECT_EQ(orv::DefaultIntraQuantMatrix[8], 16);
  EXPECT_EQ(orv::DefaultIntraQuantMatrix[2], 19);
  // These two entries are the ones that prove the transposed layout, where the index is column * 8
  // + row. Entries 1 and 8 are both 16 and would pass either way round, but 5 and 40 differ.
  EXPECT_EQ(orv::DefaultIntraQuantMatrix[5], 26);  // row 5, column 0
  EXPECT_EQ(orv::DefaultIntraQuantMatrix[40], 27);  // row 0, column 5
  EXPECT_EQ(0, std::memcmp(s->scanTables, orv::ScanTables, sizeof s->scanTables));
}

TEST_F(HeaderUnits, PictureHeaderFCodesAndTypes) {
  VideoStream* s = h_.stream;
  BitWriter b;
  // A picture header has one f_code per direction for both vector components. Forward 4 is
  // therefore held as 3 twice, and backward 2 as 1 twice.
  PutPictureHeader(b, 5, 3, 4, 2);
  Feed(b, true);
  EXPECT_EQ(s->fCode[0][0], 3);
  EXPECT_EQ(s->fCode[0][1], 3);
  EXPECT_EQ(s->fCode[1][0], 1);
  EXPECT_EQ(s->fCode[1][1], 1);
  EXPECT_EQ(s->pictureHeaderCount, 1);
  EXPECT_EQ(s->temporalReferenceNow, 5u);

  BitWriter i;
  PutPictureHeader(i, 6, 1);
  Feed(i, true);
  EXPECT_EQ(s->fCode[0][0], 3);  // an I picture leaves them
  EXPECT_EQ(s->codingTypeBefore, 3);
  EXPECT_EQ(s->temporalReferenceBefore, 5u);

  g_events.clear();
  s->userCallback = RecordEvent;
  BitWriter d;
  PutPictureHeader(d, 7, 4);
  Feed(d, true);
  EXPECT_EQ(s->pictureHeaderCount, 2);  // a D picture is not counted
  EXPECT_EQ(s->pictureCorrupt, 0);
  EXPECT_TRUE(g_events.empty());
}

// Forbidden and reserved values: the unit is refused whole, the last valid
// state stays, and the corrupt flag tells the decode loops not to decode.
TEST_F(HeaderUnits, ForbiddenAndReservedValuesAreRefused) {
  FeedMpeg2Sequence();
  VideoStream* s = h_.stream;
  BitWriter good;
  // The header's own forward code 7 would be held as 6. The coding extension's 2 and 3 replace it,
  // held as 1 and 2, and these are the values checked after each refused unit.
  PutPictureHeader(good, 0, 2, 7);
  CodingFields c;
  c.f[0] = 2, c.f[1] = 3;
  PutPictureCodingExtension(good, c);
  Feed(good, true);
  ASSERT_EQ(s->pictureCorrupt, 0);
  ASSERT_EQ(s->fCode[0][1], 2);
  // Installed only now, so that the accepted units above leave no events.
  s->userCallback = RecordEvent;

  struct Case {
    const char* what;
    std::function<void(BitWriter&)> unit;
    // pictureFirst tells Feed that the unit starts with a picture header; sequenceLevel selects
    // which of the two corrupt flags must be raised.
    bool pictureFirst;
    bool sequenceLevel;
  };
  // The fields are captured by value because the returned function runs later, when the parameter
  // is gone.
  const auto coding = [](CodingFields c) { return [c](BitWriter& w) { PutPictureCodingExtension(w, c); }; };
  CodingFields structure0, fcode0, fcode12, fcode0Unused;
  structure0.structure = 0;
  fcode0.f[0] = 0;
  fcode12.f[1] = 12;
  // The current picture is a P picture, which does not use the backward vertical code. A 0 there
  // is still refused, because 15 is the way to write an unused code.
  fcode0Unused.f[3] = 0;
  const Case cases[] = {
      {"picture_structure 0", coding(structure0), false, false},
      {"f_code 0", coding(fcode0), false, false},
      {"f_code 12", coding(fcode12), false, false},
      {"f_code 0 in an unused direction", coding(fcode0Unused), false, false},
      {"P forward_f_code 0", [](BitWriter& w) { PutPictureHeader(w, 1, 2, 0); }, true, false},
      {"B backward_f_code 0", [](BitWriter& w) { PutPictureHeader(w, 1, 3, 3, 0); }, true, false},
      {"picture_coding_type 0", [](BitWriter& w) { PutPictureHeader(w, 1, 0); }, true, false},
      {"picture_coding_type 5", [](BitWriter& w) { PutPictureHeader(w, 1, 5); }, true, false},
      {"picture_coding_type 7", [](BitWriter& w) { PutPictureHeader(w, 1, 7); }, true, false},
      {"horizontal_size 0", [](BitWriter& w) { SequenceFields f; f.width = 0; PutSequenceHeader(w, f); }, false, true},
      {"vertical_size 0", [](BitWriter& w) { SequenceFields f; f.height = 0; PutSequenceHeader(w, f); }, false, true},
      {"chroma_format 0",
       [](BitWriter& w) {
         ExtensionFields e;
         e.chroma = 0;
         PutSequenceHeader(w, {});
         PutSequenceExtension(w, e);
       },
       false, true},
      {"marker bit 0",
       [](BitWriter& w) {
         SequenceFields f;
         f.marker = 0;
         // The width differs from the current 352, so a header that was taken in part would be
         // noticed. The valid extension behind it must not rescue the refused header.
         f.width = 720;
         PutSequenceHeader(w, f);
         PutSequenceExtension(w, {});
       },
       false, true},
      {"no sequence extension in an MPEG-2 stream",
       [](BitWriter& w) {
         SequenceFields f;
         f.width = 3234;
         f.height = 2297;
         PutSequenceHeader(w, f);
         // A slice start code stands where the extension would have to be. The size is unlike the
         // current one, so any trace of this header would show in the checks.
         w.PutStartCode(0x05).Put(8, 5).Put(0, 1);
       },
       false, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    g_events.clear();
    // Read afresh for each case, because the valid unit at the end of the previous case has raised
    // one of them.
    const int headers = s->sequenceHeaderCount, pictures = s->pictureHeaderCount;
    BitWriter w;
    k.unit(w);
    Feed(w, k.pictureFirst);
    // The flag is the only change a refused unit may leave: no event, no count and no field of the
    // stream moves.
    EXPECT_EQ(k.sequenceLevel ? s->sequenceCorrupt : s->pictureCorrupt, 1);
    EXPECT_TRUE(g_events.empty());
    EXPECT_EQ(s->sequenceHeaderCount, headers);
    EXPECT_EQ(s->pictureHeaderCount, pictures);
    // The last valid state.
    EXPECT_EQ(s->pictureStructure, 3);
    EXPECT_EQ(s->fCode[0][0], 1);
    EXPECT_EQ(s->fCode[0][1], 2);
    EXPECT_EQ(s->pictureCodingExtension.fCode[0][1], 2u);
    EXPECT_EQ(s->horizontalSize, 352u);
    EXPECT_EQ(s->chromaFormat, 1);
    EXPECT_EQ(s->blocksPerMacroblock, 6);
    EXPECT_EQ(s->streamType, 2);
    // A valid unit of the same level clears the mark.
    if (k.sequenceLevel) {
      FeedMpeg2Sequence();
      EXPECT_EQ(s->sequenceCorrupt, 0);
    } else {
      // Besides clearing the flag, this sets the same f_codes again, so the next case starts from
      // the state the checks expect.
      Feed(good, true);
      EXPECT_EQ(s->pictureCorrupt, 0);
    }
  }
}

// Display time of a repeated field or frame, in half frame periods.
TEST_F(HeaderUnits, RepeatFirstFieldTiming) {
  struct Case {
    // The time added to the usual one frame. A frame shown twice adds 2 half periods and one shown
    // three times adds 4, while a third field in an interlaced sequence adds 1.
    uint32_t progressiveSequence, structure, tff, rff, pf;
    int halfPeriods;
  };
  const Case cases[] = {
      {1, 3, 0, 1, 1, 2},  // progressive sequence: shown twice
      {1, 3, 1, 1, 1, 4},  // three times
      {1, 3, 1, 0, 1, 0},
      {0, 3, 1, 1, 1, 1},  // interlaced: three fields
      {0, 3, 0, 1, 1, 1},
      {0, 3, 1, 0, 0, 0},
      {0, 1, 0, 0, 0, 0},  // field picture
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.progressiveSequence << c.structure << c.tff << c.rff << c.pf);
    ExtensionFields e;
    e.progressive = c.progressiveSequence;
    FeedMpeg2Sequence(e);
    BitWriter w;
    PutPictureHeader(w, 0, 1);
    CodingFields k;
    k.structure = c.structure, k.tff = c.tff, k.rff = c.rff, k.pf = c.pf;
    PutPictureCodingExtension(w, k);
    Feed(w, true);
    EXPECT_EQ(h_.stream->repeatField, c.halfPeriods);
  }
}

TEST_F(HeaderUnits, PictureDisplayExtensionOffsetCount) {
  struct Case {
    uint32_t progressiveSequence, structure, tff, rff;
    // In a progressive sequence there is one offset per display of the frame: 1, 2 with the repeat
    // flag, or 3 with top field first as well. Otherwise there is one per field: 1 for a field
    // picture, 2 for a frame and 3 for a frame with a repeated field.
    int offsets;
  };
  const Case cases[] = {
      {1, 3, 0, 1, 2}, {1, 3, 1, 1, 3}, {1, 3, 0, 0, 1}, {0, 1, 0, 0, 1}, {0, 3, 0, 1, 3}, {0, 3, 0, 0, 2},
  };
  for (const Case& c : cases) {
    ExtensionFields e;
    e.progressive = c.progressiveSequence;
    FeedMpeg2Sequence(e);
    BitWriter w;
    PutPictureHeader(w, 0, 1);
    CodingFields k;
    // The repeat flag is allowed only with a progressive frame, and a progressive sequence holds
    // only such frames, so the flag is set in both cases.
    k.structure = c.structure, k.tff = c.tff, k.rff = c.rff, k.pf = c.progressiveSequence || c.rff;
    PutPictureCodingExtension(w, k);
    w.PutStartCode(0xB5).Put(7, 4);
    // Three offsets are written whatever the count, so a parser that reads too many would fill an
    // entry that must stay 0. The values differ by slot and have the top bit set, and they are
    // expected back as the plain 16-bit pattern, without sign extension.
    for (int i = 0; i < 3; ++i) w.Put(0x8000u + uint32_t(i), 16).Put(1, 1).Put(0x7FFF, 16).Put(1, 1);
    Feed(w, true);
    const PictureDisplayExtensionRecord& rec = h_.stream->pictureDisplayExtension;
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(rec.frameCentreHorizontalOffset[i], i < c.offsets ? 0x8000u + uint32_t(i) : 0u) << i;
    // Clears what a case with three offsets has stored, so that the next case cannot mistake old
    // entries for new ones.
    h_.stream->pictureDisplayExtension = PictureDisplayExtensionRecord{};
  }
}

TEST_F(HeaderUnits, ScalableExtensions) {
  VideoStream* s = h_.stream;
  BitWriter snr;
  // Extension 5 with a two-bit mode of 2, SNR scalability, and layer 3. The mode also selects the
  // table set, hence the index 2 below.
  snr.PutStartCode(0xB5).Put(5, 4).Put(2, 2).Put(3, 4);
  Feed(snr);
  EXPECT_EQ(s->scalabilityTableIndex, 2);
  EXPECT_EQ(s->sequenceScalableExtension.layerId, 3);
  EXPECT_EQ(s->sequenceScalableExtension.scalableExtensionPresent, 1);

  BitWriter dp;
  // Mode 0 is data partitioning, which brings the table index back to 0.
  dp.PutStartCode(0xB5).Put(5, 4).Put(0, 2).Put(0, 4);
  Feed(dp);
  EXPECT_EQ(s->scalabilityTableIndex, 0);
  EXPECT_EQ(s->scalableMode, 0);

  BitWriter spatial;
  spatial.PutStartCode(0xB5).Put(5, 4).Put(1, 2).Put(1, 4);
  // Spatial mode has these further fields: a lower layer of 176 by 144, then the subsampling
  // factors 1 and 2 for each direction.
  spatial.Put(176, 14).Put(1, 1).Put(144, 14).Put(1, 5).Put(2, 5).Put(1, 5).Put(2, 5);
  // The offsets are 15-bit signed numbers. 0x7FFF has all 15 bits set and must be sign-extended to
  // -1, while 0x10 stays 16.
  spatial.PutStartCode(0xB5).Put(9, 4).Put(3, 10).Put(1, 1).Put(0x7FFF, 15).Put(1, 1).Put(0x10, 15);
  spatial.Put(2, 2).Put(1, 1).Put(0, 1);
  Feed(spatial);
  EXPECT_EQ(s->scalabilityTableIndex, 1);
  EXPECT_EQ(s->sequenceScalableExtension.lowerLayerPredictionVerticalSize, 144u);
  EXPECT_EQ(s->sequenceScalableExtension.verticalSubsamplingFactorN, 2);
  EXPECT_EQ(s->pictureSpatialScalableExtension.lowerLayerTemporalReference, 3u);
  EXPECT_EQ(s->pictureSpatialScalableExtension.lowerLayerHorizontalOffset, -1);
  EXPECT_EQ(s->pictureSpatialScalableExtension.lowerLayerVerticalOffset, 16);
  EXPECT_EQ(s->pictureSpatialScalableExtension.spatialTemporalWeightCodeTableIndex, 2);

  // A sequence header clears the presence mark and the table set.
  FeedMpeg2Sequence();
  EXPECT_EQ(s->sequenceScalableExtension.scalableExtensionPresent, 0);
  EXPECT_EQ(s->scalabilityTableIndex, 0);
}

TEST_F(HeaderUnits, CopyrightGopAndDisplayExtensionFields) {
  VideoStream* s = h_.stream;
  BitWriter w;
  w.PutStartCode(0xB5).Put(4, 4).Put(1, 1).Put(0x5A, 8).Put(1, 1).Put(0, 7).Put(1, 1);
  // The number is split into 20, 22 and 22 bits with a marker bit before each part. 0x3FFFFF fills
  // its 22 bits completely, so a part read too short or shifted would show.
  w.Put(0xABCDE, 20).Put(1, 1).Put(0x3FFFFF, 22).Put(1, 1).Put(0x123456, 22);
  // The flag after the video format says that three colour bytes follow; the third of them is the
  // matrix coefficients value checked below.
  w.PutStartCode(0xB5).Put(2, 4).Put(2, 3).Put(1, 1).Put(1, 8).Put(1, 8).Put(1, 8);
  w.Put(704, 14).Put(1, 1).Put(576, 14);
  w.PutStartCode(0xB8).Put(1, 1).Put(23, 5).Put(59, 6).Put(1, 1).Put(58, 6).Put(29, 6).Put(1, 1).Put(0, 1);
  Feed(w);
  EXPECT_EQ(s->copyrightExtension.copyrightIdentifier, 0x5A);
  EXPECT_EQ(s->copyrightExtension.copyrightNumber1, 0xABCDEu);
  EXPECT_EQ(s->copyrightExtension.copyrightNumber2, 0x3FFFFFu);
  EXPECT_EQ(s->copyrightExtension.copyrightNumber3, 0x123456u);
  EXPECT_EQ(s->sequenceDisplayExtension.displayHorizontalSize, 704u);
  EXPECT_EQ(s->sequenceDisplayExtension.displayVerticalSize, 576u);
  EXPECT_EQ(s->matrixCoefficients, 1);
  EXPECT_EQ(s->groupOfPictures.timeCodeHours, 23);
  EXPECT_EQ(s->groupOfPictures.timeCodePictures, 29);
  EXPECT_EQ(s->groupOfPictures.closedGop, 1);
  // The time code is kept as the 25 bits read, marker bit 12 included: drop flag in bit 24, hours
  // from 19, minutes from 13, seconds from 6, pictures from 0.
  EXPECT_EQ(s->groupOfPictures.timeCode, (1u << 24) | (23u << 19) | (59u << 13) | (1u << 12) | (58u << 6) | 29u);
  EXPECT_EQ(s->userDataKind, 2);
}

TEST_F(HeaderUnits, UserDataJoinsPiecesAndIsBoundedByTheData) {
  VideoStream* s = h_.stream;
  g_events.clear();
  g_userDataSeen.clear();
  s->userCallback = RecordEvent;
  BitWriter w;
  PutPictureHeader(w, 0, 1);
  w.PutStartCode(0xB2).PutBytes({'a', 'b', 'c'});
  w.PutStartCode(0xB2).PutBytes({'d', 0, 0, 'e'});  // zeros that are no prefix
  // The last unit runs to the end of the chunk with no start code after it:
  // the unit ends there, it does not run on through zero bits.
  w.PutStartCode(0xB2).PutBytes({'f', 0, 0});
  Feed(w, true);
  // The first piece goes in bare, and each later one is preceded by its start code, so the pieces
  // can be told apart again. That makes 3 + 4 + 4 + 4 + 3 = 18 bytes, with zeros at the end of a
  // piece kept.
  const std::vector<uint8_t> expected = {'a', 'b', 'c', 0, 0, 1, 0xB2, 'd', 0, 0, 'e', 0, 0, 1, 0xB2, 'f', 0, 0};
  EXPECT_EQ(std::vector<uint8_t>(s->userDataStore, s->userDataStore + s->userDataStoreLength), expected);
  // The store joins the pieces, but each unit still raises its own event.
  EXPECT_EQ(g_events, (std::vector<uint32_t>{EventPictureHeader, EventUserData, EventUserData, EventUserData}));
  EXPECT_EQ(g_userDataSeen, (std::vector<bool>{false, true, true, true}));
  EXPECT_EQ(h_.context->callbackEvent.userData, nullptr);  // cleared after the event
  EXPECT_EQ(h_.context->callbackEvent.pictureHeader, &s->pictureHeader);

  // A piece that would fill the store is left out; user data after a GOP
  // header reaches the callback only.
  s->userDataStoreLength = orv::kUserDataStoreSize - 10;
  BitWriter big;
  big.PutStartCode(0xB2).PutBytes(std::vector<uint8_t>(6, 'x'));
  Feed(big);
  EXPECT_EQ(s->userDataStoreLength, orv::kUserDataStoreSize - 10);
  BitWriter gop;
  gop.PutStartCode(0xB8).Put(0, 27).PutStartCode(0xB2).PutBytes({'g'});
  Feed(gop);
  // The group header empties the store, and its user data is not added to it.
  EXPECT_EQ(s->userDataStoreLength, 0);
  EXPECT_EQ(s->userDataKind, 2);
}

// A user data start code followed at once by another start code: an empty
// unit, which reaches the callback with length 0 and adds no bytes of its own.
TEST_F(HeaderUnits, EmptyUserDataUnits) {
  VideoStream* s = h_.stream;
  g_events.clear();
  s->userCallback = RecordEvent;
  BitWriter w;
  PutPictureHeader(w, 0, 1);
  w.PutStartCode(0xB2);
  w.PutStartCode(0xB2).PutBytes({'a'});
  w.PutStartCode(0xB2);
  w.PutStartCode(0xB2).PutBytes({'b'});
  w.PutStartCode(0x01);
  Feed(w, true);
  // The first empty unit finds the store empty and adds nothing, so 'a' goes in without a start
  // code. The second empty unit leaves just its start code, which is why two stand in a row before
  // 'b'.
  const std::vector<uint8_t> expected = {'a', 0, 0, 1, 0xB2, 0, 0, 1, 0xB2, 'b'};
  EXPECT_EQ(std::vector<uint8_t>(s->userDataStore, s->userDataStore + s->userDataStoreLength), expected);
  // Two empty units and two with data, each reported once.
  EXPECT_EQ(std::count(g_events.begin(), g_events.end(), uint32_t(EventUserData)), 4);
}

TEST_F(HeaderUnits, HeaderEventsCarryTheStreamsRecords) {
  VideoStream* s = h_.stream;
  g_events.clear();
  s->userCallback = RecordEvent;
  BitWriter w;
  PutSequenceHeader(w, {});
  PutSequenceExtension(w, {});
  w.PutStartCode(0xB8).Put(0, 27);
  Feed(w);
  BitWriter p;
  PutPictureHeader(p, 0, 1);
  PutPictureCodingExtension(p, {});
  Feed(p, true);
  // A sequence header is reported before its extension, although the refusal cases show that the
  // header counts only once an extension is known to follow it.
  EXPECT_EQ(g_events, (std::vector<uint32_t>{EventSequenceHeader, EventSequenceExtension, EventGroupOfPictures,
                                             EventPictureHeader, EventPictureCodingExtension}));
  const UserCallbackEvent& e = h_.context->callbackEvent;
  // Addresses are compared, not contents: the event points at the stream's own records, so a
  // callback sees them as they are at that moment and must copy what it wants to keep.
  EXPECT_EQ(e.sequenceHeader, &s->sequenceHeader);
  EXPECT_EQ(e.sequenceExtension, &s->sequenceExtension);
  EXPECT_EQ(e.groupOfPictures, &s->groupOfPictures);
  EXPECT_EQ(e.pictureCodingExtension, &s->pictureCodingExtension);
}

}  // namespace
