#pragma once
// Controller of the language drop-down (options: Chinese at 0, English at 1) on the same object: applies a
// choice to UI_Language and keeps it in the preferences under "LanguageSlect".
#include "engine/Component.h"

class UI_LanguageSlect : public engine::Component {
 public:
  static constexpr const char* kPrefKey = "LanguageSlect";

  // Registers the handler first, then shows the stored choice: only a stored "Chinese" gives index 0, so with
  // nothing stored a drop-down showing index 0 switches the app to English at once.
  void Awake() override;
  void OnDropdownValueChanged(int selectedIndex);
};
