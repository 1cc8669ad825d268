#pragma once
// The language drop-down for screens to place ("中文" at index 0, "English" at 1, driven by UI_LanguageSlect),
// and the template "UI_LanguageSlect": a screen holding only that drop-down.
#include "engine/Math.h"
#include "engine/TemplateRegistry.h"

namespace engine {
class Dropdown;
class GameObject;
}  // namespace engine

namespace language {

engine::Dropdown& MakeLanguageDropdown(engine::GameObject& parent, engine::Vec2 anchor, engine::Vec2 pos,
                                       engine::Vec2 size);
void RegisterTemplates(engine::TemplateRegistry& registry);

}  // namespace language
