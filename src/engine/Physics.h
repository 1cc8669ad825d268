#pragma once
// Our small physics layer: bodies carry a velocity integrated each fixed step; trigger colliders report the
// first step in which a pair overlaps (OnTriggerEnter on both objects). As with the usual engines, a pair
// reports only when at least one side's object (or an ancestor) carries a body. Rotation is ignored: shapes are
// axis-aligned boxes, circles and spheres scaled by the object's world scale.
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class Rigidbody2D : public Component {
 public:
  Vec2 velocity;
  bool simulated = true;
};

class Rigidbody : public Component {
 public:
  Vec3 velocity;
  bool isKinematic = true;  // no gravity: the games script every motion
};

class Collider : public Component {
 public:
  enum class Shape { Box2D, Circle2D, Box3D, Sphere3D };
  explicit Collider(Shape s) : shape(s) {}
  const Shape shape;
  bool isTrigger = true;
  Vec3 offset;  // in the object's local units
  bool Is3D() const { return shape == Shape::Box3D || shape == Shape::Sphere3D; }
  uint32_t Index() const { return index_; }

  struct Bounds {
    Vec3 min, max;
  };
  Bounds WorldBounds() const;
  Vec3 WorldCenter() const;
  // Radius for circles and spheres, in world units (largest axis scale).
  float WorldRadius() const;
  Vec3 WorldHalfExtents() const;

 protected:
  friend class PhysicsWorld;
  Vec3 size_{1, 1, 1};
  float radius_ = 0.5f;
  uint32_t index_ = 0;
};

class BoxCollider2D : public Collider {
 public:
  explicit BoxCollider2D(Vec2 size = {1, 1}) : Collider(Shape::Box2D) { size_ = {size.x, size.y, 0}; }
  Vec2 Size() const { return {size_.x, size_.y}; }
  void SetSize(Vec2 s) { size_ = {s.x, s.y, 0}; }
};

class CircleCollider2D : public Collider {
 public:
  explicit CircleCollider2D(float radius = 0.5f) : Collider(Shape::Circle2D) { radius_ = radius; }
  float Radius() const { return radius_; }
  void SetRadius(float r) { radius_ = r; }
};

class BoxCollider : public Collider {
 public:
  explicit BoxCollider(Vec3 size = {1, 1, 1}) : Collider(Shape::Box3D) { size_ = size; }
  Vec3 Size() const { return size_; }
  void SetSize(Vec3 s) { size_ = s; }
};

class SphereCollider : public Collider {
 public:
  explicit SphereCollider(float radius = 0.5f) : Collider(Shape::Sphere3D) { radius_ = radius; }
  float Radius() const { return radius_; }
  void SetRadius(float r) { radius_ = r; }
};

bool Overlaps(const Collider& a, const Collider& b);

class PhysicsWorld {
 public:
  void Register(Component& c);
  void Unregister(Component& c);
  // Moves bodies by dt, then reports new trigger contacts.
  void Step(float dt);
  size_t ColliderCount() const { return colliders_.size(); }
  size_t ContactCount() const { return contacts_.size(); }

 private:
  struct Proxy {
    Collider* collider;
    Collider::Bounds bounds;
    bool hasBody;
  };
  void Detect(bool threeD);

  std::vector<Rigidbody2D*> bodies2D_;
  std::vector<Rigidbody*> bodies3D_;
  std::vector<Collider*> colliders_;
  uint32_t nextIndex_ = 0;
  std::unordered_set<uint64_t> contacts_, current_;
  std::vector<Proxy> proxies_;
  std::vector<std::pair<Collider*, Collider*>> entered_;
};

}  // namespace engine
