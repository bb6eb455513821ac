// The speed ladder, its commands and the work-mode-1 frame fetch.
#include "engine/speed_control.h"

#include <cstdint>

#include "engine/decode_loop.h"
#include "engine/positioning.h"
#include "interface/entry_points.h"

namespace orv {

namespace {

// The counters count pictures of a stream that may run for ever: they stop
// at the largest value instead of overflowing.
int32_t CountOn(int32_t counter) { return counter < INT32_MAX ? counter + 1 : counter; }

void SetRung(SpeedControl& speed, int32_t level, int32_t interval, int32_t pQuota, int32_t bQuota) {
  speed.speedLevel = level;
  speed.speedIntraInterval = interval;
  speed.speedPQuota = pQuota;
  speed.speedBQuota = bQuota;
}

void StepFaster(SpeedControl& speed) {
  switch (speed.speedLevel) {
    case 1:
      // No upper bound but the counter's: one I picture in 2^31 is the slowest.
      if (speed.speedIntraInterval < INT32_MAX - 1) ++speed.speedIntraInterval;
      break;
    case 2:
      if (speed.speedPQuota == kSpeedQuotaAll) {
        speed.speedPQuota = 5;
      } else if (speed.speedPQuota > 0) {
        // The P pictures left in the current group are skipped at once.
        speed.speedPCounter = speed.speedPQuota;
        --speed.speedPQuota;
      }
      if (speed.speedPQuota <= 0) SetRung(speed, 1, 0, 0, 0);
      break;
    case 3:
      if (speed.speedBQuota == kSpeedQuotaAll) {
        speed.speedBQuota = 2;
      } else if (speed.speedBQuota > 0) {
        speed.speedBCounter = speed.speedBQuota;
        --speed.speedBQuota;
      }
      if (speed.speedBQuota <= 0) SetRung(speed, 2, 0, 5, 0);
      break;
    default:
      break;
  }
}

// Stepping slower skips the rung where stepping faster entered a level
// (interval 0, P quota 5, B quota 2).
void StepSlower(SpeedControl& speed) {
  switch (speed.speedLevel) {
    case 1:
      if (speed.speedIntraInterval > 0) --speed.speedIntraInterval;
      if (speed.speedIntraInterval <= 0) SetRung(speed, 2, 0, 1, 0);
      break;
    case 2:
      if (speed.speedPQuota < 5) ++speed.speedPQuota;
      if (speed.speedPQuota >= 5) SetRung(speed, 3, 0, kSpeedQuotaAll, 1);
      break;
    case 3:
      if (speed.speedBQuota < 2) ++speed.speedBQuota;
      if (speed.speedBQuota >= 2) {
        speed.speedIntraInterval = 0;
        speed.speedPQuota = kSpeedQuotaAll;
        speed.speedBQuota = kSpeedQuotaAll;
      }
      break;
    default:
      break;
  }
}

}  // namespace

int AdjustSpeed(VideoStream* stream, int command) {
  if (stream->workMode != 1) return ErrWrongWorkMode;
  SpeedControl& speed = stream->speed;
  switch (command) {
    case SpeedJumpI: SetRung(speed, 1, 0, 0, 0); return 0;
    case SpeedJumpIP: SetRung(speed, 2, 0, 5, 0); return 0;
    case SpeedJumpIPB: SetRung(speed, 3, 0, kSpeedQuotaAll, 2); return 0;
    case SpeedJumpAll: SetRung(speed, 3, 0, kSpeedQuotaAll, kSpeedQuotaAll); return 0;
    case SpeedStepFaster: StepFaster(speed); return 0;
    case SpeedStepSlower: StepSlower(speed); return 0;
    default: return ErrInvalidArgument;
  }
}

void ScoreSpeedPicture(VideoStream* stream) {
  SpeedControl& speed = stream->speed;
  int64_t score = -1;
  switch (stream->pictureCodingType) {
    case 1: {
      const int64_t period = int64_t(speed.speedIntraInterval) + 1;
      score = period > 0 && int64_t(speed.speedIntraCounter) % period == 0 ? 1 : -1;
      speed.speedIntraCounter = CountOn(speed.speedIntraCounter);
      speed.speedPCounter = 0;
      speed.speedBCounter = 0;
      break;
    }
    case 2:
      score = int64_t(speed.speedPQuota) - speed.speedPCounter;
      speed.speedPCounter = CountOn(speed.speedPCounter);
      speed.speedBCounter = 0;
      break;
    case 3:
      score = int64_t(speed.speedBQuota) - speed.speedBCounter;
      speed.speedBCounter = CountOn(speed.speedBCounter);
      break;
    default:
      break;  // never decoded
  }
  speed.lastScore = score > 0 ? 1 : (score == 0 ? 0 : -1);
}

int GetNextFrameMode1(VideoStream* stream, VideoFrame** frame) {
  // The level stands in for the frame types for the whole call: it decides
  // which frames the reference rotation keeps for hand-out and what the
  // end-of-stream flush lets out.
  const FrameTypesRestore restore{stream, stream->frameTypesToProcess};
  const int32_t level = stream->speed.speedLevel;
  stream->frameTypesToProcess = level >= 1 && level <= 3 ? level : 3;
  return StepDecodeLoop(stream, LoopOrder::kSpeed, frame);
}

}  // namespace orv
