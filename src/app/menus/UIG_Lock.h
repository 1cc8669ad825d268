#pragma once
// The short notice over a menu for a game that has no screen: it removes itself after half a second.
#include "engine/Component.h"

class UIG_Lock : public engine::Component {
 public:
  static constexpr double kShowSeconds = 0.5;
  void Start() override;
};
