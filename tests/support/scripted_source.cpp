/*
 * Plays the part of a stream source for tests: it answers calls from a script, fails on demand and
 * logs every call that arrives. The library sees only a table of functions; each callback finds
 * its object from the table pointer, holds the mutex for the whole call and appends one record at
 * the end. An injected fault is tried before the normal answer, which comes from the inner source
 * if there is one and from the scripted state if not. Reads differ in that queued reads go ahead
 * of the inner source. The builders above the class code turn raw bytes into such reads.
 */
#include "support/scripted_source.h"

#include <algorithm>
#include <cstring>
#include <sstream>

#include "file_source/chunk_plan.h"
#include "file_source/start_code_scan.h"

namespace orvtest {

const char* SourceCallName(SourceCall call) {
  switch (call) {
    case SourceCall::Read: return "read";
    case SourceCall::GetInfo: return "getInfo";
    case SourceCall::GetPosition: return "getPosition";
    case SourceCall::SeekPosition: return "seekPosition";
    case SourceCall::GetRelativePosition: return "getRelativePosition";
    case SourceCall::SeekRelative: return "seekRelative";
    case SourceCall::SeekTime: return "seekTime";
    case SourceCall::GetProperty: return "getProperty";
    case SourceCall::SetProperty: return "setProperty";
    case SourceCall::Connect: return "connect";
  }
  return "?";
}

std::string SourceCallRecord::ToString() const {
  std::ostringstream o;
  o << SourceCallName(call) << "(id=" << decoderId;
  // The meaning of arg, arg2 and value depends on the call, and this switch is the key to reading
  // a record.
  switch (call) {
    case SourceCall::Read: o << ", capacity=" << arg << ", filled=" << arg2 << ") bytes=" << bytes << " count=" << count; break;
    case SourceCall::GetPosition:
    case SourceCall::GetRelativePosition: o << ", offset=" << arg << ")"; break;
    case SourceCall::SeekPosition:
      o << ", {" << position.words[0] << "," << position.words[1] << "," << position.words[2] << "})";
      break;
    case SourceCall::SeekRelative: o << ", rate=" << value << ")"; break;
    case SourceCall::SeekTime: o << ", seconds=" << value << ")"; break;
    case SourceCall::GetProperty: o << ", property=" << arg << ")"; break;
    case SourceCall::SetProperty: o << ", property=" << arg << ", value=" << arg2 << ")"; break;
    case SourceCall::Connect: o << ", mode=" << arg << ")"; break;
    case SourceCall::GetInfo: o << ")"; break;
  }
  o << " -> " << result;
  return o.str();
}

// ---- builders ------------------------------------------------------------

ScriptedRead ChunkFromBytes(std::vector<uint8_t> bytes, double time) {
  ScriptedRead r;
  const orv_tools::StartCodeMap map = orv_tools::FindStartCodes(bytes.data(), bytes.size());
  // Start codes beyond the chunk's list size are left out of the list, though their bytes stay in
  // the data.
  const size_t n = std::min<size_t>(map.size(), ChunkMaxStartCodes);
  // Only the first unbroken run of slice codes is counted. For picture, slice, slice, extension,
  // slice the run starts at index 1 with count 2 and ends at index 2; the later slice is listed
  // but not counted.
  bool inRun = false, runDone = false;
  for (size_t i = 0; i < n; ++i) {
    // Codes are listed with the 01 of their prefix: byte B3 becomes 0x1B3.
    r.codes.push_back(0x100u + map.codes[i]);
    r.offsets.push_back(map.offsets[i]);
    if (orv_tools::IsSliceCode(map.codes[i]) && !runDone) {
      if (!inRun) r.firstSlice = static_cast<int32_t>(i);
      inRun = true;
      ++r.sliceCount;
    } else if (inRun) {
      inRun = false;
      runDone = true;
    }
  }
  // With no slice the count is 0, so last comes out one below first.
  r.lastSlice = r.firstSlice + r.sliceCount - 1;
  r.data = std::move(bytes);
  r.time = time;
  r.growWhenTooSmall = true;
  return r;
}

std::vector<ScriptedRead> ChunksOfStream(const std::vector<uint8_t>& stream) {
  std::vector<ScriptedRead> out;
  const orv_tools::StartCodeMap map = orv_tools::FindStartCodes(stream.data(), stream.size());
  uint64_t at = 0;
  while (at < stream.size()) {
    const orv_tools::ChunkPlan plan = orv_tools::PlanChunk(map, stream.size(), at);
    ScriptedRead r;
    r.data.assign(stream.begin() + static_cast<ptrdiff_t>(plan.begin), stream.begin() + static_cast<ptrdiff_t>(plan.end));
    // The zeros belong to the chunk from here on: they are handed out and counted in stream
    // positions like the other bytes.
    r.data.resize(r.data.size() + plan.padding, 0);
    for (uint32_t index : plan.entries) {
      r.codes.push_back(0x100u + map.codes[index]);
      // Offsets in the map count from the start of the stream, those in a chunk from the chunk. A
      // code at 5000 in a chunk that begins at 4096 gets 904.
      r.offsets.push_back(static_cast<uint32_t>(map.offsets[index] - plan.begin));
    }
    r.firstSlice = plan.firstSlice;
    r.lastSlice = plan.lastSlice;
    r.sliceCount = plan.sliceCount;
    r.growWhenTooSmall = true;
    out.push_back(std::move(r));
    // The next plan starts where this one ended, so the loop needs each plan to move forward.
    at = plan.end;
  }
  return out;
}

ScriptedRead EndOfDataRead() {
  ScriptedRead r;
  // The same byte count as an empty queue gives, but it can stand in the middle of a script with
  // more reads after it. The chunk's code list is left as the caller had it.
  r.bytes = -1;
  r.writeList = false;
  return r;
}

ScriptedRead ZeroBytesRead() {
  ScriptedRead r;
  r.bytes = 0;
  return r;
}

std::vector<uint8_t> StartCodeBytes(uint8_t code) { return {0, 0, 1, code}; }

// ---- the source ------------------------------------------------------------

ScriptedSource::ScriptedSource() {
  shell_.table = StreamSource{};
  shell_.table.read = ReadCb;
  shell_.table.getInfo = GetInfoCb;
  shell_.table.getPosition = GetPositionCb;
  shell_.table.seekPosition = SeekPositionCb;
  shell_.table.getRelativePosition = GetRelativePositionCb;
  shell_.table.seekRelative = SeekRelativeCb;
  shell_.table.seekTime = SeekTimeCb;
  shell_.table.getProperty = GetPropertyCb;
  shell_.table.setProperty = SetPropertyCb;
  shell_.table.connect = ConnectCb;
  // The way back from the table to this object; From reads it in every callback.
  shell_.self = this;
  properties[PropExternalBuffer] = {0, 0, 0, 0};
  const int32_t id = VideoStreamIdFirst;
  // Values are kept as raw bytes in the machine's own order, since GetPropertyCb copies them
  // straight into the caller's variable.
  properties[PropVideoStreamId].assign(reinterpret_cast<const uint8_t*>(&id), reinterpret_cast<const uint8_t*>(&id) + 4);
  properties[PropStreamSize] = std::vector<uint8_t>(8, 0);
  properties[PropSourceStamp] = {1, 2, 3, 4, 5, 6, 7, 8};
}

// The scripted properties are still filled in, but with an inner source the property callbacks
// pass their calls on and do not consult them.
ScriptedSource::ScriptedSource(StreamSource* inner) : ScriptedSource() { inner_ = inner; }

ScriptedSource* ScriptedSource::From(StreamSource* table) {
  // The cast below holds only for a standard-layout Shell with the table as its first member,
  // where both have the same address.
  static_assert(std::is_standard_layout_v<Shell>);
  return reinterpret_cast<Shell*>(table)->self;
}

void ScriptedSource::QueueRead(ScriptedRead read) {
  std::lock_guard lock(mutex_);
  reads_.push_back(std::move(read));
}

void ScriptedSource::QueueReads(std::vector<ScriptedRead> reads) {
  std::lock_guard lock(mutex_);
  for (auto& r : reads) reads_.push_back(std::move(r));
}

size_t ScriptedSource::ReadsLeft() const {
  std::lock_guard lock(mutex_);
  return reads_.size();
}

void ScriptedSource::Fail(SourceCall call, int code, int skip, int times) {
  std::lock_guard lock(mutex_);
  // The first skip matching calls pass, then times calls fail; a negative times has no limit. With
  // skip 2 and times 1 only the third call fails.
  faults_[static_cast<int>(call)].push_back({skip, times, code});
}

void ScriptedSource::FailProperty(SourceCall call, int property, int code, int times) {
  std::lock_guard lock(mutex_);
  propertyFaults_.push_back({call, property, code, times});
}

void ScriptedSource::ClearFaults() {
  std::lock_guard lock(mutex_);
  for (auto& f : faults_) f.clear();
  propertyFaults_.clear();
}

std::vector<SourceCallRecord> ScriptedSource::Calls() const {
  std::lock_guard lock(mutex_);
  // Returns a copy made under the lock, so a test can walk it while calls still come in.
  return calls_;
}

std::vector<std::string> ScriptedSource::CallNames() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> names;
  for (const auto& c : calls_) names.push_back(SourceCallName(c.call));
  return names;
}

int ScriptedSource::Count(SourceCall call) const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(std::count_if(calls_.begin(), calls_.end(), [&](const auto& c) { return c.call == call; }));
}

void ScriptedSource::ClearCalls() {
  std::lock_guard lock(mutex_);
  calls_.clear();
}

int ScriptedSource::Connections() const {
  std::lock_guard lock(mutex_);
  return connections_;
}

// Needs the mutex held. Faults are tried in the order they were added, and one that fires ends the
// search, so later ones do not count that call. Given A with skip 0 and then B with skip 1, each
// with times 1, call 1 fails with A, call 2 uses up B's skip and passes, and call 3 fails with B.
bool ScriptedSource::TakeFault(SourceCall call, int* code) {
  for (Fault& f : faults_[static_cast<int>(call)]) {
    // Spent faults stay in the list and are stepped over until ClearFaults.
    if (f.times == 0) continue;
    if (f.skip > 0) {
      --f.skip;
      continue;
    }
    // A negative times is never counted down, so that fault lasts until it is cleared.
    if (f.times > 0) --f.times;
    *code = f.code;
    return true;
  }
  return false;
}

// Like TakeFault, but matched on the property as well and without a skip count. Needs the mutex
// held.
bool ScriptedSource::TakePropertyFault(SourceCall call, int property, int* code) {
  for (PropertyFault& f : propertyFaults_) {
    if (f.call != call || f.property != property || f.times == 0) continue;
    if (f.times > 0) --f.times;
    *code = f.code;
    return true;
  }
  return false;
}

void ScriptedSource::Record(const SourceCallRecord& r) { calls_.push_back(r); }

// Answers from the front of the queue, with the mutex held. The read leaves the queue once it is
// answered in full; after ErrBufferTooSmall it stays at the front for the next call.
int ScriptedSource::ScriptedReadAnswer(ChunkBuffer* chunk, int* bytes) {
  if (reads_.empty()) {
    *bytes = -1;
    return 0;
  }
  ScriptedRead& r = reads_.front();
  const int32_t filled = chunk->filled;
  // A negative filled counts as 0, and the 64-bit subtraction cannot overflow. Capacity 4096 with
  // 1000 filled leaves 3096; a filled beyond the capacity leaves 0.
  const int64_t room = chunk->data == nullptr ? 0 : std::max<int64_t>(0, int64_t{chunk->capacity} - std::max(filled, 0));
  uint8_t* out = chunk->data == nullptr ? nullptr : chunk->data + std::clamp<int32_t>(filled, 0, chunk->capacity);

  if (r.growWhenTooSmall) {
    // The well-behaved exchange: the part that fits, ErrBufferTooSmall, and
    // the rest appended on the next calls.
    const size_t done = filled > 0 ? partDone_ : 0;
    // A filled of 0 restarts the chunk from its first byte, whatever was given before. For 10000
    // bytes and a capacity of 4096, the first call gives 4096 and ErrBufferTooSmall; a second with
    // filled 4096 and capacity 12000 gives the other 5904 and succeeds.
    const size_t rest = r.data.size() - std::min(done, r.data.size());
    const size_t give = static_cast<size_t>(std::min<int64_t>(room, static_cast<int64_t>(rest)));
    if (give > 0) std::memcpy(out, r.data.data() + done, give);
    *bytes = static_cast<int>(give);
    if (give < rest) {
      partDone_ = done + give;
      // No code list goes out until the whole chunk has been delivered.
      chunk->count = 0;
      return ErrBufferTooSmall;
    }
    partDone_ = 0;
  } else {
    // Copies what fits, yet the byte count reported below is the script's own and may differ from
    // what was copied.
    const size_t give = static_cast<size_t>(std::min<int64_t>(room, static_cast<int64_t>(r.data.size())));
    if (give > 0) std::memcpy(out, r.data.data(), give);
    *bytes = r.bytes == ScriptedRead::kBytesOfData ? static_cast<int>(r.data.size()) : r.bytes;
  }
  if (r.writeList) {
    // Bounds the entries written by both scripted lists and by the chunk's arrays.
    const size_t n = std::min<size_t>({r.codes.size(), r.offsets.size(), ChunkMaxStartCodes});
    for (size_t i = 0; i < n; ++i) {
      chunk->codes[i] = r.codes[i];
      chunk->offsets[i] = r.offsets[i];
    }
    // A scripted count goes out as it is, even when it differs from the number of entries written.
    chunk->count = r.count >= 0 ? r.count : static_cast<int32_t>(r.codes.size());
    chunk->firstSlice = r.firstSlice;
    chunk->lastSlice = r.lastSlice;
    chunk->sliceCount = r.sliceCount;
    chunk->time = r.time;
  }
  // A growing read ends in success here; its scripted result is not used.
  const int result = r.growWhenTooSmall ? 0 : r.result;
  // chunkBase_ is where the last delivered chunk starts and nextBase_ where the next one will.
  // After chunks of 4096 and 2048 bytes they are 4096 and 6144. Reads that report 0 or -1 bytes
  // move neither.
  if (*bytes > 0) {
    chunkBase_ = nextBase_;
    nextBase_ += static_cast<uint64_t>(r.data.size());
  }
  // Popped last, because r refers to the front element.
  reads_.pop_front();
  return result;
}

// ---- callbacks -----------------------------------------------------------

int ScriptedSource::ReadCb(StreamSource* t, int id, ChunkBuffer* chunk, int* bytes) {
  ScriptedSource* s = From(t);
  std::lock_guard lock(s->mutex_);
  SourceCallRecord rec{SourceCall::Read, id};
  if (chunk != nullptr) {
    // Taken before the answer, so the log has the values the caller passed in.
    rec.arg = chunk->capacity;
    rec.arg2 = chunk->filled;
  }
  int result = 0;
  // Null arguments are turned down before the faults are looked at, so such a call uses none up.
  if (chunk == nullptr || bytes == nullptr) {
    result = ErrInvalidArgument;
  } else if (s->TakeFault(SourceCall::Read, &result)) {
    *bytes = 0;
  } else if (!s->reads_.empty() || s->inner_ == nullptr) {
    // Queued reads can thus be slipped in ahead of a real stream; with no inner source an empty
    // queue means end of data.
    result = s->ScriptedReadAnswer(chunk, bytes);
  } else {
    result = s->inner_->read(s->inner_, id, chunk, bytes);
  }
  // The filter has the last word on every kind of answer, and the record below shows what it left.
  // It runs with the mutex held, so it must not wait for another thread that needs this source.
  if (chunk != nullptr && bytes != nullptr && s->readFilter) s->readFilter(chunk, bytes, &result);
  if (bytes != nullptr) rec.bytes = *bytes;
  if (chunk != nullptr) rec.count = chunk->count;
  rec.result = result;
  s->Record(rec);
  return result;
}

int ScriptedSource::GetInfoCb(StreamSource* t, StreamSourceInfo* info) {
  ScriptedSource* s = From(t);
  std::lock_guard lock(s->mutex_);
  SourceCallRecord rec{SourceCall::GetInfo, 0};
  int result = 0;
  // The branch is empty because TakeFault has already put the code into result; the callbacks
  // below do the same.
  if (s->TakeFault(SourceCall::GetInfo, &result)) {
  } else if (s->inner_ != nullptr) {
    result = s->inner_->getInfo(s->inner_, info);
  } else if (info == nullptr) {
    result = ErrInvalidArgument;
  } else {
    info->sourceKind = s->info.sourceKind;
    info->word1 = s->info.word1;
    info->videoStreamCount = s->info.videoStreamCount;
    info->word3 = s->info.word3;
    info->entryCount = 0;
    if (info->entries != nullptr) {
      // A negative capacity counts as 0, and streams that do not fit are left out without an
      // error. With no entries array the count stays 0.
      const size_t n = std::min<size_t>(s->streams.size(), static_cast<size_t>(std::max(info->entryCapacity, 0)));
      std::copy_n(s->streams.begin(), n, info->entries);
      info->entryCount = static_cast<int32_t>(n);
    }
  }
  rec.arg = info != nullptr ? info->entryCapacity : 0;
  rec.result = result;
  s->Record(rec);
  return result;
}

int ScriptedSource::GetPositionCb(StreamSource* t, int id, int byteOffset, StreamPosition* position) {
  ScriptedSource* s = From(t);
  std::lock_guard lock(s->mutex_);
  SourceCallRecord rec{SourceCall::GetPosition, id};
  rec.arg = byteOffset;
  int result = 0;
  if (s->TakeFault(SourceCall::GetPosition, &result)) {
  } else if (s->inner_ != nullptr) {
    result = s->inner_->getPosition(s->inner_, id, byteOffset, position);
  } else if (position == nullptr) {
    result = ErrInvalidArgument;
  } else {
    position->words[0] = 0;
    // The position is the start of the last delivered chunk plus an offset into it, kept in
    // separate words that SeekPositionCb adds up again.
    position->words[1] = static_cast<uint32_t>(s->chunkBase_);
    position->words[2] = static_cast<uint32_t>(byteOffset);
  }
  // Read back only on success, since a failed call may not have written it.
  if (position != nullptr && result == 0) rec.position = *position;
  rec.result = result;
  s->Record(rec);
  return result;
}

int ScriptedSource::SeekPositionCb(StreamSource* t, int id, const StreamPosition* position) {
  ScriptedSource* s = From(t);
  std::lock_guard lock(s->mutex_);
  SourceCallRecord rec{SourceCall::SeekPosition, id};
  if (position != nullptr) rec.position = *position;
  int result = 0;
  if (s->TakeFault(SourceCall::SeekPosition, &result)) {
  } else if (s->inner_ != nullptr) {
    result = s->inner_->seekPosition(s->inner_, id, position);
  } else if (position == nullptr) {
    result = ErrInvalidArgument;
  } else {
    // Base 4096 with offset 100 makes 4196 the start of the next chunk. The sum is kept to 32
    // bits. The queue is not touched: the reads that follow a seek are the ones the test has
    // queued.
    s->chunkBase_ = s->nextBase_ = uint32_t(position->words[1] + position->words[2]);
  }
  rec.result = result;
  s->Record(rec);
  return result;
}

int ScriptedSource::GetRelativePositionCb(StreamSource* t, int id, int byteOffset, double* rate) {
  ScriptedSource* s = From(t);
  std::lock_guard lock(s->mutex_);
  SourceCallRecord rec{SourceCall::GetRelativePosition, id};
  rec.arg = byteOffset;
  int result = 0;
  if (s->TakeFault(SourceCall::GetRelativePosition, &result)) {
  } else if (s->inner_ != nullptr) {
    result = s->inner_->getRelativePosition(s->inner_, id, byteOffset, rate);
  } else if (rate == nullptr) {
    result = ErrInvalidArgument;
  } else {
    // Relative to the bytes scripted so far and still queued.
    uint64_t total = s->nextBase_;
    // With 4096 bytes delivered as one chunk and 4096 still queued, offset 2048 gives 2048 / 8192
    // = 0.25. A negative offset counts as 0, and an empty script gives 0.0.
    for (const auto& r : s->reads_) total += r.data.size();
    *rate = total == 0 ? 0.0 : std::min(1.0, double(s->chunkBase_ + uint64_t(std::max(byteOffset, 0))) / double(total));
  }
  if (rate != nullptr && result == 0) rec.value = *rate;
  rec.result = result;
  s->Record(rec);
  return result;
}

// Without an inner source a seek is only checked for null and logged; queue and positions stay as
// they are. SeekTimeCb works the same way.
int ScriptedSource::SeekRelativeCb(StreamSource* t, int id, const double* rate) {
  ScriptedSource* s = From(t);
  std::lock_guard lock(s->mutex_);
  SourceCallRecord rec{SourceCall::SeekRelative, id};
  if (rate != nullptr) rec.value = *rate;
  int result = 0;
  if (s->TakeFault(SourceCall::SeekRelative, &result)) {
  } else if (s->inner_ != nullptr) {
    result = s->inner_->seekRelative(s->inner_, id, rate);
  } else if (rate == nullptr) {
    result = ErrInvalidArgument;
  }
  rec.result = result;
  s->Record(rec);
  return result;
}

int ScriptedSource::SeekTimeCb(StreamSource* t, int id, const double* seconds) {
  ScriptedSource* s = From(t);
  std::lock_guard lock(s->mutex_);
  SourceCallRecord rec{SourceCall::SeekTime, id};
  if (seconds != nullptr) rec.value = *seconds;
  int result = 0;
  if (s->TakeFault(SourceCall::SeekTime, &result)) {
  } else if (s->inner_ != nullptr) {
    result = s->inner_->seekTime(s->inner_, id, seconds);
  } else if (seconds == nullptr) {
    result = ErrInvalidArgument;
  }
  rec.result = result;
  s->Record(rec);
  return result;
}

namespace {
// The number of bytes moved for a property, so a caller's variable must be at least this wide.
size_t PropertySize(int property) { return property == PropSourceStamp || property == PropStreamSize ? 8 : 4; }
}  // namespace

int ScriptedSource::GetPropertyCb(StreamSource* t, int id, int property, void* value) {
  ScriptedSource* s = From(t);
  std::lock_guard lock(s->mutex_);
  SourceCallRecord rec{SourceCall::GetProperty, id};
  rec.arg = property;
  int result = 0;
  // The property's own fault is tried first, and when it fires the general one is not counted
  // down.
  if (s->TakePropertyFault(SourceCall::GetProperty, property, &result) || s->TakeFault(SourceCall::GetProperty, &result)) {
  } else if (s->inner_ != nullptr) {
    result = s->inner_->getProperty(s->inner_, id, property, value);
  } else if (value == nullptr) {
    result = ErrInvalidArgument;
  } else {
    auto it = s->properties.find(property);
    if (it == s->properties.end()) {
      result = ErrNotSupported;
    } else {
      // A stored value shorter than the property's size fills only the front of the caller's
      // variable; a longer one is cut.
      std::memcpy(value, it->second.data(), std::min(it->second.size(), PropertySize(property)));
    }
  }
  rec.result = result;
  s->Record(rec);
  return result;
}

int ScriptedSource::SetPropertyCb(StreamSource* t, int id, int property, const void* value) {
  ScriptedSource* s = From(t);
  std::lock_guard lock(s->mutex_);
  SourceCallRecord rec{SourceCall::SetProperty, id};
  rec.arg = property;
  // Only the leading bytes that fill arg2 are logged, copied bytewise because value has no type
  // here.
  if (value != nullptr) std::memcpy(&rec.arg2, value, sizeof rec.arg2);
  int result = 0;
  if (s->TakePropertyFault(SourceCall::SetProperty, property, &result) || s->TakeFault(SourceCall::SetProperty, &result)) {
  } else if (s->inner_ != nullptr) {
    result = s->inner_->setProperty(s->inner_, id, property, value);
  } else if (value == nullptr) {
    result = ErrInvalidArgument;
  } else {
    const uint8_t* v = static_cast<const uint8_t*>(value);
    // Creates the entry if there was none, so a property that answered ErrNotSupported can be read
    // after it has been set.
    s->properties[property].assign(v, v + PropertySize(property));
  }
  rec.result = result;
  s->Record(rec);
  return result;
}

int ScriptedSource::ConnectCb(StreamSource* t, int* decoderId, int mode) {
  ScriptedSource* s = From(t);
  std::lock_guard lock(s->mutex_);
  SourceCallRecord rec{SourceCall::Connect, decoderId != nullptr ? *decoderId : 0};
  rec.arg = mode;
  int result = 0;
  if (s->TakeFault(SourceCall::Connect, &result)) {
  } else if (s->inner_ != nullptr) {
    result = s->inner_->connect(s->inner_, decoderId, mode);
  } else if (decoderId == nullptr || (mode != SourceConnect && mode != SourceDisconnect)) {
    result = ErrInvalidArgument;
  } else if (mode == SourceConnect) {
    *decoderId = s->decoderIdToGive;
  }
  // Counts successful connects less disconnects, whether the inner source or the script answered,
  // so Connections gives 0 once they balance.
  if (result == 0 && mode == SourceConnect) ++s->connections_;
  if (result == 0 && mode == SourceDisconnect) --s->connections_;
  // Replaces the id passed in with the one given out, so the record of a connect shows the id that
  // later calls should carry.
  if (decoderId != nullptr) rec.decoderId = *decoderId;
  rec.result = result;
  s->Record(rec);
  return result;
}

}  // namespace orvtest
