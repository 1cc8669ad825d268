#pragma once
// Ends a game by replacing its main object (two levels above a score display) by the end-of-game template the
// main object holds; shared by the displays whose games end that way.
namespace engine {
class GameObject;
class Log;
}

namespace score {
void SwitchToGameEnd(engine::GameObject* main, engine::Log& log, const char* display);
}
