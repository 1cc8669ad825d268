#pragma once
// The reference backend in this process: a temporary folder holding an SQLite database, the mail outbox and the
// static files (with the default update manifest), the service with cheap password hashing, and the HTTP front
// on a free loopback port served by a listener thread. Everything goes when the object goes.
//
//   server::testing::LocalBackend backend;                    // manual clock, captured log, no rate limits
//   settings.Set("cloudOrigin", backend.Origin());
//   backend.clock.Advance(60'000);
//   EXPECT_TRUE(backend.log.Contains("signed in"));
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "server/CloudServer.h"
#include "server/CloudService.h"
#include "server/ManualClock.h"
#include "server/Mailer.h"
#include "server/ServerLog.h"
#include "server/Storage.h"

namespace server::testing {

class LocalBackend {
 public:
  struct Options {
    // Null: the backend's own manual clock `clock`.
    const Clock* clock = nullptr;
    // Null: the backend's own captured log `log`.
    ServerLog* log = nullptr;
    // Null: an SQLite database in the folder. A given engine must outlive the backend.
    Storage* storage = nullptr;
    // Null: an outbox in the folder's "mail" (see Mails()).
    Mailer* mailer = nullptr;
    ServiceSettings settings = FastSettings();
    // Port 0 (any free one) on 127.0.0.1, two workers, no access log.
    ServerSettings server = LoopbackSettings();
    // Serve the folder's "static" with the default update manifest; false: no static files at all.
    bool staticFiles = true;
    std::string folderPrefix = "bx-backend-";
    std::string mailFrom = "test@localhost";
  };

  // Cheap hashing and no rate limits: what most tests want.
  static ServiceSettings FastSettings();
  static ServerSettings LoopbackSettings();

  LocalBackend() : LocalBackend(Options{}) {}
  // Throws std::runtime_error when the folder, the database or the port cannot be had.
  explicit LocalBackend(Options options);
  ~LocalBackend();
  LocalBackend(const LocalBackend&) = delete;
  LocalBackend& operator=(const LocalBackend&) = delete;

  int Port() const { return port_; }
  std::string Origin() const { return "http://127.0.0.1:" + std::to_string(port_); }
  const std::filesystem::path& Dir() const { return dir_; }
  std::filesystem::path StaticDir() const { return dir_ / "static"; }
  Storage& Store() { return *storage_; }
  CloudService& Service() { return *service_; }
  const CloudServer& Transport() const { return *server_; }

  // A function called straight on the service, without HTTP; the reply's "state" ("" when it has none).
  std::string State(const std::string& path, const std::string& body);
  // Messages of the own outbox so far, oldest first; the newest and the reset code in it ("" when none).
  std::vector<std::string> Mails() const;
  std::string LatestMail() const;
  std::string LatestCode() const;

  // Stops serving and waits until the listener has returned; also done by the destructor.
  void Stop();

  ManualClock clock;
  CapturedLog log;

 private:
  std::filesystem::path dir_;
  std::unique_ptr<Storage> ownStorage_;
  Storage* storage_ = nullptr;
  std::unique_ptr<Mailer> ownMailer_;
  std::unique_ptr<CloudService> service_;
  std::unique_ptr<CloudServer> server_;
  std::thread listener_;
  int port_ = -1;
};

}  // namespace server::testing
