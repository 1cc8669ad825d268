#include "server/testing/LocalBackend.h"

#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <regex>
#include <stdexcept>

#include "server/OutboxMailer.h"
#include "server/SqliteStorage.h"

namespace server::testing {

namespace fs = std::filesystem;

ServiceSettings LocalBackend::FastSettings() {
  ServiceSettings s;
  s.argon2 = Argon2Params::Fast();
  s.WithoutRateLimits();
  return s;
}

ServerSettings LocalBackend::LoopbackSettings() {
  ServerSettings s;
  s.host = "127.0.0.1";
  s.port = 0;
  s.threads = 2;
  s.accessLog = false;
  return s;
}

LocalBackend::LocalBackend(Options options) {
  std::error_code ec;
  std::string tmpl = (fs::temp_directory_path(ec) / (options.folderPrefix + "XXXXXX")).string();
  if (ec || !mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a folder for the backend");
  dir_ = tmpl;
  try {
    ServerLog& serverLog = options.log ? *options.log : log.Log();
    if (options.storage) {
      storage_ = options.storage;
    } else {
      ownStorage_ = std::make_unique<SqliteStorage>((dir_ / "cloud.db").string());
      storage_ = ownStorage_.get();
    }
    if (!options.mailer) ownMailer_ = std::make_unique<OutboxMailer>(dir_ / "mail", options.mailFrom);
    service_ = std::make_unique<CloudService>(*storage_, options.mailer ? *options.mailer : *ownMailer_,
                                              options.clock ? *options.clock : clock, serverLog,
                                              std::move(options.settings));
    options.server.staticDir.clear();
    if (options.staticFiles) {
      options.server.staticDir = StaticDir();
      CloudServer::EnsureDefaultManifest(options.server.staticDir, serverLog);
    }
    server_ = std::make_unique<CloudServer>(*service_, serverLog, std::move(options.server));
    port_ = server_->Bind();
    if (port_ <= 0) throw std::runtime_error("the backend cannot bind a loopback port");
    listener_ = std::thread([this] { server_->Listen(); });
  } catch (...) {
    server_.reset();
    service_.reset();
    ownStorage_.reset();
    fs::remove_all(dir_, ec);
    throw;
  }
}

LocalBackend::~LocalBackend() {
  Stop();
  server_.reset();
  service_.reset();
  ownMailer_.reset();
  ownStorage_.reset();
  std::error_code ec;
  fs::remove_all(dir_, ec);
}

void LocalBackend::Stop() {
  if (server_) server_->Stop();
  if (listener_.joinable()) listener_.join();
}

std::string LocalBackend::State(const std::string& path, const std::string& body) {
  const Reply reply = service_->Handle(path, body, "127.0.0.1");
  return reply.body.is_object() ? reply.body.value("state", "") : std::string();
}

std::vector<std::string> LocalBackend::Mails() const {
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& e : fs::recursive_directory_iterator(dir_ / "mail", ec))
    if (e.is_regular_file()) files.push_back(e.path());
  // Names start with a second-resolution stamp; the modification time orders within a second.
  std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
    std::error_code e1, e2;
    const auto ta = fs::last_write_time(a, e1), tb = fs::last_write_time(b, e2);
    return ta != tb ? ta < tb : a < b;
  });
  std::vector<std::string> out;
  for (const auto& f : files) {
    std::ifstream in(f);
    out.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return out;
}

std::string LocalBackend::LatestMail() const {
  auto mails = Mails();
  return mails.empty() ? std::string() : std::move(mails.back());
}

std::string LocalBackend::LatestCode() const {
  const std::string mail = LatestMail();
  std::smatch m;
  static const std::regex code("reset code is: ([A-Z0-9]+)");
  return std::regex_search(mail, m, code) ? m[1].str() : std::string();
}

}  // namespace server::testing
