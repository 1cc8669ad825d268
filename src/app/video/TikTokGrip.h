#pragma once
// The TikTok feed screen: starts listening to the grips one second after it is created, so values of that
// first second are not decoded; ".." mutes ("M"), ".-" likes ("L").
#include "app/video/VideoGrip.h"

class TikTokGrip : public VideoGrip {
 public:
  static constexpr double kListenDelay = 1.0;
  void Awake() override;
  void delaySetCallBack();

 protected:
  const char* DoubleShortKey() const override { return "M"; }
  const char* LikeKey() const override { return "L"; }
  const char* GameWord() const override { return "TikTok"; }
};
