#pragma once
// Owns the upload outbox for the running app and sends what waits in it: at start, after every upload that got
// through, and whenever a back-off has passed. Any backend may answer: a 2xx with an empty body or any JSON
// value is a delivery, unless it is our backend's explicit refusal ("add_fail"). Every other answer is judged
// per record, so one bad record never holds back the others:
//   - "add_fail", 413 and 422 (this record itself is unacceptable): set aside in the dead-letter file at once;
//   - a 2xx that is not JSON (a captive portal's page), 3xx, 4xx, 5xx: counted as a refusal, the record backs
//     off with growing delays and, refused kMaxRefusals times, is set aside;
//   - no answer at all, or 429: the whole queue waits (the backend cannot be reached or asked us to slow down).
// Retry-After (seconds or an HTTP date) is honoured up to kMaxRetryAfter. A failed write of the outbox is
// retried while the app runs. Lives on a top-level object "UploadOutbox" so it outlives the screens.
#include <ctime>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "app/upload/UploadOutbox.h"
#include "app/upload/UploadTransport.h"
#include "engine/Component.h"
#include "engine/WeakRef.h"

namespace engine {
class Scene;
}

// A scene service for tests: run by the trimming worker before it starts, so a test can hold it while frames go on.
struct OutboxTrimGate {
  std::function<void()> wait;
};

class UploadOutboxAgent : public engine::Component {
 public:
  // The agent of this scene, created on first use.
  static UploadOutboxAgent& Ensure(engine::Scene& scene);

  static constexpr int kMaxRefusals = 8;
  static constexpr double kFirstBackoff = 5;   // seconds of frame time after the first failure, doubling
  static constexpr double kMaxBackoff = 600;
  static constexpr double kMaxRetryAfter = 3600;
  static constexpr double kCheckInterval = 1;  // how often due records and a failed write are looked at

  enum class Verdict {
    Delivered,    // the backend has it
    Refused,      // this record will never be taken: set aside now
    NotAccepted,  // answered, but not with a delivery: this record backs off
    NoAnswer,     // unreachable, or asked to slow down (429): the whole queue waits
  };
  struct Judgement {
    Verdict verdict = Verdict::NoAnswer;
    std::string what;           // for the log: "answered 500", "no answer (Connection refused)"
    bool addressSuspect = false;  // 404, 410, 5xx: often a wrong backend address
    int status = 0;               // 0: nothing answered
  };
  static Judgement Judge(const UploadReply& reply);
  static double Backoff(int attempts);
  // Seconds the header asks to wait (a number or an HTTP date against `now`), capped; -1 when absent or unusable.
  static double RetryAfterSeconds(const std::string& header, std::time_t now);

  ~UploadOutboxAgent() override;
  void Awake() override;
  void Update() override;
  // What is left from earlier runs goes out now.
  void Start() override { StartFlush(false); }

  UploadOutbox& Outbox();
  // The scene's UploadTransport service when one is set, else the cloud client.
  UploadTransport& Transport();

  // What an end screen calls on exit: keeps body (a request record) for path in the outbox, then sends it from
  // a routine owned by `owner`. `done` gets the reply or "Error" exactly once unless `owner` goes away first; a
  // failed record stays for later either way. Returns the record's client id.
  std::string Submit(engine::Component& owner, const std::string& path, nlohmann::ordered_json body,
                     UploadTransport::Done done);
  // Sends one waiting record from a routine owned by `owner`, so the send ends if that screen goes away (the
  // record then stays for later). `done` runs after the outbox is updated, with the reply body of a delivery
  // and "Error" ("RateLimited" for a 429) otherwise. False when that record is already on its way or unknown.
  bool SendFrom(engine::Component& owner, const std::string& clientId, UploadTransport::Done done);
  // Sends every waiting record not already on its way, one after another, as far as the back-offs allow.
  void FlushWaiting() { StartFlush(true); }
  // Moves the set-aside records back into the outbox and sends them; returns how many.
  size_t ResendSetAside(std::string* problem = nullptr);
  bool IsSending(const std::string& clientId) const;
  bool IsFlushing() const { return flushing_; }
  // True from the start of an outbox over its cap until a frame has picked up the worker's trim; nothing is sent
  // meanwhile (the oldest records are about to be set aside).
  bool TrimPending() const { return trim_.valid(); }
  // Blocks until the worker is done (the next frame picks up its result); for tests and for quitting.
  void WaitForTrim() const {
    if (trim_.valid()) trim_.wait();
  }
  // The judgement of this record's last send in this process, if any.
  const Judgement* LastJudgement(const std::string& clientId) const;
  // True when the last round of sends met the same address-like error on every record it tried.
  bool AddressSuspect() const { return addressSuspect_; }
  // Frame time before which nothing is sent (no answer or 429); 0 when nothing holds the queue.
  double QueueHeldUntil() const { return holdUntil_; }
  // For tests: the wall clock that HTTP dates in Retry-After are measured against.
  void SetWallClock(std::function<std::time_t()> clock) { wallClock_ = std::move(clock); }

 private:
  // retryFailed: also records that could not reach the backend before (it has just answered, so try them now).
  void StartFlush(bool retryFailed);
  engine::Routine FlushRoutine(bool retryFailed);
  // Records the outcome; the judgement of the reply.
  Judgement Finish(const std::string& clientId, const UploadReply& reply);
  void NoteRound(const Judgement& j, int status);
  // Takes the worker's result once it is there; true while it is still running.
  bool TrimRunning();

  std::unique_ptr<UploadOutbox> outbox_;
  std::unique_ptr<CloudUploadTransport> cloud_;
  std::map<std::string, engine::WeakRef<engine::Component>> inFlight_;
  // Frame time before which a record that was not accepted is not sent again.
  std::map<std::string, double> notBefore_;
  std::map<std::string, Judgement> last_;
  double holdUntil_ = 0;
  int holdAttempts_ = 0;
  bool holdFirm_ = false;  // asked by the backend (429, Retry-After): not lifted early
  // The current round of sends: the one status every answer had so far (-1 mixed or a delivery), and how many.
  int roundStatus_ = 0;
  int roundCount_ = 0;
  bool addressSuspect_ = false;
  double nextCheck_ = 0;
  bool flushing_ = false;
  std::function<std::time_t()> wallClock_;
  // The worker that sets aside what is over the cap of an outbox that was read over it.
  std::future<std::vector<engine::LogLine>> trim_;
};
