/*
 * Looks for a camera in the object's own tree, then in that of each ancestor, and last asks the
 * scene.
 */
#include "app/framework/PW_View.h"

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"

PW_View PW_View::Of(const engine::GameObject& object) {
  const engine::Camera* cam = nullptr;
  for (const engine::GameObject* o = &object; o && !cam; o = o->Parent()) cam = o->GetComponentInChildren<engine::Camera>();
  if (!cam) cam = object.scene().MainCamera();
  PW_View v;
  if (cam) {
    v.halfHeight = cam->HalfHeight();
    v.halfWidth = cam->HalfWidth();
  } else {
    const auto& s = object.scene();
    // Without a camera the half height stays 5, so a 1920 x 1080 screen gives a half width of
    // about 8.89.
    v.halfWidth = v.halfHeight * static_cast<float>(s.ScreenWidth()) / static_cast<float>(s.ScreenHeight());
  }
  return v;
}
