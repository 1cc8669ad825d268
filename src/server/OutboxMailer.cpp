/*
 * Delivers a message by formatting it and storing it as an .eml file in a folder that is created
 * on demand. Send reports failures in the result's error text, and a successful result carries the
 * final path.
 */
#include "server/OutboxMailer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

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
  // The UTC stamp makes names sort by time; the random part keeps messages of the same second
  // apart.
  const std::string name = std::string(stamp) + "-" + SecureRandom::Hex(4) + ".eml";
  const auto finalPath = folder_ / name;
  const auto tempPath = folder_ / ("." + name + ".tmp");

  // Written to a hidden temp file and renamed, so a reader never sees half a message; 0600
  // because the file holds a live reset code.
  const std::string text = MailFormat::Rfc5322(message, from_);
  // O_EXCL makes an existing temp file an error instead of overwriting it.
  const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    result.error = "cannot write " + tempPath.string() + ": " + std::strerror(errno);
    return result;
  }
  std::size_t done = 0;
  // write may take only part of the text, so the loop continues from done; an interrupted call is
  // repeated.
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  // The data is synced before the rename, so the final name is not given to contents still waiting
  // to reach the disk.
  const bool written = done == text.size() && ::fsync(fd) == 0;
  ::close(fd);
  if (!written || ::rename(tempPath.c_str(), finalPath.c_str()) != 0) {
    result.error = "cannot write " + finalPath.string() + ": " + std::strerror(errno);
    ::unlink(tempPath.c_str());
    return result;
  }
  result.ok = true;
  result.where = finalPath.string();
  return result;
}

}  // namespace server
