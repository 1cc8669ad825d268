#include "app/upload/UploadOutboxAgent.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <functional>

#include "app/cloud/CloudFunRequest.h"
#include "app/cloud/CloudFunUrl.h"
#include "app/framework/Settings.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "wire/CloudRecords.h"

namespace {
std::string Seconds(double s) { return std::to_string(static_cast<long long>(s + 0.5)) + " s"; }

// A state word is repeated in the log only when it looks like one: a backend echoing the request could put
// anything there.
std::string StateWord(const nlohmann::json& j) {
  if (!j.is_object()) return {};
  auto it = j.find("state");
  if (it == j.end() || !it->is_string()) return {};
  const std::string s = it->get<std::string>();
  if (s.empty() || s.size() > 40) return {};
  for (char c : s)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') return {};
  return s;
}

// A reply kept beside a set-aside record, for whoever looks at it later.
std::string Shortened(const std::string& reply) {
  constexpr size_t kMax = 160;
  std::string s = reply.size() > kMax ? reply.substr(0, kMax) + "..." : reply;
  for (auto& c : s)
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  return s;
}

bool Blank(const std::string& body) {
  return std::all_of(body.begin(), body.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
}
}  // namespace

UploadOutboxAgent::Judgement UploadOutboxAgent::Judge(const UploadReply& r) {
  Judgement j;
  j.status = r.status;
  const std::string status = std::to_string(r.status);
  if (r.status == 0) {
    j.verdict = Verdict::NoAnswer;
    j.what = "no answer (" + (r.error.empty() ? std::string("no reply") : r.error) + ")";
    return j;
  }
  if (r.status == 429) {
    j.verdict = Verdict::NoAnswer;
    j.what = "answered 429 (too many requests)";
    return j;
  }
  if (r.status >= 200 && r.status < 300) {
    if (!r.complete) {
      j.verdict = Verdict::NotAccepted;
      j.what = "answered " + status + " but the reply could not be read (" + r.error + ")";
      return j;
    }
    const std::string size = std::to_string(r.body.size()) + " bytes";
    if (Blank(r.body)) {
      j.verdict = Verdict::Delivered;
      j.what = "answered " + status + " with an empty body";
      return j;
    }
    const auto json = nlohmann::json::parse(r.body, nullptr, false);
    if (json.is_discarded()) {
      // A login gateway's or captive portal's page is not the backend's answer: deleting would lose the play.
      j.verdict = Verdict::NotAccepted;
      j.what = "answered " + status + " with " + size + " that are not JSON";
      return j;
    }
    const std::string word = StateWord(json);
    j.what = "answered " + status + ", " + size + (word.empty() ? std::string() : ", state " + word);
    j.verdict = word == E_CloudDataState::add_fail ? Verdict::Refused : Verdict::Delivered;
    return j;
  }
  j.what = "answered " + status;
  if (r.status == 413 || r.status == 422) {
    j.verdict = Verdict::Refused;
    return j;
  }
  j.verdict = Verdict::NotAccepted;
  j.addressSuspect = r.status == 404 || r.status == 410 || r.status >= 500;
  return j;
}

// Doubles per failed attempt up to the cap: 1 attempt gives 5 s, 4 give 40 s, and 8 reach 640,
// which is cut to 600.
double UploadOutboxAgent::Backoff(int attempts) {
  double d = kFirstBackoff;
  for (int i = 1; i < attempts && d < kMaxBackoff; ++i) d *= 2;
  return d < kMaxBackoff ? d : kMaxBackoff;
}

double UploadOutboxAgent::RetryAfterSeconds(const std::string& header, std::time_t now) {
  std::string h = header;
  while (!h.empty() && std::isspace(static_cast<unsigned char>(h.back()))) h.pop_back();
  while (!h.empty() && std::isspace(static_cast<unsigned char>(h.front()))) h.erase(h.begin());
  if (h.empty()) return -1;
  if (std::all_of(h.begin(), h.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
    if (h.size() > 9) return kMaxRetryAfter;
    return std::min(static_cast<double>(std::atol(h.c_str())), kMaxRetryAfter);
  }
  std::tm tm{};
  const char* end = ::strptime(h.c_str(), "%a, %d %b %Y %H:%M:%S GMT", &tm);
  if (!end || *end) return -1;
  const std::time_t when = ::timegm(&tm);
  if (when == static_cast<std::time_t>(-1)) return -1;
  const double wait = std::difftime(when, now);
  return std::clamp(wait, 0.0, kMaxRetryAfter);
}

UploadOutboxAgent::~UploadOutboxAgent() {
  // Quitting waits for the worker: its writes are each atomic, but the process must not end between them.
  WaitForTrim();
}

bool UploadOutboxAgent::TrimRunning() {
  if (!trim_.valid()) return false;
  if (trim_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return true;
  for (const auto& line : trim_.get()) log().Write(line.level, line.text);
  outbox_->TrimDone();
  log().Info("upload outbox: " + std::to_string(outbox_->Size()) + " upload(s) waiting after the trim");
  return false;
}

void UploadOutboxAgent::Update() {
  if (TrimRunning()) return;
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
    outbox_ = std::make_unique<UploadOutbox>(log(), file, false);
    if (outbox_->OverCap()) {
      // Setting aside thousands of records means parsing and writing megabytes: not on the frame loop.
      log().Info("upload outbox: " + std::to_string(outbox_->Size()) + " upload(s) in " + file.string() +
                 ", over the cap of " + std::to_string(UploadOutbox::kMaxEntries) + "; setting the oldest aside");
      OutboxTrimGate* gate = scene().services().Get<OutboxTrimGate>();
      std::function<void()> wait = gate ? gate->wait : std::function<void()>();
      trim_ = std::async(std::launch::async, [file, wait] {
        if (wait) wait();
        try {
          return UploadOutbox::TrimFile(file);
        } catch (const std::exception& e) {
          return std::vector<engine::LogLine>{{engine::LogLevel::Error, std::string("upload outbox: trim failed: ") + e.what()}};
        }
      });
    } else if (outbox_->Size())
      log().Info("upload outbox: " + std::to_string(outbox_->Size()) + " upload(s) waiting in " + file.string());
  }
  return *outbox_;
}

UploadTransport& UploadOutboxAgent::Transport() {
  if (auto* t = scene().services().Get<UploadTransport>()) return *t;
  if (!cloud_) cloud_ = std::make_unique<CloudUploadTransport>(scene());
  return *cloud_;
}

// An entry counts only while its owner lives, so one left behind by a screen destroyed mid-send
// does not block the next send.
bool UploadOutboxAgent::IsSending(const std::string& clientId) const {
  auto it = inFlight_.find(clientId);
  return it != inFlight_.end() && it->second.Get() && !it->second->IsDestroying();
}

const UploadOutboxAgent::Judgement* UploadOutboxAgent::LastJudgement(const std::string& clientId) const {
  auto it = last_.find(clientId);
  return it == last_.end() ? nullptr : &it->second;
}

std::string UploadOutboxAgent::Submit(engine::Component& owner, const std::string& path, nlohmann::ordered_json body,
                                      UploadTransport::Done done) {
  const std::string id = Outbox().Add(path, std::move(body));
  // SendFrom gets a copy of done, so the original can still report the error when the send is
  // declined.
  if (!SendFrom(owner, id, done) && done) done("Error");
  return id;
}

bool UploadOutboxAgent::SendFrom(engine::Component& owner, const std::string& clientId, UploadTransport::Done done) {
  const auto* e = Outbox().Find(clientId);
  if (!e || IsSending(clientId)) return false;
  inFlight_[clientId] = engine::WeakRef<engine::Component>(&owner);
  engine::WeakRef<UploadOutboxAgent> self(this);
  owner.StartRoutine(Transport().PostForReply(e->path, wire::ToText(e->body),
                                              [self, clientId, done = std::move(done)](const UploadReply& reply) {
                                                if (auto* a = self.Get()) {
                                                  const Judgement j = a->Finish(clientId, reply);
                                                  a->addressSuspect_ =
                                                      j.verdict == Verdict::Delivered ? false
                                                      : j.addressSuspect && (reply.status == 404 || reply.status == 410)
                                                          ? true
                                                          : a->addressSuspect_ && j.addressSuspect;
                                                  if (j.verdict == Verdict::Delivered) a->FlushWaiting();
                                                }
                                                // Callers tell failures by "Error"; a rate-limited upload is one too.
                                                if (!done) return;
                                                if (reply.status == 429) done(CloudFunRequest::kRateLimited);
                                                else if (!reply.complete) done(CloudFunRequest::kError);
                                                else done(reply.body);
                                              }));
  return true;
}

size_t UploadOutboxAgent::ResendSetAside(std::string* problem) {
  const size_t n = Outbox().ResendSetAside(problem);
  if (n) {
    notBefore_.clear();
    FlushWaiting();
  }
  return n;
}

UploadOutboxAgent::Judgement UploadOutboxAgent::Finish(const std::string& clientId, const UploadReply& reply) {
  inFlight_.erase(clientId);
  notBefore_.erase(clientId);
  const Judgement j = Judge(reply);
  last_[clientId] = j;
  const double now = time().time;
  const double asked = RetryAfterSeconds(reply.retryAfter, wallClock_ ? wallClock_() : std::time(nullptr));
  switch (j.verdict) {
    case Verdict::Delivered:
      holdUntil_ = 0;
      holdAttempts_ = 0;
      log().Info("upload " + clientId + " delivered (" + j.what + ")");
      Outbox().Remove(clientId);
      return j;
    case Verdict::Refused:
      log().Warning("upload " + clientId + " refused by the backend (" + j.what + ")");
      if (Outbox().SetAside(clientId, "refused by the backend: " + j.what +
                                          (reply.body.empty() ? std::string() : "; the reply: " + Shortened(reply.body))))
        return j;
      Outbox().CountFailure(clientId, true);
      notBefore_[clientId] = now + kMaxBackoff;
      return j;
    case Verdict::NotAccepted: {
      Outbox().CountFailure(clientId, true);
      const UploadOutbox::Entry* e = Outbox().Find(clientId);
      if (!e) return j;  // another process sharing the outbox sent or set it aside meanwhile
      if (e->refusals >= kMaxRefusals &&
          Outbox().SetAside(clientId, "not accepted after " + std::to_string(e->refusals) + " answers; the last: " + j.what))
        return j;
      const double wait = std::max(Backoff(e->attempts), asked);
      notBefore_[clientId] = now + wait;
      log().Warning("upload " + clientId + " not accepted: " + j.what + "; kept in the outbox, next try in " +
                    Seconds(wait));
      return j;
    }
    case Verdict::NoAnswer:
      break;
  }
  Outbox().CountFailure(clientId, false);
  ++holdAttempts_;
  const double wait = std::max(Backoff(holdAttempts_), asked);
  holdUntil_ = now + wait;
  holdFirm_ = reply.status == 429 || asked >= 0;
  log().Warning("upload " + clientId + " not sent: " + j.what + "; kept in the outbox, every upload waits " +
                Seconds(wait));
  return j;
}

void UploadOutboxAgent::NoteRound(const Judgement& j, int status) {
  if (j.verdict == Verdict::Delivered || j.verdict == Verdict::Refused || !j.addressSuspect) {
    roundStatus_ = -1;
    return;
  }
  if (roundStatus_ == 0) roundStatus_ = status;
  else if (roundStatus_ != status) roundStatus_ = -1;
  ++roundCount_;
}

void UploadOutboxAgent::StartFlush(bool retryFailed) {
  if (flushing_ || IsDestroying() || trim_.valid()) return;
  StartRoutine(FlushRoutine(retryFailed));
}

engine::Routine UploadOutboxAgent::FlushRoutine(bool retryFailed) {
  flushing_ = true;
  roundStatus_ = 0;
  roundCount_ = 0;
  struct Outcome {
    bool done = false;
    UploadReply reply;
  };
  // Asked to try now (the backend has just answered): an unreachable backend's wait is over, a 429's is not.
  if (retryFailed && holdUntil_ > 0 && !holdFirm_) holdUntil_ = 0;
  std::set<std::string> tried;
  for (;;) {
    const double now = time().time;
    if (now < holdUntil_) break;
    const UploadOutbox::Entry* next = nullptr;
    for (auto& e : Outbox().Entries()) {
      if (tried.count(e.clientId) || IsSending(e.clientId)) continue;
      auto wait = notBefore_.find(e.clientId);
      if (wait == notBefore_.end() || now >= wait->second) {
        next = &e;
        break;
      }
    }
    if (!next) break;
    const std::string id = next->clientId;
    tried.insert(id);
    auto outcome = std::make_shared<Outcome>();
    inFlight_[id] = engine::WeakRef<engine::Component>(this);
    StartRoutine(Transport().PostForReply(next->path, wire::ToText(next->body), [outcome](const UploadReply& r) {
      outcome->reply = r;
      outcome->done = true;
    }));
    // Named, not a temporary: g++ 12 destroys a capturing lambda temporary in a co_await expression twice.
    std::function<bool()> replied = [outcome] { return outcome->done; };
    co_await engine::WaitUntil(replied);
    const Judgement j = Finish(id, outcome->reply);
    NoteRound(j, outcome->reply.status);
    // No answer holds every record alike; a record the backend answered badly fails alone and the others go on.
    if (j.verdict == Verdict::NoAnswer) break;
  }
  if (roundCount_ > 0) {
    const bool suspect = roundStatus_ > 0;
    if (suspect && !addressSuspect_)
      log().Warning("upload outbox: every upload tried (" + std::to_string(roundCount_) + ") was answered " +
                    std::to_string(roundStatus_) + "; the backend address " +
                    CloudFunUrl::CloudOrigin(CloudFunUrl::SettingsOf(scene())) + " may be wrong");
    addressSuspect_ = suspect;
  } else if (roundStatus_ == -1) {
    addressSuspect_ = false;
  }
  flushing_ = false;
}
