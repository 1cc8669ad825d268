#include "app/video/TikTokGrip.h"

#include "app/video/DouYinGrip.h"

void TikTokGrip::Awake() {
  VideoGrip::Awake();
  // A delayed call owned by the screen: it never runs into a screen that is gone.
  Invoke([this] { delaySetCallBack(); }, kListenDelay);
}

void TikTokGrip::delaySetCallBack() { RegisterListeners(); }

void DouYinGrip::Awake() {
  VideoGrip::Awake();
  RegisterListeners();
}
