#include "app/upload/UploadOutboxAgent.h"

#include <functional>

#include "app/cloud/CloudRecords.h"
#include "app/framework/Settings.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"

namespace {
// A reply the backend will never turn into a stored record; sending it again cannot help.
bool RefusedForGood(const std::string& reply) {
  auto j = nlohmann::json::parse(reply, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return false;
  auto it = j.find("state");
  return it != j.end() && it->is_string() && it->get<std::string>() == "add_fail";
}
}  // namespace

UploadOutboxAgent& UploadOutboxAgent::Ensure(engine::Scene& scene) {
  if (auto* a = scene.FindObjectOfType<UploadOutboxAgent>()) return *a;
  return scene.CreateObject("UploadOutbox").AddComponent<UploadOutboxAgent>();
}

void UploadOutboxAgent::Awake() { Outbox(); }

UploadOutbox& UploadOutboxAgent::Outbox() {
  if (!outbox_) {
    const auto file = UploadOutbox::DefaultFile(scene().services().Get<Settings>());
    outbox_ = std::make_unique<UploadOutbox>(log(), file);
    if (outbox_->Size())
      log().Info("upload outbox: " + std::to_string(outbox_->Size()) + " upload(s) waiting in " + file.string());
  }
  return *outbox_;
}

UploadTransport& UploadOutboxAgent::Transport() {
  if (auto* t = scene().services().Get<UploadTransport>()) return *t;
  if (!cloud_) cloud_ = std::make_unique<CloudUploadTransport>(scene());
  return *cloud_;
}

bool UploadOutboxAgent::IsSending(const std::string& clientId) const {
  auto it = inFlight_.find(clientId);
  return it != inFlight_.end() && it->second.Get() && !it->second->IsDestroying();
}

std::string UploadOutboxAgent::Submit(engine::Component& owner, const std::string& path, nlohmann::ordered_json body,
                                      UploadTransport::Done done) {
  const std::string id = Outbox().Add(path, std::move(body));
  if (!SendFrom(owner, id, done) && done) done("Error");
  return id;
}

bool UploadOutboxAgent::SendFrom(engine::Component& owner, const std::string& clientId, UploadTransport::Done done) {
  const auto* e = Outbox().Find(clientId);
  if (!e || IsSending(clientId)) return false;
  inFlight_[clientId] = engine::WeakRef<engine::Component>(&owner);
  engine::WeakRef<UploadOutboxAgent> self(this);
  owner.StartRoutine(Transport().Post(e->path, cloudjson::ToText(e->body),
                                      [self, clientId, done = std::move(done)](const std::string& reply) {
                                        bool delivered = false;
                                        if (auto* a = self.Get()) {
                                          delivered = a->Finish(clientId, reply);
                                          if (delivered) a->FlushWaiting();
                                        }
                                        if (done) done(reply);
                                      }));
  return true;
}

bool UploadOutboxAgent::Finish(const std::string& clientId, const std::string& reply) {
  inFlight_.erase(clientId);
  if (reply == "Error") {
    Outbox().CountFailure(clientId);
    failedThisRun_.insert(clientId);
    log().Warning("upload " + clientId + " failed; kept in the outbox for later");
    return false;
  }
  failedThisRun_.erase(clientId);
  if (RefusedForGood(reply)) log().Warning("upload " + clientId + " refused by the backend (add_fail); dropped");
  Outbox().Remove(clientId);
  return true;
}

void UploadOutboxAgent::StartFlush(bool retryFailed) {
  if (flushing_ || IsDestroying()) return;
  StartRoutine(FlushRoutine(retryFailed));
}

engine::Routine UploadOutboxAgent::FlushRoutine(bool retryFailed) {
  flushing_ = true;
  struct Outcome {
    bool done = false;
    std::string reply;
  };
  std::map<std::string, bool> tried;
  for (;;) {
    const UploadOutbox::Entry* next = nullptr;
    for (auto& e : Outbox().Entries())
      if (!tried.count(e.clientId) && !IsSending(e.clientId) && (retryFailed || !failedThisRun_.count(e.clientId))) {
        next = &e;
        break;
      }
    if (!next) break;
    const std::string id = next->clientId;
    tried[id] = true;
    auto outcome = std::make_shared<Outcome>();
    inFlight_[id] = engine::WeakRef<engine::Component>(this);
    StartRoutine(Transport().Post(next->path, cloudjson::ToText(next->body), [outcome](const std::string& reply) {
      outcome->reply = reply;
      outcome->done = true;
    }));
    // Named, not a temporary: g++ 12 destroys a capturing lambda temporary in a co_await expression twice.
    std::function<bool()> replied = [outcome] { return outcome->done; };
    co_await engine::WaitUntil(replied);
    if (!Finish(id, outcome->reply)) break;
  }
  flushing_ = false;
}
