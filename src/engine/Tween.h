#pragma once
// Tweens: a value eased from where it is to a target over seconds of scene time, as a routine. Start one on the
// component that should own it (owner.StartRoutine(MoveTo(target, ...))); it ends with its owner, with its
// target object, or when it arrives, and the last frame sets the target value exactly.
#include <functional>

#include "engine/Math.h"
#include "engine/Routine.h"

namespace engine {

class GameObject;
class SpriteRenderer;

enum class Ease { Linear, InQuad, OutQuad, InOutQuad, InCubic, OutCubic, InOutCubic, InOutSine, OutBack, OutBounce };

// Eased progress for t in [0, 1] (clamped); every curve runs from 0 at t = 0 to 1 at t = 1.
float Evaluate(Ease ease, float t);

// Calls apply(object, eased progress) once per frame from 0 up to exactly 1, while the object lives.
Routine Tween(GameObject& target, float seconds, Ease ease, std::function<void(GameObject&, float)> apply);

// Local position, local scale and local rotation of the target's transform.
Routine MoveTo(GameObject& target, Vec3 to, float seconds, Ease ease = Ease::Linear);
Routine ScaleTo(GameObject& target, Vec3 to, float seconds, Ease ease = Ease::Linear);
Routine RotateTo(GameObject& target, Quat to, float seconds, Ease ease = Ease::Linear);
// Alpha and colour of the target's SpriteRenderer (nothing happens without one).
Routine FadeTo(GameObject& target, float alpha, float seconds, Ease ease = Ease::Linear);
Routine ColorTo(GameObject& target, Color to, float seconds, Ease ease = Ease::Linear);

}  // namespace engine
