#include "app/language/LanguageTemplates.h"

#include "app/framework/UiBuild.h"
#include "app/language/UI_LanguageSlect.h"

namespace language {

engine::Dropdown& MakeLanguageDropdown(engine::GameObject& parent, engine::Vec2 anchor, engine::Vec2 pos,
                                       engine::Vec2 size) {
  engine::Dropdown& d = uib::Dropdown(parent, "LanguageDropdown", {"中文", "English"}, anchor, pos, size);
  d.gameObject().AddComponent<UI_LanguageSlect>();
  return d;
}

void RegisterTemplates(engine::TemplateRegistry& registry) {
  registry.Register("UI_LanguageSlect", [](engine::GameObject& root) {
    uib::Canvas(root);
    uib::Panel(root, "Background", engine::Color::Rgb(245, 246, 250));
    MakeLanguageDropdown(root, uib::kCenter, {0, 0}, {300, 60});
  });
}

}  // namespace language
