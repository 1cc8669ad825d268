/*
 * Converts points between world, camera and pixel space. A CameraView copies the camera's pose and
 * lens values when built, so later changes to the camera do not reach it; Camera's own conversions
 * build a fresh one per call. ToView feeds ViewToScreen, and ScreenToRay runs the same mapping
 * backwards.
 */
#include "engine/Camera.h"

#include <cmath>

#include "engine/GameObject.h"
#include "engine/Scene.h"

namespace engine {
namespace {
Vec3 Normalized(Vec3 v) {
  const float l = v.Length();
  return l > 1e-12f ? v * (1.f / l) : Vec3{0, 0, 1};
}
}  // namespace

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

void CameraView::ScreenToRay(Vec2 screen, Vec3& origin, Vec3& direction) const {
  const float nx = width_ > 0 ? screen.x / width_ * 2 - 1 : 0;
  const float ny = height_ > 0 ? 1 - screen.y / height_ * 2 : 0;
  if (orthographic_) {
    origin = position_ + rotation_.Rotate({nx * halfWidth_, ny * halfHeight_, 0});
    direction = Forward();
    return;
  }
  // The point at view depth 1 under the pixel, inverted from ViewToScreen.
  const Vec3 atOne{focal_ != 0 ? nx * aspect_ / focal_ : 0, focal_ != 0 ? ny / focal_ : 0, 1};
  direction = Normalized(rotation_.Rotate(atOne));
  // Scaling the depth-1 point by near_ puts the origin at view depth near_, so distances along the
  // ray count from there.
  origin = position_ + rotation_.Rotate(atOne * near_);
}

Vec3 CameraView::Forward() const { return rotation_.Rotate({0, 0, 1}); }

Vec3 Camera::WorldToViewport(Vec3 world) const {
  // On a 2 x 2 screen pixels run from 0 to 2, so subtracting 1 below gives [-1, 1], with y turned
  // up again.
  const CameraView view(*this, 2, 2);
  const Vec3 local = view.ToView(world);
  // Tested before projecting, because ViewToScreen clamps the depth and would give a point behind
  // the camera huge coordinates.
  if (!orthographic && local.z <= 0) return {0, 0, local.z};
  const Vec2 s = view.ViewToScreen(local);
  return {s.x - 1, 1 - s.y, local.z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
  const CameraView view(*this, scene().ScreenWidth(), scene().ScreenHeight());
  const Vec3 local = view.ToView(world);
  if (!orthographic && local.z <= 0) return {0, 0, local.z};
  const Vec2 s = view.ViewToScreen(local);
  return {s.x, s.y, local.z};
}

Camera::Ray Camera::ScreenPointToRay(Vec2 screen) const {
  Ray r;
  CameraView(*this, scene().ScreenWidth(), scene().ScreenHeight()).ScreenToRay(screen, r.origin, r.direction);
  return r;
}

}  // namespace engine
