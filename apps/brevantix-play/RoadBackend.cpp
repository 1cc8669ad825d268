/*
 * Runs a cloud server inside the current process, keeping its database, mail and static files
 * under a randomly numbered temporary folder. Start builds the parts in dependency order, because
 * the service is given the storage, mailer, clock and log, and the server is given the service.
 * Listening happens on a separate thread, so the caller can go on running a scene. The destructor
 * ends that thread first, then frees the parts in reverse and deletes the folder.
 */
#include "RoadBackend.h"

#include <iostream>
#include <random>

#include "server/Clock.h"
#include "server/CloudServer.h"
#include "server/CloudService.h"
#include "server/OutboxMailer.h"
#include "server/ServerLog.h"
#include "server/SqliteStorage.h"

namespace fs = std::filesystem;

RoadBackend::RoadBackend() = default;

bool RoadBackend::Start() {
  std::error_code ec;
  dir_ = fs::temp_directory_path(ec) / ("brevantix-road-" + std::to_string(std::random_device{}()));
  fs::create_directories(dir_, ec);
  if (ec) {
    std::cerr << "road: cannot make a folder for the backend: " << ec.message() << "\n";
    return false;
  }
  // Only warnings and errors: the road's own lines are what the user reads.
  log_ = std::make_unique<server::ServerLog>([](server::LogLevel level, std::string_view text) {
    if (level != server::LogLevel::Info) std::cerr << "brevantix-cloud: " << text << "\n";
  });
  clock_ = std::make_unique<server::SystemClock>();
  storage_ = std::make_unique<server::SqliteStorage>((dir_ / "cloud.db").string());
  mailer_ = std::make_unique<server::OutboxMailer>(dir_ / "mail", "road@localhost");
  server::ServiceSettings settings;
  settings.argon2 = server::Argon2Params::Fast();
  service_ = std::make_unique<server::CloudService>(*storage_, *mailer_, *clock_, *log_, settings);
  server::ServerSettings ss;
  // Port 0 asks the system for a free port; Bind returns the one chosen, and Origin() builds its
  // URL from it.
  ss.port = 0;
  ss.threads = 2;
  ss.ioThreads = 1;
  ss.accessLog = false;
  // The update check reads the manifest the backend serves; a fresh one names this version.
  ss.staticDir = dir_ / "static";
  server::CloudServer::EnsureDefaultManifest(ss.staticDir, *log_);
  server_ = std::make_unique<server::CloudServer>(*service_, *log_, ss);
  port_ = server_->Bind();
  if (port_ <= 0) {
    std::cerr << "road: the backend could not bind a loopback port\n";
    return false;
  }
  listener_ = std::thread([this] { server_->Listen(); });
  return true;
}

RoadBackend::~RoadBackend() {
  // Stop has to come before join, which waits for Listen to return. The checks cover a Start that
  // failed early or never ran.
  if (server_) server_->Stop();
  if (listener_.joinable()) listener_.join();
  server_.reset();
  service_.reset();
  mailer_.reset();
  storage_.reset();
  std::error_code ec;
  if (!dir_.empty()) fs::remove_all(dir_, ec);
}
