#pragma once
// The hand-grip menu: Plane War, Flappy Bird, Grip Jump and the two video feeds, started while slot 1 is
// connected (or for the built-in account without a device).
#include <string>

#include "app/menus/UIG_GameMenu.h"

class UIG_HandGrip : public UIG_GameMenu {
 public:
  engine::Template p_PlaneWar;
  engine::Template p_FlappyBird;
  engine::Template p_DouYin;
  engine::Template p_TikTok;
  engine::Template p_GripJump;
  std::string tgt_game;
  bool web_test_lock = false;

  void Awake() override;
  void OnSlectGmae(const std::string& game);
  // Answer of a link check run before the video screens: "ok" opens the chosen feed, anything else the lock.
  void OnCheck(const std::string& data);

 protected:
  bool LogsToScore() const override { return true; }
};
