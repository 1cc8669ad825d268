#pragma once
// One block of Grip Jump: a flat box whose five visible faces are the children "up", "right", "left", "front"
// and "back", each showing a picture. Its local scale is (size x 0.1, 0.05, size x 0.1); the box it draws sits
// on the block's origin, so squashing the y scale lowers its top face toward the ground.
#include <array>
#include <string_view>

#include "app/games/gripjump/GJ_Texture.h"
#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {
class MeshRenderer;
}

// The picture one face of a block shows.
class GJ_CubeFace : public engine::Component {
 public:
  GJ_Texture texture;
};

class GJ_Cube : public engine::Component {
 public:
  static constexpr std::array<const char*, 5> kFaces{"up", "right", "left", "front", "back"};
  static constexpr float kScalePerSize = 0.1f;
  static constexpr float kScaleY = 0.05f;
  // The box in the block's local units: 10 x 10 x 10 standing on the origin, so a block of size s is s wide
  // and 0.5 tall.
  static constexpr float kBoxLocalSize = 10;

  void Awake() override;

  // The "up" face gets `up`; "right", "left", "front" and "back" get `border`.
  void SetTexture(const GJ_Texture& up, const GJ_Texture& border);
  // Local scale (size x 0.1, 0.05, size x 0.1), then local position target_pos.
  void SetPos(engine::Vec3 target_pos, float size);
  // Local y scale = height x 0.05.
  void SetHeight(float height);

  // Half the width of the top face: the x scale times 5.
  float HalfWidth() const;
  // The picture of a face, nullptr for a name that is not one of the five faces.
  const GJ_Texture* FaceTexture(std::string_view face) const;
  engine::MeshRenderer* Box() const { return box_; }

 private:
  GJ_CubeFace* Face(std::string_view face) const;
  void Paint();
  engine::MeshRenderer* box_ = nullptr;
};
