#pragma once
// Stands in for a game screen opened directly (the headless runner, a shortcut) while the simulated device is
// the link and slot 1 is not connected yet: connects slot 1 to the simulated device the way the Bluetooth page
// would (scan, connect, subscribe, mode request) and then replaces itself by the game. Screens that need a
// device register through Register() instead of repeating the check in their own builders.
#include <functional>
#include <string>

#include "engine/Component.h"

namespace engine {
class TemplateRegistry;
class Scene;
class GameObject;
class Text;
}

class SimConnectBootstrap : public engine::Component {
 public:
  static constexpr double kConnectTimeout = 10;
  static constexpr double kModeTimeout = 5;

  // True when the simulated device is chosen (setting "device" absent or "sim") and slot 1 is not connected.
  static bool Needed(engine::Scene& scene);
  // Turns root into the bootstrap screen; the game is built from the template named gameTemplate afterwards.
  static void Build(engine::GameObject& root, std::string gameTemplate);
  // Registers the screen `name` built by `builder`, which first connects the simulated device when Needed().
  static void Register(engine::TemplateRegistry& registry, const std::string& name,
                       std::function<void(engine::GameObject&)> builder);

  std::string gameTemplate;
  engine::Text* statusText = nullptr;

  void Start() override;
  // True once slot 1 did not connect in time; the screen then says so and stays.
  bool Failed() const { return failed_; }

 private:
  engine::Routine Connect();
  void Status(const std::string& text);
  bool failed_ = false;
};
