#pragma once
// The reverse proxies the operator trusts, and the client address of a request they forwarded:
// the forwarded header is believed only as far as it was written by one of them.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace server {

class TrustedProxies {
 public:
  // Each entry an address ("10.0.0.5", "::1") or a range ("10.0.0.0/8", "fd00::/8"). Returns
  // nothing, with the offending entry in badEntry, when one cannot be read.
  static std::optional<TrustedProxies> Parse(const std::vector<std::string>& entries, std::string& badEntry);

  bool Empty() const { return ranges_.empty(); }
  bool Contains(std::string_view address) const;

  // peer is the socket's address; forwardedFor the X-Forwarded-For values in the order they came.
  // From a trusted peer, the rightmost hop that is not itself a trusted proxy; else the peer.
  std::string ClientAddress(const std::string& peer, const std::vector<std::string_view>& forwardedFor) const;

  // An address in the form the rest of the server uses (IPv4-mapped IPv6 as plain IPv4); empty
  // when text is not an address.
  static std::string Normalize(std::string_view text);
  // What limits per client count under: an IPv4 address, or the network of ipv6PrefixBits an
  // IPv6 address lies in ("2001:db8:1:2::/64"), since one subscriber is handed a whole prefix and
  // can pick any address in it. Empty when text is not an address.
  static std::string AddressGroup(std::string_view text, int ipv6PrefixBits);

 private:
  struct Range {
    std::array<unsigned char, 16> bytes{};  // IPv4 as IPv4-mapped IPv6
    int prefixBits = 128;
  };
  static std::optional<std::array<unsigned char, 16>> Bytes(std::string_view text);
  bool Matches(const std::array<unsigned char, 16>& address) const;

  std::vector<Range> ranges_;
};

}  // namespace server
