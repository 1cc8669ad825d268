#include "platform/http/HttpUrl.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

struct UrlCase {
  const char* text;
  bool valid;
  const char* scheme;
  const char* host;
  int port;
  bool loopback;
};

TEST(HttpUrl, ReadsSchemeHostPortAndLoopback) {
  const UrlCase cases[] = {
      {"http://127.0.0.1:8787", true, "http", "127.0.0.1", 8787, true},
      {"HTTP://LocalHost/gameLogIn", true, "http", "localhost", 0, true},
      {"http://127.10.20.30/x", true, "http", "127.10.20.30", 0, true},
      {"http://[::1]:99/p?q", true, "http", "::1", 99, true},
      {"https://api.example.com/gameLogIn", true, "https", "api.example.com", 0, false},
      {"http://10.0.0.7:80", true, "http", "10.0.0.7", 80, false},
      // userinfo must not pass for the host, nor a fragment or query that mentions loopback
      {"http://127.0.0.1@evil.example/", true, "http", "evil.example", 0, false},
      {"http://evil.example#@127.0.0.1", true, "http", "evil.example", 0, false},
      {"http://evil.example/?h=127.0.0.1", true, "http", "evil.example", 0, false},
      // other spellings of loopback are not trusted as loopback
      {"http://127.1/", true, "http", "127.1", 0, false},
      {"http://2130706433/", true, "http", "2130706433", 0, false},
      {"http://0127.0.0.1/", true, "http", "0127.0.0.1", 0, false},
      {"http://127.0.0.1.evil.example/", true, "http", "127.0.0.1.evil.example", 0, false},
      {"http://localhost.evil.example/", true, "http", "localhost.evil.example", 0, false},
      {"127.0.0.1:8787", false, "", "", 0, false},
      {"http://", false, "", "", 0, false},
      {"http://host:0/", false, "", "", 0, false},
      {"http://host:99999/", false, "", "", 0, false},
      {"http://ho st/", false, "", "", 0, false},
      {"http://%31%32%37.0.0.1/", false, "", "", 0, false},
      {"http://[::1/", false, "", "", 0, false},
      {"", false, "", "", 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto url = HttpUrl::Parse(c.text);
    ASSERT_EQ(url.has_value(), c.valid);
    if (!url) continue;
    EXPECT_EQ(url->scheme, c.scheme);
    EXPECT_EQ(url->host, c.host);
    EXPECT_EQ(url->port, c.port);
    EXPECT_EQ(url->IsLoopback(), c.loopback);
  }
}

}  // namespace
}  // namespace platform
