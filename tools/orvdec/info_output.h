// How `orvdec info` prints what the header walk found: text lines for
// people, one JSON object for scripts.
#pragma once

#include <cstdio>

#include "orvdec/header_walk.h"

namespace orvdec {

// "4:2:0" / "420" style names of a chroma format; "unknown" otherwise.
const char* ChromaText(int chromaFormat);
const char* ChromaJson(int chromaFormat);

// The sequence header's bit_rate field all ones (0x3FFFF x 400 bit/s, no
// extension bits): the marker of a variable bit rate.
bool IsVariableBitRate(uint32_t bitRate);

// The summary lines (stream type .. progressive sequence).
void PrintSummaryText(FILE* to, const SequenceSummary& summary);

// One line per header, e.g.
//   sequence 720x480 aspect=2 frame_rate_code=4 bit_rate=7500000
//   gop 00:00:00:00 closed=1 broken=0
//   picture I tref=0 struct=frame tff=0 rff=0 pf=1 f=ffff qst=0 ivlc=0 alt=0 dc=8 cmv=0
void PrintHeaderText(FILE* to, const HeaderLine& line);

// The whole result as one JSON object: file, type, width, height, chroma,
// frame_rate, bit_rate, profile, level, progressive_sequence and, with
// headers, the arrays sequence_headers, gops and pictures.
void PrintJson(FILE* to, const char* path, const HeaderWalk& walk, bool withHeaders);

}  // namespace orvdec
