/*
 * Plays one explosion from start to removal. Awake adds an end event to the clip, Update derives
 * size and opacity from the clip's progress, and the event arrives in OnMessage, which leads to
 * OnAnimationEnd. There the callback runs before the object is destroyed, so whoever waits for the
 * end must set it before the clip finishes.
 */
#include "app/games/planewar/Pre_Explosion.h"

#include <algorithm>

#include "engine/Animation.h"
#include "engine/GameObject.h"
#include "engine/Sprite.h"

void Pre_Explosion::Awake() {
  // Update scales from this stored value each frame; multiplying the current scale instead would
  // make the growth pile up.
  baseScale_ = transform().localScale;
  const engine::Vec3 p = transform().Position();
  transform().SetPosition({p.x, p.y, kDepth});
  auto* animator = gameObject().GetComponent<engine::Animator>();
  if (!animator || animator->clips.empty() || !animator->clips[0]) return;
  // The template's clip is shared: AddEvent gives this explosion its own copy with the end event.
  animator->AddEvent(0, {animator->clips[0]->length, kEndEvent});
}

void Pre_Explosion::Update() {
  auto* animator = gameObject().GetComponent<engine::Animator>();
  auto* sprite = gameObject().GetComponent<engine::SpriteRenderer>();
  if (!animator || !sprite) return;
  // Grows quickly, then fades over the last part of the clip.
  const float t = std::clamp(animator->NormalizedTime(), 0.f, 1.f);
  // Starts at 0.45 of the base scale, reaches 0.825 at t = 0.2 and stays at 1.2 from t = 0.4 on.
  const float grow = 0.45f + 0.75f * std::min(1.f, t * 2.5f);
  transform().localScale = {baseScale_.x * grow, baseScale_.y * grow, baseScale_.z};
  // Opaque up to t = 0.55, half faded at 0.775 and gone at 1.
  sprite->color.a = t < 0.55f ? 1.f : std::max(0.f, 1.f - (t - 0.55f) / 0.45f);
}

void Pre_Explosion::OnMessage(const std::string& name) {
  if (name == kEndEvent) OnAnimationEnd();
}

void Pre_Explosion::OnAnimationEnd() {
  if (endCallBack && explosionFlag) {
    // Cleared before the call, so a second end event, even one raised inside the callback, cannot
    // run it again.
    explosionFlag = false;
    auto fun = endCallBack;
    fun();
  }
  gameObject().Destroy();
}

void Pre_Explosion::PlaceAt(float x, float y) { transform().SetPosition({x, y, kDepth}); }
