#pragma once
// Grip Jump's shared sound player: its clips, and the over-charge loop on its effects player.
#include <string>
#include <vector>

#include "app/framework/SharedSoundPlayer.h"

class GJ_Audio : public SharedSoundPlayer<GJ_Audio> {
 public:
  GJ_Audio() : SharedSoundPlayer("", "Grip Jump") {}

  std::string backgroundMusic = "backgroundMusic";
  std::string combo1 = "combo1";
  std::string fall = "fall";
  std::string perfect = "perfect";
  std::string scale_intro = "scale_intro";
  std::string scale_loop = "scale_loop";
  std::string success = "success";
  std::string start = "start";

  std::vector<std::string*> Clips() {
    return {&backgroundMusic, &combo1, &fall, &perfect, &scale_intro, &scale_loop, &success, &start};
  }

  void PlayBackgroundMusic();
  void PauseBackgroundMusic();
  void StopBackgroundMusic();
  // Once on the effects player, over whatever it plays.
  void PlayShot(const std::string& clip);
  // Sets the clip on the effects player, loops it and plays.
  void PlayLoop(const std::string& clip);
  void PlayStop();
};
