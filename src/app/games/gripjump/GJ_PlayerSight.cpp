#include "app/games/gripjump/GJ_PlayerSight.h"

#include <cmath>

#include "app/games/gripjump/E_JumperState.h"
#include "app/games/gripjump/GJ_Cube.h"
#include "app/games/gripjump/GJ_Jumper.h"
#include "engine/GameObject.h"

float GJ_PlayerSight::SqueezeFor(const PlayerJudgement& j) const {
  const engine::GameObject* o = gameObject().Find("Jumper");
  const auto* jumper = o ? o->GetComponent<GJ_Jumper>() : nullptr;
  if (!jumper || jumper->state != E_JumperState::stand) return 0;
  const GJ_Cube* target = jumper->tgt_cube.Get();
  if (!target || target->IsDestroying()) return 0;
  const engine::Vec3 c = target->transform().Position();
  const float distance = std::hypot(c.x - jumper->pos.x, c.z - jumper->pos.z) + j.misjudge * target->HalfWidth();
  // A jump flies 2 × speed_up / g seconds at kSpeedPerCharge per second of squeeze.
  const float flight = jumper->acc_g < 0 ? 2 * jumper->speed_up / -jumper->acc_g : 0;
  if (flight <= 0 || distance <= 0) return 0;
  return distance / (GJ_Jumper::kSpeedPerCharge * flight);
}
