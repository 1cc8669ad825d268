/*
 * Moves the ball by rewriting its rigid body's velocity. Update handles the middle line and the
 * screen edges, while OnContactEnter sorts contacts by object name into bricks, borders and, for
 * anything else, the paddle. Both stop acting once the game main reports the end, which the ball
 * itself triggers at the bottom edge.
 */
#include "app/games/brickball/BB_Ball.h"

#include <cmath>
#include <string>

#include "app/framework/PW_View.h"
#include "app/framework/score/PW_Score.h"
#include "app/games/flappybird/FB_Audio.h"
#include "app/games/brickball/BB_GameMain.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/Scene.h"

namespace {
constexpr float kPi = 3.14159265358979f;

void PlayPoint(engine::Scene& scene) {
  if (auto* audio = FB_Audio::Instance(scene)) audio->PlayPoint();
}
}  // namespace

// The angle picks one of four quarter sectors. An offset of (1, 0.5) lies at about 27 degrees and
// counts as the side; (0.5, -1) lies at about -63 degrees and counts as below.
bool BB_Ball::FromTheSide(float dx, float dy) {
  const float a = std::atan2(dy, dx);
  return a < -3 * kPi / 4 || (-kPi / 4 <= a && a < kPi / 4) || a >= 3 * kPi / 4;
}

void BB_Ball::Awake() {
  const PW_View view = PW_View::Of(gameObject());
  screenWidth = view.halfWidth;
  const float r = kSize * view.halfWidth;
  transform().localScale = {r, r, r};
  // r is a diameter, so the limits leave half of it: with a half width of 10, r is 0.5 and the
  // centre turns at 9.75.
  x_max = view.halfWidth - r / 2;
  y_max = view.halfHeight - r / 2;
  transform().SetPosition({0, kStartHeight * view.halfHeight, 0});
  body_ = gameObject().GetComponent<engine::Rigidbody2D>();
  engine::GameObject* parent = gameObject().Parent();
  main_ = engine::WeakRef<BB_GameMain>(parent ? parent->GetComponent<BB_GameMain>() : nullptr);
  SetVelocity({0, speed});
}

engine::Vec2 BB_Ball::Velocity() const { return body_ ? body_->velocity : engine::Vec2{}; }

void BB_Ball::SetVelocity(engine::Vec2 v) {
  if (body_) body_->velocity = v;
}

void BB_Ball::Update() {
  if (main_ && main_->HasEnded()) return;
  const engine::Vec3 p = transform().Position();
  engine::Vec2 v = Velocity();
  // One comparison includes zero and the other does not, so a ball landing exactly on the middle
  // line and carrying on is changed once, not twice.
  if (p.y >= 0 && pos_y_last < 0) v = {v.x * 2, v.y * 2};
  else if (p.y <= 0 && pos_y_last > 0) v = {v.x * 0.5f, v.y * 0.5f};
  pos_y_last = p.y;

  // Testing the direction as well as the place keeps a ball still beyond the edge from being
  // flipped back again in the next frame.
  if ((p.x > x_max && v.x > 0) || (p.x < -x_max && v.x < 0)) {
    v.x = -v.x;
    SetVelocity(v);
    PlayPoint(scene());
  } else if (p.y > y_max && v.y > 0) {
    v.y = -v.y;
    SetVelocity(v);
    PlayPoint(scene());
  } else if (p.y < -y_max && v.y < 0) {
    v.y = -v.y;
    SetVelocity(v);
    PlayPoint(scene());
    End();
  } else {
    SetVelocity(v);
  }
}

void BB_Ball::End() {
  if (main_) main_->OnEndGame();
  else log().Warning("BB_Ball: no BB_GameMain on the ball's parent; the game cannot end");
}

void BB_Ball::OnContactEnter(const engine::Contact& contact) {
  if (!contact.other) return;
  engine::GameObject& other = contact.other->gameObject();
  log().Debug("BB_Ball contact: " + other.name);
  // Contacts later in the frame the game ended in score nothing: the panel has read the tallies already.
  if (main_ && main_->HasEnded()) return;
  if (other.name.find("Brick") != std::string::npos) HitBrick(other, contact);
  else if (other.name.find("Border") != std::string::npos) return;
  else HitPaddle(other);
}

void BB_Ball::HitBrick(engine::GameObject& brick, const engine::Contact& contact) {
  PlayPoint(scene());
  const float dt = time().fixedDeltaTime;
  log().Debug("BB_Ball dt: " + std::to_string(dt));
  // The first brick of a physics step saves the incoming velocity and clears the flips; later
  // bricks in that step reuse them. Coming in at (1, 3) under two adjacent bricks, the ball leaves
  // at (1, -3) after both contacts.
  if (contactStep_ != time().fixedStepCount) {
    contactStep_ = time().fixedStepCount;
    stepVelocity_ = Velocity();
    flipX_ = flipY_ = false;
  }
  const engine::Vec2 v0 = stepVelocity_;
  const engine::Vec3 b = transform().Position();
  const engine::Vec3 k = brick.transform().Position();
  // Subtracting one step of travel gives the ball's offset before the contact, when it was still
  // outside the brick and its side could be told.
  const float dx = (b.x - k.x) - v0.x * dt;
  const float dy = (b.y - k.y) - v0.y * dt;
  // Centred exactly on the brick a step before gives no angle; the contact's own normal says the side then.
  const bool side = dx == 0 && dy == 0 ? std::fabs(contact.normal.x) > std::fabs(contact.normal.y) : FromTheSide(dx, dy);
  (side ? flipX_ : flipY_) = true;
  SetVelocity({flipX_ ? -v0.x : v0.x, flipY_ ? -v0.y : v0.y});
  PW_Score::GameScore += 1;
  brick.Destroy();
}

void BB_Ball::HitPaddle(engine::GameObject& paddle) {
  if (auto* audio = FB_Audio::Instance(scene())) audio->PlayHit();
  const float x = transform().Position().x - paddle.transform().Position().x;
  // screenWidth holds half the width. A hit 1 unit right of the paddle's centre with screenWidth 8
  // gives 0.25 radians, so speed 3 becomes about (0.74, 2.91). The incoming velocity plays no
  // part.
  const float angle = screenWidth > 0 ? 2 * x / screenWidth : 0;
  SetVelocity({speed * std::sin(angle), speed * std::cos(angle)});
  // A brick met later in the same step bounces off this new course.
  contactStep_ = time().fixedStepCount;
  stepVelocity_ = Velocity();
  flipX_ = flipY_ = false;
}
