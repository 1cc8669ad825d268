#pragma once
// Owns the upload outbox for the running app and sends what waits in it: at start, after every upload that got
// through, and whenever a record's back-off has passed. A record leaves only on the backend's own answer:
// "add_success" (delivered) or "add_fail" (never accepted: set aside in the dead-letter file). Any other reply
// (an HTML page, junk, another state word, a 5xx) counts against that record alone: it backs off with its
// attempt count and, refused kMaxRefusals times, is set aside too. An unreachable backend only backs off. A
// failed write of the outbox is retried while the app runs. Lives on a top-level object "UploadOutbox" so it
// outlives the screens that hand it records.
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

class UploadOutboxAgent : public engine::Component {
 public:
  // The agent of this scene, created on first use.
  static UploadOutboxAgent& Ensure(engine::Scene& scene);

  static constexpr int kMaxRefusals = 8;
  static constexpr double kFirstBackoff = 5;   // seconds of frame time after the first failure, doubling
  static constexpr double kMaxBackoff = 600;
  static constexpr double kCheckInterval = 1;  // how often due records and a failed write are looked at

  enum class Verdict { Delivered, Refused, Failed };
  static Verdict Judge(const std::string& reply);
  static double Backoff(int attempts);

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
  // record then stays for later). `done` runs after the outbox is updated. False when that record is already on
  // its way or unknown.
  bool SendFrom(engine::Component& owner, const std::string& clientId, UploadTransport::Done done);
  // Sends every waiting record not already on its way, one after another; stops at the first failure.
  void FlushWaiting() { StartFlush(true); }
  bool IsSending(const std::string& clientId) const;
  bool IsFlushing() const { return flushing_; }

 private:
  // retryFailed: also records that could not reach the backend before (it has just answered, so try them now).
  void StartFlush(bool retryFailed);
  engine::Routine FlushRoutine(bool retryFailed);
  // Records the outcome; true when the record was delivered (or refused for good) and left the outbox.
  bool Finish(const std::string& clientId, const std::string& reply);

  std::unique_ptr<UploadOutbox> outbox_;
  std::unique_ptr<CloudUploadTransport> cloud_;
  std::map<std::string, engine::WeakRef<engine::Component>> inFlight_;
  // Frame time before which a failed record is not sent again.
  std::map<std::string, double> notBefore_;
  // Records whose last failure was an unreachable backend: tried again at once when another upload got through.
  std::set<std::string> unreachable_;
  double nextCheck_ = 0;
  bool flushing_ = false;
};
