// The header walk of `orvdec info`.
#include "orvdec/header_walk.h"

#include "engine/bit_reader.h"
#include "engine/chunk_buffer.h"
#include "engine/headers/headers.h"
#include "engine/start_code.h"
#include "engine/video_stream.h"
#include "platform/recovery.h"

namespace orvdec {
namespace {

// frame_rate_code 1..8 in frames per second.
double FrameRateOfCode(int code) {
  // Entry 0 only fills the slot, so that the code can be the index; codes outside 1 to 8 give 0.0.
  static constexpr double kRates[9] = {0.0, 24000.0 / 1001, 24.0, 25.0, 30000.0 / 1001, 30.0, 50.0,
                                       60000.0 / 1001, 60.0};
  return code >= 1 && code <= 8 ? kRates[code] : 0.0;
}

// Reads the stream's current fields rather than the stored header record, so it must run after the
// sequence extension has been parsed for the summary to include it.
SequenceSummary Summarise(const VideoStream* s) {
  SequenceSummary summary;
  summary.found = true;
  summary.type = s->streamType;
  summary.width = s->horizontalSize;
  summary.height = s->verticalSize;
  summary.chromaFormat = s->chromaFormat;
  summary.frameRateCode = s->frameRateCode;
  // The rate is a double, so the fraction is not cut to an integer: code 5 with n = 1 and d = 2
  // gives 30 * 2 / 3 = 20.
  summary.frameRate = FrameRateOfCode(s->frameRateCode) * (s->frameRateExtensionN + 1) / (s->frameRateExtensionD + 1);
  summary.bitRate = s->bitRate;
  if (s->streamType == 2) {
    const SequenceExtensionRecord& e = s->sequenceExtension;
    // The escape bit goes to bit 7, the profile to bits 4 to 6 and the level to bits 0 to 3:
    // profile 4 with level 8 gives 0x48. Other stream types keep -1.
    summary.profileAndLevel = (e.profileAndLevelEscape & 1) << 7 | (e.profile & 7) << 4 | (e.level & 15);
  }
  summary.progressiveSequence = s->progressiveSequence;
  return summary;
}

// Takes the values of the header record alone, so a size or bit rate here can differ from the
// summary, which includes the extension.
HeaderLine SequenceLine(const VideoStream* s) {
  HeaderLine line;
  line.kind = HeaderLine::kSequence;
  line.refused = s->sequenceCorrupt != 0;
  line.width = s->sequenceHeader.horizontalSize;
  line.height = s->sequenceHeader.verticalSize;
  line.aspectRatio = s->sequenceHeader.aspectRatioInformation;
  line.frameRateCode = s->sequenceHeader.frameRateCode;
  line.bitRate = s->sequenceHeader.bitRate;
  return line;
}

HeaderLine GopLine(const VideoStream* s) {
  const GroupOfPicturesRecord& g = s->groupOfPictures;
  HeaderLine line;
  line.kind = HeaderLine::kGop;
  line.hours = g.timeCodeHours;
  line.minutes = g.timeCodeMinutes;
  line.seconds = g.timeCodeSeconds;
  line.pictures = g.timeCodePictures;
  line.closedGop = g.closedGop;
  line.brokenLink = g.brokenLink;
  return line;
}

// Taken once the picture's extensions are read (at its first slice or the
// next unit that is no extension or user data).
HeaderLine PictureLine(const VideoStream* s) {
  HeaderLine line;
  line.kind = HeaderLine::kPicture;
  line.refused = s->pictureCorrupt != 0;
  line.codingType = s->codingTypeNow;
  line.temporalReference = s->temporalReferenceNow;
  line.pictureStructure = s->pictureStructure;
  line.topFieldFirst = s->topFieldFirst;
  line.repeatFirstField = s->repeatFirstField;
  line.progressiveFrame = s->progressiveFrame;
  // The stream keeps the MPEG-2 codes reduced by one, so a stored 14 prints as 15, unused. MPEG-1
  // has one code per direction for both components: a P picture with forward code 3 gives {3, 3}
  // and leaves backward at {15, 15}.
  if (s->streamType == 2) {
    for (int d = 0; d < 2; ++d)
      for (int t = 0; t < 2; ++t) line.fCode[d][t] = s->fCode[d][t] + 1;
  } else {
    const PictureHeaderRecord& p = s->pictureHeader;
    if (line.codingType == 2 || line.codingType == 3) line.fCode[0][0] = line.fCode[0][1] = p.forwardFCode;
    if (line.codingType == 3) line.fCode[1][0] = line.fCode[1][1] = p.backwardFCode;
  }
  line.qScaleType = s->qScaleType;
  line.intraVlcFormat = s->intraVlcFormat;
  line.alternateScan = s->alternateScan;
  line.intraDcPrecision = 8 + s->intraDcPrecision;
  line.concealmentMotionVectors = s->concealmentMotionVectors;
  return line;
}

}  // namespace

void WalkStreamHeaders(VideoStream* stream, bool allHeaders, HeaderWalk* walk) {
  orv::BitReader* reader = stream->reader;
  bool pictureOpen = false;  // a picture header whose line is not taken yet
  // Clearing the flag makes a second call do nothing, so the call after the loop cannot add a
  // picture twice.
  const auto closePicture = [&] {
    if (pictureOpen) walk->headers.push_back(PictureLine(stream));
    pictureOpen = false;
  };
  // The summary describes the first sequence header with its extension,
  // which both come before the first GOP or picture.
  const auto takeSummary = [&] {
    if (!walk->summary.found && stream->sequenceHeaderCount > 0) walk->summary = Summarise(stream);
  };

  try {
    for (;;) {
      const int code = orv::NextStartCode(reader);
      if (code == ErrEndOfData) break;
      // Extensions and user data still belong to the open picture. Any other code, a slice
      // included, ends its headers, and its line must be taken before a following header
      // overwrites the stream's fields. Codes without a branch below are simply passed over by the
      // next search.
      if (code != orv::kExtensionStartCode && code != orv::kUserDataStartCode) closePicture();
      if (code == orv::kSequenceHeaderCode) {
        orv::ParseSequenceHeader(stream);
        // Taken at once, before a following extension is parsed.
        if (allHeaders) walk->headers.push_back(SequenceLine(stream));
      } else if (code == orv::kExtensionStartCode) {
        orv::ParseExtension(stream);
      } else if (code == orv::kGroupStartCode || code == orv::kPictureStartCode) {
        takeSummary();
        // In summary mode no picture is ever open, so this return skips nothing that the end of
        // the function would do. A GOP or picture ahead of the first sequence header does not stop
        // the walk.
        if (!allHeaders && walk->summary.found) return;
        if (code == orv::kGroupStartCode) {
          orv::ParseGopHeader(stream);
          if (allHeaders) walk->headers.push_back(GopLine(stream));
        } else {
          // The picture header opens the chunk that follows its start code.
          if (orv::RefillBitReader(reader) == ErrEndOfData) break;
          orv::ParsePictureHeader(stream);
          pictureOpen = allHeaders;
        }
      }
    }
  } catch (const orv::StreamJump&) {
    // A read that failed or delivered nothing: the data ends here.
  }
  // The last picture may have no unit after it to close it, and a stream may end before any GOP or
  // picture. Both calls also run after a caught StreamJump, so what was read is still reported.
  closePicture();
  takeSummary();
}

const char* ProfileName(int profileAndLevel) {
  if (profileAndLevel < 0) return "";
  // With the escape bit set, the low four bits alone select both names, and bits 4 to 6 are
  // ignored: 0x85 is 4:2:2 here and Main in LevelName.
  if (profileAndLevel & 0x80) {
    switch (profileAndLevel & 15) {
      case 2: case 5: return "4:2:2";
      case 10: case 11: case 13: case 14: return "Multi-view";
      default: return "";
    }
  }
  // Without the escape bit, profile and level are separate fields: 0x44 gives Main here and High
  // in LevelName.
  switch ((profileAndLevel >> 4) & 7) {
    case 1: return "High";
    case 2: return "Spatially Scalable";
    case 3: return "SNR Scalable";
    case 4: return "Main";
    case 5: return "Simple";
    default: return "";
  }
}

const char* LevelName(int profileAndLevel) {
  if (profileAndLevel < 0) return "";
  if (profileAndLevel & 0x80) {
    switch (profileAndLevel & 15) {
      case 2: case 10: return "High";
      case 11: return "High 1440";
      case 5: case 13: return "Main";
      case 14: return "Low";
      default: return "";
    }
  }
  // Smaller numbers mean higher levels, so the values cannot be compared as if they grew with the
  // level.
  switch (profileAndLevel & 15) {
    case 4: return "High";
    case 6: return "High 1440";
    case 8: return "Main";
    case 10: return "Low";
    default: return "";
  }
}

}  // namespace orvdec
