/*
 * Keeps each face's picture in a child object and copies the colours to the one drawn box through
 * Paint, which has to run again after any picture changes. Size and squash live only in the
 * block's local scale, from which HalfWidth reads the landing area back.
 */
#include "app/games/gripjump/GJ_Cube.h"

#include "engine/GameObject.h"
#include "engine/Sprite.h"
#include "engine/Transform.h"

void GJ_Cube::Awake() {
  if (engine::GameObject* b = gameObject().Find("Box")) box_ = b->GetComponent<engine::MeshRenderer>();
  Paint();
}

GJ_CubeFace* GJ_Cube::Face(std::string_view face) const {
  engine::GameObject* o = gameObject().Find(face);
  return o ? o->GetComponent<GJ_CubeFace>() : nullptr;
}

// The pointer leads into the face's component and is valid only while that lives.
const GJ_Texture* GJ_Cube::FaceTexture(std::string_view face) const {
  const GJ_CubeFace* f = Face(face);
  return f ? &f->texture : nullptr;
}

void GJ_Cube::SetTexture(const GJ_Texture& up, const GJ_Texture& border) {
  for (const char* name : kFaces)
    if (GJ_CubeFace* f = Face(name)) f->texture = std::string_view(name) == "up" ? up : border;
  Paint();
}

void GJ_Cube::SetPos(engine::Vec3 target_pos, float size) {
  transform().localScale = {size * kScalePerSize, kScaleY, size * kScalePerSize};
  transform().localPosition = target_pos;
}

// A fraction of full height: 0.7 gives a y scale of 0.035, and 1 restores the block.
void GJ_Cube::SetHeight(float height) { transform().localScale.y = height * kScaleY; }

float GJ_Cube::HalfWidth() const { return transform().localScale.x * 5; }

void GJ_Cube::Paint() {
  if (!box_) return;
  // The box's faces in its own order, +x, -x, +y, -y, +z, -z; the bottom, never seen, takes a side's picture.
  static constexpr const char* kBoxOrder[6] = {"right", "left", "up", "front", "back", "front"};
  box_->faceColors.clear();
  for (const char* name : kBoxOrder) {
    const GJ_Texture* t = FaceTexture(name);
    // A missing face still adds a white entry, or the later colours would shift onto the wrong
    // sides.
    box_->faceColors.push_back(t ? t->color : engine::Color{1, 1, 1, 1});
  }
}
