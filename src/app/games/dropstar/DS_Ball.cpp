#include "app/games/dropstar/DS_Ball.h"

#include <string>

#include "app/framework/score/PW_Score.h"
#include "app/games/dropstar/DS_GameMain.h"
#include "app/games/dropstar/DS_Obstacle.h"
#include "app/games/flappybird/FB_Audio.h"
#include "engine/GameObject.h"
#include "engine/Physics.h"
#include "engine/Scene.h"

void DS_Ball::Awake() {
  const DS_GameMain::Course course = DS_GameMain::CourseOf(gameObject());
  screenWidth = course.halfWidth;
  const float d = 0.15f * course.halfWidth;
  transform().localScale = {d, d, d};
  pos_y = course.halfHeight;
  transform().SetPosition({0, pos_y, 0});
}

// Exercise time is the score display's alone: the ball adds none.
void DS_Ball::FixedUpdate() {
  const float dt = time().deltaTime;
  speed_y += gravite * dt;
  pos_y += speed_y * dt;
  transform().SetPosition({0, pos_y, 0});
}

void DS_Ball::OnTriggerEnter(engine::Collider& other) {
  engine::GameObject* mainObject = gameObject().Parent();
  auto* main = mainObject ? mainObject->GetComponent<DS_GameMain>() : nullptr;
  if (main && main->HasEnded()) return;
  auto* audio = FB_Audio::Instance(scene());
  if (other.gameObject().name.find("Cube") != std::string::npos) {
    speed_y = speed;
    if (audio) audio->PlayHit();
    return;
  }
  engine::GameObject* row = other.gameObject().Parent();
  // Only a row's gap counts, and each row once, even when two of its contacts come in one step.
  if (!row || row->IsDestroying() || !row->GetComponent<DS_Obstacle>()) return;
  row->Destroy();
  // The point goes in before the new row, which may be the last one and open the panel that reads it.
  PW_Score::GameScore += 1;
  if (main) main->AddObstacle();
  if (audio) audio->PlayPoint();
}
