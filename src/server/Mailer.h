#pragma once
// Delivery of the backend's e-mails (password reset codes).
#include <string>

namespace server {

struct MailMessage {
  std::string to;
  std::string subject;
  std::string body;
};

struct MailResult {
  bool ok = false;
  std::string where;  // where the message went (a file, a relay); safe to log
  std::string error;  // why it failed; safe to log
};

class Mailer {
 public:
  virtual ~Mailer() = default;
  virtual MailResult Send(const MailMessage& message) = 0;
};

}  // namespace server
