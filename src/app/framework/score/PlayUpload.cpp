#include "app/framework/score/PlayUpload.h"

#include <algorithm>

#include "app/framework/score/PW_Score.h"
#include "app/framework/score/PlayRecorder.h"
#include "app/framework/score/UploadKeptNotice.h"
#include "app/language/UI_Language.h"
#include "app/upload/UploadOutboxAgent.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"

namespace score {

UploadOutcome OutcomeOf(engine::Component& anyInScene, const std::string& clientId) {
  UploadOutboxAgent& agent = UploadOutboxAgent::Ensure(anyInScene.scene());
  switch (agent.Outbox().FateOf(clientId)) {
    case UploadOutbox::Fate::Waiting:
      return agent.Outbox().Saved() ? UploadOutcome::KeptForLater : UploadOutcome::NotKept;
    case UploadOutbox::Fate::Delivered: return UploadOutcome::Delivered;
    case UploadOutbox::Fate::DeliveredElsewhere: return UploadOutcome::DeliveredElsewhere;
    case UploadOutbox::Fate::SetAside:
    case UploadOutbox::Fate::SetAsideElsewhere: return UploadOutcome::SetAside;
  }
  return UploadOutcome::KeptForLater;
}

const std::string& NoticeText(engine::Component& anyInScene, const std::string& clientId, UploadOutcome outcome) {
  switch (outcome) {
    case UploadOutcome::Delivered: return UI_Language::UploadSent;
    case UploadOutcome::DeliveredElsewhere: return UI_Language::UploadSentElsewhere;
    case UploadOutcome::NotKept: return UI_Language::UploadNotKept;
    case UploadOutcome::SetAside: return UI_Language::UploadRefused;
    case UploadOutcome::KeptForLater: break;
  }
  UploadOutboxAgent& agent = UploadOutboxAgent::Ensure(anyInScene.scene());
  const auto* j = agent.LastJudgement(clientId);
  // "Network unavailable" only when nothing answered; an answer that was not a delivery says so.
  if (!j || j->status == 0) return UI_Language::UploadKeptForLater;
  return agent.AddressSuspect() ? UI_Language::UploadWrongAddress : UI_Language::UploadNotAccepted;
}

namespace {
// Hands the record to the outbox and this computer's copy, with the seconds the recorder took and the same client
// id, to the history; the upload carries the heart rate only where a sensor measured it.
std::string KeepPlay(engine::Scene& scene, const CloudSportData& record, bool closedEarly) {
  PlayRecorder& recorder = PlayRecorder::Ensure(scene);
  history::Play play = recorder.Take(record, closedEarly);
  CloudSportData sent = record;
  if (play.avgHeartRate > 0) sent.avgHeartRate = play.avgHeartRate, sent.maxHeartRate = play.maxHeartRate;
  play.clientId = UploadOutboxAgent::Ensure(scene).Outbox().Add(CloudFunPath::gameAddSportData, sent.ToJson());
  recorder.Store(play);
  return play.clientId;
}
}  // namespace

std::string UploadPlay(engine::Component& owner, const CloudSportData& record,
                       std::function<void(const std::string& reply, UploadOutcome outcome)> done) {
  engine::WeakRef<engine::Component> self(&owner);
  UploadOutboxAgent& agent = UploadOutboxAgent::Ensure(owner.scene());
  // Kept first, so the reply (which a transport may give at once) always finds the record's id known.
  auto id = std::make_shared<std::string>(KeepPlay(owner.scene(), record, false));
  auto onReply = [self, id, done = std::move(done)](const std::string& reply) {
    engine::Component* o = self.Get();
    if (!o) return;
    const UploadOutcome outcome = OutcomeOf(*o, *id);
    const std::string& text = NoticeText(*o, *id, outcome);
    if (outcome != UploadOutcome::Delivered && outcome != UploadOutcome::DeliveredElsewhere)
      o->log().Warning("upload not delivered: " + text);
    UploadKeptNotice::Show(o->gameObject().Parent(), o->gameObject(), text);
    if (done) done(reply, outcome);
  };
  if (!agent.SendFrom(owner, *id, onReply)) onReply("Error");
  return *id;
}

PlayTally TallyOf(const CloudSportData& gameRecord) { return PlayTally{gameRecord.sportData, 0, 0}; }

void KeepPlaysOnQuit(engine::Scene& scene) { scene.Broadcast(kQuitMessage); }

bool KeepOnQuit(engine::Component& anyInScene, const CloudSportData& record, const PlayTally& tally,
                const std::string& what) {
  if (IsEmptyPlay(tally)) {
    anyInScene.log().Info(what + ": quitting with an empty play; nothing kept");
    return false;
  }
  UploadOutboxAgent& agent = UploadOutboxAgent::Ensure(anyInScene.scene());
  // No waiting for the network: the next start sends it.
  const std::string id = KeepPlay(anyInScene.scene(), record, true);
  const bool kept = agent.Outbox().Saved();
  anyInScene.log().Info(what + ": quitting mid-play; the play is kept in the outbox as " + id +
                        (kept ? "" : " (in memory only: the outbox could not be written)"));
  return kept;
}

CloudSportData TalliesRecord(engine::Component& anyInScene, bool withCurrentPlay) {
  CloudSportData record;
  double seconds = PW_Score::SportTime_sum;
  int64_t count = PW_Score::SportCount_sum, points = PW_Score::GameScore_sum;
  if (withCurrentPlay) {
    seconds += PW_Score::SportTime;
    count += PW_Score::SportCount;
    points += PW_Score::GameScore;
  }
  constexpr int64_t kMax = 2147483647;
  record.sportTime = seconds > 0 ? static_cast<int32_t>(std::min<double>(seconds, kMax)) : 0;
  record.sportData = static_cast<int32_t>(std::clamp<int64_t>(count, -kMax, kMax));
  record.gameData = static_cast<int32_t>(std::clamp<int64_t>(points, -kMax, kMax));
  record.userid = anyInScene.scene().prefs().GetString("_id", "");
  record.sportType = PW_Score::sportType;
  record.gameType = PW_Score::gameType;
  return record;
}

}  // namespace score
