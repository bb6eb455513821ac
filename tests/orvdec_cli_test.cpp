// orvdec as a user meets it: failed runs leave files alone, input that is
// not a video elementary stream is refused, stdout carries only what was
// asked for, every frame saved gets its own file, seeks number frames as a
// decode from the start does, usage errors are one line, help and version.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "orvvid.h"
#include "support/picture_frames.h"
#include "support/reference.h"
#include "support/test_paths.h"

namespace {

using orvtest::ReadFileBytes;
using orvtest::ShellQuote;

const std::string kSample = orvtest::ProjectData("sample.m2v");  // 352x288 4:2:0, 30 frames, ends with an end code
const std::string kTwoGops = orvtest::ProjectData("two_gops.m1v");
// One 4:2:0 frame: 352 * 288 = 101376 luma bytes plus half as many again for the two quarter-size
// chroma planes, 152064 in total. Thirty frames make 4561920 bytes.
constexpr size_t kPlanarBytes = size_t(352) * 288 * 3 / 2;
constexpr char kKeep[] = "an earlier file\n";

// Result of one run. The tests expect status 0 for success, 1 for a run that failed and 2 for a
// command line that was refused.
struct ToolRun {
  int status = -1;
  std::string out;
  std::string err;
};

// orvdec with `arguments` (already quoted), in `dir`.
ToolRun Orvdec(const std::string& dir, const std::string& arguments) {
  // Stderr goes through a file because RunCommand hands back a single output string. The file lies
  // in the test's own directory, so it has to be removed again before returning, or the directory
  // comparisons in the tests would see it.
  const std::string err = dir + "/.stderr";
  ToolRun run;
  // The shell changes directory first, so tests can use bare file names, while a path from
  // elsewhere must still resolve from inside `dir`. `arguments` goes in unquoted: the shell splits
  // it into words and also obeys a redirection in it, such as "> /dev/full".
  run.out = orvtest::RunCommand("cd " + ShellQuote(dir) + " && " + ShellQuote(ORV_ORVDEC_PATH) + " " + arguments +
                                    " 2> " + ShellQuote(err),
                                &run.status);
  const std::vector<uint8_t> bytes = ReadFileBytes(err);
  run.err.assign(bytes.begin(), bytes.end());
  std::filesystem::remove(err);
  return run;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // A last line without a newline still counts and empty text gives no lines, so a size of 1 means
  // exactly one line was printed.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string ReadText(const std::string& path) {
  const std::vector<uint8_t> bytes = ReadFileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

// ASSERT_TRUE needs a void function and leaves just this helper, not its caller. A failure during
// SetUp still keeps the test body from running, since gtest checks for fatal failures in between.
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  ASSERT_TRUE(orvtest::WriteFileBytes(path, bytes.data(), bytes.size()));
}

// Files in a directory, the hidden ones too.
std::set<std::string> Listing(const std::string& dir) {
  // Not recursive: a subdirectory shows up as one name, so changes inside it need a check of their
  // own.
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// The sample's elementary-stream bytes wrapped as transport stream packets
// (sync byte 0x47 every 188 bytes): the payload still holds every start code.
std::vector<uint8_t> TransportStream() {
  const std::vector<uint8_t> es = ReadFileBytes(kSample);
  std::vector<uint8_t> ts;
  // 188 bytes less the 4-byte header leave 184 for the payload.
  for (size_t at = 0; at < es.size(); at += 184) {
    const uint8_t header[4] = {0x47, 0x41, 0x00, 0x10};
    ts.insert(ts.end(), header, header + 4);
    const size_t n = std::min<size_t>(184, es.size() - at);
    ts.insert(ts.end(), es.begin() + ptrdiff_t(at), es.begin() + ptrdiff_t(at + n));
    // Fills a short last packet, so the length stays a multiple of 188. With 400 input bytes the
    // payloads are 184, 184 and 32, the last gets 152 filler bytes, and the result is 564 bytes
    // long. A full packet adds none.
    ts.resize(ts.size() + (184 - n), 0xFF);
  }
  return ts;
}

// A pack header and a video PES header before the sample's bytes.
std::vector<uint8_t> ProgramStream() {
  std::vector<uint8_t> ps = {0x00, 0x00, 0x01, 0xBA, 0x44, 0x00, 0x04, 0x00, 0x04, 0x01, 0x01, 0x89, 0xC3, 0xF8,
                             0x00, 0x00, 0x01, 0xE0, 0x00, 0x00, 0x80, 0x00, 0x00};
  const std::vector<uint8_t> es = ReadFileBytes(kSample);
  ps.insert(ps.end(), es.begin(), es.end());
  return ps;
}

// gtest builds a new fixture object for each test, so each one starts with its own directory and a
// fresh set of inputs, and may overwrite or add files without affecting the others.
class OrvdecCli : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::vector<uint8_t> sample = ReadFileBytes(kSample);
    // Several of the inputs below are built from the sample; with an empty one they would no
    // longer be the cases that the tests describe.
    ASSERT_FALSE(sample.empty());
    WriteBytes(Path("v.m2v"), sample);
    WriteBytes(Path("stream.ts"), TransportStream());
    WriteBytes(Path("stream.vob"), ProgramStream());
    WriteBytes(Path("empty.m2v"), {});
    std::vector<uint8_t> noise(20000);
    uint32_t x = 12345;
    // A linear congruential generator with a fixed seed, so the noise is identical on each run and
    // cannot contain a sequence header by chance one day and not the next. Unsigned arithmetic
    // wraps modulo 2^32. The top byte is taken because the low bits of such a generator repeat
    // after short periods; the first byte comes out as 0xD3.
    for (uint8_t& b : noise) b = uint8_t((x = x * 1103515245u + 12345u) >> 24);
    WriteBytes(Path("noise.m2v"), noise);
    // Just the PNG signature and the start of the first chunk, 16 bytes: enough to be recognisable
    // as another format, not a complete picture.
    WriteBytes(Path("picture.png"), {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'});
  }
  std::string Path(const std::string& name) const { return dir_.path + "/" + name; }
  // The array's size counts the terminating zero, which is left out so that the file's text
  // compares equal to kKeep.
  void Keep(const std::string& name) { WriteBytes(Path(name), std::vector<uint8_t>(kKeep, kKeep + sizeof kKeep - 1)); }
  ToolRun In(const std::string& arguments) { return Orvdec(dir_.path, arguments); }

  orvtest::TempDir dir_;
};

TEST_F(OrvdecCli, FailedRunsLeaveEarlierFilesAsTheyWere) {
  const std::vector<uint8_t> input = ReadFileBytes(Path("v.m2v"));
  // A hard link gives the input a second name. Comparing path strings would not reveal that `-o
  // same.m2v` writes over the input; the tool has to compare the files themselves.
  ASSERT_EQ(link(Path("v.m2v").c_str(), Path("same.m2v").c_str()), 0);
  struct Case {
    const char* arguments;
    const char* says;  // part of the one line on stderr
  };
  // Covers an input that cannot be opened, containers, input without a sequence header, and output
  // that is the input under either of its names. The noise case also names a --save directory that
  // already holds a file.
  const Case cases[] = {
      {"decode missing.m2v -o keep.yuv", "missing.m2v"},
      {"decode stream.ts -o keep.yuv", "transport stream"},
      {"decode stream.vob -o keep.yuv", "program stream"},
      {"decode empty.m2v -o keep.yuv", "no sequence header"},
      {"decode noise.m2v -o keep.yuv --save bmp saved", "no sequence header"},
      {"decode picture.png --md5 -o keep.yuv", "no sequence header"},
      {"decode v.m2v -o v.m2v", "is the input file"},
      {"decode v.m2v -o same.m2v", "is the input file"},
      {"index missing.m2v -o keep.yuv", "missing.m2v"},
      {"index stream.ts -o keep.yuv", "transport stream"},
      {"index v.m2v -o same.m2v", "is the input file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    // Put back for each case, so damage done by one case is not reported again by the following
    // ones.
    Keep("keep.yuv");
    std::filesystem::create_directories(Path("saved"));
    Keep("saved/000001.bmp");
    // Taken after the files are in place and compared after the run. It covers the top directory;
    // the file in "saved" is checked by its content.
    const std::set<std::string> before = Listing(dir_.path);
    const ToolRun run = In(c.arguments);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(Lines(run.err).size(), 1u) << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_EQ(ReadText(Path("keep.yuv")), kKeep);
    EXPECT_EQ(ReadText(Path("saved/000001.bmp")), kKeep);
    // Also catches an output opened through the hard link, since both names share the same data.
    EXPECT_EQ(ReadFileBytes(Path("v.m2v")), input);
    EXPECT_EQ(Listing(dir_.path), before);  // no file made, no temporary left
  }
  // Containers come with the way out.
  EXPECT_NE(In("decode stream.ts").err.find("ffmpeg -i IN -c:v copy -f mpeg2video OUT.m2v"), std::string::npos);
  // The message is expected to quote the start code that ProgramStream puts at the front.
  EXPECT_NE(In("info stream.vob").err.find("00 00 01 BA"), std::string::npos);
}

TEST_F(OrvdecCli, AFailureAfterTheFirstFramesKeepsTheEarlierOutput) {
  // The third frame's file cannot be put in place (a directory has its name):
  // the run fails after two frames were written to -o.
  Keep("out.yuv");
  // A directory blocks the name whatever rights the tests run with, which a read-only file would
  // not do for root.
  std::filesystem::create_directories(Path("saved/000003.bmp"));
  const ToolRun run = In("decode v.m2v -o out.yuv --save bmp saved");
  EXPECT_EQ(run.status, 1);
  // Frames had already been decoded for -o by then, so this holds only if the new data stays out
  // of out.yuv until the run has succeeded.
  EXPECT_EQ(ReadText(Path("out.yuv")), kKeep);
  const std::set<std::string> left = Listing(dir_.path);
  // Looks for hidden leftovers instead of comparing whole listings.
  EXPECT_EQ(std::count_if(left.begin(), left.end(), [](const std::string& n) { return n[0] == '.'; }), 0);
  // And a run that succeeds replaces it whole.
  std::filesystem::remove(Path("saved/000003.bmp"));
  EXPECT_EQ(In("decode v.m2v -o out.yuv --save bmp saved").status, 0);
  EXPECT_EQ(ReadFileBytes(Path("out.yuv")).size(), 30 * kPlanarBytes);
  // Hidden names are counted too, so a forgotten temporary would make it 31. Frames saved by the
  // failed run must be replaced, not kept beside new ones.
  EXPECT_EQ(Listing(Path("saved")).size(), 30u);
}

TEST_F(OrvdecCli, StdoutCarriesOnlyFrameBytesWithMd5LinesOnStderr) {
  const ToolRun file = In("decode v.m2v -o frames.yuv");
  ASSERT_EQ(file.status, 0);
  // With frames on stdout the checksum lines must go elsewhere, otherwise they would corrupt the
  // video data.
  const ToolRun piped = In("decode v.m2v -o - --md5");
  ASSERT_EQ(piped.status, 0);
  const std::vector<uint8_t> expected = ReadFileBytes(Path("frames.yuv"));
  ASSERT_EQ(expected.size(), 30 * kPlanarBytes);
  // EXPECT_TRUE instead of EXPECT_EQ, so that a mismatch does not print megabytes of binary data.
  EXPECT_TRUE(piped.out == std::string(expected.begin(), expected.end()));
  const ToolRun lines = In("decode v.m2v --md5");
  ASSERT_EQ(lines.status, 0);
  const std::vector<std::string> md5 = Lines(lines.out);
  ASSERT_EQ(md5.size(), 30u);
  // The added newline makes the match reach the end of a line. Stderr may hold other text as well.
  for (const std::string& line : md5) EXPECT_NE(piped.err.find(line + "\n"), std::string::npos) << line;
}

TEST_F(OrvdecCli, EveryFrameHandedOutGetsItsOwnFileInBothOrders) {
  // The leading space separates the option from the directory name it is appended to below.
  for (const char* order : {"", " --stream-order"}) {
    SCOPED_TRACE(order);
    const std::string dir = std::string("saved") + (*order != '\0' ? "_stream" : "");
    const ToolRun run = In(std::string("decode v.m2v --md5 --save raw ") + dir + order);
    ASSERT_EQ(run.status, 0);
    std::set<std::string> expected;
    for (const std::string& line : Lines(run.out)) {
      std::istringstream fields(line);
      int display = 0, decode = 0;
      fields >> display >> decode;
      char name[16];
      // Files are numbered by display position, or by decode position with --stream-order. Number
      // 7 becomes "000007", giving 000007.i, .y, .u and .v.
      std::snprintf(name, sizeof name, "%06d", *order != '\0' ? decode : display);
      for (const char* ext : {".i", ".y", ".u", ".v"}) expected.insert(name + std::string(ext));
    }
    // The set drops duplicates, so 120 names prove that the 30 numbers differ. Without this check,
    // two frames sharing a number could overwrite each other and the listing below would still
    // match.
    EXPECT_EQ(expected.size(), 30u * 4);
    EXPECT_EQ(Listing(Path(dir)), expected);
  }
  // The help says what the first number means in stream order.
  const ToolRun help = In("decode --help");
  EXPECT_NE(help.out.find("in --stream-order it is"), std::string::npos);
}

TEST_F(OrvdecCli, SeeksByTimeAndRateNumberFramesAsTheSequentialDecode) {
  for (const std::string& stream : {kSample, kTwoGops}) {
    SCOPED_TRACE(stream);
    const ToolRun sequential = In("decode " + ShellQuote(stream) + " --md5");
    ASSERT_EQ(sequential.status, 0);
    const std::vector<std::string> all = Lines(sequential.out);
    for (const char* seek : {"--seek-time 0.3", "--seek-time 0.2", "--seek-rate 0.5", "--seek-rate 0.9"}) {
      SCOPED_TRACE(seek);
      const ToolRun run = In("decode " + ShellQuote(stream) + " --md5 --frames 3 " + seek);
      ASSERT_EQ(run.status, 0) << run.err;
      const std::vector<std::string> lines = Lines(run.out);
      // Up to three lines are asked for but one is enough, as a seek close to the end may leave
      // fewer frames.
      ASSERT_FALSE(lines.empty());
      for (const std::string& line : lines) {
        EXPECT_NE(std::find(all.begin(), all.end(), line), all.end()) << line;  // number, time and pixels alike
      }
    }
  }
}

TEST_F(OrvdecCli, BadUsageIsOneLineNamingOptionValueAndAllowedValues) {
  struct Case {
    const char* arguments;
    std::vector<const char*> says;
  };
  // The quoted fragments require the message to repeat the rejected value as typed. In the
  // --reduce 2 --precision 1 case the two options conflict with each other, so the check has to
  // wait until both have been read.
  const Case cases[] = {
      {"decode v.m2v --threads 0", {"--threads", "'0'", "1 to 64"}},
      {"decode v.m2v --threads", {"--threads", "needs a value", "1 to 64"}},
      {"decode v.m2v --reduce 3", {"--reduce", "'3'", "1, 2, 4 or 8"}},
      {"decode v.m2v --frames -1", {"--frames", "'-1'", "0 to"}},
      {"decode v.m2v --precision 3", {"--precision", "'3'", "1 (floating point) or 2"}},
      {"decode v.m2v --seek-time nan", {"--seek-time", "'nan'", ">= 0"}},
      {"decode v.m2v --seek-rate 1.5", {"--seek-rate", "'1.5'", "0.0 to 1.0"}},
      {"decode v.m2v --seek-frame 0", {"--seek-frame", "'0'", "1 to"}},
      {"decode v.m2v --convert rgb", {"--convert", "'rgb'", "yuy2"}},
      {"decode v.m2v --save gif dir", {"--save", "'gif'", "bmp, raw, jpeg"}},
      {"decode v.m2v --save bmp", {"--save", "needs a value"}},
      {"decode v.m2v -o", {"-o", "needs a value"}},
      {"decode v.m2v --bogus", {"unknown option", "--bogus"}},
      {"decode v.m2v --reduce 2 --precision 1", {"--precision 1", "--reduce 1 only"}},
      {"decode", {"no input file"}},
      {"index v.m2v", {"-o"}},
      {"info --json", {"no input file"}},
      {"frobnicate", {"unknown command", "frobnicate"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const ToolRun run = In(c.arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.out.empty());
    EXPECT_EQ(Lines(run.err).size(), 1u) << run.err;
    for (const char* part : c.says) EXPECT_NE(run.err.find(part), std::string::npos) << run.err;
  }
}

TEST_F(OrvdecCli, HelpAndVersionGoToStdout) {
  // Besides option names the list holds pieces of explanation, such as a default and a unit. The
  // general help must contain them as well as the help for decode.
  const std::vector<const char*> decodeOptions = {
      "-o FILE", "-o -", "--md5", "--save KIND DIR", "--convert FORMAT", "--rgb-order", "--threads N", "default 1",
      "--precision P", "floating point", "--reduce R", "--stream-order", "--frames N", "--progress", "--seek-frame N",
      "--seek-rate R", "--seek-time S", "seconds", "--index FILE"};
  for (const char* arguments : {"--help", "help", "help decode", "decode --help"}) {
    SCOPED_TRACE(arguments);
    const ToolRun run = In(arguments);
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.err.empty()) << run.err;
    for (const char* option : decodeOptions) EXPECT_NE(run.out.find(option), std::string::npos) << option;
  }
  for (const char* arguments : {"help info", "info --help", "help index", "index --help"}) {
    SCOPED_TRACE(arguments);
    const ToolRun run = In(arguments);
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("usage: orvdec"), std::string::npos);
  }
  // The expected number comes from the library itself, so this test needs no edit when the version
  // changes.
  const VideoLibraryVersion* version = nullptr;
  ASSERT_EQ(orvGetVideoLibraryVersion(&version), 0);
  const ToolRun run = In("--version");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find(std::to_string(version->version) + "." + std::to_string(version->revision)), std::string::npos);
}

TEST_F(OrvdecCli, AFailedWriteToStdoutFails) {
  // Writes to this Linux device fail as if the disk were full; systems without it skip the test.
  if (!orvtest::FileExists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  // Short output such as the help text may sit in a buffer until exit, so the tool must also
  // notice an error when it flushes.
  for (const char* arguments : {"decode v.m2v --md5", "decode v.m2v -o -", "info v.m2v", "--help", "index v.m2v -o -"}) {
    SCOPED_TRACE(arguments);
    EXPECT_EQ(In(std::string(arguments) + " > /dev/full").status, 1);
  }
}

TEST_F(OrvdecCli, IndexToStdoutWritesTheIndexFile) {
  ASSERT_EQ(In("index v.m2v -o v.vidx").status, 0);
  const ToolRun run = In("index v.m2v -o -");
  ASSERT_EQ(run.status, 0);
  const std::vector<uint8_t> file = ReadFileBytes(Path("v.vidx"));
  // Longer than the 15-character signature compared below, so there is index data after it.
  ASSERT_GT(file.size(), 15u);
  EXPECT_EQ(run.out, std::string(file.begin(), file.end()));
  EXPECT_EQ(run.out.compare(0, 15, "VIDX ver.0.1.03"), 0);
  // "-" must mean stdout and not create a file of that name.
  EXPECT_FALSE(orvtest::FileExists(Path("-")));
  // The file written to stdout is read back like any other.
  WriteBytes(Path("piped.vidx"), std::vector<uint8_t>(run.out.begin(), run.out.end()));
  EXPECT_EQ(In("decode v.m2v --index piped.vidx --seek-frame 20 --frames 1").status, 0);
}

TEST_F(OrvdecCli, InfoNamesVariableBitRateAndUnknownFrameCount) {
  const ToolRun run = In("info v.m2v");  // bit_rate 0x3FFFF, no index
  ASSERT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("bit rate:      variable"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("frames:        unknown"), std::string::npos) << run.out;
  // MPEG-2 counts bit rate in units of 400 bits per second: 0x3FFFF is 262143, times 400 is
  // 104857200. That figure must not be shown as if it were a real rate.
  EXPECT_EQ(run.out.find("104857200"), std::string::npos);
}

TEST_F(OrvdecCli, ProgressShowsTheTotal) {
  const ToolRun run = In("decode v.m2v --progress");
  ASSERT_EQ(run.status, 0);
  EXPECT_NE(run.err.find("30 of 30 frames"), std::string::npos) << run.err;
  // With a frame limit the total is the limit, not the length of the stream.
  EXPECT_NE(In("decode v.m2v --progress --frames 7").err.find("7 of 7 frames"), std::string::npos);
}

TEST_F(OrvdecCli, DataAfterTheSequenceEndCodeIsReported) {
  const std::vector<uint8_t> one = ReadFileBytes(Path("v.m2v"));
  std::vector<uint8_t> two = one;
  // The first copy's end code now lies in the middle, followed by one.size() bytes that the
  // decoder never reaches.
  two.insert(two.end(), one.begin(), one.end());
  WriteBytes(Path("twice.m2v"), two);
  const ToolRun run = In("decode twice.m2v --md5");
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(Lines(run.out).size(), 30u);  // the stream ends at the first end code
  EXPECT_NE(run.err.find("data follows the sequence end code"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find(std::to_string(one.size()) + " bytes were not decoded"), std::string::npos) << run.err;
  // The plain sample stops right at its end code, so the notice must not appear for it.
  EXPECT_EQ(In("decode v.m2v").err.find("end code"), std::string::npos);
}

}  // namespace
