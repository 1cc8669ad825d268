#pragma once
// What the menus share: the built-in account (setting "builtInAccount", default "vkw37"; "" switches it off),
// the connection gate on slot 1, and templates looked up by name.
#include <string>

#include "engine/Template.h"

namespace engine {
class Scene;
class GameObject;
}

namespace menus {
inline constexpr const char* kDefaultBuiltInAccount = "vkw37";
std::string BuiltInAccount(engine::Scene& scene);
// True when the stored "userName" is the built-in account (never while that is switched off).
bool IsBuiltInAccount(engine::Scene& scene);
// True when slot 1 is "Connected".
bool SlotOneConnected();
// The registered template of that name, or an empty one that still carries the name, so a switch to a screen
// not built yet logs which one is missing and keeps the current screen.
engine::Template Named(engine::Scene& scene, const std::string& name);
// Creates a screen from tmpl under the parent of old at local position 0 and scale 1, then destroys old; with
// an empty template old stays (and the log says so).
engine::GameObject* ReplaceScreen(engine::GameObject& old, const engine::Template& tmpl);
}  // namespace menus
