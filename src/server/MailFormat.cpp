/*
 * Builds the complete text of a mail: headers with a fresh date and message id, an empty line,
 * then the body with CRLF line ends.
 */
#include "server/MailFormat.h"

#include <ctime>

#include "server/SecureRandom.h"

namespace server {

namespace {

std::string DateHeader() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[64];
  // The fixed +0000 holds because gmtime_r filled tm in UTC.
  std::strftime(buf, sizeof buf, "%a, %d %b %Y %H:%M:%S +0000", &tm);
  return buf;
}

std::string Domain(const std::string& address) {
  const auto at = address.rfind('@');
  return at == std::string::npos ? "localhost" : address.substr(at + 1);
}

}  // namespace

std::string MailFormat::Address(const std::string& mailbox) {
  // In "Name <a@b>" open is 5 and close is 9, so the 3 characters from index 6 are returned.
  const auto open = mailbox.rfind('<');
  const auto close = mailbox.rfind('>');
  if (open != std::string::npos && close != std::string::npos && close > open)
    return mailbox.substr(open + 1, close - open - 1);
  return mailbox;
}

std::string MailFormat::Rfc5322(const MailMessage& message, const std::string& from) {
  std::string body;
  // Dropping CR and expanding LF gives "a\r\nb" for both "a\nb" and "a\r\nb", never a doubled CR.
  for (char c : message.body) {
    if (c == '\n') body += "\r\n";
    else if (c != '\r') body += c;
  }
  std::string text;
  text += "Date: " + DateHeader() + "\r\n";
  text += "From: " + from + "\r\n";
  text += "To: <" + message.to + ">\r\n";
  text += "Message-ID: <" + SecureRandom::Hex(12) + "@" + Domain(Address(from)) + ">\r\n";
  text += "Subject: " + message.subject + "\r\n";
  text += "MIME-Version: 1.0\r\n";
  text += "Content-Type: text/plain; charset=utf-8\r\n";
  text += "Content-Transfer-Encoding: 8bit\r\n";
  text += "\r\n";
  text += body;
  if (!body.ends_with("\r\n")) text += "\r\n";
  return text;
}

}  // namespace server
