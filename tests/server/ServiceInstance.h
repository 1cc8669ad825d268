#pragma once
// The service without HTTP, so each call can come from another client address.
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "wire/CloudRecords.h"
#include "server/CloudService.h"
#include "server/ManualClock.h"
#include "server/OutboxMailer.h"
#include "server/ServerLog.h"

namespace servertest {

struct Instance {
  Instance(server::Storage& storage, const server::Clock& clock, const std::filesystem::path& outbox,
           server::ServiceSettings settings, server::Mailer* otherMailer = nullptr)
      : mailer(outbox, "Brevantix <no-reply@localhost>"),
        service(storage, otherMailer ? *otherMailer : mailer, clock, log.Log(), std::move(settings)) {}

  server::Reply Call(const char* path, const nlohmann::ordered_json& body, const std::string& address = "198.51.100.1") {
    return service.Handle(path, body.dump(), address);
  }
  server::Reply LogIn(const std::string& user, const std::string& password, const std::string& address) {
    return Call(CloudFunPath::gameLogIn, CloudUserData{"", user, "", password, "", ""}.ToJson(), address);
  }

  server::CapturedLog log;
  server::OutboxMailer mailer;
  server::CloudService service;
};

inline std::string State(const server::Reply& r) {
  return r.body.is_object() && r.body.contains("state") && r.body["state"].is_string() ? r.body["state"].get<std::string>()
                                                                                      : std::string();
}

}  // namespace servertest
