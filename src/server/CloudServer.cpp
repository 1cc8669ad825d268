#include "server/CloudServer.h"

#include <httplib.h>

#include <fstream>

#include "app/cloud/CloudRecords.h"

namespace server {

namespace {

void WriteReply(httplib::Response& res, const Reply& reply) {
  res.status = reply.status;
  res.set_header("Cache-Control", "no-store");
  if (reply.retryAfterSeconds > 0) res.set_header("Retry-After", std::to_string(reply.retryAfterSeconds));
  res.set_content(reply.rawJson.empty() ? cloudjson::ToText(reply.body) : reply.rawJson, "application/json; charset=utf-8");
}

const char* ErrorWord(int status) {
  switch (status) {
    case 400: return "bad_request";
    case 404: return "not_found";
    case 405: return "method_not_allowed";
    case 413: return "payload_too_large";
    case 414: return "uri_too_long";
    case 416: return "range_not_satisfiable";
    default: return status >= 500 ? "internal_error" : "bad_request";
  }
}

}  // namespace

CloudServer::CloudServer(CloudService& service, ServerLog& log, ServerSettings settings)
    : service_(service), log_(log), settings_(std::move(settings)), http_(std::make_unique<httplib::Server>()) {
  const int threads = std::max(1, settings_.threads);
  http_->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
  http_->set_payload_max_length(settings_.maxBodyBytes);
  http_->set_read_timeout(settings_.readTimeoutSeconds, 0);
  http_->set_write_timeout(settings_.readTimeoutSeconds, 0);
  http_->set_keep_alive_timeout(settings_.keepAliveSeconds);
  http_->set_keep_alive_max_count(1000);
  // Headers and body go out in separate writes; with Nagle on, the body would wait for the
  // client's delayed ACK (about 40 ms).
  http_->set_tcp_nodelay(true);
  http_->set_default_headers({{"X-Content-Type-Options", "nosniff"}});
  Route();
}

CloudServer::~CloudServer() { Stop(); }

void CloudServer::Route() {
  for (const char* path : {CloudFunPath::gameLogIn, CloudFunPath::gameSignIn, CloudFunPath::gameSignOut,
                           CloudFunPath::gameSendRetrievalCode, CloudFunPath::gameRetrievalPassward,
                           CloudFunPath::gameAddSportData, CloudFunPath::gameGetSportData}) {
    const std::string p = path;
    http_->Post(p, [this, p](const httplib::Request& req, httplib::Response& res) {
      WriteReply(res, service_.Handle(p, req.body, req.remote_addr));
    });
    auto notAllowed = [](const httplib::Request&, httplib::Response& res) {
      res.set_header("Allow", "POST");
      WriteReply(res, Reply{405, {{"error", "method_not_allowed"}}, 0});
    };
    http_->Get(p, notAllowed);
    http_->Put(p, notAllowed);
    http_->Delete(p, notAllowed);
    http_->Patch(p, notAllowed);
  }
  http_->Get("/healthz", [](const httplib::Request&, httplib::Response& res) {
    WriteReply(res, Reply{200, {{"status", "ok"}}, 0});
  });

  if (!settings_.staticDir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(settings_.staticDir, ec);
    // The manifest decides whether apps ask users to upgrade: always revalidate it.
    if (!http_->set_mount_point("/", settings_.staticDir.string(), {{"Cache-Control", "no-cache"}}))
      log_.Error("static folder " + settings_.staticDir.string() + " cannot be served");
  }

  httplib::Server::HandlerWithResponse onError = [](const httplib::Request&, httplib::Response& res) {
    if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
    nlohmann::ordered_json body = {{"error", ErrorWord(res.status)}};
    res.set_content(cloudjson::ToText(body), "application/json; charset=utf-8");
    return httplib::Server::HandlerResponse::Handled;
  };
  http_->set_error_handler(std::move(onError));
  http_->set_exception_handler([this](const httplib::Request& req, httplib::Response& res, std::exception_ptr ep) {
    std::string what = "unknown exception";
    try {
      if (ep) std::rethrow_exception(ep);
    } catch (const std::exception& e) {
      what = e.what();
    } catch (...) {
    }
    log_.Error(req.method + " " + req.path + ": internal error: " + what);
    WriteReply(res, Reply{500, {{"error", "internal_error"}}, 0});
  });
  if (settings_.accessLog) {
    // Method, path, status and address only: bodies carry passwords and codes.
    http_->set_logger([this](const httplib::Request& req, const httplib::Response& res) {
      log_.Info(req.remote_addr + " " + req.method + " " + req.path + " " + std::to_string(res.status));
    });
  }
}

int CloudServer::Bind() {
  if (settings_.port == 0) {
    port_ = http_->bind_to_any_port(settings_.host);
  } else {
    port_ = http_->bind_to_port(settings_.host, settings_.port) ? settings_.port : -1;
  }
  if (port_ < 0) {
    log_.Error("cannot listen on " + settings_.host + ":" + std::to_string(settings_.port) +
               " (address in use, or not an address of this machine)");
    port_ = -1;
  }
  return port_;
}

bool CloudServer::Listen() {
  if (port_ < 0) return false;
  return http_->listen_after_bind();
}

void CloudServer::Stop() {
  if (http_) http_->stop();
}

void CloudServer::EnsureDefaultManifest(const std::filesystem::path& staticDir, ServerLog& log) {
  const auto path = staticDir / std::filesystem::path(CloudFunPath::gameUpdate).relative_path();
  std::error_code ec;
  if (std::filesystem::exists(path, ec)) return;
  std::filesystem::create_directories(path.parent_path(), ec);
  if (ec) {
    log.Error("cannot create " + path.parent_path().string() + ": " + ec.message());
    return;
  }
  nlohmann::ordered_json manifest = {
      {"version", "2"}, {"gamePath_Android", ""}, {"gamePath_Windows", ""}, {"gamePath_IOS", ""}};
  const auto temp = path.string() + ".tmp";
  {
    std::ofstream out(temp, std::ios::trunc);
    out << manifest.dump(2) << "\n";
    if (!out) {
      log.Error("cannot write " + temp);
      return;
    }
  }
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    log.Error("cannot write " + path.string() + ": " + ec.message());
    return;
  }
  log.Info("wrote a default update manifest (version 2) to " + path.string());
}

}  // namespace server
