#pragma once
// Placement of a GameObject in its parent's space, and the parent/child tree.
#include <vector>

#include "engine/Math.h"

namespace engine {

class GameObject;

class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(owner) {}

  Vec3 localPosition{};
  Quat localRotation{};
  Vec3 localScale{1, 1, 1};

  Vec3 Position() const;  // world
  void SetPosition(Vec3 world);
  Quat Rotation() const;
  void SetRotation(Quat world);
  Vec3 EulerAngles() const { return Rotation().ToEuler(); }
  void SetEulerAngles(Vec3 degrees) { SetRotation(Quat::FromEuler(degrees)); }
  // Turns the object so its forward (+z) points at the world point target, with up as near to `up` as it allows;
  // a target at the object's own position leaves the rotation as it is.
  void LookAt(Vec3 target, Vec3 up = {0, 1, 0});
  Vec3 Forward() const { return Rotation().Rotate({0, 0, 1}); }
  Vec3 Up() const { return Rotation().Rotate({0, 1, 0}); }
  Vec3 Right() const { return Rotation().Rotate({1, 0, 0}); }
  Vec3 LossyScale() const;
  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;

  Transform* Parent() const { return parent_; }
  const std::vector<Transform*>& Children() const { return children_; }
  int ChildCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int i) const { return children_.at(i); }
  // Appends this as the parent's last child; with keepWorld the world placement stays where it was.
  void SetParent(Transform* parent, bool keepWorld = true);
  bool IsChildOf(const Transform& other) const;
  GameObject& gameObject() const { return owner_; }

 private:
  friend class GameObject;
  friend class Scene;
  // The local placement before and after the last fixed step, for frames drawn between steps.
  struct Pose {
    Vec3 position;
    Quat rotation;
    Vec3 scale;
    bool operator==(const Pose&) const = default;
  };
  Pose LocalPose() const { return {localPosition, localRotation, localScale}; }
  void SetLocalPose(const Pose& p) {
    localPosition = p.position;
    localRotation = p.rotation;
    localScale = p.scale;
  }
  GameObject& owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Pose stepFrom_, stepTo_;
  float lastStepMove_ = 0;  // how far the step before the last one moved it
  int64_t fromStamp_ = -1;  // the fixed step stepFrom_ was taken before
  int64_t stepStamp_ = -1;  // the fixed step stepTo_ is from
  bool stepJumped_ = false;
};

}  // namespace engine
