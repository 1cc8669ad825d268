/*
 * Copies the camera's pose and lens values once, so later camera changes have no effect, then
 * takes points in two steps: ToView into camera space, and ViewToScreen from there to pixels.
 */
#include "render/ViewProjection.h"

#include <cmath>

#include "engine/Camera.h"
#include "engine/GameObject.h"

namespace render {

ViewProjection::ViewProjection(const engine::Camera& camera, int widthPx, int heightPx)
    : position_(camera.transform().Position()),
      inverseRotation_(camera.transform().Rotation().Inverse()),
      rotation_(camera.transform().Rotation()),
      orthographic_(camera.orthographic),
      halfWidth_(camera.HalfWidth()),
      halfHeight_(camera.HalfHeight()),
      focal_(1.f / std::tan(camera.fieldOfView * 3.14159265f / 360.f)),
      aspect_(camera.aspect),
      near_(camera.nearClip),
      width_(widthPx),
      height_(heightPx) {}

engine::Vec3 ViewProjection::ToView(engine::Vec3 world) const { return inverseRotation_.Rotate(world - position_); }

engine::Vec2 ViewProjection::ViewToScreen(engine::Vec3 v) const {
  float nx, ny;
  if (orthographic_) {
    nx = halfWidth_ != 0 ? v.x / halfWidth_ : 0;
    ny = halfHeight_ != 0 ? v.y / halfHeight_ : 0;
  } else {
    // Depth is held at 0.000001 or more, so the division can't blow up or flip the image for
    // points at or behind the camera.
    const float z = v.z > 1e-6f ? v.z : 1e-6f;
    nx = v.x * focal_ / (aspect_ * z);
    ny = v.y * focal_ / z;
  }
  return {(nx + 1) * 0.5f * width_, (1 - ny) * 0.5f * height_};
}

double ViewProjection::PixelsPerUnit(float viewZ) const {
  if (orthographic_) return halfHeight_ != 0 ? height_ / (2.0 * halfHeight_) : 0;
  const double z = viewZ > 1e-6f ? viewZ : 1e-6;
  // With focal_ 1, a screen 600 pixels high and depth 10, one unit covers 1 / 10 * 600 / 2 = 30
  // pixels.
  return focal_ / z * height_ / 2.0;
}

engine::Vec3 ViewProjection::Forward() const { return rotation_.Rotate({0, 0, 1}); }

}  // namespace render
