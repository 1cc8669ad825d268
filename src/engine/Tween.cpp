/*
 * Animates an object's transform or sprite colour along an easing curve, one step per frame. Each
 * helper reads the starting value when it is called and packs it with the target into a callback,
 * which the coroutine feeds with progress measured on the scene's clock. A value changed between
 * the call and the routine's first step is therefore overwritten.
 */
#include "engine/Tween.h"

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"

namespace engine {

float Evaluate(Ease ease, float t) {
  t = Clamp01(t);
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
    // Both halves give 0.5 at t = 0.5, so the curve has no jump where they meet.
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: return 1 - (1 - t) * (1 - t) * (1 - t);
    case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : 1 - 4 * (1 - t) * (1 - t) * (1 - t);
    case Ease::InOutSine: return 0.5f - 0.5f * std::cos(kPi * t);
    case Ease::OutBack: {
      // Overshoots before settling: t = 0.5 gives about 1.09. The movers interpolate unclamped so
      // that this shows.
      constexpr float c1 = 1.70158f, c3 = c1 + 1;
      const float u = t - 1;
      return 1 + c3 * u * u * u + c1 * u * u;
    }
    case Ease::OutBounce: {
      // d * d equals n, so the first arc reaches exactly 1 at t = 1 / d. Each later arc is the
      // same parabola shifted, dipping to 0.75, 0.9375 and 0.984375 and returning to 1.
      constexpr float n = 7.5625f, d = 2.75f;
      if (t < 1 / d) return n * t * t;
      if (t < 2 / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
      }
      if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
      }
      t -= 2.625f / d;
      return n * t * t + 0.984375f;
    }
  }
  return t;
}

namespace {
// Holds the target weakly from the moment the routine is made: it may start later, or the target go first.
Routine RunTween(WeakRef<GameObject> object, float seconds, Ease ease, std::function<void(GameObject&, float)> apply) {
  Scene& scene = co_await ThisScene();
  // Taken when the body runs, so a delay before the start does not use up the duration.
  const double start = scene.time().time;
  for (;;) {
    GameObject* o = object.Get();
    // Tested on every pass, since the object may be destroyed between frames; an empty callback
    // ends the routine too.
    if (!o || o->IsDestroying() || !apply) co_return;
    // With a duration of 2, 0.5 seconds elapsed gives 0.25. A duration of zero or less arrives on
    // the first pass.
    const float u = seconds > 0 ? Clamp01(static_cast<float>((scene.time().time - start) / seconds)) : 1.f;
    // Passes a literal 1 at the end, so rounding inside a curve cannot leave the value short of
    // its target.
    apply(*o, u >= 1 ? 1.f : Evaluate(ease, u));
    if (u >= 1) co_return;
    co_await NextFrame();
  }
}
}  // namespace

Routine Tween(GameObject& target, float seconds, Ease ease, std::function<void(GameObject&, float)> apply) {
  return RunTween(WeakRef<GameObject>(&target), seconds, ease, std::move(apply));
}

Routine MoveTo(GameObject& target, Vec3 to, float seconds, Ease ease) {
  const Vec3 from = target.transform().localPosition;
  return Tween(target, seconds, ease, [from, to](GameObject& o, float k) {
    o.transform().localPosition = LerpUnclamped(from, to, k);
  });
}

Routine ScaleTo(GameObject& target, Vec3 to, float seconds, Ease ease) {
  const Vec3 from = target.transform().localScale;
  return Tween(target, seconds, ease, [from, to](GameObject& o, float k) {
    o.transform().localScale = LerpUnclamped(from, to, k);
  });
}

Routine RotateTo(GameObject& target, Quat to, float seconds, Ease ease) {
  const Quat from = target.transform().localRotation;
  return Tween(target, seconds, ease, [from, to](GameObject& o, float k) {
    o.transform().localRotation = Quat::Slerp(from, to, k);
  });
}

Routine FadeTo(GameObject& target, float alpha, float seconds, Ease ease) {
  auto* sprite = target.GetComponent<SpriteRenderer>();
  // With no sprite both ends equal the target, so a renderer added during the tween takes the
  // final alpha at once.
  const float from = sprite ? sprite->color.a : alpha;
  return Tween(target, seconds, ease, [from, alpha](GameObject& o, float k) {
    // Looked up again on each step, because the renderer may have gone since the last one.
    if (auto* s = o.GetComponent<SpriteRenderer>()) s->color.a = LerpUnclamped(from, alpha, k);
  });
}

Routine ColorTo(GameObject& target, Color to, float seconds, Ease ease) {
  auto* sprite = target.GetComponent<SpriteRenderer>();
  const Color from = sprite ? sprite->color : to;
  return Tween(target, seconds, ease, [from, to](GameObject& o, float k) {
    if (auto* s = o.GetComponent<SpriteRenderer>()) s->color = LerpUnclamped(from, to, k);
  });
}

}  // namespace engine
