#include "engine/Camera.h"

#include <cmath>

#include "engine/GameObject.h"

namespace engine {

Vec3 Camera::WorldToViewport(Vec3 world) const {
  const Vec3 local = transform().Rotation().Inverse().Rotate(world - transform().Position());
  if (orthographic) return {local.x / HalfWidth(), local.y / HalfHeight(), local.z};
  if (local.z <= 0) return {0, 0, local.z};
  const float f = 1.f / std::tan(fieldOfView * 3.14159265f / 360.f);
  return {local.x * f / (aspect * local.z), local.y * f / local.z, local.z};
}

}  // namespace engine
