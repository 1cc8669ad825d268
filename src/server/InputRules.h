#pragma once
// Checks on the texts the backend stores, compares, mails to or logs.
#include <cstddef>
#include <string>
#include <string_view>

namespace server {

class InputRules {
 public:
  static constexpr std::size_t kMinUserName = 5;
  static constexpr std::size_t kMaxUserName = 64;
  static constexpr std::size_t kMinPassword = 5;
  static constexpr std::size_t kMaxPasswordBytes = 1024;
  static constexpr std::size_t kMaxEmailBytes = 254;
  static constexpr std::size_t kMaxWordBytes = 64;
  static constexpr std::size_t kMaxClientIdBytes = 128;
  // Beats a minute a record's heart rate may have.
  static constexpr std::int32_t kMinHeartRate = 20, kMaxHeartRate = 300;

  // Code points of valid UTF-8 (what a person counts as characters).
  static std::size_t Characters(std::string_view utf8);
  // No C0 controls, DEL or C1 controls (these include NUL, which some databases cut at).
  static bool Printable(std::string_view utf8);
  static bool UserName(std::string_view s);
  static bool Password(std::string_view s);
  // A single bare address: no spaces, controls or header punctuation, so it is safe in mail
  // headers and SMTP commands.
  static bool Email(std::string_view s);
  static bool SameEmail(std::string_view a, std::string_view b);  // ASCII case-insensitive
  static bool Word(std::string_view s, std::size_t maxBytes);
  // For log lines: quoted, non-printables escaped, long texts cut.
  static std::string ForLog(std::string_view s);
};

}  // namespace server
