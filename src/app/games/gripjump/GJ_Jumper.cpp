/*
 * Update turns squeezing into a charge and a launch, and FixedUpdate moves the jumper, watching
 * for the block's top, the ground or the end of a tilt. pos is the simulated position, while the
 * transform eases after it and is what gets drawn. The state word links the two: motion is
 * suspended while charging, and OnColision decides between stand, tilt and drop. Each outcome is
 * reported through callFun, whose listener answers "stand" by setting a new target.
 */
#include "app/games/gripjump/GJ_Jumper.h"

#include <algorithm>
#include <cmath>

#include "app/framework/score/GameSlots.h"
#include "app/framework/score/PW_Score.h"
#include "app/games/gripjump/GJ_Audio.h"
#include "app/games/gripjump/GJ_Cube.h"
#include "app/protocol/BleDataMode_t.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Transform.h"

using engine::Vec3;

// dx and dz are offsets from the block's centre and h its half width. Inside both edges, borders
// included, is a landing. Past one edge the overhang itself is compared with kMargin; past two,
// the distance to the corner is, so overhangs of 0.03 and 0.04 count as 0.05.
GJ_Jumper::Landing GJ_Jumper::Classify(float dx, float dz, float h) {
  const float ax = std::fabs(dx), az = std::fabs(dz);
  const float ox = ax - h, oz = az - h;  // overhang past each edge
  Landing out;
  if (ox <= 0 && oz <= 0) return out;
  bool xEdge;
  if (ox > 0 && oz > 0) {
    if (!(std::sqrt(ox * ox + oz * oz) < kMargin)) {
      out.kind = Landing::Kind::Drop;
      return out;
    }
    xEdge = ox > oz;  // a tie goes to the z edge
  } else {
    xEdge = ox > 0;
    if ((xEdge ? ox : oz) > kMargin) {
      out.kind = Landing::Kind::Drop;
      return out;
    }
  }
  out.kind = Landing::Kind::Tilt;
  // The turn is about the axis across the overhang: past the +x edge it is negative about z, which
  // tips the top outwards.
  if (xEdge) out.tilt.z = dx > 0 ? -1.f : 1.f;
  else out.tilt.x = dz > 0 ? 1.f : -1.f;
  return out;
}

void GJ_Jumper::Awake() {
  dataMode = GameSlots::DataMode(scene(), 1);
  dataMode_2 = GameSlots::DataMode(scene(), 2);
  pos = transform().Position();
  pos.y = 2;
  transform().SetPosition(pos);
}

namespace {
// Only a grip's reading is a squeeze; a stepper's is a position, above 0 nearly all the time.
bool GripSqueezed(const BleDataMode_t* slot) { return slot && slot->gameMode == "HandGrip" && slot->gameData > 0; }
}  // namespace

// All sources count as one squeeze, so letting go of one grip while the other holds does not
// launch.
bool GJ_Jumper::Squeezed() const {
  return GripSqueezed(dataMode) || GripSqueezed(dataMode_2) || scene().input().GetKey("W");
}

void GJ_Jumper::Update() {
  auto& input = scene().input();
  if (input.GetKeyDown("B")) {
    // In mid-charge the jump has to go through Launch; Fly alone would leave force_time to be
    // added to the next charge.
    if (Charging()) Launch();
    else Fly();
  }
  if (input.GetKeyDown("C")) {
    if (Charging()) DropCharge();
    Jump();
  }

  const bool squeezed = Squeezed();
  const float dt = time().deltaTime;
  GJ_Audio* audio = GJ_Audio::Instance(scene());
  // Tests the level, not a fresh press, so a squeeze still held on landing starts the next charge
  // at once.
  if (squeezed && state == E_JumperState::stand) {
    state = E_JumperState::charge;
    if (audio) audio->PlayShot(audio->scale_intro);
    PW_Score::SportCount += 1;
  }
  if (state == E_JumperState::charge) {
    if (squeezed) {
      force_time += dt;
      SetHeight(force_time);
      if (force_time > kOverChargeTime) {
        // Changing state here makes the loop start once instead of on every further frame.
        state = E_JumperState::over_charge;
        if (audio) audio->PlayLoop(audio->scale_loop);
      }
    } else {
      Launch();
    }
  } else if (state == E_JumperState::over_charge) {
    if (squeezed) {
      force_time += dt;
      SetHeight(force_time);
    } else {
      Launch();
    }
  }
}

void GJ_Jumper::Launch() {
  // Only the time is cleared; jump_speed keeps the value from the last SetHeight, and Fly uses it.
  force_time = 0;
  state = E_JumperState::flay;
  Fly();
  if (GJ_Audio* audio = GJ_Audio::Instance(scene())) audio->PlayStop();
}

// For Jump, which unlike Fly does not restore the squashed scale itself.
void GJ_Jumper::DropCharge() {
  force_time = 0;
  RestoreScale();
  if (GJ_Audio* audio = GJ_Audio::Instance(scene())) audio->PlayStop();
}

void GJ_Jumper::SetHeight(float fource_t) {
  const float t = fource_t > 0 ? fource_t : 0;
  jump_speed = t * kSpeedPerCharge;
  // Falls from 1 towards 0.4 but never reaches it: 0.7 after one second, 0.6 after two. Body and
  // block shrink by the same factor, and the body is lowered to stay on the sinking top.
  const float f = 0.6f / (t + 1) + 0.4f;
  transform().localScale.y = f * kScaleY;
  Vec3 shown = transform().Position();
  shown.y = f * h_cube;
  transform().SetPosition(shown);
  if (GJ_Cube* cube = last_cube.Get()) cube->SetHeight(f);
}

void GJ_Jumper::RestoreScale() {
  transform().localScale.y = kScaleY;
  // Before the first landing there is no block to restore.
  if (GJ_Cube* cube = last_cube.Get()) cube->SetHeight(1);
}

void GJ_Jumper::Fly() {
  RestoreScale();
  speed.y = speed_up;
  acc_y = acc_g;
  float dx = 0, dz = 0;
  if (GJ_Cube* target = tgt_cube.Get()) {
    const Vec3 c = target->transform().Position();
    // Aims at the target's centre from wherever the jumper stands, so an off-centre landing is
    // corrected and only the charge decides the distance.
    dx = c.x - pos.x;
    dz = c.z - pos.z;
  }
  const float l = std::sqrt(dx * dx + dz * dz);
  // A target straight below gives no direction: the jump goes straight up.
  speed.x = l > 0 ? jump_speed * dx / l : 0;
  speed.z = l > 0 ? jump_speed * dz / l : 0;
  // Time to rise and return to the starting height: an up speed of 5 with acc_g = -10 takes 1 s,
  // so w is 360 degrees a second, one full somersault. Zero gravity gives no finite time and no
  // spin.
  const float flight = speed_up * -2 / acc_g;
  const float w = flight > 0 && std::isfinite(flight) ? 360 / flight : 0;
  angle_speed = {};
  if (dx > dz) angle_speed.z = -w;
  else angle_speed.x = w;
  state = E_JumperState::flay;
}

void GJ_Jumper::Jump() {
  speed.y = 5;
  acc_y = acc_g;
  angle = {};
  // The up speed of 5 gives a flight of 10 / acc_g with the sign kept, so negative gravity spins
  // this hop the opposite way to Fly.
  angle_speed.x = acc_g != 0 ? 360 / (10 / acc_g) : 0;
  state = E_JumperState::flay;
}

void GJ_Jumper::SetTargetCube(GJ_Cube* cube) {
  // The old target is the block just landed on; as last_cube it is the one squashed by the next
  // charge.
  last_cube = tgt_cube;
  tgt_cube = cube;
}

// Leaves the state as it is, so the end tests in FixedUpdate hold again on later steps and "fail"
// is repeated.
void GJ_Jumper::Halt() {
  speed = {};
  acc_y = 0;
  angle_speed = {};
}

void GJ_Jumper::Report(const std::string& word) {
  if (callFun) callFun(word);
}

void GJ_Jumper::FixedUpdate() {
  // While charging, the easing below would pull the body back up from the height SetHeight gave
  // it.
  if (!tgt_cube || Charging()) return;
  const float dt = time().deltaTime;
  speed.y += acc_y * dt;
  pos = pos + speed * dt;
  angle = angle + angle_speed * dt;
  const Vec3 shown = transform().Position();
  transform().SetPosition(shown + (pos - shown) * std::min(1.f, dt * kShowFollow));
  transform().localRotation = engine::Quat::FromEuler(angle);

  if (state == E_JumperState::flay) {
    if (pos.y < h_cube) OnColision();
  } else if (state == E_JumperState::drop) {
    if (pos.y < h_ground) {
      Halt();
      Report("fail");
    }
  } else if (state == E_JumperState::tilt) {
    // A tilt turns about a single axis after angle was zeroed, so the sum is simply that turn's
    // size.
    if (std::fabs(angle.x) + std::fabs(angle.z) > kTiltEnd) {
      Halt();
      Report("fail");
    }
  }
}

void GJ_Jumper::OnColision() {
  GJ_Cube* target = tgt_cube.Get();
  if (!target) return;
  // The drawn position is judged, not pos, which it may still trail. The offsets are taken before
  // any report, because "stand" replaces the target.
  const Vec3 p = transform().Position();
  const Vec3 c = target->transform().Position();
  const float dx = p.x - c.x, dz = p.z - c.z;
  angle_speed = {};
  const Landing landing = Classify(dx, dz, target->HalfWidth());
  GJ_Audio* audio = GJ_Audio::Instance(scene());
  switch (landing.kind) {
    case Landing::Kind::Land: {
      acc_y = 0;
      pos.y = h_cube;
      speed = {};
      angle = {};
      // Has to be settled before the report, whose listener may act on the jumper straight away.
      state = E_JumperState::stand;
      Report("stand");
      const bool perfect = std::sqrt(dx * dx + dz * dz) < kPerfectRadius;
      if (audio) audio->PlayShot(perfect ? audio->perfect : audio->success);
      // Offsets of 0.03 and 0.04 are 0.05 from the centre; below kPerfectRadius that earns 2
      // points, otherwise 1.
      PW_Score::GameScore += perfect ? 2 : 1;
      break;
    }
    case Landing::Kind::Tilt:
      acc_y = 0;
      pos.y = h_cube;
      speed = {};
      angle = {};
      state = E_JumperState::tilt;
      Report("tilt");
      if (audio) audio->PlayShot(audio->combo1);
      // Set after the reset above, so the tipping starts from upright with no other motion.
      angle_speed = landing.tilt * kTiltSpeed;
      break;
    case Landing::Kind::Drop:
      // Speed and gravity are kept, so the fall goes on past the block to h_ground; only the spin
      // has stopped.
      state = E_JumperState::drop;
      Report("drop");
      if (audio) audio->PlayShot(audio->combo1);
      break;
  }
}
