#pragma once
// Maps world points through a camera onto screen pixels (origin top-left), the same way
// engine::Camera::WorldToViewport does, but split in two so polygons can be clipped at the near plane first.
#include "engine/Math.h"

namespace engine {
class Camera;
}

namespace render {

class ViewProjection {
 public:
  ViewProjection(const engine::Camera& camera, int widthPx, int heightPx);

  // World point to camera space: x right, y up, z the distance along the view direction.
  engine::Vec3 ToView(engine::Vec3 world) const;
  // Camera-space point to pixels; the caller keeps perspective points in front of the near plane.
  engine::Vec2 ViewToScreen(engine::Vec3 view) const;
  engine::Vec2 WorldToScreen(engine::Vec3 world) const { return ViewToScreen(ToView(world)); }
  // Screen pixels per world unit at this view depth (perspective shrinks with distance).
  double PixelsPerUnit(float viewZ) const;

  bool Orthographic() const { return orthographic_; }
  float NearClip() const { return near_; }
  engine::Vec3 CameraPosition() const { return position_; }
  engine::Vec3 Forward() const;

 private:
  engine::Vec3 position_;
  engine::Quat inverseRotation_;
  engine::Quat rotation_;
  bool orthographic_;
  float halfWidth_, halfHeight_;  // orthographic view extents in world units
  float focal_;                   // 1 / tan(fov / 2)
  float aspect_;
  float near_;
  int width_, height_;
};

}  // namespace render
