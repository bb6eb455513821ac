// `orvdec info` against the independent inspector's facts of every corpus
// stream: the sequence summary of --json, and with --headers every picture
// header (coding type, temporal reference, structure, flags, f_codes) in
// stream order.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_paths.h"

namespace {

// status starts at -1 and stays there when popen fails or the shell does not exit normally, so a
// run that never happened cannot pass for one of the exit codes 0, 1 or 2 the tests expect.
struct ToolRun {
  int status = -1;
  std::string out;
};

// The arguments go to a shell as they stand, so callers put quotes around paths, and stderr is
// dropped so that out holds standard output alone.
ToolRun RunOrvdec(const std::string& arguments) {
  ToolRun run;
  const std::string command = std::string(ORV_ORVDEC_PATH) + " " + arguments + " 2>/dev/null";
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return run;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) run.out.append(buffer, n);
  // Closing comes after the read loop has reached end of file: the child could otherwise block on
  // a full pipe or be stopped by writing to a closed one, and its exit code would be lost.
  const int status = pclose(p);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// A file that cannot be opened gives an empty string, with no error of its own; the lookups made
// on that text then fail instead.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// "/a/b/x.m2v" has its last slash at 4 and last dot at 6, so one character from 5 is taken: "x".
// Without a slash, npos + 1 wraps to 0 and the name starts at the beginning. The stem ties a
// stream to its facts in the info directory.
std::string StemOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  return path.substr(slash + 1, dot - slash - 1);
}

// The first value of "key": in a JSON text (number, string without quotes,
// or null); "" when the key is absent.
std::string JsonValue(const std::string& json, const std::string& key) {
  // The search is plain text and knows no nesting: the key must be followed by a colon and exactly
  // one space, and the first match wins wherever it stands.
  const std::string tag = "\"" + key + "\": ";
  const size_t at = json.find(tag);
  if (at == std::string::npos) return "";
  const size_t begin = at + tag.size();
  if (json[begin] == '"') return json.substr(begin + 1, json.find('"', begin + 1) - begin - 1);
  // An unquoted value runs to the next comma, newline or closing bracket, so "width": 352, gives
  // 352; with none of these it runs to the end of the text.
  return json.substr(begin, json.find_first_of(",\n}]", begin) - begin);
}

// std::stol throws on the "" of an absent key and on "null", so a missing number fails the test
// instead of being compared as 0.
long JsonNumber(const std::string& json, const std::string& key) { return std::stol(JsonValue(json, key)); }

// key=value tokens of one header line.
std::map<std::string, std::string> Tokens(const std::string& line) {
  // Words without "=" are passed over, the split is at the first "=", and a repeated key keeps its
  // last value: "tref=3" is stored as "3" under "tref".
  std::map<std::string, std::string> tokens;
  std::istringstream in(line);
  std::string word;
  while (in >> word) {
    if (word == "|") break;  // the inspector's macroblock statistics follow
    const size_t eq = word.find('=');
    if (eq != std::string::npos) tokens[word.substr(0, eq)] = word.substr(eq + 1);
  }
  return tokens;
}

std::vector<std::string> Lines(const std::string& text, const std::string& prefix) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.compare(0, prefix.size(), prefix) == 0) lines.push_back(line);
  }
  return lines;
}

// The code is the table index, with entry 0 as filler; a code outside 1 to 8 gives 0.0 instead of
// reading past the table.
double FrameRateOfCode(long code) {
  static const double kRates[9] = {0, 24000.0 / 1001, 24, 25, 30000.0 / 1001, 30, 50, 60000.0 / 1001, 60};
  return code >= 1 && code <= 8 ? kRates[code] : 0.0;
}

// Every stream of the corpus that the inspector described.
std::vector<std::string> DescribedStreams() {
  std::vector<std::string> streams;
  for (const std::string& path : orvtest::CorpusStreams()) {
    if (orvtest::FileExists(orvtest::CorpusDir() + "/info/" + StemOf(path) + ".json")) streams.push_back(path);
  }
  const std::string bench = orvtest::CorpusDir() + "/bench/e2_1080i_20M.m2v";
  // The directory is tested for emptiness first, since the path would otherwise start at the file
  // system root. The stream's facts are still looked up under its stem in the info directory.
  if (!orvtest::CorpusDir().empty() && orvtest::FileExists(bench)) streams.push_back(bench);
  return streams;
}

TEST(OrvdecInfo, SummaryMatchesTheInspector) {
  const std::vector<std::string> streams = DescribedStreams();
  if (streams.empty()) GTEST_SKIP() << "no corpus";
  for (const std::string& path : streams) {
    SCOPED_TRACE(path);
    const std::string facts = ReadFile(orvtest::CorpusDir() + "/info/" + StemOf(path) + ".json");
    const ToolRun run = RunOrvdec("info --json '" + path + "'");
    // A failed run has to end the test here, because the number lookups below would throw on its
    // output.
    ASSERT_EQ(run.status, 0) << run.out;
    const std::string& got = run.out;

    const bool mpeg2 = JsonValue(facts, "standard") == "MPEG-2";
    EXPECT_EQ(JsonNumber(got, "type"), mpeg2 ? 2 : 1);
    // The extension fields are looked up for MPEG-2 only, as JsonNumber would throw on facts that
    // lack them; MPEG-1 counts them as 0.
    const long widthExtension = mpeg2 ? JsonNumber(facts, "horizontal_size_extension") : 0;
    const long heightExtension = mpeg2 ? JsonNumber(facts, "vertical_size_extension") : 0;
    // The sequence header carries the low 12 bits of each dimension and the extension the bits
    // above: size 904 with extension 1 is 4096 + 904 = 5000.
    EXPECT_EQ(JsonNumber(got, "width"), JsonNumber(facts, "horizontal_size") | widthExtension << 12);
    EXPECT_EQ(JsonNumber(got, "height"), JsonNumber(facts, "vertical_size") | heightExtension << 12);
    EXPECT_EQ(JsonValue(got, "chroma"), mpeg2 ? JsonValue(facts, "chroma_format") : "420");

    double rate = FrameRateOfCode(JsonNumber(facts, "frame_rate_code"));
    if (mpeg2) {
      // Both extension numbers are stored less one: code 5 with n = 1 and d = 2 means 30 * 2 / 3 =
      // 20 frames per second, while zeros leave the rate as it was.
      rate = rate * double(JsonNumber(facts, "frame_rate_extension_n") + 1) /
             double(JsonNumber(facts, "frame_rate_extension_d") + 1);
    }
    EXPECT_NEAR(std::stod(JsonValue(got, "frame_rate")), rate, 1e-5);

    const long bitRateExtension = mpeg2 ? JsonNumber(facts, "bit_rate_extension") : 0;
    // The extension sits above 18 low bits, and the unit is 400 bits per second: a value of 50000
    // with extension 0 gives 20000000.
    EXPECT_EQ(JsonNumber(got, "bit_rate"), ((bitRateExtension << 18) + JsonNumber(facts, "bit_rate_value")) * 400);

    if (mpeg2) {
      EXPECT_EQ(JsonValue(got, "profile"), JsonValue(facts, "profile"));
      EXPECT_EQ(JsonValue(got, "level"), JsonValue(facts, "level"));
      EXPECT_EQ(JsonNumber(got, "profile_and_level_indication"), JsonNumber(facts, "profile_and_level_indication"));
      EXPECT_EQ(JsonNumber(got, "progressive_sequence"), JsonNumber(facts, "progressive_sequence"));
    } else {
      // The key must be present with a JSON null, which JsonValue returns as the text "null"; an
      // absent key would give "" and fail.
      EXPECT_EQ(JsonValue(got, "profile"), "null");
      EXPECT_EQ(JsonValue(got, "level"), "null");
      EXPECT_EQ(JsonNumber(got, "progressive_sequence"), 1);
    }
  }
}

// The picture lines of --headers against the inspector's per-picture lines:
// same count and order, and the same values where both name a field.
TEST(OrvdecInfo, EveryPictureHeaderMatchesTheInspector) {
  const std::vector<std::string> streams = DescribedStreams();
  if (streams.empty()) GTEST_SKIP() << "no corpus";
  for (const std::string& path : streams) {
    SCOPED_TRACE(path);
    const std::string dir = orvtest::CorpusDir() + "/info/" + StemOf(path);
    const std::vector<std::string> expected = Lines(ReadFile(dir + ".txt"), "#");
    const ToolRun run = RunOrvdec("info --headers '" + path + "'");
    ASSERT_EQ(run.status, 0);
    const std::vector<std::string> pictures = Lines(run.out, "picture ");
    // The loop below walks both lists, and the type string, by one index, so unequal lengths must
    // stop the test before it.
    ASSERT_EQ(pictures.size(), expected.size());
    const std::string types = JsonValue(ReadFile(dir + ".json"), "picture_types");
    ASSERT_EQ(types.size(), pictures.size());

    for (size_t i = 0; i < pictures.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "picture " << i << ": " << pictures[i]);
      // "picture " takes indices 0 to 7, which puts the type letter at 8, to match the i-th letter
      // of picture_types.
      EXPECT_EQ(pictures[i][8], types[i]);  // "picture X ..."
      EXPECT_EQ(pictures[i].find("refused"), std::string::npos);
      std::map<std::string, std::string> got = Tokens(pictures[i]);
      const std::map<std::string, std::string> want = Tokens(expected[i]);
      // The two programs spell the bottom field differently, so the tool's word is brought to the
      // inspector's before the comparison.
      if (got["struct"] == "bottom") got["struct"] = "bot";
      // MPEG-1 pictures: the forward and backward f_codes of the picture header.
      if (want.count("ffc") != 0) {
        EXPECT_EQ(got["f"].substr(0, 1), want.at("ffc"));
      }
      if (want.count("bfc") != 0) {
        // MPEG-1 codes are one digit, the forward one at character 0 of "f" and the backward one
        // at 2. substr throws when the value is shorter than two characters.
        EXPECT_EQ(got["f"].substr(2, 1), want.at("bfc"));
      }
      for (const char* key : {"tref", "struct", "tff", "rff", "pf", "cmv", "qst", "ivlc", "alt", "dc", "f"}) {
        // Keys the inspector leaves out are not compared, but one it names and the tool lacks is
        // created empty by got[key] and fails.
        if (want.count(key) != 0) {
          EXPECT_EQ(got[key], want.at(key)) << key;
        }
      }
    }
    // Every sequence and GOP header comes as a line of its own.
    const std::string facts = ReadFile(dir + ".json");
    EXPECT_EQ(long(Lines(run.out, "sequence ").size()), JsonNumber(facts, "sequence_headers"));
    EXPECT_EQ(long(Lines(run.out, "gop ").size()), JsonNumber(facts, "gops"));
  }
}

// The JSON form of --headers carries the same pictures, one object each.
TEST(OrvdecInfo, JsonHeadersHoldOnePictureObjectPerHeader) {
  const std::string path = orvtest::ProjectData("sample.m2v");
  const ToolRun text = RunOrvdec("info --headers '" + path + "'");
  const ToolRun json = RunOrvdec("info --headers --json '" + path + "'");
  ASSERT_EQ(text.status, 0);
  ASSERT_EQ(json.status, 0);
  const size_t pictures = Lines(text.out, "picture ").size();
  // Without this check, two outputs with no pictures would agree at 0 and pass.
  ASSERT_GT(pictures, 0u);
  size_t objects = 0;
  // Each object is counted by its quoted key, and the search resumes one character past the last
  // match so that it moves on.
  for (size_t at = json.out.find("\"temporal_reference\""); at != std::string::npos;
       at = json.out.find("\"temporal_reference\"", at + 1)) {
    ++objects;
  }
  EXPECT_EQ(objects, pictures);
  EXPECT_NE(json.out.find("\"pictures\": ["), std::string::npos);
  EXPECT_EQ(json.out.front(), '{');
  EXPECT_EQ(json.out.substr(json.out.size() - 2), "}\n");
}

TEST(OrvdecInfo, BadUsageAndUnreadableInput) {
  EXPECT_EQ(RunOrvdec("info").status, 2);
  EXPECT_EQ(RunOrvdec("info --bogus x.m2v").status, 2);
  EXPECT_EQ(RunOrvdec("info /nonexistent.m2v").status, 1);
  // A file without a sequence header: nothing to describe.
  const std::string empty = testing::TempDir() + "/orvdec_info_empty.m2v";
  { std::ofstream(empty) << std::string(1000, '\0'); }
  // The temporary ofstream is closed at the end of its statement, so the zeros are on disk before
  // the tool runs. Zeros alone hold no start code; the test asks for failure without fixing which
  // code.
  EXPECT_NE(RunOrvdec("info '" + empty + "'").status, 0);
  std::remove(empty.c_str());
  // A stream cut inside its first picture still has its sequence described.
  const std::string cut = orvtest::CorpusDir() + "/real/truncated_in_first_picture.m2v";
  if (!orvtest::CorpusDir().empty() && orvtest::FileExists(cut)) {
    const ToolRun run = RunOrvdec("info --headers '" + cut + "'");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(Lines(run.out, "sequence ").size(), 1u);
  }
}

}  // namespace
