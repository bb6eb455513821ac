// Stream parameters and the hook choice: every setter with its values and
// rules, what the getters report afterwards, and which functions the
// configuration installs.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "block/parse_coefficients.h"
#include "engine/configure_stream.h"
#include "engine/slice_context.h"
#include "engine/stream_parameters.h"
#include "engine/video_stream.h"
#include "interface/entry_points.h"
#include "orvvid.h"
#include "platform/allocation.h"
#include "recon/full/block_hooks.h"
#include "support/scripted_source.h"

namespace {

// Exercises a video stream through its C interface and checks the results both through the getters
// and by reading the stream's fields directly. The setter table pairs an optional preparation, one
// call and its expected code with a reader that turns the resulting state into a single number,
// and runs each row on a stream of its own. The other tests share one fixture stream and look at
// rules between settings, installed hooks, copied data, slice contexts, the slot pool and the
// index table. Several of them write fields directly to reach a state before the call under test,
// so they depend on the field layout as well as on the interface.
int HostMemoryManager(int, void*) { return 0; }
int HostCallback(UserCallbackEvent*) { return 0; }

// The first character lands in the lowest byte, so "YUY2" gives 0x32595559. The array reference of
// length 5 admits only a four-character text with its terminator.
uint32_t FourCC(const char (&text)[5]) {
  // Each character goes through uint8_t before it is widened; a char with its high bit set would
  // otherwise sign-extend and spill ones into the other bytes.
  return uint32_t(uint8_t(text[0])) | uint32_t(uint8_t(text[1])) << 8 | uint32_t(uint8_t(text[2])) << 16 |
         uint32_t(uint8_t(text[3])) << 24;
}

// A new stream over a scripted source that is never read.
class ParametersTest : public testing::Test {
 protected:
  // A fatal failure here makes gtest skip the test body but still run TearDown, which is why
  // TearDown checks for null before destroying the stream.
  void SetUp() override { ASSERT_EQ(orvCreateVideoStream(&stream_, source_.table()), 0); }
  void TearDown() override {
    if (stream_ != nullptr) {
      EXPECT_EQ(orvDestroyVideoStream(stream_), 0);
    }
  }

  // The stream works on this object's table. TearDown destroys the stream before the fixture's
  // members go away, so the source outlives it.
  orvtest::ScriptedSource source_;
  VideoStream* stream_ = nullptr;
};

// --- Every setter, value by value ------------------------------------------

struct SetterCase {
  std::string name;
  // Runs before the call under test and reports its own trouble with assertions; its result is not
  // part of the row.
  std::function<void(VideoStream*)> setup;  // engine state before the call, or empty
  std::function<int(VideoStream*)> set;
  int code;
  std::function<int64_t(VideoStream*)> get;  // the getter's view afterwards
  // For a refused call this is usually the value from before the call, which is how a row proves
  // that a refusal changes nothing.
  int64_t value;
};

// The readers start from 99, which no row expects, so a getter that answers 0 without writing its
// output still fails the comparison.
int64_t Flags(VideoStream* s) {
  uint32_t v = 99;
  EXPECT_EQ(orvGetVideoSP_Flags(s, &v), 0);
  return v;
}
int64_t Threads(VideoStream* s) {
  int v = 99;
  EXPECT_EQ(orvGetVideoSP_Threads(s, &v), 0);
  return v;
}
int64_t Reduce(VideoStream* s) {
  int v = 99;
  EXPECT_EQ(orvGetVideoSP_ReduceCoefficient(s, &v), 0);
  return v;
}
int64_t Types(VideoStream* s) {
  int v = 99;
  EXPECT_EQ(orvGetVideoSP_FrameTypesToProcess(s, &v), 0);
  return v;
}
int64_t Prescan(VideoStream* s) {
  int v = 99;
  EXPECT_EQ(orvGetVideoSP_Prescan(s, &v), 0);
  return v;
}
int64_t Precision(VideoStream* s) {
  int v = 99;
  EXPECT_EQ(orvGetVideoSP_Precision(s, &v), 0);
  return v;
}
int64_t Mode(VideoStream* s) {
  int v = 99;
  EXPECT_EQ(orvGetVideoWorkMode(s, &v), 0);
  return v;
}
// The list as "count:a,b,c", folded into a number for the table: count and
// the entries in base 100.
int64_t List(VideoStream* s) {
  // A non-null start value makes the null check below meaningful: for an empty list the getter has
  // to write null itself. The address is never read, because the loop does not run when the count
  // is 0.
  const int* list = reinterpret_cast<const int*>(uintptr_t(1));
  int count = 99;
  EXPECT_EQ(orvGetVideoSP_FrameList(s, &list, &count), 0);
  int64_t folded = count;
  // For {3, 5, 7} the value goes 3, 303, 30305, 3030507. Entries must stay below 100, or two
  // different lists could fold to the same number.
  for (int i = 0; i < count; ++i) folded = folded * 100 + list[i];
  if (count == 0) {
    EXPECT_EQ(list, nullptr);
  }
  return folded;
}
// The slot count, negated while no callback is installed.
int64_t Memory(VideoStream* s) {
  // Both outputs start with values that would show up in the result: if the getter wrote neither,
  // the answer would be 99.
  MemoryManagerCallback callback = HostMemoryManager;
  int count = 99;
  EXPECT_EQ(orvGetMemoryManager(s, &callback, &count), 0);
  // The sign exposes a half-done removal. A cleared callback with 8 slots left over gives -8,
  // while a full removal gives 0.
  return callback == nullptr ? -count : count;
}
// FourCC in the low 32 bits, mode above.
int64_t Conversion(VideoStream* s) {
  uint32_t fourCC = 0;
  EXPECT_EQ(orvGetVideoConversionType(s, &fourCC), 0);
  // The getter delivers only the FourCC, so the mode is read from the field. The shift binds
  // tighter than the OR: UYVY with mode 1 gives 1 << 32 with the code below it.
  return int64_t(s->conversionMode) << 32 | fourCC;
}
// Reads the fields directly. 0 stands for no callback, so rows that install one need a nonzero
// argument to be told apart from that.
int64_t Callback(VideoStream* s) { return s->userCallback == nullptr ? 0 : int64_t(s->userArgument); }

// The vector dies when this function returns, so a later List call can only see the right entries
// if the stream made its own copy.
int SetList(VideoStream* s, std::vector<int> list) {
  return orvSetVideoSP_FrameList(s, list.data(), int(list.size()));
}

// A reduced scale is accepted once its block layer is part of the library.
SetterCase ReduceCase(int coefficient) {
  // The expectation is worked out from what the library reports as built, so the same row holds
  // either way: code 0 and the new scale, or a refusal with the default 1 left in place.
  const bool built = orv::IsReduceCoefficientBuilt(coefficient);
  return {"reduce " + std::to_string(coefficient), {},
          [=](VideoStream* s) { return orvSetVideoSP_ReduceCoefficient(s, coefficient); },
          built ? 0 : ErrInvalidArgument, Reduce, built ? coefficient : 1};
}

std::vector<SetterCase> SetterCases() {
  // Binds a setter and its arguments by value, leaving only the stream open. The copies matter
  // because the rows are called after this function has returned.
  const auto set = [](auto fn, auto... args) { return [=](VideoStream* s) { return fn(s, args...); }; };
  // ASSERT_EQ needs a function returning void, which this lambda is. A failure leaves only the
  // lambda, and the row then carries on with its call.
  const auto atPrecision1 = [](VideoStream* s) { ASSERT_EQ(orvSetVideoSP_Precision(s, 1), 0); };
  // Writes the field instead of calling the setter, so the row also works in a library where that
  // scale is not built.
  const auto atReduce4 = [](VideoStream* s) { s->reduceCoefficient = 4; };
  const auto atReduce8 = [](VideoStream* s) { s->reduceCoefficient = 8; };
  // Uses 8 slots, a count no other row sets, so a refused change to 3 can be seen to have left the
  // earlier manager alone.
  const auto withManager = [](VideoStream* s) { ASSERT_EQ(orvSetMemoryManager(s, HostMemoryManager, 8), 0); };
  // Some expectations need tracing. Only the low two bits of the flags count, so 0xFC gives 0 and
  // -1 gives 3. The list {5, 3, 0} meets the descending 3 before the 0, so the order error wins,
  // while {0, 2} already fails on its first entry. A refused {4, 2} leaves {2, 4}, which folds to
  // 2, 202, 20204. The callback row at reduce 8 is the exception among the failing codes: it
  // returns an error and still stores the callback.
  return {
      // flags: bit 0 key frames only, bit 1 reset on seek; the default is 2
      {"flags 0", {}, set(orvSetVideoSP_Flags, 0), 0, Flags, 0},
      {"flags 1", {}, set(orvSetVideoSP_Flags, 1), 0, Flags, 1},
      {"flags 3", {}, set(orvSetVideoSP_Flags, 3), 0, Flags, 3},
      {"flags other bits ignored", {}, set(orvSetVideoSP_Flags, 0xFC), 0, Flags, 0},
      {"flags -1", {}, set(orvSetVideoSP_Flags, -1), 0, Flags, 3},
      // threads 1..64
      {"threads 1", {}, set(orvSetVideoSP_Threads, 1), 0, Threads, 1},
      {"threads 4", {}, set(orvSetVideoSP_Threads, 4), 0, Threads, 4},
      {"threads 64", {}, set(orvSetVideoSP_Threads, 64), 0, Threads, 64},
      {"threads 0", {}, set(orvSetVideoSP_Threads, 0), ErrInvalidArgument, Threads, 1},
      {"threads 65", {}, set(orvSetVideoSP_Threads, 65), ErrInvalidArgument, Threads, 1},
      {"threads -3", {}, set(orvSetVideoSP_Threads, -3), ErrInvalidArgument, Threads, 1},
      // frame list: strictly ascending, entries >= 1; the first fault decides
      {"list 3 5 7", {}, [](VideoStream* s) { return SetList(s, {3, 5, 7}); }, 0, List, 3030507},
      {"list 1", {}, [](VideoStream* s) { return SetList(s, {1}); }, 0, List, 101},
      {"list 3 5 5", {}, [](VideoStream* s) { return SetList(s, {3, 5, 5}); }, ErrFrameListOrder, List, 0},
      {"list 0 2", {}, [](VideoStream* s) { return SetList(s, {0, 2}); }, ErrInvalidArgument, List, 0},
      {"list 5 3 0", {}, [](VideoStream* s) { return SetList(s, {5, 3, 0}); }, ErrFrameListOrder, List, 0},
      {"list -1", {}, [](VideoStream* s) { return SetList(s, {-1}); }, ErrInvalidArgument, List, 0},
      {"list NULL", {}, [](VideoStream* s) { return orvSetVideoSP_FrameList(s, nullptr, 2); }, ErrInvalidArgument,
       List, 0},
      {"list count 0", {}, [](VideoStream* s) { int one = 1; return orvSetVideoSP_FrameList(s, &one, 0); },
       ErrInvalidArgument, List, 0},
      {"list replaced", [](VideoStream* s) { ASSERT_EQ(SetList(s, {2, 4}), 0); },
       [](VideoStream* s) { return SetList(s, {9}); }, 0, List, 109},
      {"list kept on refusal", [](VideoStream* s) { ASSERT_EQ(SetList(s, {2, 4}), 0); },
       [](VideoStream* s) { return SetList(s, {4, 2}); }, ErrFrameListOrder, List, 20204},
      // reduce coefficient: 1; 2, 4, 8 only at precision 2
      {"reduce 1", {}, set(orvSetVideoSP_ReduceCoefficient, 1), 0, Reduce, 1},
      ReduceCase(2),
      ReduceCase(4),
      ReduceCase(8),
      {"reduce 3", {}, set(orvSetVideoSP_ReduceCoefficient, 3), ErrInvalidArgument, Reduce, 1},
      {"reduce 0", {}, set(orvSetVideoSP_ReduceCoefficient, 0), ErrInvalidArgument, Reduce, 1},
      {"reduce 16", {}, set(orvSetVideoSP_ReduceCoefficient, 16), ErrInvalidArgument, Reduce, 1},
      {"reduce 2 at precision 1", atPrecision1, set(orvSetVideoSP_ReduceCoefficient, 2), ErrInvalidArgument, Reduce,
       1},
      {"reduce 1 at precision 1", atPrecision1, set(orvSetVideoSP_ReduceCoefficient, 1), 0, Reduce, 1},
      // frame types 1..3
      {"types 1", {}, set(orvSetVideoSP_FrameTypesToProcess, 1), 0, Types, 1},
      {"types 2", {}, set(orvSetVideoSP_FrameTypesToProcess, 2), 0, Types, 2},
      {"types 3", {}, set(orvSetVideoSP_FrameTypesToProcess, 3), 0, Types, 3},
      {"types 0", {}, set(orvSetVideoSP_FrameTypesToProcess, 0), ErrInvalidArgument, Types, 3},
      {"types 4", {}, set(orvSetVideoSP_FrameTypesToProcess, 4), ErrInvalidArgument, Types, 3},
      // prescan 0, 1 (both setters)
      {"prescan 1", {}, set(orvSetVideoSP_Prescan, 1), 0, Prescan, 1},
      {"prescan 0", {}, set(orvSetVideoSP_Prescan, 0), 0, Prescan, 0},
      {"prescan 2", {}, set(orvSetVideoSP_Prescan, 2), ErrInvalidArgument, Prescan, 0},
      {"prescan -1", {}, set(orvSetVideoSP_Prescan, -1), ErrInvalidArgument, Prescan, 0},
      {"prescan edit 1", {}, set(orvSetVideoSP_PrescanEdit, 1), 0, Prescan, 1},
      {"prescan edit 0 after 1", [](VideoStream* s) { ASSERT_EQ(orvSetVideoSP_PrescanEdit(s, 1), 0); },
       set(orvSetVideoSP_PrescanEdit, 0), 0, Prescan, 0},
      {"prescan edit 2", {}, set(orvSetVideoSP_PrescanEdit, 2), ErrInvalidArgument, Prescan, 0},
      // precision 1, 2, only at reduce coefficient 1
      {"precision 1", {}, set(orvSetVideoSP_Precision, 1), 0, Precision, 1},
      {"precision 2", atPrecision1, set(orvSetVideoSP_Precision, 2), 0, Precision, 2},
      {"precision 3", {}, set(orvSetVideoSP_Precision, 3), ErrInvalidArgument, Precision, 2},
      {"precision 0", {}, set(orvSetVideoSP_Precision, 0), ErrInvalidArgument, Precision, 2},
      {"precision 1 at reduce 4", atReduce4, set(orvSetVideoSP_Precision, 1), ErrInvalidArgument, Precision, 2},
      // work mode 0..2
      {"mode 0", {}, set(orvSetVideoWorkMode, 0), 0, Mode, 0},
      {"mode 1", {}, set(orvSetVideoWorkMode, 1), 0, Mode, 1},
      {"mode 2", {}, set(orvSetVideoWorkMode, 2), 0, Mode, 2},
      {"mode 3", {}, set(orvSetVideoWorkMode, 3), ErrInvalidArgument, Mode, 0},
      {"mode -1", {}, set(orvSetVideoWorkMode, -1), ErrInvalidArgument, Mode, 0},
      // memory manager: 4..256 slots; NULL with 0 puts the default back
      {"manager 4", {}, set(orvSetMemoryManager, HostMemoryManager, 4), 0, Memory, 4},
      {"manager 256", {}, set(orvSetMemoryManager, HostMemoryManager, 256), 0, Memory, 256},
      {"manager 3", {}, set(orvSetMemoryManager, HostMemoryManager, 3), ErrInvalidArgument, Memory, 0},
      {"manager 257", {}, set(orvSetMemoryManager, HostMemoryManager, 257), ErrInvalidArgument, Memory, 0},
      {"manager removed", withManager, set(orvSetMemoryManager, MemoryManagerCallback(nullptr), 0), 0, Memory, 0},
      {"manager 3 keeps the old one", withManager, set(orvSetMemoryManager, HostMemoryManager, 3),
       ErrInvalidArgument, Memory, 8},
      // conversion type: the eight FourCCs, stored as given, with their mode
      {"YUY2", {}, set(orvSetVideoConversionType, FourCC("YUY2")), 0, Conversion, FourCC("YUY2")},
      {"yuy2", {}, set(orvSetVideoConversionType, FourCC("yuy2")), 0, Conversion, FourCC("yuy2")},
      {"UYVY", {}, set(orvSetVideoConversionType, FourCC("UYVY")), 0, Conversion, 1LL << 32 | FourCC("UYVY")},
      {"uyvy", {}, set(orvSetVideoConversionType, FourCC("uyvy")), 0, Conversion, 1LL << 32 | FourCC("uyvy")},
      {"YV12", {}, set(orvSetVideoConversionType, FourCC("YV12")), 0, Conversion, 2LL << 32 | FourCC("YV12")},
      {"yv12", {}, set(orvSetVideoConversionType, FourCC("yv12")), 0, Conversion, 2LL << 32 | FourCC("yv12")},
      {"YVU9", {}, set(orvSetVideoConversionType, FourCC("YVU9")), 0, Conversion, 3LL << 32 | FourCC("YVU9")},
      {"yvu9", {}, set(orvSetVideoConversionType, FourCC("yvu9")), 0, Conversion, 3LL << 32 | FourCC("yvu9")},
      {"I420", {}, set(orvSetVideoConversionType, FourCC("I420")), ErrInvalidArgument, Conversion, FourCC("YUY2")},
      {"Yuy2", {}, set(orvSetVideoConversionType, FourCC("Yuy2")), ErrInvalidArgument, Conversion, FourCC("YUY2")},
      // user callback; the conflict with reduce coefficient 8 is answered
      // by the call that makes it, and the callback stays
      {"callback 7", {}, set(orvSetVideoUserCallback, UserCallback(HostCallback), uintptr_t(7)), 0, Callback, 7},
      {"callback removed", [](VideoStream* s) { ASSERT_EQ(orvSetVideoUserCallback(s, HostCallback, 7), 0); },
       set(orvSetVideoUserCallback, UserCallback(nullptr), uintptr_t(0)), 0, Callback, 0},
      {"callback at reduce 8", atReduce8, set(orvSetVideoUserCallback, UserCallback(HostCallback), uintptr_t(5)),
       ErrScaleWithCallback, Callback, 5},
  };
}

TEST_F(ParametersTest, EverySetterAndWhatTheGetterSeesAfterwards) {
  for (const SetterCase& c : SetterCases()) {
    SCOPED_TRACE(c.name);
    VideoStream* stream = nullptr;
    // A new source and stream for each row keep one row's settings out of the next. The stream is
    // destroyed at the end of the loop body, while the source is still alive.
    orvtest::ScriptedSource source;
    ASSERT_EQ(orvCreateVideoStream(&stream, source.table()), 0);
    // An empty std::function tests as false; calling it would throw std::bad_function_call.
    if (c.setup) c.setup(stream);
    EXPECT_EQ(c.set(stream), c.code);
    EXPECT_EQ(c.get(stream), c.value);
    EXPECT_EQ(orvDestroyVideoStream(stream), 0);
  }
}

// The refused rows of the setter table rely on these values, since they expect to find the default
// again. If a default changes, those rows have to change with it.
TEST_F(ParametersTest, NewStreamDefaults) {
  EXPECT_EQ(Flags(stream_), 2);
  EXPECT_EQ(Threads(stream_), 1);
  EXPECT_EQ(Reduce(stream_), 1);
  EXPECT_EQ(Types(stream_), 3);
  EXPECT_EQ(Prescan(stream_), 0);
  EXPECT_EQ(Precision(stream_), 2);
  EXPECT_EQ(Mode(stream_), 0);
  EXPECT_EQ(Conversion(stream_), FourCC("YUY2"));
  EXPECT_EQ(Memory(stream_), 0);
  EXPECT_EQ(List(stream_), 0);
  EXPECT_EQ(Callback(stream_), 0);
  // The hooks of reduce coefficient 1 at integer precision.
  EXPECT_EQ(stream_->parseBlocks, &orv::ParseBlocks);
  // The test never calls ConfigureStream here, so these hooks must already be in place when
  // creation returns.
  EXPECT_EQ(stream_->reconstructIntra, &orv::ReconstructIntraMb_Full);
  EXPECT_EQ(stream_->computeInterResidual, &orv::ComputeInterResidual_Full);
}

TEST_F(ParametersTest, GettersRefuseNullOutPointers) {
  const int* list = nullptr;
  int value = 0;
  MemoryManagerCallback callback = nullptr;
  EXPECT_EQ(orvGetVideoSP_Flags(stream_, nullptr), ErrInvalidArgument);
  EXPECT_EQ(orvGetVideoSP_Threads(stream_, nullptr), ErrInvalidArgument);
  // With two outputs each one is null in turn while the other is valid, so a check on just one of
  // them would not pass.
  EXPECT_EQ(orvGetVideoSP_FrameList(stream_, nullptr, &value), ErrInvalidArgument);
  EXPECT_EQ(orvGetVideoSP_FrameList(stream_, &list, nullptr), ErrInvalidArgument);
  EXPECT_EQ(orvGetVideoSP_ReduceCoefficient(stream_, nullptr), ErrInvalidArgument);
  EXPECT_EQ(orvGetVideoSP_FrameTypesToProcess(stream_, nullptr), ErrInvalidArgument);
  EXPECT_EQ(orvGetVideoSP_Prescan(stream_, nullptr), ErrInvalidArgument);
  EXPECT_EQ(orvGetVideoSP_Precision(stream_, nullptr), ErrInvalidArgument);
  EXPECT_EQ(orvGetVideoWorkMode(stream_, nullptr), ErrInvalidArgument);
  EXPECT_EQ(orvGetMemoryManager(stream_, nullptr, &value), ErrInvalidArgument);
  EXPECT_EQ(orvGetMemoryManager(stream_, &callback, nullptr), ErrInvalidArgument);
  EXPECT_EQ(orvGetVideoConversionType(stream_, nullptr), ErrInvalidArgument);
}

// --- Rules between the settings ------------------------------------------------

TEST_F(ParametersTest, PrecisionAndReducedScalesExcludeEachOther) {
  ASSERT_EQ(orvSetVideoSP_Precision(stream_, 1), 0);
  EXPECT_EQ(orvSetVideoSP_ReduceCoefficient(stream_, 2), ErrInvalidArgument);
  ASSERT_EQ(orvSetVideoSP_Precision(stream_, 2), 0);
  // The rest needs a working half scale. The part above has already been checked by then, and
  // GTEST_SKIP returns from the test at once.
  if (!orv::IsReduceCoefficientBuilt(2)) GTEST_SKIP() << "the half scale is not part of the library yet";
  ASSERT_EQ(orvSetVideoSP_ReduceCoefficient(stream_, 2), 0);
  EXPECT_EQ(orvSetVideoSP_Precision(stream_, 1), ErrInvalidArgument);
  // Even the precision already in force is refused, so at a reduced scale the answer depends on
  // the coefficient and not on whether the value would change.
  EXPECT_EQ(orvSetVideoSP_Precision(stream_, 2), ErrInvalidArgument);
  // Going back to coefficient 1 has to come first; only then does the precision setter accept a
  // value again.
  ASSERT_EQ(orvSetVideoSP_ReduceCoefficient(stream_, 1), 0);
  EXPECT_EQ(orvSetVideoSP_Precision(stream_, 1), 0);
}

// Once a callback and reduce coefficient 8 coexist, the call that made the
// conflict answers it; unrelated setters afterwards succeed.
TEST_F(ParametersTest, ScaleCallbackConflictIsReportedOnceByItsMaker) {
  stream_->reduceCoefficient = 8;  // as the coefficient setter leaves it once the eighth scale exists
  EXPECT_EQ(orvSetVideoUserCallback(stream_, HostCallback, 3), ErrScaleWithCallback);
  EXPECT_EQ(stream_->userCallback, &HostCallback);
  // The eighth scale keeps its own parser, never the reporting one.
  EXPECT_NE(stream_->parseBlocks, &orv::ParseBlocksAndReport);

  // The conflict is still present during all of these calls, and none of them may answer with it.
  EXPECT_EQ(orvSetVideoSP_FrameTypesToProcess(stream_, FrameTypesIP), 0);
  EXPECT_EQ(orvSetVideoSP_Flags(stream_, 1), 0);
  EXPECT_EQ(orvSetVideoWorkMode(stream_, WorkModeAdjustableSpeed), 0);
  EXPECT_EQ(orvSetVideoSP_Prescan(stream_, 1), 0);
  const int list[] = {1, 2};
  EXPECT_EQ(orvSetVideoSP_FrameList(stream_, list, 2), 0);
  // Reconfiguring directly also returns 0 with the conflict in place, so a caller cannot learn of
  // the conflict from ConfigureStream.
  EXPECT_EQ(orv::ConfigureStream(stream_), 0);

  // Replacing the callback remakes the conflict and says so again.
  EXPECT_EQ(orvSetVideoUserCallback(stream_, HostCallback, 4), ErrScaleWithCallback);
  // Removing either side ends it.
  EXPECT_EQ(orvSetVideoSP_ReduceCoefficient(stream_, 1), 0);
  // The callback set with argument 4 is still installed, so leaving scale 8 brings in the
  // reporting parser without another call to the callback setter.
  EXPECT_EQ(stream_->parseBlocks, &orv::ParseBlocksAndReport);
  EXPECT_EQ(orvSetVideoUserCallback(stream_, nullptr, 0), 0);
  EXPECT_EQ(stream_->parseBlocks, &orv::ParseBlocks);

  if (orv::IsReduceCoefficientBuilt(8)) {
    ASSERT_EQ(orvSetVideoUserCallback(stream_, HostCallback, 4), 0);
    // The same conflict from the other side: the callback is there first and the coefficient
    // setter makes the clash. It returns the error but keeps the 8, so a nonzero code does not
    // mean the setting was rejected.
    EXPECT_EQ(orvSetVideoSP_ReduceCoefficient(stream_, 8), ErrScaleWithCallback);
    EXPECT_EQ(Reduce(stream_), 8);
    EXPECT_EQ(orvSetVideoSP_FrameTypesToProcess(stream_, FrameTypesAll), 0);
  }
}

// --- The hook choice ------------------------------------------------------------

TEST_F(ParametersTest, BlockHooksByScalePrecisionAndCallback) {
  struct Case {
    int reduce, precision;
    bool callback;
    orv::ParseBlocksFn parse;
    orv::MacroblockHookFn intra, inter;
  };
  // The expected hooks of the reduced scales come from the library's own table, so the rows hold
  // even for a scale that is not built and has a null among its hooks.
  const orv::BlockHooks half = orv::BlockHooksFor(2, 2);
  const orv::BlockHooks quarter = orv::BlockHooksFor(4, 2);
  const orv::BlockHooks eighth = orv::BlockHooksFor(8, 2);
  // A callback replaces only the parser. At coefficient 1 and precision 1 the reconstruction hooks
  // stay the float ones while parsing switches to ParseBlocksAndReport. Coefficient 8 is the
  // exception and keeps its own parser with or without a callback.
  const Case cases[] = {
      {1, 2, false, orv::ParseBlocks, orv::ReconstructIntraMb_Full, orv::ComputeInterResidual_Full},
      {1, 1, false, orv::ParseBlocksFloat, orv::ReconstructIntraMbFloat_Full, orv::ComputeInterResidualFloat_Full},
      {1, 2, true, orv::ParseBlocksAndReport, orv::ReconstructIntraMb_Full, orv::ComputeInterResidual_Full},
      {1, 1, true, orv::ParseBlocksAndReport, orv::ReconstructIntraMbFloat_Full, orv::ComputeInterResidualFloat_Full},
      {2, 2, false, orv::ParseBlocks, half.reconstructIntra, half.computeInterResidual},
      {2, 2, true, orv::ParseBlocksAndReport, half.reconstructIntra, half.computeInterResidual},
      {4, 2, false, orv::ParseBlocks, quarter.reconstructIntra, quarter.computeInterResidual},
      {4, 2, true, orv::ParseBlocksAndReport, quarter.reconstructIntra, quarter.computeInterResidual},
      {8, 2, false, eighth.parseBlocks, eighth.reconstructIntra, eighth.computeInterResidual},
      {8, 2, true, eighth.parseBlocks, eighth.reconstructIntra, eighth.computeInterResidual},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "reduce " << c.reduce << " precision " << c.precision << " callback "
                                    << c.callback);
    // Direct writes get round the setters, which would refuse a scale that is not built and would
    // return the conflict code for coefficient 8 with a callback.
    stream_->reduceCoefficient = c.reduce;
    stream_->precision = c.precision;
    stream_->userCallback = c.callback ? HostCallback : nullptr;
    // A non-null marker that is never called. Without it, the null check below would also pass if
    // ConfigureStream left the field untouched.
    stream_->reconstructMacroblock = reinterpret_cast<orv::ReconstructMacroblockFn>(uintptr_t(0x10));
    ASSERT_EQ(orv::ConfigureStream(stream_), 0);
    EXPECT_EQ(stream_->parseBlocks, c.parse);
    EXPECT_EQ(stream_->reconstructIntra, c.intra);
    EXPECT_EQ(stream_->computeInterResidual, c.inter);
    EXPECT_EQ(stream_->reconstructMacroblock, nullptr);  // chosen per P or B picture
  }
  // The last row leaves the callback set, so it is taken out again before the stream goes to
  // TearDown.
  stream_->userCallback = nullptr;
  // A scale counts as built only with every one of its hooks.
  for (int reduce : {2, 4, 8}) {
    const orv::BlockHooks h = orv::BlockHooksFor(reduce, 2);
    EXPECT_EQ(orv::IsReduceCoefficientBuilt(reduce),
              h.parseBlocks != nullptr && h.reconstructIntra != nullptr && h.computeInterResidual != nullptr);
  }
  EXPECT_FALSE(orv::IsReduceCoefficientBuilt(3));
}

TEST_F(ParametersTest, FetchHooksByWorkMode) {
  // Must be taken before the loop overwrites the fields with the marker. A new stream is in work
  // mode 0, so these are the functions that mode has to bring back.
  const orv::FetchFrameFn mode0[4] = {stream_->fetchFrame, stream_->fetchFrameStreamOrder, stream_->fetchFrameEdit,
                                      stream_->fetchFrameBin};
  // Work modes 1 and 2 replace only the display-order fetch; the others keep
  // what work mode 0 installed (a marker stands in for them here).
  const auto marker = reinterpret_cast<orv::FetchFrameFn>(uintptr_t(0x20));
  for (int mode : {1, 2}) {
    SCOPED_TRACE(mode);
    // Set again in every round. The marker is an address no hook can have, so a mode that
    // reinstalled one of these three would be noticed even if it chose the same function as
    // before.
    stream_->fetchFrameStreamOrder = stream_->fetchFrameEdit = stream_->fetchFrameBin = marker;
    ASSERT_EQ(orvSetVideoWorkMode(stream_, mode), 0);
    EXPECT_EQ(stream_->fetchFrameStreamOrder, marker);
    EXPECT_EQ(stream_->fetchFrameEdit, marker);
    EXPECT_EQ(stream_->fetchFrameBin, marker);
  }
  // The three other fetches still hold the marker here, so returning to mode 0 has to write all
  // four fields for the comparisons to pass.
  ASSERT_EQ(orvSetVideoWorkMode(stream_, WorkModeNormal), 0);
  EXPECT_EQ(stream_->fetchFrame, mode0[0]);
  EXPECT_EQ(stream_->fetchFrameStreamOrder, mode0[1]);
  EXPECT_EQ(stream_->fetchFrameEdit, mode0[2]);
  EXPECT_EQ(stream_->fetchFrameBin, mode0[3]);
}

TEST_F(ParametersTest, ConfigurationRefusedWhileDecodingAndResetsTheSlotPool) {
  stream_->state = StreamStateDecoding;
  // Precision 1 would select ParseBlocksFloat. Finding ParseBlocks afterwards shows that the busy
  // check comes before any hook is replaced.
  stream_->precision = 1;
  EXPECT_EQ(orv::ConfigureStream(stream_), ErrBusy);
  EXPECT_EQ(stream_->parseBlocks, &orv::ParseBlocks);  // nothing changed
  // The state and the precision are put back by hand, since the setter calls that follow need a
  // stream that can be configured.
  stream_->state = StreamStateIdle;
  stream_->precision = 2;

  ASSERT_EQ(orvSetMemoryManager(stream_, HostMemoryManager, 4), 0);
  // Makes the pool look used: slots 1 and 3 busy, slot 2 reserved, the search position at 3. Every
  // one of these differs from its reset value, so each reset can be seen.
  stream_->slotPool.count = 4;
  stream_->slotPool.busy[1] = stream_->slotPool.busy[3] = 1;
  stream_->slotPool.reserved = 2;
  stream_->slotPool.next = 3;
  // A setter that has nothing to do with memory is enough to reset the pool. Busy marks go to 0,
  // reserved to -1 and next to 0, while the slot count stays, so slot bookkeeping does not survive
  // a parameter change.
  ASSERT_EQ(orvSetVideoSP_FrameTypesToProcess(stream_, FrameTypesAll), 0);
  // The OR is 0 only if both marks were cleared.
  EXPECT_EQ(stream_->slotPool.busy[1] | stream_->slotPool.busy[3], 0u);
  EXPECT_EQ(stream_->slotPool.reserved, -1);
  EXPECT_EQ(stream_->slotPool.next, 0);
  EXPECT_EQ(stream_->slotPool.count, 4);
}

// --- Ownership and workers ----------------------------------------------------

// The host may free its array once the call returns; the stream keeps a copy.
TEST_F(ParametersTest, FrameListIsCopied) {
  // Held through a pointer so that the array can be freed at a chosen point in the middle of the
  // test.
  auto host = std::make_unique<std::vector<int>>(std::vector<int>{2, 5, 9, 40});
  ASSERT_EQ(orvSetVideoSP_FrameList(stream_, host->data(), int(host->size())), 0);
  (*host)[1] = 6;
  host.reset();  // under ASan a stream still pointing at it would be caught below
  // Four entries fold as 4, 402, 40205, 4020509 and then 402050940. The 5 must still be there
  // although the host's array was changed to 6 before it was freed, so a borrowed pointer shows up
  // even without ASan.
  EXPECT_EQ(List(stream_), 4020509 * 100 + 40);
  // A second list replaces the first without leaking it.
  const int again[] = {7};
  ASSERT_EQ(orvSetVideoSP_FrameList(stream_, again, 1), 0);
  EXPECT_EQ(List(stream_), 107);
}

TEST_F(ParametersTest, ThreadCountChangesCarryTheUserArgument) {
  ASSERT_EQ(orvSetVideoUserCallback(stream_, HostCallback, 7), 0);
  // Covers growing, shrinking, growing again and setting the same count twice. Contexts may be
  // made anew at any of these steps, and each must carry the argument that was set once before the
  // loop.
  for (int count : {4, 1, 3, 3}) {
    SCOPED_TRACE(count);
    ASSERT_EQ(orvSetVideoSP_Threads(stream_, count), 0);
    ASSERT_EQ(stream_->threadCount, count);
    ASSERT_NE(stream_->sliceContexts, nullptr);
    for (int k = 0; k < count; ++k) {
      ASSERT_NE(stream_->sliceContexts[k], nullptr);
      EXPECT_EQ(stream_->sliceContexts[k]->callbackEvent.userArgument, 7u);
    }
  }
  // The other direction: contexts that already exist have to take over a new argument. The loop
  // runs to 3 because that is the last count set above.
  ASSERT_EQ(orvSetVideoUserCallback(stream_, HostCallback, 9), 0);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(stream_->sliceContexts[k]->callbackEvent.userArgument, 9u);
}

TEST_F(ParametersTest, RemovingTheMemoryManagerClearsTheOutputPlanes) {
  // Two threads give two slice contexts, so clearing only the first one would be caught.
  ASSERT_EQ(orvSetVideoSP_Threads(stream_, 2), 0);
  ASSERT_EQ(orvSetMemoryManager(stream_, HostMemoryManager, 4), 0);
  uint8_t plane[4];
  // The planes only need to be non-null; nothing is written through them. The inner loop takes
  // each pointer by reference, as a copy would leave the contexts unchanged.
  for (int k = 0; k < 2; ++k)
    for (uint8_t*& p : stream_->sliceContexts[k]->outputPlane) p = plane;
  ASSERT_EQ(orvSetMemoryManager(stream_, nullptr, 0), 0);
  for (int k = 0; k < 2; ++k)
    for (uint8_t* p : stream_->sliceContexts[k]->outputPlane) EXPECT_EQ(p, nullptr);
}

TEST_F(ParametersTest, SlotsGivenBackWithinThePool) {
  ASSERT_EQ(orvSetMemoryManager(stream_, HostMemoryManager, 4), 0);
  stream_->slotPool.count = 4;  // as the first prepared picture leaves it
  stream_->slotPool.busy[2] = 1;
  // Giving a slot back does two things: it clears the busy mark and records the slot in reserved.
  EXPECT_EQ(orvSetMemoryAvailable(stream_, 2), 0);
  EXPECT_EQ(stream_->slotPool.busy[2], 0u);
  EXPECT_EQ(stream_->slotPool.reserved, 2);
  // The limit is the pool's current count. Slot 4 is the first one past a pool of 4 and is
  // refused, although a manager may have up to 256 slots.
  for (int slot : {-1, 4, 256}) EXPECT_EQ(orvSetMemoryAvailable(stream_, slot), ErrInvalidArgument) << slot;
  EXPECT_EQ(orvSetMemoryAvailable(nullptr, 0), ErrInvalidArgument);
}

// --- Prescan and the index table ---------------------------------------------------

// Switching prescan off drops a table that is still being built, Edit arrays
// included (LeakSanitizer reports any array left behind); a complete table
// stays.
TEST_F(ParametersTest, PrescanOffDropsOnlyAPartialTable) {
  struct Case {
    // Both prescan setters have this signature, so each goes through the partial and the complete
    // case with the same code.
    int (*set)(VideoStream*, int);
    int indexed;
    bool kept;
  };
  const Case cases[] = {{orvSetVideoSP_Prescan, 0, false},
                        {orvSetVideoSP_PrescanEdit, 0, false},
                        {orvSetVideoSP_Prescan, 1, true},
                        {orvSetVideoSP_PrescanEdit, 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "indexed " << c.indexed);
    // A reference into the stream, so the assignment further down replaces the stream's own table
    // and not a copy.
    orv::IndexTable& t = stream_->index;
    ASSERT_EQ(c.set(stream_, 1), 0);
    t.indexed = c.indexed;
    t.capacity = 4;
    t.entryCount = 2;
    // The arrays come from the library's allocator because they are released by the library in the
    // partial case and with FreeMemory in the kept one.
    t.firstFrame = static_cast<int32_t*>(orv::AllocZeroed(4, sizeof(int32_t)));
    t.time = static_cast<double*>(orv::AllocZeroed(4, sizeof(double)));
    t.picturePos = static_cast<StreamPosition*>(orv::AllocZeroed(4, sizeof(StreamPosition)));
    t.editPictureType = static_cast<int32_t*>(orv::AllocZeroed(4, sizeof(int32_t)));
    t.editCapacity = 4;
    // Set to a nonzero rate to show that dropping a partial table leaves the frame rate alone.
    t.frameRate = 25.0f;

    ASSERT_EQ(c.set(stream_, 0), 0);
    EXPECT_EQ(t.prescan, 0);
    EXPECT_EQ(t.frameRate, 25.0f);
    if (c.kept) {
      EXPECT_EQ(t.indexed, 1);
      EXPECT_EQ(t.entryCount, 2);
      // Checked fatally, because the clean-up below is only right if the arrays are still the ones
      // allocated above.
      ASSERT_NE(t.firstFrame, nullptr);
      // The test's own clean-up of the kept table.
      orv::FreeMemory(t.firstFrame);
      orv::FreeMemory(t.time);
      orv::FreeMemory(t.picturePos);
      orv::FreeMemory(t.editPictureType);
      const float rate = t.frameRate;
      // Clears the pointers that were just freed, so neither the next round nor the destruction of
      // the stream meets them again. The frame rate is carried across the reset.
      t = orv::IndexTable{};
      t.frameRate = rate;
    } else {
      // The counters must go back to 0 together with the pointers; a capacity of 4 over null
      // arrays would describe storage that no longer exists.
      EXPECT_EQ(t.indexed, 0);
      EXPECT_EQ(t.capacity, 0);
      EXPECT_EQ(t.entryCount, 0);
      EXPECT_EQ(t.firstFrame, nullptr);
      EXPECT_EQ(t.time, nullptr);
      EXPECT_EQ(t.picturePos, nullptr);
      EXPECT_EQ(t.editPictureType, nullptr);
      EXPECT_EQ(t.editCapacity, 0);
    }
  }
}

}  // namespace
