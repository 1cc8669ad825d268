#include "app/games/planewar/PW_PlayerSight.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/games/planewar/PW_Enemy.h"
#include "app/games/planewar/PW_GameMain.h"
#include "app/games/planewar/PW_Plane.h"
#include "app/games/planewar/PW_PlaneStepper.h"
#include "engine/GameObject.h"
#include "engine/Time.h"

namespace {
struct Enemy {
  engine::Vec3 at;
  float vx = 0;
};
struct Seen {
  const PW_Plane* plane = nullptr;
  const PW_PlaneStepper* stepper = nullptr;
  std::vector<Enemy> enemies;  // those still in play and not yet past the plane
};

const engine::GameObject* EnemyContainer(const engine::GameObject& root) { return root.Find("Enemy"); }

template <class Fn>
void ForEachEnemy(const engine::GameObject& root, Fn fn) {
  const engine::GameObject* container = EnemyContainer(root);
  if (!container) return;
  for (auto* c : container->transform().Children()) {
    const auto* e = c->gameObject().GetComponent<PW_Enemy>();
    if (e && !e->IsDown() && !c->gameObject().IsDestroying()) fn(c->gameObject());
  }
}
}  // namespace

void PW_PlayerSight::Update() {
  const int64_t frame = time().frameCount;
  const float dt = time().deltaTime;
  ForEachEnemy(gameObject(), [&](const engine::GameObject& o) {
    const engine::Vec3 p = o.transform().Position();
    auto [it, fresh] = tracks_.try_emplace(&o, Track{p, 0, frame});
    if (!fresh && dt > 0) {
      // An eye smooths what it follows over a few frames.
      it->second.vx += ((p.x - it->second.at.x) / dt - it->second.vx) * std::min(1.f, 10 * dt);
      it->second.at = p;
    }
    it->second.frame = frame;
  });
  std::erase_if(tracks_, [frame](const auto& kv) { return kv.second.frame != frame; });
}

namespace {
Seen Look(const engine::GameObject& root, const auto& tracks) {
  Seen s;
  const auto* main = root.GetComponent<PW_GameMain>();
  if (!main || !main->Controller()) return s;
  s.stepper = main->Controller()->GetComponent<PW_PlaneStepper>();
  s.plane = main->Controller()->GetComponentInChildren<PW_Plane>();
  if (!s.plane || s.plane->dieFlag) return s;
  ForEachEnemy(root, [&](const engine::GameObject& o) {
    Enemy e{o.transform().Position(), 0};
    if (auto it = tracks.find(&o); it != tracks.end()) e.vx = it->second.vx;
    if (e.at.y > s.plane->y - 1) s.enemies.push_back(e);
  });
  return s;
}
}  // namespace

std::optional<float> PW_PlayerSight::SteerTo(const PlayerJudgement& j) const {
  const Seen s = Look(gameObject(), tracks_);
  if (!s.plane || !s.stepper) return std::nullopt;
  const float px = s.plane->x, limit = s.plane->x_max;
  // Where each enemy will be once the player's step takes effect: they come down at about 2 a second.
  auto dyAhead = [&](const Enemy& e) { return e.at.y - 2 * j.lookahead - s.plane->y; };
  auto xAhead = [&](const Enemy& e, float t) { return std::clamp(e.at.x + e.vx * t, -limit, limit); };
  const Enemy* target = nullptr;
  for (const auto& e : s.enemies)
    if (dyAhead(e) >= kDangerHeight && (!target || e.at.y < target->at.y)) target = &e;
  float goal = px;
  if (target) {
    // Lead it: where it will be when a bullet fired then arrives.
    const float flight = j.lookahead + (target->at.y - s.plane->y) / kBulletSpeed;
    goal = xAhead(*target, flight) + j.misjudge * kHitHalfWidth;
  }
  // Keep clear of every enemy low enough to ram: never stand in, nor cross, its lane.
  const float lane = 1.4f * kRamHalfWidth;
  for (int pass = 0; pass < 2; ++pass)
    for (const auto& e : s.enemies) {
      if (dyAhead(e) >= kDangerHeight) continue;
      const float ex = xAhead(e, j.lookahead);
      const float lo = ex - lane, hi = ex + lane;
      if (px > lo && px < hi) {
        // Inside its lane already: out by the nearer side that has room.
        const bool left = (px < ex && lo > -limit) || hi > limit;
        goal = left ? lo - 0.2f : hi + 0.2f;
      } else if ((px <= lo && goal > lo) || (px >= hi && goal < hi)) {
        goal = px <= lo ? lo - 0.2f : hi + 0.2f;
      }
    }
  goal = std::clamp(goal, -limit, limit);
  return s.plane->pos_scare > 0 ? goal / s.plane->pos_scare : goal;
}

float PW_PlayerSight::SqueezeFor(const PlayerJudgement& j) const {
  const Seen s = Look(gameObject(), tracks_);
  if (!s.plane || s.stepper) return 0;
  // The plane homes in on the oldest enemy by itself: only bullets keep it from ramming, so the player fires
  // at whatever is coming, the more so the nearer it is in line.
  for (const auto& e : s.enemies) {
    if (e.at.y <= s.plane->y) continue;
    const float flight = j.lookahead + (e.at.y - s.plane->y) / kBulletSpeed;
    const float off = std::fabs(e.at.x + e.vx * flight - s.plane->x);
    if (off < kHitHalfWidth * (1 + j.misjudge) || e.at.y - s.plane->y < 2 * kDangerHeight) return kSqueezeSeconds;
  }
  return 0;
}
