#include "app/framework/score/PlayUpload.h"

#include "app/framework/score/PlayRecorder.h"
#include "app/framework/score/UploadKeptNotice.h"
#include "app/language/UI_Language.h"
#include "app/upload/UploadOutboxAgent.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"

namespace score {

UploadOutcome OutcomeOf(engine::Component& anyInScene, const std::string& clientId, const std::string& reply) {
  UploadOutboxAgent& agent = UploadOutboxAgent::Ensure(anyInScene.scene());
  if (agent.Outbox().Find(clientId)) return agent.Outbox().Saved() ? UploadOutcome::KeptForLater : UploadOutcome::NotKept;
  return UploadOutboxAgent::Judge(reply) == UploadOutboxAgent::Verdict::Delivered ? UploadOutcome::Delivered
                                                                                   : UploadOutcome::SetAside;
}

std::string UploadPlay(engine::Component& owner, const CloudSportData& record,
                       std::function<void(const std::string& reply, UploadOutcome outcome)> done) {
  engine::WeakRef<engine::Component> self(&owner);
  UploadOutboxAgent& agent = UploadOutboxAgent::Ensure(owner.scene());
  // Kept first, so the reply (which a transport may give at once) always finds the record's id known.
  PlayRecorder& recorder = PlayRecorder::Ensure(owner.scene());
  history::Play play = recorder.Take(record);
  // Heart rate goes with the upload only where a sensor measured it.
  CloudSportData sent = record;
  if (play.avgHeartRate > 0) sent.avgHeartRate = play.avgHeartRate, sent.maxHeartRate = play.maxHeartRate;
  auto id = std::make_shared<std::string>(agent.Outbox().Add(CloudFunPath::gameAddSportData, sent.ToJson()));
  // This computer's copy, with the same client id, whatever becomes of the upload.
  play.clientId = *id;
  recorder.Store(play);
  auto onReply = [self, id, done = std::move(done)](const std::string& reply) {
    engine::Component* o = self.Get();
    if (!o) return;
    const UploadOutcome outcome = OutcomeOf(*o, *id, reply);
    const std::string* text = nullptr;
    switch (outcome) {
      case UploadOutcome::Delivered: break;
      case UploadOutcome::KeptForLater: text = &UI_Language::UploadKeptForLater; break;
      case UploadOutcome::NotKept: text = &UI_Language::UploadNotKept; break;
      case UploadOutcome::SetAside: text = &UI_Language::UploadRefused; break;
    }
    if (text) {
      o->log().Warning("upload not delivered: " + *text);
      UploadKeptNotice::Show(o->gameObject().Parent(), o->gameObject(), *text);
    }
    if (done) done(reply, outcome);
  };
  if (!agent.SendFrom(owner, *id, onReply)) onReply("Error");
  return *id;
}

}  // namespace score
