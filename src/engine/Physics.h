#pragma once
// Our small physics layer: bodies carry a velocity integrated each fixed step; every overlapping collider pair
// reports enter, stay and exit with a normal and a depth (Component::OnContact*), and trigger pairs also call
// OnTriggerEnter on their first step. As with the usual engines, a pair reports only when at least one side's
// object (or an ancestor) carries a body. Rotation is ignored: shapes are axis-aligned boxes, circles and
// spheres scaled by the object's world scale. Solid 3D pairs push a dynamic (non-kinematic) body out; 2D motion
// is left to the games' scripts.
#include <cstdint>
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
  // Kinematic bodies move only by their velocity (the script's); dynamic ones also fall under the world's
  // gravity (when useGravity) and are pushed out of solid colliders they run into.
  bool isKinematic = true;
  bool useGravity = true;
};

class Collider : public Component {
 public:
  enum class Shape { Box2D, Circle2D, Box3D, Sphere3D };
  explicit Collider(Shape s) : shape(s) {}
  const Shape shape;
  bool isTrigger = true;
  Vec3 offset;  // in the object's local units
  bool Is3D() const { return shape == Shape::Box3D || shape == Shape::Sphere3D; }
  bool IsRound() const { return shape == Shape::Circle2D || shape == Shape::Sphere3D; }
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

// One side's view of a touching pair.
struct Contact {
  Collider* collider = nullptr;  // this object's collider
  Collider* other = nullptr;
  Vec3 normal;        // unit, from the other collider towards this one: the way out
  float depth = 0;    // how far this one would move along the normal to stop overlapping
  bool isTrigger = false;  // either side is a trigger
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

// A shape in world space, as colliders and queries use it.
struct WorldShape {
  bool round = false;
  bool threeD = false;
  Vec3 center;
  Vec3 half;     // boxes
  float radius = 0;  // circles and spheres
  Collider::Bounds Bounds() const;
  static WorldShape Of(const Collider& c);
};

bool Overlaps(const Collider& a, const Collider& b);
// True when the shapes overlap (touching counts); normal then points from b towards a and depth is the overlap.
bool Penetration(const WorldShape& a, const WorldShape& b, Vec3& normal, float& depth);

class PhysicsWorld {
 public:
  void Register(Component& c);
  void Unregister(Component& c);
  // Moves bodies by dt, then reports contacts that began, went on or ended.
  void Step(float dt);
  size_t ColliderCount() const { return colliders_.size(); }
  size_t ContactCount() const { return pairs_.size(); }

  Vec3 gravity{0, -9.81f, 0};  // for dynamic 3D bodies

 private:
  struct Proxy {
    Collider* collider;
    WorldShape shape;
    Collider::Bounds bounds;
    bool hasBody;
  };
  struct Pair {
    uint64_t key;
    Collider* a;
    Collider* b;
    Vec3 normal;  // from b towards a
    float depth;
  };
  enum class Phase { Enter, Stay, Exit };
  void Detect(bool threeD);
  bool Report(const Pair& p, Phase phase);  // false when skipped for a dying side
  void Resolve(const Pair& p);
  bool Usable(const Collider& c) const;

  std::vector<Rigidbody2D*> bodies2D_;
  std::vector<Rigidbody*> bodies3D_;
  std::vector<Collider*> colliders_;
  uint32_t nextIndex_ = 0;
  std::vector<Pair> pairs_;    // this step's touching pairs, sorted by key
  std::vector<Pair> current_;  // being built
  std::vector<Proxy> proxies_;
};

}  // namespace engine
