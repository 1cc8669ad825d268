#include "engine/Physics.h"

#include <algorithm>

#include "engine/GameObject.h"

namespace engine {
namespace {
// Puts the smaller index in the high half, so (7, 3) and (3, 7) give the same key and a pair can
// be matched between steps.
uint64_t PairKey(uint32_t a, uint32_t b) {
  if (a > b) std::swap(a, b);
  return (static_cast<uint64_t>(a) << 32) | b;
}
// Walks up from the object itself, so a collider on a child counts as having its ancestor's body.
bool HasBody(const GameObject& o) {
  for (const GameObject* p = &o; p; p = p->Parent())
    if (p->GetComponent<Rigidbody2D>() || p->GetComponent<Rigidbody>()) return true;
  return false;
}
}  // namespace

Vec3 Collider::WorldCenter() const { return transform().TransformPoint(offset); }

// Absolute scales keep the extents positive on a mirrored object: size 2 at scale -3 gives a half
// extent of 3. The 2D shapes get zero depth.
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
  // Only spheres look at z: radius 0.5 at scale (1, -3, 10) is 1.5 for a circle but 5 for a
  // sphere.
  if (Is3D()) m = std::max(m, std::fabs(s.z));
  return radius_ * m;
}

Collider::Bounds Collider::WorldBounds() const {
  const Vec3 c = WorldCenter(), h = WorldHalfExtents();
  return {c - h, c + h};
}

Collider::Bounds WorldShape::Bounds() const {
  // Of leaves half at zero for round shapes, so their box has to come from the radius.
  const Vec3 h = round ? Vec3{radius, radius, threeD ? radius : 0} : half;
  return {center - h, center + h};
}

// Takes a snapshot of the collider's place and size; it does not follow later moves. Only the
// field that suits the shape is filled, radius or half, and the other stays zero.
WorldShape WorldShape::Of(const Collider& c) {
  WorldShape w;
  w.round = c.IsRound();
  w.threeD = c.Is3D();
  w.center = c.WorldCenter();
  if (w.round) w.radius = c.WorldRadius();
  else w.half = c.WorldHalfExtents();
  return w;
}

namespace {
bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
float Axis(const Vec3& v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }
Vec3 UnitAxis(int i, float sign) {
  Vec3 n;
  (i == 0 ? n.x : (i == 1 ? n.y : n.z)) = sign;
  return n;
}

// Circle or sphere against a box; the normal points from the box towards the round shape.
bool RoundBox(const WorldShape& round, const WorldShape& box, Vec3& normal, float& depth) {
  // A 2D test leaves z out altogether, so flat shapes at different depths can still meet.
  const int dims = box.threeD ? 3 : 2;
  const Vec3 c = round.center;
  const Vec3 bmin = box.center - box.half, bmax = box.center + box.half;
  Vec3 delta;
  bool inside = true;
  for (int i = 0; i < dims; ++i) {
    const float v = Axis(c, i), lo = Axis(bmin, i), hi = Axis(bmax, i);
    // q is the box's nearest coordinate to the centre. If clamping changes it on at least one
    // axis, the centre lies outside and delta runs from the nearest box point to it.
    const float q = Clamp(v, lo, hi);
    if (q != v) inside = false;
    (i == 0 ? delta.x : (i == 1 ? delta.y : delta.z)) = v - q;
  }
  const float r = round.radius;
  if (!inside) {
    const float d2 = Dot(delta, delta);
    if (!(d2 <= r * r)) return false;  // NaN never touches
    const float d = std::sqrt(d2);
    normal = delta * (1 / d);
    // A circle of radius 0.5 whose centre is 0.3 beyond the right face gets normal +x and depth
    // 0.2.
    depth = r - d;
    return true;
  }
  // Centre inside the box: out through the nearest face.
  float best = 1e30f;
  for (int i = 0; i < dims; ++i) {
    const float toLow = Axis(c, i) - Axis(bmin, i), toHigh = Axis(bmax, i) - Axis(c, i);
    // Strict comparisons keep the first of equal distances, with the high face tried first, so a
    // centre in the middle of a square box leaves along +x.
    if (toHigh < best) {
      best = toHigh;
      normal = UnitAxis(i, 1);
    }
    if (toLow < best) {
      best = toLow;
      normal = UnitAxis(i, -1);
    }
  }
  // The centre must first reach the face and then go one radius further: 0.1 from the face with
  // radius 0.5 makes 0.6.
  depth = r + best;
  return true;
}
}  // namespace

// Dimensions are read from a alone, so both shapes must be 2D or both 3D; Overlaps, Detect and
// Overlap check this before they call. The outputs mean something only when the result is true.
bool Penetration(const WorldShape& a, const WorldShape& b, Vec3& normal, float& depth) {
  const bool threeD = a.threeD;
  if (a.round && b.round) {
    Vec3 d = a.center - b.center;
    if (!threeD) d.z = 0;
    const float r = a.radius + b.radius;
    const float d2 = Dot(d, d);
    if (!(d2 <= r * r)) return false;
    const float len = std::sqrt(d2);
    // Centres that nearly coincide give no direction to divide out, so up is chosen and the depth
    // is close to the full sum of the radii.
    normal = len > 1e-6f ? d * (1 / len) : Vec3{0, 1, 0};
    depth = r - len;
    return true;
  }
  if (a.round || b.round) {
    if (!RoundBox(a.round ? a : b, a.round ? b : a, normal, depth)) return false;
    // RoundBox points its normal towards the round shape; when that is b, it is flipped to keep
    // the promise of pointing towards a.
    if (!a.round) normal = normal * -1;
    return true;
  }
  const int dims = threeD ? 3 : 2;
  float best = 1e30f;
  int axis = 1;
  for (int i = 0; i < dims; ++i) {
    // lo and hi bound the stretch both boxes share on this axis. Spans 0.9 to 2.9 and -1 to 1
    // share 0.9 to 1, an overlap of 0.1.
    const float lo = std::max(Axis(a.center, i) - Axis(a.half, i), Axis(b.center, i) - Axis(b.half, i));
    const float hi = std::min(Axis(a.center, i) + Axis(a.half, i), Axis(b.center, i) + Axis(b.half, i));
    const float overlap = hi - lo;
    // One separated axis is enough to rule out contact. Edges that just touch give 0 and pass; a
    // NaN overlap fails the comparison and is rejected.
    if (!(overlap >= 0)) return false;
    // Ties (a square corner) go to the later axis, so a corner hit reads as landing on top rather than a side.
    if (overlap <= best) {
      best = overlap;
      axis = i;
    }
  }
  // The way out is along the axis of least overlap, on the side where a's centre already lies;
  // equal centres give the positive direction.
  normal = UnitAxis(axis, Axis(a.center, axis) >= Axis(b.center, axis) ? 1.f : -1.f);
  depth = best;
  return true;
}

// Pure geometry: enabled state, layers, triggers and bodies play no part here, unlike in Detect.
bool Overlaps(const Collider& a, const Collider& b) {
  if (a.Is3D() != b.Is3D()) return false;
  Vec3 n;
  float d;
  return Penetration(WorldShape::Of(a), WorldShape::Of(b), n, d);
}

// Sorts a component into the lists its type calls for and ignores other types. Nothing checks for
// duplicates, so each component should be registered once.
void PhysicsWorld::Register(Component& c) {
  if (auto* b = dynamic_cast<Rigidbody2D*>(&c)) bodies2D_.push_back(b);
  if (auto* b = dynamic_cast<Rigidbody*>(&c)) bodies3D_.push_back(b);
  if (auto* col = dynamic_cast<Collider*>(&c)) {
    // Counting starts at 1, which leaves 0 for colliders not yet registered. Numbers are not
    // handed out again on removal, so a new collider does not inherit the pairs of one that is
    // gone.
    col->index_ = ++nextIndex_;
    colliders_.push_back(col);
  }
}

// Must run while the component is still whole: dynamic_cast needs its full type, and the exit
// reports below still pass the collider to callbacks.
void PhysicsWorld::Unregister(Component& c) {
  if (auto* b = dynamic_cast<Rigidbody2D*>(&c)) std::erase(bodies2D_, b);
  if (auto* b = dynamic_cast<Rigidbody*>(&c)) std::erase(bodies3D_, b);
  auto* col = dynamic_cast<Collider*>(&c);
  if (!col) return;
  std::erase(colliders_, col);
  // The partner hears of the end now: after this the collider is gone.
  std::vector<Pair> ended;
  // Ended pairs are moved to a local list before anyone is told, so a callback that changes pairs_
  // cannot upset this loop, nor can it find the dead pairs there.
  std::erase_if(pairs_, [&](const Pair& p) {
    if (p.a != col && p.b != col) return false;
    ended.push_back(p);
    return true;
  });
  for (const Pair& p : ended) Report(p, Phase::Exit);
}

bool PhysicsWorld::Usable(const Collider& c) const {
  return c.enabled && !c.IsDestroying() && c.gameObject().ActiveInHierarchy();
}

void PhysicsWorld::Step(float dt) {
  for (auto* b : bodies2D_) {
    if (!b->simulated || b->IsDestroying() || !b->enabled || !b->gameObject().ActiveInHierarchy()) continue;
    Transform& t = b->transform();
    const Vec3 p = t.Position();
    // Only x and y are integrated; the object keeps its z, which 2D tests ignore.
    t.SetPosition({p.x + b->velocity.x * dt, p.y + b->velocity.y * dt, p.z});
  }
  for (auto* b : bodies3D_) {
    if (b->IsDestroying() || !b->enabled || !b->gameObject().ActiveInHierarchy()) continue;
    // Velocity changes before position, so this step's gravity already counts: from rest with dt
    // 0.02 and the default gravity, velocity becomes -0.1962 and the body drops 0.003924.
    if (!b->isKinematic && b->useGravity) b->velocity = b->velocity + gravity * dt;
    Transform& t = b->transform();
    t.SetPosition(t.Position() + b->velocity * dt);
  }
  current_.clear();
  // Both passes append to current_, so it is cleared once before them and sorted once after them.
  Detect(false);
  Detect(true);
  std::sort(current_.begin(), current_.end(), [](const Pair& x, const Pair& y) { return x.key < y.key; });
  // Runs only when detection is complete: every normal and depth comes from the positions before
  // any push, and the pushes of several pairs on one body add up.
  for (const Pair& p : current_) Resolve(p);
  // Report after detection so callbacks that move or destroy objects cannot disturb this step's pairs; the
  // lists are swapped first so that an Unregister from a callback edits the live list.
  std::vector<Pair> previous;
  previous.swap(pairs_);
  pairs_ = current_;
  size_t i = 0, j = 0;
  std::vector<uint64_t> unborn;  // pairs whose enter went unheard: they never exit either
  // Merges two lists sorted by key. With previous keys 1, 2 and current keys 2, 3, key 1 exits, 2
  // stays and 3 enters.
  while (i < previous.size() || j < current_.size()) {
    if (j == current_.size() || (i < previous.size() && previous[i].key < current_[j].key)) {
      Report(previous[i++], Phase::Exit);
    } else if (i == previous.size() || current_[j].key < previous[i].key) {
      // Keys are met in rising order, so unborn comes out sorted, as the binary search below
      // needs.
      if (!Report(current_[j], Phase::Enter)) unborn.push_back(current_[j].key);
      ++j;
    } else {
      // A stay skipped for a dying side does not drop the pair from pairs_, so its exit can still
      // be reported later.
      Report(current_[j++], Phase::Stay);
      ++i;
    }
  }
  if (!unborn.empty())
    std::erase_if(pairs_, [&](const Pair& p) { return std::binary_search(unborn.begin(), unborn.end(), p.key); });
}

bool PhysicsWorld::Report(const Pair& p, Phase phase) {
  // A partner marked for destruction (perhaps by an earlier report of this step) stops colliding at once.
  if (phase != Phase::Exit && (p.a->IsDestroying() || p.b->IsDestroying())) return false;
  const bool trigger = p.a->isTrigger || p.b->isTrigger;
  // Each object gets the contact from its own side, with itself as collider and the normal
  // pointing its own way out.
  const Contact ca{p.a, p.b, p.normal, p.depth, trigger};
  const Contact cb{p.b, p.a, p.normal * -1, p.depth, trigger};
  auto deliver = [phase, trigger](GameObject& o, const Contact& c) {
    const auto& comps = o.Components();
    // Goes by index and reads the size afresh each time, so a callback that adds a component does
    // not invalidate the loop.
    for (size_t k = 0; k < comps.size(); ++k) {
      Component* comp = comps[k].get();
      if (comp->IsDestroying() || !comp->enabled) continue;
      switch (phase) {
        case Phase::Enter:
          if (trigger) comp->OnTriggerEnter(*c.other);
          // OnTriggerEnter may just have marked this component for destruction, so it is asked
          // again.
          if (!comp->IsDestroying()) comp->OnContactEnter(c);
          break;
        case Phase::Stay: comp->OnContactStay(c); break;
        case Phase::Exit: comp->OnContactExit(c); break;
      }
    }
  };
  deliver(p.a->gameObject(), ca);
  deliver(p.b->gameObject(), cb);
  return true;
}

void PhysicsWorld::Resolve(const Pair& p) {
  if (!p.a->Is3D() || p.a->isTrigger || p.b->isTrigger) return;
  auto dynamicBody = [](Collider* c) -> Rigidbody* {
    // The body may sit on an ancestor; the push then moves that ancestor and the collider along
    // with it.
    auto* b = c->gameObject().GetComponentInParent<Rigidbody>();
    return b && !b->isKinematic && b->enabled ? b : nullptr;
  };
  Rigidbody* ba = dynamicBody(p.a);
  Rigidbody* bb = dynamicBody(p.b);
  if (!ba && !bb) return;
  // Two dynamic bodies split the depth: 0.2 moves each by 0.1, while a lone dynamic body takes the
  // whole 0.2.
  const float share = ba && bb ? 0.5f : 1.f;
  auto push = [&](Rigidbody* b, Vec3 n) {
    Transform& t = b->transform();
    t.SetPosition(t.Position() + n * (p.depth * share));
    // Negative means moving against the way out. Velocity (3, -4, 0) on a floor with normal (0, 1,
    // 0) gives -4 and becomes (3, 0, 0).
    const float into = Dot(b->velocity, n);
    if (into < 0) b->velocity = b->velocity - n * into;  // stop moving into the other; sliding along stays
  };
  if (ba) push(ba, p.normal);
  if (bb) push(bb, p.normal * -1);
}

// Sort-and-sweep along x: only pairs whose x ranges overlap are tested exactly.
void PhysicsWorld::Detect(bool threeD) {
  proxies_.clear();
  for (auto* c : colliders_) {
    if (c->Is3D() != threeD || !Usable(*c)) continue;
    Proxy px{c, WorldShape::Of(*c), {}, HasBody(c->gameObject())};
    px.bounds = px.shape.Bounds();
    // A collider thrown to NaN or infinity by a broken script takes no part (and cannot upset the sort).
    if (!Finite(px.bounds.min) || !Finite(px.bounds.max)) continue;
    proxies_.push_back(px);
  }
  std::sort(proxies_.begin(), proxies_.end(),
            [](const Proxy& a, const Proxy& b) { return a.bounds.min.x < b.bounds.min.x; });
  for (size_t i = 0; i < proxies_.size(); ++i) {
    const Proxy& a = proxies_[i];
    for (size_t j = i + 1; j < proxies_.size(); ++j) {
      const Proxy& b = proxies_[j];
      if (b.bounds.min.x > a.bounds.max.x) break;
      if (!a.hasBody && !b.hasBody) continue;
      if (a.bounds.max.y < b.bounds.min.y || b.bounds.max.y < a.bounds.min.y) continue;
      if (threeD && (a.bounds.max.z < b.bounds.min.z || b.bounds.max.z < a.bounds.min.z)) continue;
      if (&a.collider->gameObject() == &b.collider->gameObject()) continue;
      Vec3 normal;
      float depth;
      // The lower index is always side a, so a pair keeps its sides from step to step.
      const bool aFirst = a.collider->index_ < b.collider->index_;
      const Proxy& x = aFirst ? a : b;
      const Proxy& y = aFirst ? b : a;
      if (!Penetration(x.shape, y.shape, normal, depth)) continue;
      current_.push_back({PairKey(x.collider->index_, y.collider->index_), x.collider, y.collider, normal, depth});
    }
  }
}

}  // namespace engine
