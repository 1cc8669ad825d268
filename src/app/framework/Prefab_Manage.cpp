/*
 * Builds objects from templates and hangs them into the scene, all through Create; the public
 * methods differ in the parent they pass and the placement they set afterwards. Those that return
 * an object give null when owner is null or nothing was built.
 */
#include "app/framework/Prefab_Manage.h"

#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/ui/RectTransform.h"

using engine::GameObject;
using engine::Template;

namespace {
GameObject* Create(GameObject* owner, const Template& tmpl, GameObject* parent) {
  if (!owner) return nullptr;
  GameObject* o = owner->scene().Instantiate(tmpl);
  if (o) o->SetParent(parent, true);
  return o;
}

void SetLocalZeroAndUnitScale(GameObject& o) {
  o.transform().localScale = {1, 1, 1};
  o.transform().localPosition = {0, 0, 0};
  if (auto* rt = o.GetComponent<engine::RectTransform>()) rt->SetLocalPosition({0, 0});
}
}  // namespace

GameObject* Prefab_Manage::AddObject(GameObject* owner, const Template& tmpl) { return Create(owner, tmpl, owner); }

GameObject* Prefab_Manage::AddParaentObject(GameObject* owner, const Template& tmpl) {
  // Create tests owner too, but owner->Parent() is evaluated before that call.
  return owner ? Create(owner, tmpl, owner->Parent()) : nullptr;
}

GameObject* Prefab_Manage::AddUI(GameObject* owner, const Template& tmpl) {
  GameObject* o = Create(owner, tmpl, owner);
  if (o) SetLocalZeroAndUnitScale(*o);
  return o;
}

GameObject* Prefab_Manage::AddUIAdaption(GameObject* owner, const Template& tmpl) {
  GameObject* o = Create(owner, tmpl, owner);
  if (!o) return nullptr;
  o->transform().localPosition = {0, 0, 0};
  o->transform().localScale = {1, 1, 1};
  auto* rt = o->GetComponent<engine::RectTransform>();
  if (!rt) rt = &o->AddComponent<engine::RectTransform>();
  // Anchors on opposite corners with a sizeDelta of zero tie the rectangle to its parent's, so it
  // follows the parent's size.
  rt->anchorMin = {0, 0};
  rt->anchorMax = {1, 1};
  rt->anchoredPosition = {0, 0};
  rt->sizeDelta = {0, 0};
  return o;
}

void Prefab_Manage::SwitchObject(GameObject* old, const Template& tmpl) {
  if (!old) return;
  // The new object comes first: it needs the old one's scene and parent, and if it cannot be built
  // the old one is still there to stay.
  GameObject* o = Create(old, tmpl, old->Parent());
  if (!o) {
    old->scene().log().Error("SwitchObject: no screen built from template '" + tmpl.Name() + "'; '" +
                                   old->name + "' stays");
    return;
  }
  old->Destroy();
}
