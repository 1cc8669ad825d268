// Which address a request counts as coming from, with and without trusted proxies in front.
#include "server/TrustedProxies.h"

#include <gtest/gtest.h>

namespace servertest {
namespace {

server::TrustedProxies Proxies(const std::vector<std::string>& entries) {
  std::string bad;
  auto p = server::TrustedProxies::Parse(entries, bad);
  EXPECT_TRUE(p) << bad;
  return p ? *p : server::TrustedProxies{};
}

TEST(TrustedProxies, ReadsAddressesAndRangesAndRefusesTheRest) {
  const auto p = Proxies({"10.1.2.3", "192.168.0.0/16", "fd00::/8", "::1", " 172.16.0.0/12 "});
  for (const char* in : {"10.1.2.3", "192.168.200.1", "fd12::5", "::1", "172.31.255.255", "::ffff:10.1.2.3"})
    EXPECT_TRUE(p.Contains(in)) << in;
  for (const char* out : {"10.1.2.4", "192.169.0.1", "fe80::1", "::2", "172.32.0.0", "", "nonsense"})
    EXPECT_FALSE(p.Contains(out)) << out;
  for (const char* bad : {"10.0.0.0/33", "fd00::/129", "10.0.0.0/", "10.0.0/8", "example.com", "10.0.0.0/-1", ""}) {
    std::string which;
    EXPECT_FALSE(server::TrustedProxies::Parse({"127.0.0.1", bad}, which)) << bad;
    EXPECT_EQ(which, bad);
  }
  // Everything, for a proxy on a network of its own.
  EXPECT_TRUE(Proxies({"0.0.0.0/0"}).Contains("203.0.113.1"));
}

TEST(TrustedProxies, TheClientIsTheRightmostHopNoTrustedProxyWrote) {
  const auto p = Proxies({"10.0.0.0/8"});
  struct Case {
    const char* peer;
    std::vector<std::string_view> forwarded;
    const char* client;
  };
  const std::vector<Case> cases = {
      {"203.0.113.5", {"198.51.100.1"}, "203.0.113.5"},   // not from a proxy: the header is anyone's
      {"10.0.0.2", {}, "10.0.0.2"},                       // a proxy that did not say
      {"10.0.0.2", {"198.51.100.1"}, "198.51.100.1"},
      {"10.0.0.2", {"1.1.1.1, 198.51.100.1"}, "198.51.100.1"},  // the client's own claim is ignored
      {"10.0.0.2", {"1.1.1.1", "198.51.100.1, 10.0.0.9"}, "198.51.100.1"},  // two header lines, two proxies
      {"10.0.0.2", {"10.0.0.7, 10.0.0.9"}, "10.0.0.7"},   // only proxies: the first of them
      {"10.0.0.2", {"1.1.1.1, garbage, 10.0.0.9"}, "10.0.0.9"},  // unreadable hop: stop at the last known
      {"10.0.0.2", {" 2001:db8::1 "}, "2001:db8::1"},
      {"10.0.0.2", {"[2001:db8::2]:4711"}, "2001:db8::2"},
      {"10.0.0.2", {"::ffff:198.51.100.7"}, "198.51.100.7"},
      {"10.0.0.2", {""}, "10.0.0.2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.peer + std::string(" / ") + (c.forwarded.empty() ? "" : std::string(c.forwarded.back())));
    EXPECT_EQ(p.ClientAddress(c.peer, c.forwarded), c.client);
  }
  EXPECT_EQ(server::TrustedProxies{}.ClientAddress("10.0.0.2", {"198.51.100.1"}), "10.0.0.2");
}

}  // namespace
}  // namespace servertest
