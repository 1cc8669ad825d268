#include "engine/Camera.h"

#include <cmath>

#include "engine/GameObject.h"
#include "engine/Scene.h"

namespace engine {
// fieldOfView is the full angle in degrees, so pi / 360 both halves it and turns it into radians:
// 60 gives tan(30 degrees) = 0.577 and a focal_ of about 1.732. inverseRotation_ reads rotation_,
// which must stay declared ahead of it.
CameraView::CameraView(const Camera& camera, int widthPx, int heightPx)
    : position_(camera.transform().Position()),
      rotation_(camera.transform().Rotation()),
      inverseRotation_(rotation_.Inverse()),
      orthographic_(camera.orthographic),
      halfWidth_(camera.HalfWidth()),
      halfHeight_(camera.HalfHeight()),
      focal_(1.f / std::tan(camera.fieldOfView * kPi / 360.f)),
      aspect_(camera.aspect),
      near_(camera.nearClip),
      width_(widthPx),
      height_(heightPx) {}

Vec3 CameraView::ToView(Vec3 world) const { return inverseRotation_.Rotate(world - position_); }

Vec2 CameraView::ViewToScreen(Vec3 v) const {
  float nx, ny;
  if (orthographic_) {
    nx = halfWidth_ != 0 ? v.x / halfWidth_ : 0;
    ny = halfHeight_ != 0 ? v.y / halfHeight_ : 0;
  } else {
    const float z = v.z > 1e-6f ? v.z : 1e-6f;
    nx = v.x * focal_ / (aspect_ * z);
    ny = v.y * focal_ / z;
  }
  // Maps [-1, 1] to pixels and flips y, since screen y grows downwards: on 800 x 600, (0.5, 0.5)
  // lands at (600, 150).
  return {(nx + 1) * 0.5f * width_, (1 - ny) * 0.5f * height_};
}

double CameraView::PixelsPerUnit(float viewZ) const {
  if (orthographic_) return halfHeight_ != 0 ? height_ / (2.0 * halfHeight_) : 0;
  const double z = viewZ > 1e-6f ? viewZ : 1e-6;
  return focal_ / z * height_ / 2.0;
}

Vec3 CameraView::Forward() const { return rotation_.Rotate({0, 0, 1}); }

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
  const CameraView view(*this, scene().ScreenWidth(), scene().ScreenHeight());
  const Vec3 local = view.ToView(world);
  if (!orthographic && local.z <= 0) return {0, 0, local.z};
  const Vec2 s = view.ViewToScreen(local);
  return {s.x, s.y, local.z};
}

}  // namespace engine
