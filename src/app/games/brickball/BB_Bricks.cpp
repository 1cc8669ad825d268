#include "app/games/brickball/BB_Bricks.h"

#include <algorithm>
#include <string>

#include "app/framework/PW_View.h"
#include "app/framework/Prefab_Manage.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"

float BB_Bricks::RowSqueeze(float w, float halfHeight) {
  if (!(w > 0) || !(halfHeight > 0)) return 1;
  // A fixed margin of 2 units would leave nothing (or less than nothing) on a short screen; there the margin
  // shrinks with the screen, so the band never collapses and the rows never swap their order.
  const float band = 2 * (halfHeight - std::min(kMargin, kMarginShare * halfHeight));
  return w > band ? band / w : 1;
}

void BB_Bricks::Awake() {
  const PW_View view = PW_View::Of(gameObject());
  const float w = view.Width();
  screenWidth = w;
  scare_x = scare_y = 1;
  const float squeeze = RowSqueeze(w, view.halfHeight);
  if (squeeze != 1) {
    scare_y = squeeze;
    log().Info("scare_y:" + std::to_string(scare_y));
  }
  std::vector<const engine::Template*> usable;
  for (const auto& t : p_Brick_s)
    if (t) usable.push_back(&t);
  if (usable.empty()) {
    log().Error("BB_Bricks: no brick templates; the field stays empty");
    return;
  }
  std::uniform_int_distribution<size_t> pick(0, usable.size() - 1);
  const float pitch = kPitch * w;
  const float s = pitch * kFill;
  for (int i = kColumnFirst; i <= kColumnLast; ++i)
    for (int j = kRowFirst; j <= kRowLast; ++j) {
      engine::GameObject* brick = Prefab_Manage::AddObject(&gameObject(), *usable[pick(rng_)]);
      if (!brick) continue;
      brick->transform().localScale = {s, s * scare_y, s};
      brick->transform().SetPosition({pitch * static_cast<float>(i), scare_y * pitch * static_cast<float>(j), 0});
    }
}
