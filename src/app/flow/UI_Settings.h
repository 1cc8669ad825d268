#pragma once
// The settings a user changes without editing JSON: language (at once, in the preferences), device, simulated
// device kind and pattern (settings file; at the next start), backend address (checked like every cloud call; at once and in the
// settings file) and sound (settings file; at the next start).
#include <string>

#include "engine/Component.h"
#include "engine/Template.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"

class UI_Settings : public engine::Component {
 public:
  engine::Dropdown* languageDropdown = nullptr;
  engine::Dropdown* deviceDropdown = nullptr;
  engine::Dropdown* patternDropdown = nullptr;
  // The simulated device's kind, so every menu can be reached without hardware.
  engine::Dropdown* kindDropdown = nullptr;
  engine::InputField* backendInput = nullptr;
  engine::Toggle* soundToggle = nullptr;
  engine::Text* debugLog = nullptr;
  // Captions that follow the language.
  engine::Text* title = nullptr;
  engine::Text* languageLabel = nullptr;
  engine::Text* deviceLabel = nullptr;
  engine::Text* patternLabel = nullptr;
  engine::Text* kindLabel = nullptr;
  engine::Text* backendLabel = nullptr;
  engine::Text* soundLabel = nullptr;
  engine::Text* soundCaption = nullptr;
  engine::Text* saveCaption = nullptr;
  engine::Text* backCaption = nullptr;
  engine::Text* logOutCaption = nullptr;
  engine::Text* resendCaption = nullptr;
  // Where Back goes: the device mode menu.
  engine::Template p_Back;
  // Where log-out goes: the log-in screen, for this account or another.
  engine::Template p_LogIn;

  void Awake() override;
  void Update() override;
  // Checks and keeps the choices; the status line says what was kept and what waits for a restart.
  void OnSave();
  void OnBack();
  // Forgets the stored password and device token (not the records) and opens the log-in screen.
  void OnLogOut();
  // Moves the plays set aside in the dead-letter file back into the outbox and sends them; returns how many.
  size_t OnResendSetAside();

  // Why `origin` may not be the backend address ("" when it may): the settings rule, then the cloud calls' rule
  // (https, or plain http to a loopback host only).
  static std::string OriginRefusal(const std::string& origin);

  // The simulated device kinds offered, in the drop-down's order (the "simMode" words).
  static constexpr const char* kKinds[] = {"stepper", "grip", "run", "ride", "jump"};

 private:
  // The drop-down's first value; a kind set in the file that the list does not offer stays unless changed.
  int kindShown_ = 0;
};
