#include "app/framework/score/GameRunDisplay.h"

#include <string>

#include "app/framework/score/GameSlots.h"
#include "app/framework/score/PW_Score.h"
#include "app/framework/score/PlayRecorder.h"
#include "app/framework/score/PlayUpload.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/Graphic.h"

void GameRunDisplay::Start() {
  // Nothing summed yet: the first run since the menu cleared the tallies, so a new play.
  PlayRecorder::Ensure(scene()).BeginRun(PW_Score::SportCount_sum == 0 && PW_Score::SportTime_sum == 0 &&
                                         PW_Score::GameScore_sum == 0);
}

void GameRunDisplay::Update() {
  if (GameScoreText) GameScoreText->text = std::to_string(PW_Score::GameScore);
  PW_Score::SportTime += time().deltaTime;
  PlayRecorder::Reading r;
  r.moves = PW_Score::SportCount, r.score = PW_Score::GameScore, r.heartRate = GameSlots::HeartRate(scene());
  PlayRecorder::Ensure(scene()).Feed(time().deltaTime, r);
  if (sportCountText) sportCountText->text = std::to_string(PW_Score::SportCount);
}

engine::GameObject* GameRunDisplay::GameMainObject() const {
  engine::GameObject* p = gameObject().Parent();
  return p ? p->Parent() : nullptr;
}

void GameRunDisplay::OnMessage(const std::string& name) {
  if (name != score::kQuitMessage || IsDestroying()) return;
  // Kept once: the tallies are cleared after, so a second display or message finds nothing counted.
  const CloudSportData record = score::TalliesRecord(*this, true);
  if (score::KeepOnQuit(*this, record, score::TallyOf(record), "game")) PW_Score::InitAll();
}
