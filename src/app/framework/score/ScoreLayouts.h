#pragma once
// The looks of the shared score display and end-of-game panel, for the games' templates to build.
#include <functional>

namespace engine {
class GameObject;
}
class GameRunDisplay;
class GameEndPanel;

namespace score {

// Adds a canvas "ScoreCanvas" under the game's main object and a "ScoreDisplay" object on it, two levels below
// the main object where the display component goes.
engine::GameObject& AddScoreDisplayObject(engine::GameObject& gameMain);
// Labels for the count and the score, bound to the display; an end button when onEnd is given.
void LayoutScoreDisplay(engine::GameObject& displayObject, GameRunDisplay& display, std::function<void()> onEnd = {});

// Lays the panel out on `root` (made a full-screen canvas), binds its labels and buttons, and sets its
// p_ModeSlect to the app's "UIG_ModeSlect" template when one is registered.
void LayoutGameEndPanel(engine::GameObject& root, GameEndPanel& panel);

}  // namespace score
