#include "app/framework/score/GameRunDisplay.h"

#include <string>

#include "app/framework/score/PW_Score.h"
#include "app/framework/score/PlayUpload.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/Graphic.h"

void GameRunDisplay::Update() {
  if (GameScoreText) GameScoreText->text = std::to_string(PW_Score::GameScore);
  PW_Score::SportTime += time().deltaTime;
  if (sportCountText) sportCountText->text = std::to_string(PW_Score::SportCount);
}

engine::GameObject* GameRunDisplay::GameMainObject() const {
  engine::GameObject* p = gameObject().Parent();
  return p ? p->Parent() : nullptr;
}

void GameRunDisplay::OnMessage(const std::string& name) {
  if (name != score::kQuitMessage || IsDestroying()) return;
  // Kept once: the tallies are cleared after, so a second display or message finds nothing counted.
  if (score::KeepOnQuit(*this, score::TalliesRecord(*this, true), "game")) PW_Score::InitAll();
}
