#include "file_source/stream_survey.h"

namespace orv_tools {

namespace {

// Reads bits most significant first from the bytes after a start code;
// beyond the end of the stream it yields zeros.
class HeaderBits {
 public:
  HeaderBits(const uint8_t* data, size_t size, size_t at) : data_(data), size_(size), bit_(uint64_t{at} * 8) {}
  uint32_t Get(int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i, ++bit_) {
      const uint64_t byte = bit_ / 8;
      const uint32_t b = byte < size_ ? (data_[byte] >> (7 - bit_ % 8)) & 1u : 0u;
      v = (v << 1) | b;
    }
    return v;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  uint64_t bit_;
};

double FrameRateOfCode(uint32_t code) {
  switch (code) {
    case 1: return 24000.0 / 1001.0;
    case 2: return 24.0;
    case 3: return 25.0;
    case 4: return 30000.0 / 1001.0;
    case 5: return 30.0;
    case 6: return 50.0;
    case 7: return 60000.0 / 1001.0;
    case 8: return 60.0;
    default: return 0.0;
  }
}

// picture_structure of the picture whose start code is entry `pic`: taken
// from its picture coding extension, 3 (frame) when it has none (MPEG-1).
uint32_t PictureStructure(const uint8_t* data, size_t size, const StartCodeMap& map, size_t pic) {
  for (size_t i = pic + 1; i < map.size(); ++i) {
    const uint8_t code = map.codes[i];
    if (code == CodeExtension) {
      HeaderBits bits(data, size, size_t{map.offsets[i]} + 4);
      if (bits.Get(4) != 8) continue;
      bits.Get(16);  // f_codes
      bits.Get(2);   // intra_dc_precision
      const uint32_t structure = bits.Get(2);
      return structure == 0 ? 3 : structure;
    }
    if (code != CodeUserData) break;  // slices or the next headers: no extension
  }
  return 3;
}

}  // namespace

StreamSurvey SurveyStream(const uint8_t* data, size_t size, const StartCodeMap& map) {
  StreamSurvey survey;
  bool haveSequence = false;
  uint32_t frameRateCode = 0, bitRateValue = 0;
  bool awaitingSecondField = false;
  uint32_t frames = 0;

  for (size_t i = 0; i < map.size(); ++i) {
    const uint8_t code = map.codes[i];
    const size_t body = size_t{map.offsets[i]} + 4;
    if (code == CodeSequenceHeader && !haveSequence) {
      HeaderBits bits(data, size, body);
      bits.Get(12);  // horizontal_size_value
      bits.Get(12);  // vertical_size_value
      bits.Get(4);   // aspect_ratio_information
      frameRateCode = bits.Get(4);
      bitRateValue = bits.Get(18);
      haveSequence = true;
      survey.frameRate = FrameRateOfCode(frameRateCode);
      // 0x3FFFF marks a variable bit rate in MPEG-1.
      survey.headerBitRate = bitRateValue == 0x3FFFF ? 0 : bitRateValue * 400u;
      // An MPEG-2 sequence extension right after it refines both.
      if (i + 1 < map.size() && map.codes[i + 1] == CodeExtension) {
        HeaderBits ext(data, size, size_t{map.offsets[i + 1]} + 4);
        if (ext.Get(4) == 1) {
          ext.Get(8);  // profile_and_level_indication
          ext.Get(1);  // progressive_sequence
          ext.Get(2);  // chroma_format
          ext.Get(4);  // horizontal and vertical size extensions
          const uint64_t bitRateExtension = ext.Get(12);
          ext.Get(1);  // marker
          ext.Get(8);  // vbv_buffer_size_extension
          ext.Get(1);  // low_delay
          const uint32_t n = ext.Get(2), d = ext.Get(5);
          survey.frameRate = survey.frameRate * (n + 1) / (d + 1);
          const uint64_t rate = ((bitRateExtension << 18) | bitRateValue) * 400u;
          survey.headerBitRate = rate > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(rate);
        }
      }
    } else if (code == CodePicture) {
      HeaderBits bits(data, size, body);
      bits.Get(10);  // temporal_reference
      const uint32_t codingType = bits.Get(3);
      const uint32_t structure = PictureStructure(data, size, map, i);
      bool startsFrame = true;
      if (structure == 3) {
        awaitingSecondField = false;
      } else if (awaitingSecondField) {
        startsFrame = false;
        awaitingSecondField = false;
      } else {
        awaitingSecondField = true;
      }
      if (startsFrame && codingType == 1) {
        // Walk back over the headers right before the picture; the earliest
        // sequence or GOP header among them is where decoding starts.
        uint32_t entry = map.offsets[i];
        for (size_t j = i; j-- > 0;) {
          const uint8_t c = map.codes[j];
          if (c == CodeSequenceHeader || c == CodeGroupOfPictures) entry = map.offsets[j];
          else if (c != CodeExtension && c != CodeUserData) break;
        }
        survey.entryPoints.push_back({entry, frames});
      }
      if (startsFrame) ++frames;
    }
  }
  survey.frameCount = frames;
  return survey;
}

}  // namespace orv_tools
