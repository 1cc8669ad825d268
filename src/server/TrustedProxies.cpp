#include "server/TrustedProxies.h"

#include <arpa/inet.h>

#include <algorithm>
#include <charconv>
#include <cstring>

namespace server {

namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Proxies write plain addresses; a bracketed IPv6 address (with or without a port) is read too.
std::string_view StripBrackets(std::string_view s) {
  if (s.size() > 2 && s.front() == '[') {
    const auto close = s.find(']');
    if (close != std::string_view::npos) return s.substr(1, close - 1);
  }
  return s;
}

}  // namespace

std::optional<std::array<unsigned char, 16>> TrustedProxies::Bytes(std::string_view text) {
  text = StripBrackets(Trim(text));
  // An IPv6 address takes at most 45 characters as text. The copy made next gives inet_pton the
  // terminated string it needs.
  if (text.empty() || text.size() > 45) return std::nullopt;
  const std::string s(text);
  std::array<unsigned char, 16> out{};
  in_addr v4{};
  if (inet_pton(AF_INET, s.c_str(), &v4) == 1) {
    // The ten zero bytes from the initialiser plus ff ff form the IPv4-mapped prefix, so an IPv4
    // address and its mapped IPv6 spelling compare equal.
    out[10] = out[11] = 0xff;
    std::memcpy(out.data() + 12, &v4, 4);
    return out;
  }
  in6_addr v6{};
  if (inet_pton(AF_INET6, s.c_str(), &v6) == 1) {
    std::memcpy(out.data(), &v6, 16);
    return out;
  }
  return std::nullopt;
}

std::string TrustedProxies::Normalize(std::string_view text) {
  const auto bytes = Bytes(text);
  if (!bytes) return {};
  char buf[INET6_ADDRSTRLEN] = {};
  static constexpr unsigned char kMapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
  if (std::memcmp(bytes->data(), kMapped, 12) == 0) {
    inet_ntop(AF_INET, bytes->data() + 12, buf, sizeof buf);
  } else {
    inet_ntop(AF_INET6, bytes->data(), buf, sizeof buf);
  }
  return buf;
}

std::string TrustedProxies::AddressGroup(std::string_view text, int ipv6PrefixBits) {
  auto bytes = Bytes(text);
  if (!bytes) return {};
  static constexpr unsigned char kMapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
  char buf[INET6_ADDRSTRLEN] = {};
  if (std::memcmp(bytes->data(), kMapped, 12) == 0) {
    inet_ntop(AF_INET, bytes->data() + 12, buf, sizeof buf);
    return buf;
  }
  const int bits = std::clamp(ipv6PrefixBits, 0, 128);
  for (int i = 0; i < 16; ++i) {
    const int keep = std::clamp(bits - 8 * i, 0, 8);
    (*bytes)[i] &= static_cast<unsigned char>(0xff00 >> keep);
  }
  inet_ntop(AF_INET6, bytes->data(), buf, sizeof buf);
  return std::string(buf) + "/" + std::to_string(bits);
}

std::optional<TrustedProxies> TrustedProxies::Parse(const std::vector<std::string>& entries, std::string& badEntry) {
  TrustedProxies proxies;
  for (const auto& entry : entries) {
    std::string_view text = Trim(entry);
    Range range;
    const auto slash = text.find('/');
    const auto address = Bytes(text.substr(0, slash));
    if (!address) {
      badEntry = entry;
      return std::nullopt;
    }
    range.bytes = *address;
    const bool v4 = text.substr(0, slash).find(':') == std::string_view::npos;
    if (slash != std::string_view::npos) {
      const auto bitsText = text.substr(slash + 1);
      int bits = -1;
      const auto [end, ec] = std::from_chars(bitsText.data(), bitsText.data() + bitsText.size(), bits);
      // The number must fill the rest of the entry: "/", "/8x" and "/-1" are refused, as is "/33"
      // on IPv4.
      if (ec != std::errc() || end != bitsText.data() + bitsText.size() || bits < 0 || bits > (v4 ? 32 : 128)) {
        badEntry = entry;
        return std::nullopt;
      }
      // IPv4 prefixes are counted after the 96 mapped bits: /12 is stored as 108. Without a slash
      // the default of 128 demands an exact match.
      range.prefixBits = v4 ? 96 + bits : bits;
    }
    proxies.ranges_.push_back(range);
  }
  return proxies;
}

bool TrustedProxies::Matches(const std::array<unsigned char, 16>& address) const {
  for (const auto& r : ranges_) {
    int bits = r.prefixBits;
    bool same = true;
    for (int i = 0; i < 16 && bits > 0 && same; ++i, bits -= 8) {
      // For 108 bits, thirteen bytes are compared whole, then 4 bits remain and the mask is 0xf0.
      // A prefix of 0 skips the loop and matches every address.
      const unsigned char mask = bits >= 8 ? 0xff : static_cast<unsigned char>(0xff << (8 - bits));
      same = (address[i] & mask) == (r.bytes[i] & mask);
    }
    if (same) return true;
  }
  return false;
}

bool TrustedProxies::Contains(std::string_view address) const {
  const auto bytes = Bytes(address);
  return bytes && Matches(*bytes);
}

std::string TrustedProxies::ClientAddress(const std::string& peer,
                                          const std::vector<std::string_view>& forwardedFor) const {
  // The header is ignored here, and the peer comes back as given, not normalised.
  if (!Contains(peer)) return peer;
  std::vector<std::string_view> hops;
  for (auto value : forwardedFor) {
    while (true) {
      const auto comma = value.find(',');
      hops.push_back(Trim(value.substr(0, comma)));
      if (comma == std::string_view::npos) break;
      value.remove_prefix(comma + 1);
    }
  }
  // Walk back from the hop our own proxy added. A hop that is not an address means the chain
  // cannot be read further: the last hop we could vouch for is the client as far as we know.
  std::string client = peer;
  // With hops "a, b, p" and only p trusted, p is passed over and b returned; a is not looked at,
  // since b could have written it.
  for (auto it = hops.rbegin(); it != hops.rend(); ++it) {
    const std::string hop = Normalize(*it);
    if (hop.empty()) return client;
    client = hop;
    if (!Contains(hop)) return hop;
  }
  // Reached when every hop is trusted, which gives the leftmost one, or when there are no hops,
  // which gives the peer.
  return client;
}

}  // namespace server
