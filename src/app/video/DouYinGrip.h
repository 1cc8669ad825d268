#pragma once
// The Douyin feed screen: listens to the grips from the start; ".." pauses ("Space"), ".-" likes ("Z").
#include "app/video/VideoGrip.h"

class DouYinGrip : public VideoGrip {
 public:
  void Awake() override;

 protected:
  const char* DoubleShortKey() const override { return "Space"; }
  const char* LikeKey() const override { return "Z"; }
  const char* GameWord() const override { return "DouYin"; }
};
