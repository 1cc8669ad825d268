#include "app/framework/Settings.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/Log.h"

namespace {

// Returns why a text is no usable number, or an empty text on success. "1.5s" fails because the
// whole text must be used up, and "1e999" and "inf" are out of range. On failure out may still
// have changed ("1.5s" leaves 1.5 there), so callers look at the reason before using it.
std::string Number(const std::string& s, double& out) {
  const char* b = s.data();
  const char* e = s.data() + s.size();
  if (b != e && *b == '+') ++b;
  const auto [p, ec] = std::from_chars(b, e, out);
  if (ec == std::errc::result_out_of_range) return "'" + s + "' is out of range";
  if (ec != std::errc() || p != e || s.empty()) return "'" + s + "' is not a number";
  if (std::isnan(out)) return "'" + s + "' is not a number";
  if (!std::isfinite(out)) return "'" + s + "' is out of range";
  return "";
}

using Rule = std::function<std::string(const std::string&)>;

Rule OneOf(std::vector<std::string> words) {
  // The words are captured by value because the rule lives on in the static table after this call.
  // The match is exact, upper and lower case included.
  return [words](const std::string& v) -> std::string {
    if (std::find(words.begin(), words.end(), v) != words.end()) return "";
    std::string list;
    for (auto& w : words) list += (list.empty() ? "" : ", ") + w;
    return "'" + v + "' is not one of " + list;
  };
}

// A path setting never leads us to overwrite or set aside a file that is not ours: a file key names a file of
// its kind or nothing yet, a folder key a folder we may write or nothing yet.
std::string ParentRefusal(const std::filesystem::path& p) {
  std::error_code ec;
  for (std::filesystem::path up = p.parent_path(); !up.empty(); up = up.parent_path()) {
    const auto st = std::filesystem::status(up, ec);
    if (std::filesystem::exists(st)) {
      if (!std::filesystem::is_directory(st)) return "'" + up.string() + "' is not a folder";
      return ::access(up.c_str(), W_OK | X_OK) == 0 ? "" : "the folder '" + up.string() + "' may not be written";
    }
    if (up == up.parent_path()) break;
  }
  return "";
}

Rule JsonFileOf(std::string kind, std::uintmax_t maxBytes, std::function<bool(const nlohmann::json&)> fits) {
  return [kind, maxBytes, fits](const std::string& v) -> std::string {
    if (v.empty()) return "";
    const std::filesystem::path p(v);
    std::error_code ec;
    const auto st = std::filesystem::status(p, ec);
    if (!std::filesystem::exists(st)) return ParentRefusal(p);
    if (!std::filesystem::is_regular_file(st)) return "'" + v + "' is not a file";
    const auto size = std::filesystem::file_size(p, ec);
    bool ok = !ec && size <= maxBytes;
    if (ok) {
      std::ifstream in(p, std::ios::binary);
      std::stringstream buf;
      buf << in.rdbuf();
      const auto j = nlohmann::json::parse(buf.str(), nullptr, false);
      ok = in.good() || in.eof() ? !j.is_discarded() && fits(j) : false;
    }
    if (ok) return "";
    return "'" + v + "' is not " + kind + "; it is left as it is: name " + kind + " or a file that does not exist yet";
  };
}

std::string WritableFolder(const std::string& v) {
  if (v.empty()) return "";
  const std::filesystem::path p(v);
  std::error_code ec;
  const auto st = std::filesystem::status(p, ec);
  if (!std::filesystem::exists(st)) return ParentRefusal(p);
  if (!std::filesystem::is_directory(st)) return "'" + v + "' is not a folder";
  if (::access(p.c_str(), W_OK | X_OK) != 0) return "the folder '" + v + "' may not be written";
  return "";
}

// GetBool understands these same six words; a word added to one has to be added to the other.
std::string Bool(const std::string& v) {
  for (const char* w : {"true", "false", "1", "0", "yes", "no"})
    if (v == w) return "";
  return "'" + v + "' is not true or false";
}

std::string Seconds(const std::string& v) {
  double d = 0;
  if (auto why = Number(v, d); !why.empty()) return why;
  // "0" and "86401" are refused, "0.5" and "86400" pass.
  if (!(d > 0) || d > 86400) return "'" + v + "' must be a number of seconds above 0 and at most 86400";
  return "";
}

std::string ErrorUnits(const std::string& v) {
  double d = 0;
  if (auto why = Number(v, d); !why.empty()) return why;
  if (d < 0 || d > 10) return "'" + v + "' must be a number 0 .. 10";
  return "";
}

std::string Seed(const std::string& v) {
  double d = 0;
  if (auto why = Number(v, d); !why.empty()) return why;
  // The upper limit is the largest uint32_t, which lets GetSeed cast without loss; a double holds
  // each whole number of this range exactly.
  if (d < 0 || d > 4294967295.0 || d != std::floor(d)) return "'" + v + "' must be a whole number 0 .. 4294967295";
  return "";
}

std::string Origin(const std::string& v) {
  if (v.empty()) return "";  // the built-in origin
  std::string rest;
  if (v.rfind("http://", 0) == 0) rest = v.substr(7);
  else if (v.rfind("https://", 0) == 0) rest = v.substr(8);
  else return "'" + v + "' must start with http:// or https://";
  while (!rest.empty() && rest.back() == '/') rest.pop_back();
  if (rest.empty() || rest[0] == '/' || rest[0] == ':') return "'" + v + "' names no host";
  for (unsigned char c : rest)
    if (std::isspace(c) || c == '?' || c == '#' || c == '@' || c < 0x20) return "'" + v + "' must be just scheme, host and port";
  return "";
}

// Settings that take any text still need a rule, because a key without one counts as unknown.
std::string AnyText(const std::string&) { return ""; }

std::string Host(const std::string& v) {
  if (v.empty()) return "'' names no host";
  // The unsigned type matters: std::isalnum is undefined for negative values, which bytes above
  // 127 become where char is signed.
  for (unsigned char c : v)
    if (!(std::isalnum(c) || c == '.' || c == '-' || c == ':' || c == '[' || c == ']'))
      return "'" + v + "' must be a host name (letters, digits, '.', '-', optionally :port)";
  return "";
}

std::string UrlPath(const std::string& v) {
  if (v.empty() || v[0] != '/') return "'" + v + "' must start with /";
  // Spaces, control characters and '#' are refused; '?' is not, so a path may carry a query.
  for (unsigned char c : v)
    if (c <= 0x20 || c == 0x7f || c == '#' || c == '\\') return "'" + v + "' must be a plain path";
  return "";
}

// The host of an origin that Origin() accepted: "127.0.0.1", "[::1]", "cloud.example".
std::string HostOf(const std::string& origin) {
  std::string rest = origin.substr(origin.find("://") + 3);
  if (!rest.empty() && rest[0] == '[') return rest.substr(0, rest.find(']') + 1);
  return rest.substr(0, rest.find_first_of(":/"));
}

bool IsLoopbackHost(std::string host) {
  for (auto& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (host == "localhost" || host == "[::1]") return true;
  // 127.x.y.z written as an address, not a name that merely begins so.
  int dots = 0;
  for (char c : host) {
    if (c == '.') ++dots;
    else if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return dots == 3 && host.rfind("127.", 0) == 0;
}

const std::map<std::string, Rule>& Known() {
  static const std::map<std::string, Rule> table{
      {"device", OneOf({"sim", "bluez"})},
      {"simMode", OneOf({"stepper", "grip", "ride", "run", "jump",
                          // standard fitness sensors
                          "hr", "csc", "rsc", "ftms-treadmill", "ftms-cross", "ftms-step", "ftms-stair",
                          "ftms-rower", "ftms-bike"})},
      {"simPattern", OneOf({"fixed", "person", "player"})},
      // The simulated player's reaction time, and its aim error in units of each game's tolerance.
      {"simReaction", Seconds},
      {"simAimError", ErrorUnits},
      {"simInput", Bool},
      // Seconds a device may take from Connect to connected before the slot gives it up.
      {"bleConnectTimeout", Seconds},
      {"simSeed", Seed},
      {"pwSeed", Seed},
      // Flappy Bird and Drop Star: repeatable bars and rows.
      {"fbSeed", Seed},
      {"dsSeed", Seed},
      // Grip Jump: repeatable blocks.
      {"gjSeed", Seed},
      {"cloudOrigin", Origin},
      {"staticOrigin", Origin},
      {"cloudConnectTimeout", Seconds},
      {"cloudTimeout", Seconds},
      {"allowInsecureCloud", Bool},
      {"dataDir", WritableFolder},
      {"outboxFile", JsonFileOf("an upload outbox", 8u << 20,
                                [](const nlohmann::json& j) {
                                  return j.is_object() && j.contains("entries") && j["entries"].is_array();
                                })},
      // Video feed screens: where each feed is loaded from; "local" serves the development feed on loopback.
      {"videoFeed", OneOf({"local", "service"})},
      {"tiktokHost", Host},
      {"tiktokPath", UrlPath},
      {"douyinHost", Host},
      {"douyinPath", UrlPath},
      // Account, start-up and settings screens.
      {"settingsFile", JsonFileOf("a settings file", Settings::kMaxFileBytes,
                                  [](const nlohmann::json& j) { return j.is_object(); })},
      {"sound", Bool},
      {"captureOnPress", Bool},
      // our own diagnostics on screen (the video page's key trace, the calibration's raw figures); -v sets it
      {"debugOverlay", Bool},
      // device menus: the account treated as having a hand grip; "" switches it off
      {"builtInAccount", AnyText},
      // the road scene: a folder for a picture of each screen it reaches, and the exercise time it plays for
      {"roadCaptures", WritableFolder},
      {"roadPlaySeconds", Seconds},
  };
  return table;
}

// Counts the single-letter insertions, removals and replacements that turn a into b, ignoring
// case, with one row of the usual table. After round i, row[j] is the distance between the first i
// letters of a and the first j of b. "simSed" against "simSeed" gives 1.
size_t Distance(const std::string& a, const std::string& b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    // diag holds the upper-left value of the table, which the assignment to row[j] would otherwise
    // have overwritten a column earlier.
    size_t diag = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t up = row[j];
      const bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) == std::tolower(static_cast<unsigned char>(b[j - 1]));
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + (same ? 0 : 1)});
      diag = up;
    }
  }
  return row[b.size()];
}

// Numbers a double cannot hold become strings before parsing, so one of them spoils only its own key.
std::string QuoteOverflowingNumbers(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '"') {
      const size_t start = i++;
      while (i < text.size() && text[i] != '"') i += text[i] == '\\' ? 2 : 1;
      // A backslash skips the character after it, so an escaped quote does not end the string. In
      // an unfinished string i can run past the end, and this brings it back.
      i = std::min(i + 1, text.size());
      out.append(text, start, i - start);
    } else if (c == '-' || std::isdigit(static_cast<unsigned char>(c))) {
      const size_t start = i;
      while (i < text.size() && (std::isdigit(static_cast<unsigned char>(text[i])) || std::strchr("+-.eE", text[i])))
        ++i;
      const std::string token = text.substr(start, i - start);
      double v = 0;
      // A bare 1e999 would make the parser reject the whole file; in quotes it loads as text and
      // is refused later by the rule of its key. A token that is malformed in another way goes
      // through unchanged for the parser to judge.
      if (!Number(token, v).empty() && Number(token, v).find("out of range") != std::string::npos)
        out += "\"" + token + "\"";
      else
        out += token;
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

}  // namespace

// A variable that is set but empty counts as unset. With neither variable the result is a relative
// path, so it depends on the working directory.
std::filesystem::path Settings::DefaultFile() {
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) return std::filesystem::path(x) / "brevantix/settings.json";
  if (const char* h = std::getenv("HOME"); h && *h) return std::filesystem::path(h) / ".config/brevantix/settings.json";
  return "brevantix-settings.json";
}

void Settings::LoadFile(const std::filesystem::path& file) {
  std::error_code ec;
  // A missing file is normal and passes without a message; the failures below warn. In each case
  // values_ keeps what it already held.
  if (!std::filesystem::exists(file, ec)) return;
  // The size is tested before reading, so a huge file is not pulled into memory. If the size
  // cannot be found out, reading is tried anyway.
  if (const auto size = std::filesystem::file_size(file, ec); !ec && size > kMaxFileBytes) {
    log_.Warning("settings file " + file.string() + " is " + std::to_string(size) +
                 " bytes, too large to be a settings file; not read, using defaults");
    return;
  }
  std::ifstream in(file);
  std::stringstream buf;
  buf << in.rdbuf();
  // A file that could not be opened shows up here as a failed stream. An empty one gets past this
  // and is reported below as not a JSON object.
  if (!in) {
    log_.Warning("settings file " + file.string() + " cannot be read; using defaults");
    return;
  }
  // The last argument turns exceptions off, so a syntax error comes back as a discarded value.
  auto j = nlohmann::json::parse(QuoteOverflowingNumbers(buf.str()), nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    log_.Warning("settings file " + file.string() + " is not a JSON object; using defaults");
    return;
  }
  for (auto& [k, v] : j.items()) {
    // A value from the file replaces one already held under the same key. Null, lists and nested
    // objects are skipped with a warning, and the key stays as it was.
    if (v.is_string()) values_[k] = v.get<std::string>();
    else if (v.is_boolean()) values_[k] = v.get<bool>() ? "true" : "false";
    else if (v.is_number_integer()) values_[k] = v.dump();
    else if (v.is_number()) {
      // The shortest text that reads back as the same double, as it was written.
      char text[32];
      const auto r = std::to_chars(text, text + sizeof text, v.get<double>());
      values_[k] = std::string(text, r.ptr);
    } else log_.Warning("settings: '" + k + "' must be a text, number or true/false; ignored");
  }
}

// The fallback stands in only for an absent key; a stored empty text is returned as it is, and no
// rule is applied.
std::string Settings::Get(const std::string& key, const std::string& fallback) const {
  auto it = values_.find(key);
  return it == values_.end() ? fallback : it->second;
}

// An absent key gives the fallback silently, an unreadable one with a warning. Only the form is
// tested here: limits belong to the rules in the table, so "-5" comes back as -5.
double Settings::GetNumber(const std::string& key, double fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  double v = 0;
  if (const std::string why = Number(it->second, v); !why.empty()) {
    log_.Warning("settings: '" + key + "': " + why + "; using the default");
    return fallback;
  }
  return v;
}

bool Settings::GetBool(const std::string& key, bool fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  if (it->second == "true" || it->second == "1" || it->second == "yes") return true;
  if (it->second == "false" || it->second == "0" || it->second == "no") return false;
  log_.Warning("settings: '" + key + "' is not true/false: '" + it->second + "'; using the default");
  return fallback;
}

std::optional<uint32_t> Settings::GetSeed(const std::string& key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  // The seed rule applies whatever rule the table has for this key. It has parsed the text once
  // already, so the second Number cannot fail and its result is not looked at.
  if (const std::string why = Seed(it->second); !why.empty()) {
    log_.Warning("settings: '" + key + "': " + why + "; not used");
    return std::nullopt;
  }
  double v = 0;
  Number(it->second, v);
  return static_cast<uint32_t>(v);
}

bool Settings::IsKnownKey(const std::string& key) { return Known().count(key) != 0; }

// An unknown key also gives an empty text, so callers that must tell it from an accepted value ask
// IsKnownKey first.
std::string Settings::Refusal(const std::string& key, const std::string& value) {
  auto it = Known().find(key);
  return it == Known().end() ? "" : it->second(value);
}

std::string Settings::NearestKnownKey(const std::string& key) {
  std::string best;
  size_t bestDistance = std::string::npos;
  for (const auto& [known, rule] : Known()) {
    const size_t d = Distance(key, known);
    // The strict comparison keeps the first of several equally near keys, which in a map is the
    // first in sort order.
    if (d < bestDistance) {
      bestDistance = d;
      best = known;
    }
  }
  // A suggestion may be 2 edits away, or a third of the known key's length if that is more:
  // "cloudConnectTimeout" has 19 letters and allows 6. Anything further gives no suggestion.
  return bestDistance <= std::max<size_t>(2, best.size() / 3) ? best : "";
}

// Returns the refusals, each of them also logged as an error. An unknown key only brings a warning
// and is left out of the result, so a misspelt name does not count as a refusal.
std::vector<std::string> Settings::Check() const {
  std::vector<std::string> refused;
  for (const auto& [key, value] : values_) {
    if (!IsKnownKey(key)) {
      const std::string near = NearestKnownKey(key);
      log_.Warning("settings: unknown key '" + key + "'" + (near.empty() ? "" : "; did you mean '" + near + "'?") +
                   " It is ignored");
      continue;
    }
    if (const std::string why = Refusal(key, value); !why.empty()) {
      refused.push_back("setting " + key + ": " + why);
      log_.Error(refused.back());
    }
  }
  // Passwords travel to the cloud origin: plain http to another machine only when asked for by name.
  const std::string cloud = Get("cloudOrigin");
  if (!cloud.empty() && Refusal("cloudOrigin", cloud).empty() && cloud.rfind("http://", 0) == 0 &&
      !IsLoopbackHost(HostOf(cloud)) && !(Has("allowInsecureCloud") && GetBool("allowInsecureCloud", false))) {
    refused.push_back("setting cloudOrigin: '" + cloud +
                      "' is plain http to another machine; use https, or set allowInsecureCloud=true");
    log_.Error(refused.back());
  }
  return refused;
}
