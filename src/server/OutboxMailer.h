#pragma once
// Development mailer: writes each message as a file in a folder, readable only by its owner.
#include <filesystem>
#include <string>

#include "server/Mailer.h"

namespace server {

class OutboxMailer final : public Mailer {
 public:
  OutboxMailer(std::filesystem::path folder, std::string from);
  MailResult Send(const MailMessage& message) override;
  const std::filesystem::path& Folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
  std::string from_;
};

}  // namespace server
