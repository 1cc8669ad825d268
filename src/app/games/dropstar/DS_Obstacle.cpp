#include "app/games/dropstar/DS_Obstacle.h"

#include "engine/GameObject.h"
#include "engine/Log.h"

void DS_Obstacle::SetPos(float mx, float dx, float y, float screenWidth) {
  log().Debug("mx:" + std::to_string(mx));
  pipe1 = gameObject().Find("Cube_1");
  pipe2 = gameObject().Find("Cube_2");
  const float w = screenWidth;
  const float a = 0.2f * w;
  const float c = 0.5f * dx + 1;
  for (engine::GameObject* bar : {pipe1, pipe2})
    if (bar) bar->transform().localScale = {2 * w, a, a};
  if (pipe1) pipe1->transform().localPosition = {(c + mx) * w, 0, 0};
  if (pipe2) pipe2->transform().localPosition = {(mx - c) * w, 0, 0};
  transform().SetPosition({0, y, 0});
  // At the row's own height in world terms: a local offset of y would put it at twice the row's depth.
  if (engine::GameObject* channel = gameObject().Find("Channel")) {
    channel->transform().SetPosition({mx * w, y, 0});
    channel->transform().localScale = {dx * w, a / 2, a / 2};
  }
  gapCentre = mx * w;
  gapWidth = dx * w;
  log().Debug("xmc:" + std::to_string(mx * w));
}

void DS_Obstacle::MoveX(float x) {
  const engine::Vec3 p = transform().Position();
  transform().SetPosition({x, p.y, p.z});
}
