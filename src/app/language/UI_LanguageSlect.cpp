/*
 * Links the language drop-down to the shared texts and the stored preference, with the handler
 * doing both for a user's choice and for the value restored at start.
 */
#include "app/language/UI_LanguageSlect.h"

#include "app/language/UI_Language.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/ui/Dropdown.h"

void UI_LanguageSlect::Awake() {
  auto* dropdown = gameObject().GetComponent<engine::Dropdown>();
  if (!dropdown) {
    log().Warning("UI_LanguageSlect: no drop-down on '" + gameObject().name + "'; language choice unavailable");
    return;
  }
  // The listener belongs to the drop-down and may outlive this component; the weak reference then
  // turns the call into nothing.
  engine::WeakRef<UI_LanguageSlect> self(this);
  dropdown->onValueChanged.AddListener([self](int index) {
    if (auto* s = self.Get()) s->OnDropdownValueChanged(index);
  });
  dropdown->SetValue(scene().prefs().GetString(kPrefKey) == "Chinese" ? 0 : 1);
}

void UI_LanguageSlect::OnDropdownValueChanged(int selectedIndex) {
  UI_Language::SelectLanguage(selectedIndex);
  scene().prefs().SetString(kPrefKey, selectedIndex == 0 ? "Chinese" : "English");
}
