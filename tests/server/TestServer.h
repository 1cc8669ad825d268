#pragma once
// A real backend on 127.0.0.1 for the tests: fresh storage of either engine, a manual clock,
// an outbox in a temp folder and an HTTP client.
#include <httplib.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/CloudServer.h"
#include "server/CloudService.h"
#include "server/OutboxMailer.h"
#include "server/ServerLog.h"
#include "server/Storage.h"
#include "server/testing/LocalBackend.h"

namespace servertest {

enum class Engine { Sqlite, Postgres };
std::string EngineName(Engine engine);

class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Where a fresh database lives: an SQLite file in dir, or a new PostgreSQL database.
// Empty (with the reason in whyNot) when the engine is not available here.
std::string FreshDatabase(Engine engine, const TempDir& dir, std::string& whyNot);

// Busy-loop threads that keep every core loaded for at most maxSeconds (or until destroyed), so
// races run the way they do on a loaded CI machine.
class CpuLoad {
 public:
  explicit CpuLoad(int threads = 4, int maxSeconds = 20);
  ~CpuLoad();
  CpuLoad(const CpuLoad&) = delete;
  CpuLoad& operator=(const CpuLoad&) = delete;

 private:
  std::atomic<bool> stop_{false};
  std::vector<std::thread> threads_;
};

// Cheap hashing, no rate limits: what most tests want.
server::ServiceSettings FastSettings();

struct HttpReply {
  int status = 0;  // 0: no HTTP answer at all
  std::string error;  // why there was no answer
  std::string text;
  nlohmann::json json;  // discarded when text is not JSON
  std::string Header(const std::string& name) const;
  std::string State() const;
  // A text member of the reply; "" when the reply is not an object or lacks it.
  std::string Member(const std::string& name) const;
  // Status, transport error and body, for failure messages.
  std::string Describe() const;
  httplib::Headers headers;
};

// The local backend with an HTTP client: eight workers and the access log, as brevantix-cloud runs.
class TestServer {
 public:
  using Adjust = std::function<void(server::ServerSettings&)>;
  TestServer(server::Storage& storage, server::ServiceSettings settings = FastSettings(),
             server::Mailer* mailer = nullptr, std::size_t maxBodyBytes = 64 * 1024, const Adjust& adjust = {});

  int Port() const { return backend_.Port(); }
  HttpReply Post(const std::string& path, const std::string& body) const;
  HttpReply Post(const std::string& path, const nlohmann::ordered_json& body) const { return Post(path, body.dump()); }
  HttpReply Get(const std::string& path) const;

  // Account helpers that go through HTTP; SignIn returns the new account id.
  std::string SignIn(const std::string& user, const std::string& password, const std::string& email = "") const;
  HttpReply RequestCode(const std::string& user, const std::string& email) const;
  HttpReply Reset(const std::string& user, const std::string& email, const std::string& code,
                  const std::string& password) const;
  HttpReply LogIn(const std::string& user, const std::string& password) const;

  // Messages written to the outbox so far, oldest first.
  std::vector<std::string> Outbox() const { return backend_.Mails(); }
  // The reset code in the newest outbox message ("" when there is none).
  std::string LatestCode() const { return backend_.LatestCode(); }

 private:
  server::testing::LocalBackend backend_;

 public:
  server::ManualClock& clock;
  server::CapturedLog& log;
  std::filesystem::path StaticDir() const { return backend_.StaticDir(); }
  const server::CloudServer& Transport() const { return backend_.Transport(); }
  // Stops the server and waits until Listen() has returned.
  void StopAndWait() { backend_.Stop(); }
};

}  // namespace servertest
