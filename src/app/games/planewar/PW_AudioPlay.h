#pragma once
// Plane War's shared sound player: a thin table of its clips.
#include <string>
#include <vector>

#include "app/framework/SharedSoundPlayer.h"

class PW_AudioPlay : public SharedSoundPlayer<PW_AudioPlay> {
 public:
  PW_AudioPlay() : SharedSoundPlayer("pw_", "Plane War") {}

  // Clip names the audio backend synthesises.
  static constexpr const char* kMusicClip = "pw_bgm";
  static constexpr const char* kBoomClip = "pw_explosion";
  static constexpr const char* kBulletClip = "pw_shoot";

  std::string backgroundMusicClip = kMusicClip;
  std::string boom = kBoomClip;
  std::string bullet = kBulletClip;

  std::vector<std::string*> Clips() { return {&backgroundMusicClip, &boom, &bullet}; }

  void PlayBackgroundMusic();
  void PauseBackgroundMusic();
  void StopBackgroundMusic();
  void PlayBoom();
  void PlayBullet();

};
