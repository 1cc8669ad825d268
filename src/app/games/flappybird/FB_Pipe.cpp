/*
 * SetPos lays out the bars and the gap's trigger for a gap centred at mx and dx wide, both in
 * screen widths, and releases the pair; FixedUpdate then moves it down until it has left the
 * screen.
 */
#include "app/games/flappybird/FB_Pipe.h"

#include "app/framework/PW_View.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/Scene.h"

void FB_Pipe::SetPos(float mx, float dx) {
  pipe1 = gameObject().Find("pipe1");
  pipe2 = gameObject().Find("pipe2");
  const PW_View view = PW_View::Of(gameObject());
  screenWidth = view.Width();
  const float w = screenWidth;
  // Half the gap plus half a bar: for dx 0.3 this is 0.71, so a bar starts 0.15 W from the gap's
  // centre.
  const float c = 0.5f * dx + 0.56f;
  for (engine::GameObject* bar : {pipe1, pipe2})
    if (bar) bar->transform().localScale = {0.15f * w, 0.35f * w, 0};
  if (pipe1) pipe1->transform().localPosition = {(c + mx) * w, 0, 0};
  if (pipe2) pipe2->transform().localPosition = {(mx - c) * w, 0, 0};
  start_y = pipe_y = 1.2f * view.halfHeight;
  transform().SetPosition({0, start_y, 0});
  if (auto* gap = gameObject().GetComponent<engine::BoxCollider2D>()) {
    gap->offset = {mx * w, 0, 0};
    gap->SetSize({dx * w, kGapHeight});
  }
  gapCentre_ = mx * w;
  gapWidth_ = dx * w;
  startFlag = false;
}

void FB_Pipe::FixedUpdate() {
  if (startFlag) return;
  pipe_y += speed * time().deltaTime;
  transform().SetPosition({0, pipe_y, 0});
  // For a half height of 5 the pair travels from 6 to -6.
  if (pipe_y < -start_y) gameObject().Destroy();
}
