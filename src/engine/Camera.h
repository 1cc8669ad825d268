#pragma once
// A view onto the world. Orthographic: half height is orthographicSize, half width is that times the aspect
// (width / height of the screen). Perspective: vertical field of view in degrees, looking along +z.
// Screen points are pixels with the origin at the top left, as pointer input reports them.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/VisibleHash.h"

namespace engine {

class Camera;

// The camera's projection frozen for one screen size: what the renderer uses for a whole frame and what the
// camera's own point conversions go through, so games and the picture agree to the pixel.
class CameraView {
 public:
  CameraView(const Camera& camera, int widthPx, int heightPx);

  // World point to camera space: x right, y up, z the distance along the view direction.
  Vec3 ToView(Vec3 world) const;
  // Camera-space point to pixels; perspective points must lie in front of the camera (z > 0).
  Vec2 ViewToScreen(Vec3 view) const;
  Vec2 WorldToScreen(Vec3 world) const { return ViewToScreen(ToView(world)); }
  // Screen pixels per world unit at this view depth (perspective shrinks with distance).
  double PixelsPerUnit(float viewZ) const;

  bool Orthographic() const { return orthographic_; }
  float NearClip() const { return near_; }
  Vec3 Position() const { return position_; }
  Vec3 Forward() const;
  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  Vec3 position_;
  Quat rotation_, inverseRotation_;
  bool orthographic_;
  float halfWidth_, halfHeight_;  // orthographic extents in world units
  float focal_;                   // 1 / tan(fov / 2)
  float aspect_, near_;
  int width_, height_;
};

class Camera : public Component {
 public:
  bool orthographic = true;
  float orthographicSize = 5;
  float aspect = 16.f / 9.f;  // kept up to date by the scene's screen size
  float fieldOfView = 60;
  float nearClip = 0.3f, farClip = 1000;
  Color background = Color::Rgb(30, 30, 40);
  void HashVisible(VisibleHash& h) const override {
    h << orthographic << orthographicSize << aspect << fieldOfView << nearClip << farClip << background;
  }

  float HalfHeight() const { return orthographicSize; }
  float HalfWidth() const { return orthographicSize * aspect; }
  // World point to screen pixels of the scene's screen (x, y) and its view depth (z); perspective points
  // behind the camera keep z <= 0 and x, y are then meaningless.
  Vec3 WorldToScreenPoint(Vec3 world) const;
  // The same conversion frozen for a given screen size.
  CameraView View(int widthPx, int heightPx) const { return CameraView(*this, widthPx, heightPx); }
};

}  // namespace engine
