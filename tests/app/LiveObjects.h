#pragma once
// The components of a kind still live in a scene: those whose object is being destroyed this frame are gone
// as far as a user can see.
#include <cstddef>

#include "engine/GameObject.h"
#include "engine/Scene.h"

namespace testworld {

template <class T>
T* FirstLive(engine::Scene& scene) {
  for (T* c : scene.FindObjectsOfType<T>())
    if (!c->gameObject().IsDestroying()) return c;
  return nullptr;
}

template <class T>
size_t CountLive(engine::Scene& scene) {
  size_t n = 0;
  for (T* c : scene.FindObjectsOfType<T>())
    if (!c->gameObject().IsDestroying()) ++n;
  return n;
}

}  // namespace testworld
