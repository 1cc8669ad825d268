#include "engine/Physics.h"

#include <algorithm>

#include "engine/GameObject.h"

namespace engine {
namespace {
uint64_t PairKey(uint32_t a, uint32_t b) {
  if (a > b) std::swap(a, b);
  return (static_cast<uint64_t>(a) << 32) | b;
}
bool HasBody(const GameObject& o) {
  for (const GameObject* p = &o; p; p = p->Parent())
    if (p->GetComponent<Rigidbody2D>() || p->GetComponent<Rigidbody>()) return true;
  return false;
}
float Sq(float v) { return v * v; }
}  // namespace

Vec3 Collider::WorldCenter() const { return transform().TransformPoint(offset); }

Vec3 Collider::WorldHalfExtents() const {
  const Vec3 s = transform().LossyScale();
  const Vec3 abs{std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
  switch (shape) {
    case Shape::Box2D: return {size_.x * abs.x / 2, size_.y * abs.y / 2, 0};
    case Shape::Box3D: return {size_.x * abs.x / 2, size_.y * abs.y / 2, size_.z * abs.z / 2};
    case Shape::Circle2D: {
      const float r = WorldRadius();
      return {r, r, 0};
    }
    case Shape::Sphere3D: {
      const float r = WorldRadius();
      return {r, r, r};
    }
  }
  return {};
}

float Collider::WorldRadius() const {
  const Vec3 s = transform().LossyScale();
  float m = std::max(std::fabs(s.x), std::fabs(s.y));
  if (Is3D()) m = std::max(m, std::fabs(s.z));
  return radius_ * m;
}

Collider::Bounds Collider::WorldBounds() const {
  const Vec3 c = WorldCenter(), h = WorldHalfExtents();
  return {c - h, c + h};
}

bool Overlaps(const Collider& a, const Collider& b) {
  using S = Collider::Shape;
  const Vec3 ca = a.WorldCenter(), cb = b.WorldCenter();
  const bool roundA = a.shape == S::Circle2D || a.shape == S::Sphere3D;
  const bool roundB = b.shape == S::Circle2D || b.shape == S::Sphere3D;
  const bool threeD = a.Is3D();
  if (roundA && roundB) {
    const float r = a.WorldRadius() + b.WorldRadius();
    const float d2 = Sq(ca.x - cb.x) + Sq(ca.y - cb.y) + (threeD ? Sq(ca.z - cb.z) : 0);
    return d2 <= r * r;
  }
  if (roundA || roundB) {
    const Collider& round = roundA ? a : b;
    const Collider& box = roundA ? b : a;
    const Vec3 c = round.WorldCenter();
    const auto bb = box.WorldBounds();
    const float nx = Clamp(c.x, bb.min.x, bb.max.x), ny = Clamp(c.y, bb.min.y, bb.max.y);
    const float nz = threeD ? Clamp(c.z, bb.min.z, bb.max.z) : c.z;
    const float r = round.WorldRadius();
    return Sq(c.x - nx) + Sq(c.y - ny) + (threeD ? Sq(c.z - nz) : 0) <= r * r;
  }
  const auto ba = a.WorldBounds(), bb = b.WorldBounds();
  if (ba.max.x < bb.min.x || bb.max.x < ba.min.x || ba.max.y < bb.min.y || bb.max.y < ba.min.y) return false;
  return !threeD || !(ba.max.z < bb.min.z || bb.max.z < ba.min.z);
}

void PhysicsWorld::Register(Component& c) {
  if (auto* b = dynamic_cast<Rigidbody2D*>(&c)) bodies2D_.push_back(b);
  if (auto* b = dynamic_cast<Rigidbody*>(&c)) bodies3D_.push_back(b);
  if (auto* col = dynamic_cast<Collider*>(&c)) {
    col->index_ = ++nextIndex_;
    colliders_.push_back(col);
  }
}

void PhysicsWorld::Unregister(Component& c) {
  if (auto* b = dynamic_cast<Rigidbody2D*>(&c)) std::erase(bodies2D_, b);
  if (auto* b = dynamic_cast<Rigidbody*>(&c)) std::erase(bodies3D_, b);
  if (auto* col = dynamic_cast<Collider*>(&c)) {
    std::erase(colliders_, col);
    std::erase_if(contacts_, [i = col->index_](uint64_t k) {
      return static_cast<uint32_t>(k) == i || static_cast<uint32_t>(k >> 32) == i;
    });
  }
}

void PhysicsWorld::Step(float dt) {
  for (auto* b : bodies2D_) {
    if (!b->simulated || b->IsDestroying() || !b->gameObject().ActiveInHierarchy()) continue;
    Transform& t = b->transform();
    const Vec3 p = t.Position();
    t.SetPosition({p.x + b->velocity.x * dt, p.y + b->velocity.y * dt, p.z});
  }
  for (auto* b : bodies3D_) {
    if (b->IsDestroying() || !b->gameObject().ActiveInHierarchy()) continue;
    Transform& t = b->transform();
    t.SetPosition(t.Position() + b->velocity * dt);
  }
  current_.clear();
  entered_.clear();
  Detect(false);
  Detect(true);
  contacts_.swap(current_);
  // Report after detection so callbacks that move or destroy objects cannot disturb this step's pairs.
  for (auto& [a, b] : entered_) {
    const WeakRef<Collider> wa(a), wb(b);
    for (auto& c : a->gameObject().GetComponents<Component>())
      if (wb && !c->IsDestroying() && c->enabled) c->OnTriggerEnter(*b);
    for (auto& c : b->gameObject().GetComponents<Component>())
      if (wa && !c->IsDestroying() && c->enabled) c->OnTriggerEnter(*a);
  }
}

// Sort-and-sweep along x: only pairs whose x ranges overlap are tested exactly.
void PhysicsWorld::Detect(bool threeD) {
  proxies_.clear();
  for (auto* c : colliders_) {
    if (c->Is3D() != threeD || !c->enabled || c->IsDestroying() || !c->gameObject().ActiveInHierarchy()) continue;
    proxies_.push_back({c, c->WorldBounds(), HasBody(c->gameObject())});
  }
  std::sort(proxies_.begin(), proxies_.end(),
            [](const Proxy& a, const Proxy& b) { return a.bounds.min.x < b.bounds.min.x; });
  for (size_t i = 0; i < proxies_.size(); ++i) {
    const Proxy& a = proxies_[i];
    for (size_t j = i + 1; j < proxies_.size(); ++j) {
      const Proxy& b = proxies_[j];
      if (b.bounds.min.x > a.bounds.max.x) break;
      if (!a.hasBody && !b.hasBody) continue;
      if (&a.collider->gameObject() == &b.collider->gameObject()) continue;
      if (a.bounds.max.y < b.bounds.min.y || b.bounds.max.y < a.bounds.min.y) continue;
      if (!Overlaps(*a.collider, *b.collider)) continue;
      const uint64_t key = PairKey(a.collider->index_, b.collider->index_);
      current_.insert(key);
      if (!contacts_.count(key)) entered_.push_back({a.collider, b.collider});
    }
  }
}

}  // namespace engine
