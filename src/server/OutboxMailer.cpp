#include "server/OutboxMailer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "fileio/AtomicFile.h"
#include "server/MailFormat.h"
#include "server/SecureRandom.h"

namespace server {

OutboxMailer::OutboxMailer(std::filesystem::path folder, std::string from)
    : folder_(std::move(folder)), from_(std::move(from)) {}

MailResult OutboxMailer::Send(const MailMessage& message) {
  MailResult result;
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  if (ec) {
    result.error = "cannot create outbox folder " + folder_.string() + ": " + ec.message();
    return result;
  }
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &tm);
  const std::string name = std::string(stamp) + "-" + SecureRandom::Hex(4) + ".eml";
  const auto finalPath = folder_ / name;

  // Written through a temporary and renamed, so a reader never sees half a message; 0600 because the file
  // holds a live reset code.
  const std::string text = MailFormat::Rfc5322(message, from_);
  fileio::WriteOptions options;
  options.createFolders = false;
  if (const std::string why = fileio::WriteAtomically(finalPath, text, options); !why.empty()) {
    result.error = "cannot write " + finalPath.string() + ": " + why;
    return result;
  }
  result.ok = true;
  result.where = finalPath.string();
  return result;
}

}  // namespace server
