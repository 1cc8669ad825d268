#pragma once
// The visible world of the screen an object belongs to: half height and half width of the orthographic camera
// that screen carries (or the scene's main camera), taken when a piece is created.
namespace engine {
class GameObject;
}

struct PW_View {
  float halfHeight = 5;
  float halfWidth = 5;
  float Width() const { return 2 * halfWidth; }
  // The nearest camera in the object's own screen tree first, so a screen being replaced cannot lend its camera.
  static PW_View Of(const engine::GameObject& object);
};
