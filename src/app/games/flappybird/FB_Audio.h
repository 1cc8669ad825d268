#pragma once
// The sound player Flappy Bird, Brick Ball and Drop Star share: a thin table of their clips.
#include <string>
#include <vector>

#include "app/framework/SharedSoundPlayer.h"

class FB_Audio : public SharedSoundPlayer<FB_Audio> {
 public:
  FB_Audio() : SharedSoundPlayer("fb_", "the game") {}

  // Clip names the audio backend synthesises; a backend without them plays the generic clip of the same sound.
  std::string backgroundMusic = "fb_bgm";
  std::string die = "fb_die";
  std::string hit = "fb_hit";
  std::string swoosh = "fb_swoosh";
  std::string point = "fb_point";

  std::vector<std::string*> Clips() { return {&backgroundMusic, &die, &hit, &swoosh, &point}; }

  void PlayBackgroundMusic();
  void PauseBackgroundMusic();
  void StopBackgroundMusic();
  void PlayDie();
  void PlayHit();
  void PlaySwoosh();
  void PlayPoint();

};
