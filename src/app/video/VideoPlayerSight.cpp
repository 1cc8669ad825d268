#include "app/video/VideoPlayerSight.h"

#include <cmath>

#include "app/protocol/BleDataMode_t.h"
#include "app/video/VideoGrip.h"
#include "engine/GameObject.h"
#include "engine/Time.h"

void VideoPlayerSight::Update() {
  const auto* screen = gameObject().GetComponent<VideoGrip>();
  if (!screen) return;
  // A new video, any squeeze the screen took, or the hand still on the grip starts the watching over.
  const bool squeezed = screen->dataMode && screen->dataMode->gameData > 0;
  if (squeezed || screen->dy_play != shownPlay_ || screen->dy_sport != shownSport_) {
    shownPlay_ = screen->dy_play;
    shownSport_ = screen->dy_sport;
    watched_ = 0;
  }
  watched_ += time().deltaTime;
}

float VideoPlayerSight::SqueezeFor(const PlayerJudgement& j) const {
  const auto* screen = gameObject().GetComponent<VideoGrip>();
  if (!screen || !screen->Listening()) return 0;
  return watched_ >= kWatchSeconds * (1 + 0.5f * std::fabs(j.misjudge)) ? kSqueezeSeconds : 0.f;
}
