#include "RoadBackend.h"

#include <iostream>
#include <stdexcept>

#include "server/Clock.h"
#include "server/ServerLog.h"
#include "server/testing/LocalBackend.h"

RoadBackend::RoadBackend() = default;
RoadBackend::~RoadBackend() = default;

bool RoadBackend::Start() {
  // Only warnings and errors: the road's own lines are what the user reads.
  log_ = std::make_unique<server::ServerLog>([](server::LogLevel level, std::string_view text) {
    if (level != server::LogLevel::Info) std::cerr << "brevantix-cloud: " << text << "\n";
  });
  clock_ = std::make_unique<server::SystemClock>();
  server::testing::LocalBackend::Options options;
  options.clock = clock_.get();
  options.log = log_.get();
  options.settings = server::ServiceSettings{};  // the limits stay as a user meets them
  options.settings.argon2 = server::Argon2Params::Fast();
  options.server.ioThreads = 1;
  options.folderPrefix = "brevantix-road-";
  options.mailFrom = "road@localhost";
  try {
    backend_ = std::make_unique<server::testing::LocalBackend>(std::move(options));
  } catch (const std::exception& e) {
    std::cerr << "road: " << e.what() << "\n";
    return false;
  }
  return true;
}

std::string RoadBackend::Origin() const { return backend_->Origin(); }

const std::filesystem::path& RoadBackend::Dir() const { return backend_->Dir(); }
