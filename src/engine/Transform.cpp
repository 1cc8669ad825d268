#include "engine/Transform.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"

namespace engine {
namespace {
// A zero scale axis cannot be undone, so it yields 0 instead of infinity or NaN.
float SafeDiv(float a, float b) { return b == 0 ? 0 : a / b; }
}  // namespace

Vec3 Transform::Position() const { return parent_ ? parent_->TransformPoint(localPosition) : localPosition; }

void Transform::SetPosition(Vec3 world) {
  localPosition = parent_ ? parent_->InverseTransformPoint(world) : world;
}

Quat Transform::Rotation() const { return parent_ ? parent_->Rotation() * localRotation : localRotation; }

void Transform::SetRotation(Quat world) {
  localRotation = parent_ ? parent_->Rotation().Inverse() * world : world;
}

void Transform::LookAt(Vec3 target, Vec3 up) {
  const Vec3 forward = target - Position();
  if (forward.Length() < 1e-6f) return;
  SetRotation(Quat::LookRotation(forward, up));
}

Vec3 Transform::LossyScale() const { return parent_ ? parent_->LossyScale().Scaled(localScale) : localScale; }

Vec3 Transform::TransformPoint(Vec3 p) const {
  // Scale, then rotate, then move: scale 2, no rotation and position (5, 0, 0) take (1, 0, 0) to
  // (7, 0, 0) in the parent's space. InverseTransformPoint undoes these in reverse.
  const Vec3 own = localRotation.Rotate(p.Scaled(localScale)) + localPosition;
  return parent_ ? parent_->TransformPoint(own) : own;
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
  const Vec3 inParent = parent_ ? parent_->InverseTransformPoint(world) : world;
  const Vec3 r = localRotation.Inverse().Rotate(inParent - localPosition);
  return {SafeDiv(r.x, localScale.x), SafeDiv(r.y, localScale.y), SafeDiv(r.z, localScale.z)};
}

bool Transform::IsChildOf(const Transform& other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &other) return true;
  return false;
}

void Transform::SetParent(Transform* parent, bool keepWorld) {
  if (parent && parent->IsChildOf(*this)) {
    owner_.scene().log().Error("SetParent: '" + parent->owner_.name + "' is inside '" + owner_.name +
                                     "'; parent unchanged");
    return;
  }
  const Vec3 worldPos = Position();
  const Quat worldRot = Rotation();
  const Vec3 worldScale = LossyScale();
  ++owner_.scene().structure_;
  auto& oldList = parent_ ? parent_->children_ : owner_.scene().roots_;
  std::erase(oldList, this);
  parent_ = parent;
  (parent_ ? parent_->children_ : owner_.scene().roots_).push_back(this);
  if (keepWorld) {
    SetPosition(worldPos);
    SetRotation(worldRot);
    const Vec3 ps = parent_ ? parent_->LossyScale() : Vec3{1, 1, 1};
    localScale = {SafeDiv(worldScale.x, ps.x), SafeDiv(worldScale.y, ps.y), SafeDiv(worldScale.z, ps.z)};
  }
  owner_.RefreshActiveInHierarchy();
}

}  // namespace engine
