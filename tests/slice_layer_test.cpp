// The slice and macroblock header layer on hand-written slices.
//
// Each case writes one slice bit by bit (codes typed in from the standard's
// tables, written as strings of 0 and 1), runs it through DecodeSlice with
// recording hooks in place of the block layer and the reconstruction, and
// checks the macroblock records the block layer would have seen, the
// positions the intra hook would have written at and the callback events.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/bit_reader.h"
#include "engine/slice_context.h"
#include "engine/slice_layer.h"
#include "engine/video_stream.h"
#include "support/bit_writer.h"

namespace {

using orv::SliceContext;

// --- Writing slices ----------------------------------------------------------

// Appends a code written as "0001 1" (spaces ignored).
void Code(orvtest::BitWriter& w, const std::string& bits) {
  for (char c : bits) {
    if (c == '0' || c == '1') w.PutBit(c == '1');
  }
}

// --- Recording hooks -----------------------------------------------------------

struct Position {
  int32_t lumaX, lumaY, chromaX, chromaY;
  bool operator==(const Position&) const = default;
};

struct Record {
  std::vector<MacroblockRecord> blocks;  // the record as the block layer saw it
  std::vector<Position> intra;           // where the intra hook was asked to write
  std::vector<int> reconstructed;        // mbIndex of every reconstructor call
  int interResidual = 0;
  std::vector<uint32_t> events;
  std::vector<const UserCallbackEvent*> eventRecords;
  std::function<void()> onIntra;  // extra action inside the intra hook
};
Record* g_record = nullptr;

int RecordBlocks(SliceContext* ctx) {
  g_record->blocks.push_back(ctx->macroblock);
  return 0;
}
void RecordIntra(SliceContext* ctx) {
  g_record->intra.push_back({ctx->lumaX, ctx->lumaY, ctx->chromaX, ctx->chromaY});
  if (g_record->onIntra) g_record->onIntra();
}
void RecordInter(SliceContext*) { ++g_record->interResidual; }
void RecordReconstruct(SliceContext*, int mbIndex) { g_record->reconstructed.push_back(mbIndex); }
int RecordEvent(UserCallbackEvent* event) {
  g_record->events.push_back(event->eventCode);
  g_record->eventRecords.push_back(event);
  return 0;
}

// --- A picture for one slice ---------------------------------------------------

struct Picture {
  int width = 720, height = 480;
  int streamType = 2;
  int codingType = 1;  // I
  int structure = 3;
  int chromaFormat = 1;
  int framePredFrameDct = 1;
  int concealment = 0;
  int scalableMode = 15;
  int fCode = 0;  // r_size of every direction and component
};

class SliceFixture {
 public:
  explicit SliceFixture(const Picture& p) : stream_(std::make_unique<VideoStream>()) {
    VideoStream* s = stream_.get();
    std::memset(static_cast<void*>(s), 0, sizeof *s);
    s->streamType = p.streamType;
    s->horizontalSize = uint32_t(p.width);
    s->verticalSize = uint32_t(p.height);
    s->mbGridWidth = (p.width + 15) / 16 * 2;
    s->mbGridHeight = (p.height + 31) / 32 * 4;
    s->pictureCodingType = p.codingType;
    s->pictureStructure = p.structure;
    s->chromaFormat = p.chromaFormat;
    s->blocksPerMacroblock = (1 << p.chromaFormat) + 4;
    s->cbpExtraBits = p.chromaFormat == 1 ? 0 : p.chromaFormat == 2 ? 2 : 6;
    s->framePredFrameDct = p.framePredFrameDct;
    s->concealmentMotionVectors = p.concealment;
    s->scalableMode = p.scalableMode;
    for (auto& direction : s->fCode) direction[0] = direction[1] = p.fCode;
    s->parseBlocks = RecordBlocks;
    s->reconstructIntra = RecordIntra;
    s->computeInterResidual = RecordInter;
    s->reconstructMacroblock = RecordReconstruct;
    s->userCallback = RecordEvent;

    ctx_.reset(new SliceContext);
    std::memset(static_cast<void*>(ctx_.get()), 0, sizeof(SliceContext));
    ctx_->stream = s;
    ctx_->macroblock.cbpExtraBits = s->cbpExtraBits;
    ctx_->fieldParity = uint8_t(p.structure - 1);
    g_record = &record_;
  }
  ~SliceFixture() { g_record = nullptr; }

  VideoStream* stream() { return stream_.get(); }
  SliceContext* context() { return ctx_.get(); }
  Record& record() { return record_; }

  // Decodes one slice: start code, then `body` (quantiser scale onwards for
  // MPEG-1 and ordinary MPEG-2), then zero bits up to the data end.
  void Decode(uint8_t row, const std::function<void(orvtest::BitWriter&)>& body) {
    orvtest::BitWriter w;
    w.PutStartCode(row);
    body(w);
    w.AlignZero();
    w.Put(0, 32);
    data_ = w.Bytes();
    orv::BitReader& r = ctx_->reader;
    std::memset(&r, 0, sizeof r);
    r.data = data_.data();
    r.dataBytes = data_.size();
    r.stream = stream_.get();
    r.eventRecord = &ctx_->callbackEvent;
    orv::SetByteOffset(&r, 0);
    orv::DecodeSlice(ctx_.get());
  }

 private:
  std::unique_ptr<VideoStream> stream_;
  std::unique_ptr<SliceContext> ctx_;
  std::vector<uint8_t> data_;
  Record record_;
};

// The ordinary slice header after the start code: quantiser_scale_code 8,
// extra_bit_slice 0.
void PlainHeader(orvtest::BitWriter& w) {
  w.Put(8, 5);
  w.PutBit(false);
}

// --- Cases -------------------------------------------------------------------

TEST(SliceLayer, FirstAddressFollowsTheSliceRow) {
  struct Case {
    uint8_t row;
    const char* increment;
    int32_t address;
  };
  const Case cases[] = {
      {0x01, "1", 0},                       // previousMacroblockAddress -1
      {0x02, "1", 45},                      // second row of a 720-wide picture
      {0x01, "0000 0001 000  0001 0", 39},  // escape (33) + 7 = 40 from -1
      {0x1E, "1", 29 * 45},                 // last row of 480 lines
  };
  for (const Case& c : cases) {
    SliceFixture f(Picture{});
    f.Decode(c.row, [&](orvtest::BitWriter& w) {
      PlainHeader(w);
      Code(w, c.increment);
      Code(w, "1");  // intra
    });
    ASSERT_EQ(f.record().blocks.size(), 1u) << int(c.row);
    const MacroblockRecord& mb = f.record().blocks[0];
    EXPECT_EQ(mb.macroblockAddress, c.address);
    EXPECT_EQ(mb.previousMacroblockAddress, (c.row - 1) * 45 - 1);
    EXPECT_EQ(mb.quantiserScaleCode, 8);
    EXPECT_EQ(mb.codedBlockMask, 0xFFF00000u);
  }
}

TEST(SliceLayer, Mpeg1StuffingIsSkippedBeforeTheIncrement) {
  Picture p;
  p.streamType = 1;
  p.width = 352;
  p.height = 240;
  SliceFixture f(p);
  f.Decode(0x01, [](orvtest::BitWriter& w) {
    PlainHeader(w);
    Code(w, "0000 0001 111  0000 0001 111  011");  // two stuffings, increment 2
    Code(w, "1");
    Code(w, "0000 0001 111  1  01");  // stuffing, increment 1, intra with quant
    w.Put(3, 5);
  });
  ASSERT_EQ(f.record().blocks.size(), 2u);
  EXPECT_EQ(f.record().blocks[0].macroblockAddress, 1);
  EXPECT_EQ(f.record().blocks[0].macroblockAddressIncrement, 2);
  EXPECT_EQ(f.record().blocks[1].macroblockAddress, 2);
  EXPECT_EQ(f.record().blocks[1].quantiserScaleCode, 3);
}

// The macroblock header fields of one P or B macroblock (the second in each
// slice proves that the first consumed exactly its own bits).
TEST(SliceLayer, MacroblockHeaderFields) {
  struct Case {
    const char* name;
    Picture picture;
    std::function<void(orvtest::BitWriter&)> first;
    std::function<void(const MacroblockRecord&, const SliceContext&)> check;
  };
  Picture p422;
  p422.codingType = 2;
  p422.chromaFormat = 2;
  Picture concealed;
  concealed.concealment = 1;
  concealed.framePredFrameDct = 0;
  Picture dualPrimeField;
  dualPrimeField.codingType = 2;
  dualPrimeField.structure = 2;
  Picture fieldFrame;
  fieldFrame.codingType = 3;
  fieldFrame.framePredFrameDct = 0;
  fieldFrame.fCode = 2;
  const Case cases[] = {
      {"4:2:2 cbp 63 and extra bits 11", p422,
       [](orvtest::BitWriter& w) {
         Code(w, "1  01");      // increment 1, pattern only (no MC)
         Code(w, "0011 00 11");  // cbp 63, extra bits 11
       },
       [](const MacroblockRecord& mb, const SliceContext&) {
         EXPECT_EQ(mb.codedBlockMask, 0xFF000000u);
         EXPECT_EQ(mb.macroblockPattern, 1);
         EXPECT_EQ(mb.macroblockMotionForward, 0);
       }},
      {"concealment vectors in a frame picture", concealed,
       [](orvtest::BitWriter& w) {
         Code(w, "1  1");  // increment 1, intra
         Code(w, "1");     // dct_type (frame_pred_frame_dct 0)
         Code(w, "010  011");  // motion codes +1, -1 (no field select: frame vector)
         Code(w, "1");         // marker
       },
       [](const MacroblockRecord& mb, const SliceContext&) {
         EXPECT_EQ(mb.dctType, 1);
         EXPECT_EQ(mb.motionCode[0][0][0], 1);
         EXPECT_EQ(mb.motionCode[0][0][1], -1);
         EXPECT_EQ(mb.mvFormat, 1);
         EXPECT_EQ(mb.motionVectorCount, 1);
       }},
      {"dual-prime in a field picture", dualPrimeField,
       [](orvtest::BitWriter& w) {
         Code(w, "1  001");  // increment 1, MC not coded
         Code(w, "11");      // field_motion_type dual-prime: no field select
         Code(w, "1  0");    // code 0, dmvector 0
         Code(w, "010  11");  // code +1, dmvector -1
       },
       [](const MacroblockRecord& mb, const SliceContext&) {
         EXPECT_EQ(mb.dmv, 1);
         EXPECT_EQ(mb.predictionType, 3);
         EXPECT_EQ(mb.motionCode[0][0][0], 0);
         EXPECT_EQ(mb.motionCode[0][0][1], 1);
         EXPECT_EQ(mb.dmvector[0], 0);
         EXPECT_EQ(mb.dmvector[1], -1);
         EXPECT_EQ(mb.motionVerticalFieldSelect[0][0], 0);
       }},
      {"two field vectors with residuals in a B frame picture", fieldFrame,
       [](orvtest::BitWriter& w) {
         Code(w, "1  0010");  // increment 1, forward not coded
         Code(w, "01");       // frame_motion_type field-based: two vectors
         Code(w, "1  1  010 10");  // first: select 1, code 0, code +1 with residual 10
         Code(w, "0  1  1");       // second: select 0, codes 0, 0
       },
       [](const MacroblockRecord& mb, const SliceContext&) {
         EXPECT_EQ(mb.motionVectorCount, 2);
         EXPECT_EQ(mb.mvFormat, 0);
         EXPECT_EQ(mb.motionVerticalFieldSelect[0][0], 1);
         EXPECT_EQ(mb.motionVerticalFieldSelect[1][0], 0);
         EXPECT_EQ(mb.motionCode[0][0][0], 0);
         EXPECT_EQ(mb.motionResidual[0][0][0], 0);
         EXPECT_EQ(mb.motionCode[0][0][1], 1);
         EXPECT_EQ(mb.motionResidual[0][0][1], 2);
         EXPECT_EQ(mb.dctType, 0);  // no pattern, not intra: not read
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SliceFixture f(c.picture);
    f.Decode(0x01, [&](orvtest::BitWriter& w) {
      PlainHeader(w);
      c.first(w);
      // A second macroblock that only decodes if the first took its bits
      // exactly: increment 1, intra (P/B: 0001 1, I: 1).
      Code(w, c.picture.codingType == 1 ? "1  1" : "1  0001 1");
      if (!c.picture.framePredFrameDct && c.picture.structure == 3) Code(w, "0");  // dct_type
      if (c.picture.concealment) Code(w, "1  1  1");  // codes 0, 0, marker
    });
    ASSERT_EQ(f.record().blocks.size(), 2u);
    c.check(f.record().blocks[0], *f.context());
    EXPECT_EQ(f.record().blocks[1].macroblockAddress, 1);
    EXPECT_EQ(f.record().blocks[1].macroblockIntra, 1);
  }
}

TEST(SliceLayer, SliceHeaderFields) {
  // Data partitioning reads priority_breakpoint; the intra-slice bits and
  // extra information are read and dropped.
  Picture partitioned;
  partitioned.scalableMode = 0;
  SliceFixture f(partitioned);
  f.Decode(0x01, [](orvtest::BitWriter& w) {
    w.Put(0x55, 7);  // priority_breakpoint
    w.Put(9, 5);
    Code(w, "1  1  0101010");         // intra_slice_flag, intra_slice 1, reserved bits
    Code(w, "1 11111111  1 00000000");  // two bytes of extra information
    Code(w, "0");
    Code(w, "1  1");
  });
  const SliceRecord& slice = f.context()->slice;
  EXPECT_EQ(slice.sliceStartCode, 0x101u);
  EXPECT_EQ(slice.priorityBreakpoint, 0x55);
  EXPECT_EQ(slice.intraSliceFlag, 1);
  EXPECT_EQ(slice.intraSlice, 1);
  EXPECT_EQ(slice.reservedBits, 0x2A);
  EXPECT_EQ(slice.extraBitSlice, 0);
  ASSERT_EQ(f.record().blocks.size(), 1u);
  EXPECT_EQ(f.record().blocks[0].quantiserScaleCode, 9);
}

TEST(SliceLayer, IntraPositionsInFrameAndFieldPictures) {
  struct Case {
    int structure;
    int chromaFormat;
    Position first, second;
  };
  // Address 47 of a 720-wide picture: column 2, row 1. The next macroblock
  // is one step to the right.
  const Case cases[] = {
      {3, 1, {4, 2, 4, 1}, {6, 2, 6, 1}},
      {2, 1, {4, 4, 4, 2}, {6, 4, 6, 2}},
      {3, 3, {4, 2, 8, 2}, {6, 2, 12, 2}},
      {1, 2, {4, 4, 4, 4}, {6, 4, 6, 4}},
  };
  for (const Case& c : cases) {
    Picture p;
    p.structure = c.structure;
    p.chromaFormat = c.chromaFormat;
    SliceFixture f(p);
    f.Decode(0x02, [](orvtest::BitWriter& w) {
      PlainHeader(w);
      Code(w, "010  1");  // increment 3 from 44: address 47
      Code(w, "1  1");
    });
    ASSERT_EQ(f.record().intra.size(), 2u);
    EXPECT_EQ(f.record().intra[0], c.first) << c.structure << " " << c.chromaFormat;
    EXPECT_EQ(f.record().intra[1], c.second) << c.structure << " " << c.chromaFormat;
  }
}

TEST(SliceLayer, RowEndWrapsTheIntraPosition) {
  SliceFixture f(Picture{});
  f.Decode(0x01, [](orvtest::BitWriter& w) {
    PlainHeader(w);
    Code(w, "0000 0001 000  0000 1010  1");  // escape + 11: address 43
    for (int i = 0; i < 2; ++i) Code(w, "1  1");
  });
  ASSERT_EQ(f.record().intra.size(), 3u);
  EXPECT_EQ(f.record().intra[0], (Position{86, 0, 86, 0}));
  EXPECT_EQ(f.record().intra[1], (Position{88, 0, 88, 0}));
  EXPECT_EQ(f.record().intra[2], (Position{0, 2, 0, 1}));
}

// Macroblocks outside the picture end the slice before any hook sees them.
TEST(SliceLayer, AddressPastThePictureEndsTheSlice) {
  struct Case {
    const char* name;
    int structure;
    uint8_t row;
    int increments;   // macroblocks written with increment 1
    const char* last;  // a final increment
    size_t decoded;
  };
  // A 32 x 32 picture: 2 x 2 macroblocks in a frame picture, 2 x 1 per field.
  const Case cases[] = {
      {"runs off the last row", 3, 0x02, 3, "", 2},
      {"jumps off with an escape", 3, 0x01, 1, "0000 0001 000  1", 1},
      {"slice row below the picture", 3, 0x03, 1, "", 0},
      {"field picture has half the rows", 1, 0x02, 1, "", 0},
      {"field picture keeps its own row", 2, 0x01, 3, "", 2},
      {"escapes without end", 3, 0x01, 0,
       "0000 0001 000  0000 0001 000  0000 0001 000  0000 0001 000  1", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Picture p;
    p.width = p.height = 32;
    p.structure = c.structure;
    SliceFixture f(p);
    f.Decode(c.row, [&](orvtest::BitWriter& w) {
      PlainHeader(w);
      for (int i = 0; i < c.increments; ++i) Code(w, "1  1");
      if (*c.last != 0) {
        Code(w, c.last);
        Code(w, "1");
      }
    });
    EXPECT_EQ(f.record().blocks.size(), c.decoded);
    ASSERT_EQ(f.record().intra.size(), c.decoded);
    for (const Position& pos : f.record().intra) {
      EXPECT_LT(pos.lumaX, f.stream()->mbGridWidth);
      EXPECT_LT(pos.lumaY + (c.structure == 3 ? 2 : 4), f.stream()->mbGridHeight + 1);
    }
  }
}

// Event order of an I slice, and what an invalid code does: one bad-code
// event, nothing more of the slice.
TEST(SliceLayer, EventsAndInvalidCodes) {
  struct Case {
    const char* name;
    Picture picture;
    const char* macroblocks;
    std::vector<uint32_t> events;
  };
  Picture pPicture;
  pPicture.codingType = 2;
  const uint32_t bad = EventBadCode;
  const Case cases[] = {
      {"two intra macroblocks", Picture{}, "1 1  1 1",
       {EventSlice, EventMacroblockHeader, EventMacroblockDone, EventMacroblockHeader, EventMacroblockDone}},
      {"invalid macroblock_type", Picture{}, "1 1  1 00 1111",
       {EventSlice, EventMacroblockHeader, EventMacroblockDone, bad}},
      {"invalid address increment", Picture{}, "0000 0000 0001 1 1", {EventSlice, bad}},
      {"invalid motion code", pPicture, "1 001  0000 0000 1111  1 0001 1", {EventSlice, bad}},
      {"invalid coded block pattern", pPicture, "1 01  0000 0000 0  1 0001 1", {EventSlice, bad}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SliceFixture f(c.picture);
    f.Decode(0x01, [&](orvtest::BitWriter& w) {
      PlainHeader(w);
      Code(w, c.macroblocks);
    });
    EXPECT_EQ(f.record().events, c.events);
    for (const UserCallbackEvent* e : f.record().eventRecords) EXPECT_EQ(e, &f.context()->callbackEvent);
  }
}

TEST(SliceLayer, PAndBMacroblocksGoToTheReconstructor) {
  Picture p;
  p.codingType = 2;
  SliceFixture f(p);
  f.Decode(0x01, [](orvtest::BitWriter& w) {
    PlainHeader(w);
    Code(w, "1  01  111");    // pattern (cbp 60)
    Code(w, "011  0001 1");   // increment 2, intra
    Code(w, "1  001  1  1");  // forward vector 0, 0
  });
  EXPECT_EQ(f.record().reconstructed, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(f.record().interResidual, 2);  // not for the intra macroblock
  EXPECT_TRUE(f.record().intra.empty());
  // The reconstructors raise the macroblock events themselves.
  EXPECT_EQ(f.record().events, (std::vector<uint32_t>{EventSlice, EventMacroblockHeader, EventMacroblockHeader,
                                                      EventMacroblockHeader}));
  ASSERT_EQ(f.record().blocks.size(), 3u);
  EXPECT_EQ(f.record().blocks[0].codedBlockMask, 0xF0000000u);
  EXPECT_EQ(f.record().blocks[1].macroblockAddress, 2);
}

TEST(SliceLayer, FailureInReconstructionEndsOnlyThatSlice) {
  SliceFixture f(Picture{});
  f.record().onIntra = [] { throw std::runtime_error("fault in a hook"); };
  f.Decode(0x01, [](orvtest::BitWriter& w) {
    PlainHeader(w);
    Code(w, "1 1  1 1");
  });
  EXPECT_EQ(f.record().intra.size(), 1u);
  EXPECT_EQ(f.record().events, (std::vector<uint32_t>{EventSlice, EventMacroblockHeader}));
  f.record().onIntra = nullptr;
  f.Decode(0x02, [](orvtest::BitWriter& w) {
    PlainHeader(w);
    Code(w, "1 1  1 1");
  });
  EXPECT_EQ(f.record().intra.size(), 3u);
}

TEST(SliceLayer, NoCallbackNoRecordWritten) {
  SliceFixture f(Picture{});
  f.stream()->userCallback = nullptr;
  f.Decode(0x01, [](orvtest::BitWriter& w) {
    PlainHeader(w);
    Code(w, "1 1  1 00");  // second macroblock_type invalid
  });
  EXPECT_EQ(f.record().blocks.size(), 1u);
  const UserCallbackEvent& e = f.context()->callbackEvent;
  EXPECT_EQ(e.eventCode, 0u);
  EXPECT_EQ(e.slice, nullptr);
  EXPECT_EQ(e.macroblock, nullptr);
}

TEST(SliceLayer, NotASliceStartCodeDecodesNothing) {
  SliceFixture f(Picture{});
  f.Decode(0xB3, [](orvtest::BitWriter& w) {
    PlainHeader(w);
    Code(w, "1 1");
  });
  EXPECT_TRUE(f.record().blocks.empty());
  EXPECT_TRUE(f.record().events.empty());
}

}  // namespace
