#pragma once
// How an upload reaches the backend: a routine that posts one JSON body to a cloud function path and ends with
// exactly one call of its callback. Tests put their own into the scene's Services; a transport that only knows
// the reply text ("Error", "RateLimited" or a body) implements Post, and PostForReply reads that text as the
// outcome it stands for.
#include <functional>
#include <string>

#include "engine/Routine.h"

namespace engine {
class Scene;
}

// The outcome of one upload as the outbox judges it.
struct UploadReply {
  int status = 0;          // HTTP status; 0 when no answer came
  bool complete = false;   // a status below 400 with the whole body read
  std::string body;
  std::string error;       // why it is not complete
  std::string retryAfter;  // the Retry-After header, as sent
};

class UploadTransport {
 public:
  using Done = std::function<void(const std::string&)>;
  using ReplyDone = std::function<void(const UploadReply&)>;
  virtual ~UploadTransport() = default;
  virtual engine::Routine Post(std::string path, std::string body, Done done) = 0;
  virtual engine::Routine PostForReply(std::string path, std::string body, ReplyDone done);
  // The outcome a reply text stands for: "Error" no answer, "RateLimited" 429, anything else a 200 with that body.
  static UploadReply FromText(const std::string& text);
};

// The app's transport: the cloud function client at the origin from the settings.
class CloudUploadTransport : public UploadTransport {
 public:
  explicit CloudUploadTransport(engine::Scene& scene) : scene_(scene) {}
  engine::Routine Post(std::string path, std::string body, Done done) override;
  engine::Routine PostForReply(std::string path, std::string body, ReplyDone done) override;

 private:
  engine::Scene& scene_;
};
