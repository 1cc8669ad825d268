#include "app/upload/UploadOutboxAgent.h"

#include <functional>

#include "app/cloud/CloudFunRequest.h"
#include "wire/CloudRecords.h"
#include "app/framework/Settings.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"

namespace {
std::string Shortened(const std::string& reply) {
  constexpr size_t kMax = 160;
  std::string s = reply.size() > kMax ? reply.substr(0, kMax) + "..." : reply;
  for (auto& c : s)
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  return s;
}
}  // namespace

UploadOutboxAgent::Verdict UploadOutboxAgent::Judge(const std::string& reply) {
  auto j = nlohmann::json::parse(reply, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return Verdict::Failed;
  auto it = j.find("state");
  if (it == j.end() || !it->is_string()) return Verdict::Failed;
  if (*it == "add_success") return Verdict::Delivered;
  if (*it == "add_fail") return Verdict::Refused;
  return Verdict::Failed;
}

double UploadOutboxAgent::Backoff(int attempts) {
  double d = kFirstBackoff;
  for (int i = 1; i < attempts && d < kMaxBackoff; ++i) d *= 2;
  return d < kMaxBackoff ? d : kMaxBackoff;
}

void UploadOutboxAgent::Update() {
  const double now = time().time;
  if (now < nextCheck_) return;
  nextCheck_ = now + kCheckInterval;
  if (!Outbox().Saved()) Outbox().Retry();
  StartFlush(false);
}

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
  owner.StartRoutine(Transport().Post(e->path, wire::ToText(e->body),
                                      [self, clientId, done = std::move(done)](const std::string& reply) {
                                        bool delivered = false;
                                        if (auto* a = self.Get()) {
                                          delivered = a->Finish(clientId, reply);
                                          if (delivered) a->FlushWaiting();
                                        }
                                        // Callers tell failures by "Error"; a rate-limited upload is one too.
                                        const bool failed = CloudFunRequest::IsFailure(reply);
                                        if (done) done(failed ? CloudFunRequest::kError : reply);
                                      }));
  return true;
}

bool UploadOutboxAgent::Finish(const std::string& clientId, const std::string& reply) {
  inFlight_.erase(clientId);
  unreachable_.erase(clientId);
  notBefore_.erase(clientId);
  switch (Judge(reply)) {
    case Verdict::Delivered:
      Outbox().Remove(clientId);
      return true;
    case Verdict::Refused:
      log().Warning("upload " + clientId + " refused by the backend (add_fail): " + Shortened(reply));
      if (Outbox().SetAside(clientId, "refused by the backend: " + Shortened(reply))) return true;
      Outbox().CountFailure(clientId, true);
      notBefore_[clientId] = time().time + kMaxBackoff;
      return false;
    case Verdict::Failed:
      break;
  }
  // A rate-limited call was not judged by the backend: wait like an unreachable one, never set aside for it.
  const bool answered = !CloudFunRequest::IsFailure(reply);
  Outbox().CountFailure(clientId, answered);
  const UploadOutbox::Entry* e = Outbox().Find(clientId);
  if (!e) return false;
  if (answered && e->refusals >= kMaxRefusals &&
      Outbox().SetAside(clientId, "not accepted after " + std::to_string(e->refusals) + " answers; the last: " +
                                      Shortened(reply)))
    return false;
  if (!answered) unreachable_.insert(clientId);
  const double wait = Backoff(e->attempts);
  notBefore_[clientId] = time().time + wait;
  log().Warning("upload " + clientId + " failed (" + (answered ? "reply: " + Shortened(reply) : std::string("backend unreachable")) +
                "); kept in the outbox, next try in " + std::to_string(static_cast<int>(wait)) + " s");
  return false;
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
    const double now = time().time;
    for (auto& e : Outbox().Entries()) {
      if (tried.count(e.clientId) || IsSending(e.clientId)) continue;
      auto wait = notBefore_.find(e.clientId);
      const bool unreachable = unreachable_.count(e.clientId) != 0;
      const bool due = wait == notBefore_.end() || now >= wait->second || (retryFailed && unreachable);
      if (due) {
        next = &e;
        break;
      }
      // Waiting for the backend to come back holds the later records too, so they keep their order; only a
      // record the backend itself turned down is passed over.
      if (unreachable) break;
    }
    if (!next) break;
    const std::string id = next->clientId;
    tried[id] = true;
    auto outcome = std::make_shared<Outcome>();
    inFlight_[id] = engine::WeakRef<engine::Component>(this);
    StartRoutine(Transport().Post(next->path, wire::ToText(next->body), [outcome](const std::string& reply) {
      outcome->reply = reply;
      outcome->done = true;
    }));
    // Named, not a temporary: g++ 12 destroys a capturing lambda temporary in a co_await expression twice.
    std::function<bool()> replied = [outcome] { return outcome->done; };
    co_await engine::WaitUntil(replied);
    // An unreachable backend fails every record alike: wait for the next try. A record the backend answered
    // badly fails alone: the others go on.
    if (!Finish(id, outcome->reply) && outcome->reply == "Error") break;
  }
  flushing_ = false;
}
