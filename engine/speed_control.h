// Adjustable-speed decoding (work mode 1): a ladder of speeds that decides
// which pictures are decoded and handed out.
//
// From the fastest rung to the slowest:
//   level 1  one I picture in every k + 1 (speedIntraInterval k = ..., 2, 1, 0);
//   level 2  every I picture and the first q P pictures after it (speedPQuota
//            q = 1..5);
//   level 3  every I and P picture and the first q B pictures after each
//            (speedBQuota q = 1, 2), then all pictures (quota kSpeedQuotaAll).
// The host jumps to a rung or steps one rung faster or slower with
// orvSetVideoAdjustableSpeed; a command takes effect at the next picture.
//
// Each frame picture or field pair gets a score d from the counters: I
// pictures d = 1 on every (k + 1)-th I picture met, else -1; P pictures
// d = P quota - P pictures met since the last I; B pictures d = B quota - B
// pictures met since the last I or P. A picture is decoded when d > 0 and
// its coding type is at most the level, and its frame (or the previous
// reference) is handed out when d >= 0, so the picture right after the last
// decoded one of a group still lets the previous reference out.
#pragma once

#include "engine/video_stream.h"

namespace orv {

// Commands of orvSetVideoAdjustableSpeed.
enum SpeedCommand : int {
  SpeedJumpI = 1,        // level 1, interval 0
  SpeedJumpIP = 2,       // level 2, P quota 5
  SpeedJumpIPB = 3,      // level 3, B quota 2
  SpeedJumpAll = 4,      // level 3, all pictures
  SpeedStepFaster = 5,
  SpeedStepSlower = 6,
};

// The body of orvSetVideoAdjustableSpeed: 0; ErrWrongWorkMode outside work
// mode 1 and ErrInvalidArgument for a command outside 1..6, both leaving
// the ladder as it was.
int AdjustSpeed(VideoStream* stream, int command);

// The work-mode-1 fetch hook (VideoStream.fetchFrame): the display-order
// decode loop deciding by the ladder. The level in force when the call
// begins holds for the whole call. Results as GetNextFrame.
int GetNextFrameMode1(VideoStream* stream, VideoFrame** frame);

// For the decode loop, once per frame picture or field pair after the
// reference rotation: the picture's score into speed.lastScore, and the
// counters moved on by its coding type.
void ScoreSpeedPicture(VideoStream* stream);

}  // namespace orv
