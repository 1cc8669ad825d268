#pragma once
// How an upload reaches the backend: a routine that posts one JSON body to a cloud function path and ends with
// exactly one call of `done`, with the reply body or "Error". Tests put their own into the scene's Services.
#include <functional>
#include <string>

#include "engine/Routine.h"

namespace engine {
class Scene;
}

class UploadTransport {
 public:
  using Done = std::function<void(const std::string&)>;
  virtual ~UploadTransport() = default;
  virtual engine::Routine Post(std::string path, std::string body, Done done) = 0;
};

// The app's transport: the cloud function client at the origin from the settings.
class CloudUploadTransport : public UploadTransport {
 public:
  explicit CloudUploadTransport(engine::Scene& scene) : scene_(scene) {}
  engine::Routine Post(std::string path, std::string body, Done done) override;

 private:
  engine::Scene& scene_;
};
