#pragma once
// The jumper of Grip Jump: a squeeze of either grip (or W held) charges a jump and squashes the jumper and its
// block, the release launches it toward the target block in a fixed-height arc with one somersault, and the
// landing test on the target block decides between standing, tipping over an edge and falling to the ground.
// It reports "stand", "tilt", "drop" and "fail" to the game screen through callFun.
#include <functional>
#include <string>

#include "app/games/gripjump/E_JumperState.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/WeakRef.h"

class BleDataMode_t;
class GJ_Cube;

class GJ_Jumper : public engine::Component {
 public:
  static constexpr float kOverChargeTime = 2.1f;
  static constexpr float kSpeedPerCharge = 4;    // horizontal launch speed per second of charge
  static constexpr float kScaleY = 0.35f;        // the jumper's local y scale when not squashed
  static constexpr float kMargin = 0.175f;       // how far past an edge a landing still tips over
  static constexpr float kPerfectRadius = 0.1f;  // landings nearer the centre than this score 2
  static constexpr float kTiltSpeed = 350;       // degrees per second of the tip over an edge
  static constexpr float kTiltEnd = 120.5f;      // degrees turned when a tip over is done
  static constexpr float kShowFollow = 30;       // the shown position follows by min(1, step x this) a step

  std::string state = E_JumperState::flay;
  engine::Vec3 pos{0, 2, 0};
  engine::Vec3 speed;
  engine::Vec3 angle;
  engine::Vec3 angle_speed;
  float acc_y = -9.8f;
  float acc_g = -19.6f;
  float speed_up = 7;
  float jump_speed = 0;
  engine::WeakRef<GJ_Cube> tgt_cube;
  engine::WeakRef<GJ_Cube> last_cube;
  float h_cube = 0.678f;
  float h_ground = 0.18f;
  std::function<void(const std::string&)> callFun;
  float force_time = 0;
  BleDataMode_t* dataMode = nullptr;
  BleDataMode_t* dataMode_2 = nullptr;

  // Where a landing at (dx, dz) from the centre of a top face of half width h ends: on the face, tipping over
  // one edge (tilt holds the sign of angle_speed before it is scaled), or falling.
  struct Landing {
    enum class Kind { Land, Tilt, Drop } kind = Kind::Land;
    engine::Vec3 tilt;
  };
  static Landing Classify(float dx, float dz, float h);

  void Awake() override;
  void Update() override;
  void FixedUpdate() override;

  // The current target becomes last_cube, `cube` the target.
  void SetTargetCube(GJ_Cube* cube);
  void SetCallBackFun(std::function<void(const std::string&)> fun) { callFun = std::move(fun); }
  // Charges with fource_t seconds: the launch speed, and the squash of the jumper and its block.
  void SetHeight(float fource_t);
  // Launches toward the target block.
  void Fly();
  // A test jump on the spot.
  void Jump();
  // The landing test against the target block.
  void OnColision();

  // Either grip squeezed (a reading above 0 from a slot whose device is a hand grip) or W held.
  bool Squeezed() const;
  bool Charging() const { return state == E_JumperState::charge || state == E_JumperState::over_charge; }

 private:
  // The end of a charge: the charge time starts again, the flight, the over-charge sound stops.
  void Launch();
  // A charge cut short by the test jump: nothing of it is kept.
  void DropCharge();
  void RestoreScale();
  void Halt();
  void Report(const std::string& word);
};
