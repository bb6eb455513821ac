// A StreamSource for tests: it answers from a script, records every call it
// receives (callback, decoder id, arguments, answer) and fails any callback
// on demand.
//
// Two ways to use it:
//   * scripted: queue the answers of the read callback (ScriptedRead); the
//     other callbacks answer from plain fields (info, streams, properties);
//   * wrapping: put it in front of another source (usually the file source)
//     to record the library's calls and inject faults into a real stream;
//     a readFilter can damage every chunk the inner source delivers.
//
// The source itself never writes outside the library's ChunkBuffer, whatever
// it is told to report: malformed answers (counts over 4096, offsets outside
// the data, byte counts over the capacity, wrong slice indices) are written
// into the record's fields, but the bytes copied are always cut to the room.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "orvvid.h"

namespace orvtest {

enum class SourceCall {
  Read,
  GetInfo,
  GetPosition,
  SeekPosition,
  GetRelativePosition,
  SeekRelative,
  SeekTime,
  GetProperty,
  SetProperty,
  Connect,
};
constexpr int kSourceCallKinds = 10;
const char* SourceCallName(SourceCall call);  // "read", "getInfo", ...

// One callback as the source received it.
struct SourceCallRecord {
  SourceCall call = SourceCall::Read;
  int decoderId = 0;   // the id the call brought; connect: the id at *decoderId afterwards
  int arg = 0;         // read: capacity; get/relative position: byte offset; properties: id; connect: mode
  int arg2 = 0;        // read: filled; setProperty: the first 4 value bytes
  double value = 0;    // seekRelative: rate; seekTime: seconds
  StreamPosition position{};  // seekPosition: the position; getPosition: the answer
  int bytes = 0;       // read: the byte count reported
  int count = 0;       // read: the list count written
  int result = 0;      // what the callback returned
  std::string ToString() const;
};

// One answer of the read callback.
struct ScriptedRead {
  static constexpr int kBytesOfData = -1000000;  // report data.size()

  std::vector<uint8_t> data;       // copied to chunk->data + chunk->filled, cut to the room
  std::vector<uint32_t> codes;     // 0x100 + start-code byte
  std::vector<uint32_t> offsets;   // byte offsets in the chunk
  int32_t count = -1;              // -1: codes.size(); anything else is written as given
  int32_t firstSlice = 0;
  int32_t lastSlice = -1;
  int32_t sliceCount = 0;
  double time = -1.0;
  int bytes = kBytesOfData;        // the byte count reported (may exceed what was copied)
  int result = 0;                  // the read's result
  bool writeList = true;           // false: leave codes/offsets/count/slices as they are
  // A well-behaved chunk larger than the room offered: answer
  // ErrBufferTooSmall with the part that fits, then append the rest on the
  // following reads (the buffer-growth exchange), list on the last part.
  bool growWhenTooSmall = false;
};

// A read answer from raw chunk bytes: its start codes are found and the
// first contiguous run of slices is marked (growWhenTooSmall set).
ScriptedRead ChunkFromBytes(std::vector<uint8_t> bytes, double time = -1.0);
// A whole elementary stream split as the file source splits it.
std::vector<ScriptedRead> ChunksOfStream(const std::vector<uint8_t>& stream);
// The answers that end the data (-1 bytes) and that deliver nothing (0 bytes).
ScriptedRead EndOfDataRead();
ScriptedRead ZeroBytesRead();
// 00 00 01 code.
std::vector<uint8_t> StartCodeBytes(uint8_t code);

class ScriptedSource {
 public:
  ScriptedSource();
  // Forwards every call that is not failed to `inner` (not owned).
  explicit ScriptedSource(StreamSource* inner);
  ScriptedSource(const ScriptedSource&) = delete;
  ScriptedSource& operator=(const ScriptedSource&) = delete;

  // The table to hand to orvCreateVideoStream.
  StreamSource* table() { return &shell_.table; }

  // ---- answers (scripted mode; ignored where an inner source answers) ----
  // getInfo writes words 0..3 from here and the entries from `streams`
  // (as many as the caller has room for).
  StreamSourceInfo info{1, 0, 1, 0, 0, 0, nullptr};
  std::vector<SourceStreamEntry> streams{{VideoStreamIdFirst, 0, 1}};
  int decoderIdToGive = 7;
  // getProperty copies the bytes stored under the id (ErrNotSupported when
  // none); setProperty stores 4 bytes (8 for the 8-byte ids) under the id.
  std::map<int, std::vector<uint8_t>> properties;
  // Read answers, used in order; after the last one every read ends the data.
  // Also used before the inner source while not empty.
  void QueueRead(ScriptedRead read);
  void QueueReads(std::vector<ScriptedRead> reads);
  size_t ReadsLeft() const;
  // Applied to every read answer before it is returned (damage chunks here).
  std::function<void(ChunkBuffer* chunk, int* bytes, int* result)> readFilter;

  // ---- faults ----
  // After `skip` further calls of `call`, the next `times` calls (-1: all)
  // return `code` at once without doing anything (read reports 0 bytes).
  void Fail(SourceCall call, int code, int skip = 0, int times = 1);
  // The same for one property id of getProperty or setProperty.
  void FailProperty(SourceCall call, int property, int code, int times = -1);
  void ClearFaults();

  // ---- the record ----
  std::vector<SourceCallRecord> Calls() const;
  std::vector<std::string> CallNames() const;
  int Count(SourceCall call) const;
  void ClearCalls();
  // Successful connects minus successful disconnects.
  int Connections() const;

 private:
  struct Shell {
    StreamSource table;
    ScriptedSource* self;
  };
  struct Fault {
    int skip, times, code;
  };
  struct PropertyFault {
    SourceCall call;
    int property, code, times;
  };

  static ScriptedSource* From(StreamSource* table);
  static int ReadCb(StreamSource*, int, ChunkBuffer*, int*);
  static int GetInfoCb(StreamSource*, StreamSourceInfo*);
  static int GetPositionCb(StreamSource*, int, int, StreamPosition*);
  static int SeekPositionCb(StreamSource*, int, const StreamPosition*);
  static int GetRelativePositionCb(StreamSource*, int, int, double*);
  static int SeekRelativeCb(StreamSource*, int, const double*);
  static int SeekTimeCb(StreamSource*, int, const double*);
  static int GetPropertyCb(StreamSource*, int, int, void*);
  static int SetPropertyCb(StreamSource*, int, int, const void*);
  static int ConnectCb(StreamSource*, int*, int);

  // Consumes a fault for `call` if one is due (lock held).
  bool TakeFault(SourceCall call, int* code);
  bool TakePropertyFault(SourceCall call, int property, int* code);
  int ScriptedReadAnswer(ChunkBuffer* chunk, int* bytes);
  void Record(const SourceCallRecord& r);

  Shell shell_;
  StreamSource* inner_ = nullptr;
  mutable std::recursive_mutex mutex_;
  std::vector<SourceCallRecord> calls_;
  std::deque<ScriptedRead> reads_;
  size_t partDone_ = 0;     // bytes of reads_.front() delivered in a growth exchange
  uint64_t chunkBase_ = 0;  // stream byte of the current scripted chunk
  uint64_t nextBase_ = 0;
  std::vector<Fault> faults_[kSourceCallKinds];
  std::vector<PropertyFault> propertyFaults_;
  int connections_ = 0;
};

}  // namespace orvtest
