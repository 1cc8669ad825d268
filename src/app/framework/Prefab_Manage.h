#pragma once
// The one place that says how a new screen or piece is hung into the scene: under which parent, with which
// local placement, and whether the screen that asked for it goes away.
#include "engine/GameObject.h"
#include "engine/Template.h"

class Prefab_Manage {
 public:
  Prefab_Manage() = delete;
  // Under owner, keeping the world placement the template gives.
  static engine::GameObject* AddObject(engine::GameObject* owner, const engine::Template& tmpl);
  // Beside owner (under its parent), keeping the world placement.
  static engine::GameObject* AddParaentObject(engine::GameObject* owner, const engine::Template& tmpl);
  // Under owner at local position 0 and scale 1; its own layout stays as the template has it.
  static engine::GameObject* AddUI(engine::GameObject* owner, const engine::Template& tmpl);
  // Under owner, stretched to cover the owner's rectangle exactly.
  static engine::GameObject* AddUIAdaption(engine::GameObject* owner, const engine::Template& tmpl);
  // Replaces old by a new object from the template under old's parent; old goes at the end of the frame.
  // With an empty template nothing is created and old stays, so a screen never vanishes into nothing.
  static void SwitchObject(engine::GameObject* old, const engine::Template& tmpl);
};
