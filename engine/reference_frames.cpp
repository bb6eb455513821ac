// Reference rotation, numbering and the reconstructor choice.
#include "engine/reference_frames.h"

#include <algorithm>
#include <cstring>


#include "recon/mb_reconstructors.h"

namespace orv {

// Turns decode order into display order: a reference picture is held back until the next one
// arrives, while a B picture goes out at once. For decode order I1 P2 B3 B4 P5, P2 releases I1 as
// display 1, B3 and B4 take 2 and 3, and P5 releases P2 as 4. Expects pictureCodingType to be set
// for the new picture already.
void AdvanceReferenceFrames(VideoStream* stream) {
  const int type = stream->pictureCodingType;
  ++stream->pictureCount;
  if (type == 1) ++stream->intraPictureCount;
  if (type == 2) ++stream->predictedPictureCount;

  if (type == 1 || type == 2) {
    stream->forwardReference = stream->backwardReference;
    stream->outputFrame = stream->backwardReference;
    // Flips between slots 0 and 1, so the new reference overwrites the older one and the newer
    // stays intact as forward reference.
    stream->referenceToggle ^= 1;
    stream->currentFrame = stream->frames[stream->referenceToggle];
    stream->backwardReference = stream->currentFrame;
  } else {
    // Slot 2 is shared by successive B pictures; the references stay untouched.
    stream->currentFrame = stream->frames[2];
    stream->outputFrame = stream->frames[2];
  }
  // The first reference picture of a stream (or after a jump) predicts from
  // itself, so that a P picture without an earlier I still has a reference.
  if (stream->forwardReference == nullptr && type != 3) stream->forwardReference = stream->currentFrame;

  VideoFrame* current = stream->currentFrame;
  if (current != nullptr) {
    current->pictureCodingType = type;
    current->decodeNumber = stream->pictureCount;
    // Provisional for a reference picture: it is renumbered when it becomes the output frame.
    current->displayNumber = stream->pictureCount;
    current->state = 0;
  }

  VideoFrame* output = stream->outputFrame;
  if (output != nullptr) {
    // False only while nothing but B pictures have been counted; no held reference then shifts the
    // numbering by one.
    const bool referenceMet = stream->intraPictureCount + stream->predictedPictureCount > 0;
    output->displayNumber = referenceMet ? stream->pictureCount - 1 : stream->pictureCount;
    // Tests the type of the frame going out, not of the picture being decoded.
    if (output->pictureCodingType > stream->frameTypesToProcess) stream->outputFrame = nullptr;
  }

  if (current == nullptr) return;
  if (stream->streamType == 2) {
    current->progressiveFrame = stream->progressiveFrame;
    current->topFieldFirst = stream->topFieldFirst;
    current->repeatFirstField = stream->repeatFirstField;
  } else {
    current->progressiveFrame = 1;
    current->topFieldFirst = 0;
    current->repeatFirstField = 0;
  }

  const int32_t length = std::clamp<int32_t>(stream->userDataStoreLength, 0, int32_t(sizeof stream->userDataStore));
  if (length > 0) {
    std::memcpy(current->userData, stream->userDataStore, size_t(length));
    current->userDataLength = length;
    current->userDataKind = stream->userDataKind;
    // Emptied so that the next picture doesn't receive the same user data again.
    stream->userDataStoreLength = 0;
    stream->userDataKind = 0;
  } else {
    current->userDataLength = 0;
    current->userDataKind = 0;
  }
}

// Depends on the current picture's type and structure, so both must be set first.
void SelectMacroblockDecoder(VideoStream* stream) {
  // I pictures reconstruct through the intra hook; D pictures are never decoded.
  const int type = stream->pictureCodingType;
  if (type != 2 && type != 3) return;
  const bool field = stream->pictureStructure == 1 || stream->pictureStructure == 2;
  stream->reconstructMacroblock = MbReconstructors[MbReconstructorIndex(
      stream->reduceCoefficient, stream->streamType, stream->chromaFormat, type == 3, field)];
}

}  // namespace orv
