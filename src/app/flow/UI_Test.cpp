/*
 * Hangs a template under this object through Prefab_Manage, sets its local position and scale
 * afterwards, because AddObject keeps the world placement, and runs the scene's layout groups at
 * once. The second method only writes a log line.
 */
#include "app/flow/UI_Test.h"

#include "app/framework/Prefab_Manage.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"

void UI_Test::AddButton() {
  engine::GameObject* o = Prefab_Manage::AddObject(&gameObject(), p_UI_LogIn);
  if (!o) return;
  o->transform().localPosition = {0, 0, 0};
  o->transform().localScale = {2, 2, 2};
  if (auto* rt = o->GetComponent<engine::RectTransform>()) rt->SetLocalPosition({0, 0});
  // The layout of the new screen now, not at the next frame.
  for (auto* group : scene().FindObjectsOfType<engine::LayoutGroup>()) group->LayoutNow();
}

void UI_Test::endExplosion() { log().Info("endExplosion"); }
