#pragma once
// Gives each of the six faces of a box its own picture: when created it paints the box on the same object
// with textures 0 to 5 on its +x, -x, +y, -y, +z and -z faces.
#include <vector>

#include "app/games/gripjump/GJ_Texture.h"
#include "engine/Component.h"

class CubeTextureSetter : public engine::Component {
 public:
  static constexpr const char* kCountError = "请确保提供六个纹理！";

  std::vector<GJ_Texture> textures;

  void Awake() override;
  // True once the six pictures were set on the box.
  bool Applied() const { return applied_; }

 private:
  bool applied_ = false;
};
