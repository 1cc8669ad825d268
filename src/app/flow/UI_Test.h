#pragma once
// A developer's aid: puts a log-in screen under its own object on demand, twice the size, laid out at once.
#include "engine/Component.h"
#include "engine/Template.h"

class UI_Test : public engine::Component {
 public:
  engine::Template p_UI_LogIn;
  void AddButton();
  void endExplosion();
};
