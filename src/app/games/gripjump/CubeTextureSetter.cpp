#include "app/games/gripjump/CubeTextureSetter.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Sprite.h"

void CubeTextureSetter::Awake() {
  if (textures.size() != 6) {
    log().Error(kCountError);
    return;
  }
  auto* box = gameObject().GetComponent<engine::MeshRenderer>();
  if (!box) {
    log().Error(gameObject().name + ": CubeTextureSetter has no box to paint");
    return;
  }
  // The box's own colour stays the material every face colour is multiplied by.
  box->faceColors.clear();
  for (const GJ_Texture& t : textures) box->faceColors.push_back(t.color);
  applied_ = true;
}
