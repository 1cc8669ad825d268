#pragma once
// Sends messages through an SMTP relay with libcurl (smtp:// with STARTTLS, or smtps://).
#include <string>

#include "server/Mailer.h"

namespace server {

struct SmtpSettings {
  std::string url;       // smtp://host:587 or smtps://host:465
  std::string from;      // "Name <address>" or a bare address
  std::string user;      // empty: no authentication
  std::string password;  // from the environment, never from the command line
  enum class Tls { Required, Try, Off } tls = Tls::Required;
  long timeoutSeconds = 20;
};

class SmtpMailer final : public Mailer {
 public:
  explicit SmtpMailer(SmtpSettings settings);
  MailResult Send(const MailMessage& message) override;

 private:
  SmtpSettings settings_;
};

}  // namespace server
