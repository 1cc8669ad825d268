#pragma once
// The sport selection screen shown after registration: the records panel and the Bluetooth page open over it.
#include <string>

#include "engine/Component.h"
#include "engine/Template.h"

class UI_SportSlect : public engine::Component {
 public:
  engine::Template p_UI_Corse;
  engine::Template p_UI_Blutooth;

  void OnToScore();
  void OnToBluetooth();
  void OnExit();
  // Only logs the word ("" for none): the sport is known from the device once it is connected.
  void OnSlectGame(const std::string& game);

 private:
  void Open(const engine::Template& tmpl);
};
