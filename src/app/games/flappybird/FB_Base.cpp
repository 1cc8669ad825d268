/*
 * Sets the ground strip against the view's right edge and scrolls it in fixed steps.
 */
#include "app/games/flappybird/FB_Base.h"

#include "app/framework/PW_View.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"

void FB_Base::Awake() {
  const float w = PW_View::Of(gameObject()).Width();
  transform().localScale = {0.1f * w, 1, 1};
  // The strip is 0.1 of the width, so this centre puts its right edge at 0.5, the view's edge.
  pos_x = 0.45f * w;
  transform().SetPosition({pos_x, 0, 0});
}

void FB_Base::FixedUpdate() {
  pos_y += speed * time().deltaTime;
  // Adding the repeat keeps the overshoot: -3.01 becomes -0.01, so the scroll doesn't stutter.
  if (pos_y < -kRepeat) pos_y += kRepeat;
  transform().SetPosition({pos_x, pos_y, 0});
}
