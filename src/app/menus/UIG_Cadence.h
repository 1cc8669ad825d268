#pragma once
// The menu of the cadence devices: the live run and ride screens, opened while slot 1 is connected.
#include <string>

#include "app/menus/UIG_GameMenu.h"

class UIG_Cadence : public UIG_GameMenu {
 public:
  engine::Template p_Run;
  engine::Template p_Rider;
  bool web_test_lock = false;

  void OnSlectGmae(const std::string& game);

 protected:
  bool LogsToScore() const override { return true; }
};
