// Text and JSON output of `orvdec info`.
#include "orvdec/info_output.h"

namespace orvdec {
namespace {

// Codes 1 to 4 are the MPEG picture coding types. Every other value becomes '?', so the text line
// and the JSON object both get exactly one printable character for a damaged header.
char CodingTypeLetter(int codingType) {
  switch (codingType) {
    case 1: return 'I';
    case 2: return 'P';
    case 3: return 'B';
    case 4: return 'D';
    default: return '?';
  }
}

// Besides the reserved code 0, values outside the two-bit field would end up as "reserved" too, so
// the caller needs no range check and never gets a null pointer.
const char* StructureName(int pictureStructure) {
  switch (pictureStructure) {
    case 1: return "top";
    case 2: return "bottom";
    case 3: return "frame";
    default: return "reserved";
  }
}

// The mask keeps the index inside the 16 digits for every int: 15 gives 'f', and 16 would wrap to
// '0'. One character per value is what lets the text form print four f_codes without separators.
char HexDigit(int v) { return "0123456789abcdef"[v & 15]; }

void PrintJsonString(FILE* to, const char* text) {
  std::fputc('"', to);
  for (const char* p = text; *p != '\0'; ++p) {
    // Needed where char is signed: a byte such as 0xC3 would be negative there, pass the test for
    // control characters and be escaped as a wrong number.
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c == '"' || c == '\\') {
      std::fprintf(to, "\\%c", c);
    } else if (c < 0x20) {
      std::fprintf(to, "\\u%04x", c);
    } else {
      std::fputc(c, to);
    }
  }
  std::fputc('"', to);
}

// A name, or null when there is none (MPEG-1 has no profile or level).
void PrintJsonName(FILE* to, const char* name) {
  // An empty string, not a null pointer, marks a missing name; the pointer is read here and must
  // be valid. The null is written without quotes, so a script can tell it from a name.
  if (*name == '\0') {
    std::fputs("null", to);
  } else {
    PrintJsonString(to, name);
  }
}

// Writes the bare object with no comma or line break around it; PrintHeaderArray supplies those.
// The f_codes are nested decimal pairs here, so a 15 appears as 15 and not as the f of the text
// line.
void PrintPictureJson(FILE* to, const HeaderLine& h) {
  std::fprintf(to,
               "{\"type\": \"%c\", \"temporal_reference\": %u, \"picture_structure\": \"%s\", "
               "\"top_field_first\": %d, \"repeat_first_field\": %d, \"progressive_frame\": %d, "
               "\"f_code\": [[%d, %d], [%d, %d]], \"q_scale_type\": %d, \"intra_vlc_format\": %d, "
               "\"alternate_scan\": %d, \"intra_dc_precision\": %d, \"concealment_motion_vectors\": %d, "
               "\"refused\": %s}",
               CodingTypeLetter(h.codingType), h.temporalReference, StructureName(h.pictureStructure), h.topFieldFirst,
               h.repeatFirstField, h.progressiveFrame, h.fCode[0][0], h.fCode[0][1], h.fCode[1][0], h.fCode[1][1],
               h.qScaleType, h.intraVlcFormat, h.alternateScan, h.intraDcPrecision, h.concealmentMotionVectors,
               h.refused ? "true" : "false");
}

// Starts with a comma, so a member must already have been written to the object. Each call walks
// all headers and keeps one kind: stream order holds within an array, but how the kinds alternated
// in the stream can't be read from the result.
void PrintHeaderArray(FILE* to, const char* key, const HeaderWalk& walk, HeaderLine::Kind kind) {
  std::fprintf(to, ",\n  \"%s\": [", key);
  bool first = true;
  for (const HeaderLine& h : walk.headers) {
    if (h.kind != kind) continue;
    // The separator goes in front of an element, because the loop can't know whether another match
    // follows. A trailing comma would make the JSON invalid.
    std::fputs(first ? "\n    " : ",\n    ", to);
    first = false;
    if (kind == HeaderLine::kSequence) {
      std::fprintf(to, "{\"width\": %u, \"height\": %u, \"aspect_ratio_information\": %d, \"frame_rate_code\": %d, "
                   "\"bit_rate\": %u, \"refused\": %s}",
                   h.width, h.height, h.aspectRatio, h.frameRateCode, h.bitRate, h.refused ? "true" : "false");
    } else if (kind == HeaderLine::kGop) {
      std::fprintf(to, "{\"time_code\": \"%02d:%02d:%02d:%02d\", \"closed_gop\": %d, \"broken_link\": %d}", h.hours,
                   h.minutes, h.seconds, h.pictures, h.closedGop, h.brokenLink);
    } else {
      PrintPictureJson(to, h);
    }
  }
  // If first is still true, nothing matched, and the array closes on the same line as [].
  std::fputs(first ? "]" : "\n  ]", to);
}

}  // namespace

// The product is 104857200. One step lower in the field, 0x3FFFE, gives 104856800 and counts as an
// ordinary rate.
bool IsVariableBitRate(uint32_t bitRate) { return bitRate == 0x3FFFFu * 400u; }

const char* ChromaText(int chromaFormat) {
  switch (chromaFormat) {
    case 1: return "4:2:0";
    case 2: return "4:2:2";
    case 3: return "4:4:4";
    default: return "unknown";
  }
}

const char* ChromaJson(int chromaFormat) {
  switch (chromaFormat) {
    case 1: return "420";
    case 2: return "422";
    case 3: return "444";
    default: return "unknown";
  }
}

// The labels are padded to 15 characters so that the values line up; a new line should keep that
// width. A type other than 2 is shown as MPEG-1.
void PrintSummaryText(FILE* to, const SequenceSummary& s) {
  std::fprintf(to, "stream type:   %d (%s)\n", s.type, s.type == 2 ? "MPEG-2" : "MPEG-1");
  std::fprintf(to, "coded size:    %ux%u\n", s.width, s.height);
  std::fprintf(to, "chroma format: %d (%s)\n", s.chromaFormat, ChromaText(s.chromaFormat));
  std::fprintf(to, "frame rate:    %.3f (frame_rate_code %d)\n", s.frameRate, s.frameRateCode);
  // Only the text form replaces the number by a word. PrintJson writes 104857200 as it is, and a
  // script has to know the marker.
  if (IsVariableBitRate(s.bitRate)) {
    std::fprintf(to, "bit rate:      variable (bit_rate field 0x3FFFF)\n");
  } else {
    std::fprintf(to, "bit rate:      %u\n", s.bitRate);
  }
  // A negative value means that the stream gave no profile and level, while 0 is treated as a real
  // value. PrintJson makes no such test and writes null when the looked-up name is empty.
  if (s.profileAndLevel >= 0) {
    std::fprintf(to, "profile/level: %s@%s (%d)\n", ProfileName(s.profileAndLevel), LevelName(s.profileAndLevel),
                 s.profileAndLevel);
  } else {
    std::fprintf(to, "profile/level: none\n");
  }
  std::fprintf(to, "progressive:   %d\n", s.progressiveSequence);
}

void PrintHeaderText(FILE* to, const HeaderLine& h) {
  // The space is part of the suffix, so a header that was not refused leaves no blank at the end
  // of its line. GOP lines carry no suffix.
  const char* refused = h.refused ? " refused" : "";
  switch (h.kind) {
    case HeaderLine::kSequence:
      std::fprintf(to, "sequence %ux%u aspect=%d frame_rate_code=%d bit_rate=%u%s\n", h.width, h.height, h.aspectRatio,
                   h.frameRateCode, h.bitRate, refused);
      break;
    case HeaderLine::kGop:
      std::fprintf(to, "gop %02d:%02d:%02d:%02d closed=%d broken=%d\n", h.hours, h.minutes, h.seconds, h.pictures,
                   h.closedGop, h.brokenLink);
      break;
    case HeaderLine::kPicture:
      // The four f_codes are printed in the order [0][0], [0][1], [1][0], [1][1]: the values 1, 2,
      // 15, 15 give f=12ff.
      std::fprintf(to,
                   "picture %c tref=%u struct=%s tff=%d rff=%d pf=%d f=%c%c%c%c qst=%d ivlc=%d alt=%d dc=%d cmv=%d%s\n",
                   CodingTypeLetter(h.codingType), h.temporalReference, StructureName(h.pictureStructure),
                   h.topFieldFirst, h.repeatFirstField, h.progressiveFrame, HexDigit(h.fCode[0][0]),
                   HexDigit(h.fCode[0][1]), HexDigit(h.fCode[1][0]), HexDigit(h.fCode[1][1]), h.qScaleType,
                   h.intraVlcFormat, h.alternateScan, h.intraDcPrecision, h.concealmentMotionVectors, refused);
      break;
  }
}

// The first member is written without a comma, and every later piece brings its own in front. That
// is why the optional arrays can be added or left out without touching the lines around them.
void PrintJson(FILE* to, const char* path, const HeaderWalk& walk, bool withHeaders) {
  const SequenceSummary& s = walk.summary;
  std::fputs("{\n  \"file\": ", to);
  PrintJsonString(to, path);
  std::fprintf(to, ",\n  \"type\": %d,\n  \"width\": %u,\n  \"height\": %u,\n  \"chroma\": \"%s\"", s.type, s.width,
               s.height, ChromaJson(s.chromaFormat));
  // Six decimals where the summary text has three: 30000/1001 is written as 29.970030 here and as
  // 29.970 there.
  std::fprintf(to, ",\n  \"frame_rate\": %.6f,\n  \"frame_rate_code\": %d,\n  \"bit_rate\": %u", s.frameRate,
               s.frameRateCode, s.bitRate);
  std::fputs(",\n  \"profile\": ", to);
  PrintJsonName(to, ProfileName(s.profileAndLevel));
  std::fputs(",\n  \"level\": ", to);
  PrintJsonName(to, LevelName(s.profileAndLevel));
  std::fprintf(to, ",\n  \"profile_and_level_indication\": %d", s.profileAndLevel);
  std::fprintf(to, ",\n  \"progressive_sequence\": %d", s.progressiveSequence);
  // Without headers the three keys are absent, not empty arrays; with headers all three appear
  // even when a kind has no entry.
  if (withHeaders) {
    PrintHeaderArray(to, "sequence_headers", walk, HeaderLine::kSequence);
    PrintHeaderArray(to, "gops", walk, HeaderLine::kGop);
    PrintHeaderArray(to, "pictures", walk, HeaderLine::kPicture);
  }
  std::fputs("\n}\n", to);
}

}  // namespace orvdec
