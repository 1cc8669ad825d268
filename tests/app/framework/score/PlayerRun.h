#pragma once
// Plays a game screen with the simulated player on the simulated clock, the way `brevantix-play --seconds S
// --end-after E` does, and reads back the end-of-game panels the plays reported.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Shell.h"
#include "engine/ui/Selectable.h"

struct PlayedPanel {
  int moves = 0;
  double seconds = 0;
  int score = 0;
};

// Every "..._GameEnd SportCount=.. SportTime=.. GameScore=.." line.
inline std::vector<PlayedPanel> PlayedPanels(const std::vector<std::string>& reports) {
  std::vector<PlayedPanel> out;
  for (const auto& line : reports) {
    PlayedPanel p;
    const size_t at = line.find("_GameEnd SportCount=");
    if (at != std::string::npos &&
        std::sscanf(line.c_str() + at, "_GameEnd SportCount=%d SportTime=%lf GameScore=%d", &p.moves, &p.seconds,
                    &p.score) == 3)
      out.push_back(p);
  }
  return out;
}

// Runs `seconds` of frames of dt, pressing the score display's end control once at `endAfter` (if the screen
// then has one).
inline void PlayFor(engine::Scene& scene, double seconds, double endAfter, double dt = 0.01) {
  const int frames = static_cast<int>(seconds / dt + 0.5);
  bool pressed = false;
  for (int i = 0; i < frames; ++i) {
    scene.Tick(dt);
    if (!pressed && scene.time().time >= endAfter) {
      pressed = true;
      for (auto* b : scene.FindObjectsOfType<engine::Button>())
        if (b->gameObject().name == "EndButton" && !b->gameObject().IsDestroying() && b->Click()) break;
    }
  }
}

// The longest play among the panels (a default panel when there is none).
inline PlayedPanel LongestPlay(const std::vector<PlayedPanel>& panels) {
  PlayedPanel best;
  for (const auto& p : panels)
    if (p.seconds > best.seconds) best = p;
  return best;
}

inline constexpr unsigned kPlayerSeeds[] = {3, 11, 29};
