#pragma once
// A view onto the world. Orthographic: half height is orthographicSize, half width is that times the aspect
// (width / height of the screen). Perspective: vertical field of view in degrees, looking along +z.
#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class Camera : public Component {
 public:
  bool orthographic = true;
  float orthographicSize = 5;
  float aspect = 16.f / 9.f;  // kept up to date by the scene's screen size
  float fieldOfView = 60;
  float nearClip = 0.3f, farClip = 1000;
  Color background = Color::Rgb(30, 30, 40);

  float HalfHeight() const { return orthographicSize; }
  float HalfWidth() const { return orthographicSize * aspect; }
  // World point to normalised view coordinates: x, y in [-1, 1] across the screen (y up), z the view depth.
  // Perspective points behind the camera get z <= 0.
  Vec3 WorldToViewport(Vec3 world) const;
};

}  // namespace engine
