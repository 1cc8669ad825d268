#pragma once
// How the game templates give an object its drawn shapes: one sprite renderer with those shapes at a sorting
// order.
#include <utility>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Sprite.h"

namespace gamelook {

inline engine::SpriteRenderer& Look(engine::GameObject& o, std::vector<engine::Shape> shapes, int order) {
  auto& s = o.AddComponent<engine::SpriteRenderer>();
  s.shapes = std::move(shapes);
  s.sortingOrder = order;
  return s;
}

}  // namespace gamelook
