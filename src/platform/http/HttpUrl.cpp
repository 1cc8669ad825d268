/*
 * Parse cuts the text in a fixed order, first the scheme, then the authority, then host and port,
 * and returns nullopt at the first part that breaks a rule. IsLoopback looks only at the stored
 * host, so it relies on the lower case and the missing brackets that Parse leaves behind. Both
 * work on the text alone: no name is looked up.
 */
#include "platform/http/HttpUrl.h"

#include <cctype>
#include <charconv>

namespace platform {
namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool IsDottedQuad127(std::string_view h) {
  int parts = 0;
  size_t pos = 0;
  int first = -1;
  // The <= lets a trailing dot yield one last empty part, so "127.0.0.1." is refused.
  while (pos <= h.size()) {
    const size_t dot = h.find('.', pos);
    const std::string_view part = h.substr(pos, dot == std::string_view::npos ? std::string_view::npos : dot - pos);
    if (part.empty() || part.size() > 3) return false;
    int v = 0;
    auto [p, ec] = std::from_chars(part.data(), part.data() + part.size(), v);
    if (ec != std::errc() || p != part.data() + part.size() || v > 255) return false;
    if (part.size() > 1 && part[0] == '0') return false;  // octal spellings are someone else's reading
    if (first < 0) first = v;
    ++parts;
    if (dot == std::string_view::npos) break;
    pos = dot + 1;
  }
  return parts == 4 && first == 127;
}

}  // namespace

std::optional<HttpUrl> HttpUrl::Parse(std::string_view text) {
  const size_t colon = text.find("://");
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  HttpUrl url;
  url.scheme = Lower(text.substr(0, colon));
  for (char c : url.scheme)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return std::nullopt;
  std::string_view rest = text.substr(colon + 3);
  std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  if (const size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  std::string_view host, port;
  if (!authority.empty() && authority.front() == '[') {
    const size_t close = authority.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    host = authority.substr(1, close - 1);
    const std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return std::nullopt;
      port = after.substr(1);
    }
    for (char c : host)
      if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') return std::nullopt;
  } else {
    // An IPv6 address without brackets fails here: "::1" splits at its last colon and leaves ":"
    // as host, which the character check refuses.
    const size_t pc = authority.rfind(':');
    host = authority.substr(0, pc);
    if (pc != std::string_view::npos) port = authority.substr(pc + 1);
    for (char c : host)
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '_') return std::nullopt;
  }
  if (host.empty()) return std::nullopt;
  // A bare trailing colon, as in "host:", reads as no port given and leaves 0.
  if (!port.empty()) {
    int p = 0;
    auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), p);
    // Comparing end with the end of the text refuses "80x"; an explicit 0 is refused because 0
    // stands for "not given".
    if (ec != std::errc() || end != port.data() + port.size() || p <= 0 || p > 65535) return std::nullopt;
    url.port = p;
  }
  url.host = Lower(host);
  return url;
}

bool HttpUrl::IsLoopback() const {
  if (host == "localhost") return true;
  if (host == "::1" || host == "0:0:0:0:0:0:0:1") return true;
  return IsDottedQuad127(host);
}

}  // namespace platform
