/*
 * Stretches two ground tiles to slightly more than the view, stacks them and gives both the same
 * downward velocity, so physics does the scrolling. Update only watches for a tile that has sunk
 * out of view and lifts it above the other one. Both steps rely on the tile height set in Awake.
 */
#include "app/games/planewar/PW_BackGround.h"

#include <algorithm>
#include <limits>

#include "app/framework/PW_View.h"
#include "engine/GameObject.h"
#include "engine/Physics.h"
#include "engine/Sprite.h"

namespace {
// Width and height of what a sprite draws, in its local units.
engine::Vec2 SpriteSize(const engine::SpriteRenderer& s) {
  // A named picture, or a sprite without shapes, uses its declared size; otherwise the bounding
  // box of the shapes is measured.
  if (!s.picture.empty() || s.shapes.empty()) return s.pictureSize;
  float x0 = std::numeric_limits<float>::max(), y0 = x0, x1 = -x0, y1 = -x0;
  auto add = [&](float x, float y) {
    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
  };
  for (const auto& sh : s.shapes) switch (sh.kind) {
      case engine::Shape::Kind::Polygon:
        for (auto p : sh.points) add(p.x, p.y);
        break;
      case engine::Shape::Kind::Circle:
        add(sh.center.x - sh.radius, sh.center.y - sh.radius), add(sh.center.x + sh.radius, sh.center.y + sh.radius);
        break;
      default:
        add(sh.center.x - sh.size.x / 2, sh.center.y - sh.size.y / 2);
        add(sh.center.x + sh.size.x / 2, sh.center.y + sh.size.y / 2);
    }
  // Shapes without width or height count as a unit box, so Awake doesn't divide by zero.
  if (x1 <= x0 || y1 <= y0) return {1, 1};
  return {x1 - x0, y1 - y0};
}
}  // namespace

void PW_BackGround::Awake() {
  const PW_View view = PW_View::Of(gameObject());
  // The view is 2 half heights tall, so each tile is 5 percent taller than it.
  screenHeight = 2.1f * view.halfHeight;
  ground_1 = gameObject().Find("Ground_1");
  ground_2 = gameObject().Find("Ground_2");
  float height = 0;
  for (engine::GameObject* g : {ground_1, ground_2}) {
    if (!g) continue;
    if (auto* sprite = g->GetComponent<engine::SpriteRenderer>()) {
      const engine::Vec2 size = SpriteSize(*sprite);
      g->transform().localScale = {view.Width() / size.x, screenHeight / size.y, 1};
    }
    g->transform().SetPosition({0, height, 2});
    // The first tile found sits at 0 and the next one a full tile above it; a missing Ground_1
    // leaves Ground_2 at 0.
    height = screenHeight;
    auto* body = g->GetComponent<engine::Rigidbody2D>();
    if (!body) body = &g->AddComponent<engine::Rigidbody2D>();
    body->velocity = {0, speed};
  }
}

void PW_BackGround::Update() {
  if (!ground_1 || !ground_2) return;
  auto restack = [this](engine::GameObject* low, engine::GameObject* other) {
    // With a half height of 5 a tile is 10.5 tall. At y = -10.5 its top is at -5.25, already below
    // the view, so the jump can't be seen. The overlap of 0.05 hides the seam.
    const engine::Vec3 p = low->transform().Position();
    if (p.y <= -screenHeight)
      low->transform().SetPosition({p.x, other->transform().Position().y + screenHeight - 0.05f, p.z});
  };
  restack(ground_1, ground_2);
  restack(ground_2, ground_1);
}
