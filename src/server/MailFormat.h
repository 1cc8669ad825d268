#pragma once
// RFC 5322 text of a message, shared by the outbox and the SMTP mailer.
#include <string>

#include "server/Mailer.h"

namespace server {

class MailFormat {
 public:
  // Header values must already be free of CR and LF (addresses are validated on the way in).
  static std::string Rfc5322(const MailMessage& message, const std::string& from);
  // The bare address inside "Name <addr>" (or the text itself).
  static std::string Address(const std::string& mailbox);
};

}  // namespace server
