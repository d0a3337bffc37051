#include "render/dynamic_resolution.h"

#include <algorithm>

namespace render {

float DynamicResolution::Frame(float seconds) {
  // A frame of more than a second is a pause, a load or a debugger, not the drawing.
  seconds = std::min(seconds, 0.25f);
  // A hitch counts as a frame twice as late as the limit, no later: it takes several
  // late frames running to lower the resolution.
  const float late = std::min(seconds, 2 * kLate);
  smoothed_ = smoothed_ == 0 ? late : smoothed_ + (late - smoothed_) * 0.1f;
  sinceChange_ += seconds;
  if (smoothed_ > kLate) {
    inTime_ = 0;
    if (scale_ > kLowest + 1e-4f && sinceChange_ >= kSettle) {
      scale_ = std::max(kLowest, scale_ - kStep);
      sinceChange_ = 0;
    }
  } else if ((inTime_ += seconds) >= kRetry && scale_ < 1) {
    scale_ = std::min(1.0f, scale_ + kStep);
    sinceChange_ = inTime_ = 0;
  }
  return scale_;
}

void DynamicResolution::Reset() {
  scale_ = 1;
  smoothed_ = sinceChange_ = inTime_ = 0;
}

}  // namespace render
