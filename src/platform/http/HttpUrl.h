#pragma once
// The parts of a web address that transport decisions need (scheme, host, port), read strictly: anything
// that does not look like scheme://host[:port][/...] is not a URL, so a check built on it fails closed.
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct HttpUrl {
  std::string scheme;  // lower case
  std::string host;    // lower case; IPv6 without brackets
  int port = 0;        // 0 when not given

  static std::optional<HttpUrl> Parse(std::string_view text);
  // localhost, 127.0.0.0/8 in dotted-quad form and ::1; other spellings of loopback count as remote.
  bool IsLoopback() const;
};

}  // namespace platform
