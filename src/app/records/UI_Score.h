#pragma once
// The root of the records screen, laid over the menu that opened it.
#include "engine/Component.h"

class UI_Score : public engine::Component {
 public:
  // Destroys the whole records screen.
  void OnExit();
};
