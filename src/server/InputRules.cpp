#include "server/InputRules.h"

#include <algorithm>

namespace server {

std::size_t InputRules::Characters(std::string_view utf8) {
  std::size_t n = 0;
  // Continuation bytes have the form 10xxxxxx, so counting the other bytes gives one per code
  // point: "é" is C3 A9 and adds 1.
  for (unsigned char c : utf8)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

bool InputRules::Printable(std::string_view utf8) {
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x20 || c == 0x7F) return false;
    // U+0080..U+009F are encoded C2 80..C2 9F.
    if (c == 0xC2 && i + 1 < utf8.size()) {
      const auto d = static_cast<unsigned char>(utf8[i + 1]);
      if (d >= 0x80 && d <= 0x9F) return false;
    }
  }
  return true;
}

bool InputRules::UserName(std::string_view s) {
  const std::size_t n = Characters(s);
  return n >= kMinUserName && n <= kMaxUserName && Printable(s);
}

bool InputRules::Password(std::string_view s) {
  return Characters(s) >= kMinPassword && s.size() <= kMaxPasswordBytes;
}

bool InputRules::Email(std::string_view s) {
  if (s.empty() || s.size() > kMaxEmailBytes || !Printable(s)) return false;
  const auto at = s.find('@');
  // Needs exactly one '@' with text on both sides. In "a@" the '@' is at 1 and at + 1 equals the
  // size 2, so it fails; "a@b" passes.
  if (at == std::string_view::npos || at == 0 || at + 1 == s.size() || s.find('@', at + 1) != std::string_view::npos)
    return false;
  for (char c : s)
    if (c == ' ' || c == '<' || c == '>' || c == ',' || c == ';' || c == '"' || c == '\\' || c == '(' ||
        c == ')' || c == '[' || c == ']' || c == ':')
      return false;
  return true;
}

bool InputRules::SameEmail(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

bool InputRules::Word(std::string_view s, std::size_t maxBytes) { return s.size() <= maxBytes && Printable(s); }

std::string InputRules::ForLog(std::string_view s) {
  constexpr std::size_t kMax = 64;
  static const char* hex = "0123456789abcdef";
  // Cut where a character starts, never inside one.
  std::size_t cut = std::min(s.size(), kMax);
  while (cut < s.size() && cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
  std::string out = "'";
  for (std::size_t i = 0; i < cut; ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x20 || c == 0x7F || c == '\'' || c == '\\') {
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else if (c == 0xC2 && i + 1 < cut && static_cast<unsigned char>(s[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(s[i + 1]) <= 0x9F) {
      // C1 controls (U+0080..U+009F) steer some terminals as the C0 ones do.
      const auto d = static_cast<unsigned char>(s[++i]);
      out += "\\u00";
      out += hex[d >> 4];
      out += hex[d & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  if (cut < s.size()) out += "...";
  return out + "'";
}

}  // namespace server
