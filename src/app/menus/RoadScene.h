#pragma once
// The "road" scene: walks a new user's typical road through the app headless on the simulated device: the
// start-up flow (the agreement, the update check, registration), the Bluetooth page and scan list, the stepper
// menu, sixty seconds of Plane War, the end panel's upload, and the records, reporting one line per screen
// reached and, last, today's totals from the backend. The start-up screens are pressed and typed into through
// the engine's input, as a user's pointer and keyboard would, and so are the menus, the game's end panel and the
// records: no screen's handler is called directly.
#include <functional>
#include <string>

#include "engine/Component.h"
#include "engine/TemplateRegistry.h"

namespace engine {
class InputField;
}

namespace menus {

void RegisterRoad(engine::TemplateRegistry& registry);

// Today's records of one sport, as the records panel sums them.
struct RoadTotals {
  int plays = 0;
  long long moves = 0;
  long long seconds = 0;
  long long points = 0;
  std::string Line() const;
};

class RoadDriver : public engine::Component {
 public:
  // Simulated seconds each step may take before the road gives up on it.
  static constexpr double kStepLimit = 30;
  static constexpr double kGameLimit = 90;
  // Exercise time the plays add up to before the road leaves the game, and the most plays it makes for it.
  static constexpr double kPlaySeconds = 60;
  static constexpr int kMaxPlays = 8;
  std::string userName = "roaduser01";
  std::string password = "road-password-1";
  bool Finished() const { return finished_; }
  bool Failed() const { return failed_; }
  const RoadTotals& Totals() const { return totals_; }
  void Start() override;

 private:
  engine::Routine Drive();
  engine::Routine WaitFor(std::function<bool()> done, double limit, bool* ok);
  // Presses the object like a pointer: down and up at its rectangle's centre.
  engine::Routine Tap(engine::GameObject* target, bool* ok);
  // A key stroke: down, a frame, up.
  engine::Routine Key(std::string key);
  // Focuses the field by a press and types the text into it.
  engine::Routine Type(engine::InputField* field, std::string text, bool* ok);
  engine::Routine ReadToday(bool* ok);
  // Plays the simulated stepper like a person while the game runs: swings from side to side (the exercise the
  // game counts) and steps away from enemies close above the plane.
  engine::Routine Play();
  void Say(const std::string& line);
  // Reports a screen reached by its main class, and pictures it when the "roadCaptures" setting names a folder
  // (before the road acts on it).
  engine::Routine Show(std::string screen);
  // The exercise time to play for: the "roadPlaySeconds" setting, or kPlaySeconds.
  double PlaySeconds();
  engine::Routine Capture(std::string path, double after);
  void Fail(const std::string& why);
  bool finished_ = false;
  bool failed_ = false;
  RoadTotals totals_;
  int captures_ = 0;
};

}  // namespace menus
