#include "engine/Prefs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/Log.h"

namespace engine {
namespace fs = std::filesystem;

Prefs::Prefs(Log& log) : log_(log) {}

Prefs::Prefs(Log& log, fs::path file) : log_(log), file_(std::move(file)) { Load(); }

fs::path Prefs::DefaultFile(const fs::path& dataDir) { return dataDir / "prefs.json"; }

fs::path Prefs::DataDir(const std::string& overrideDir) {
  if (!overrideDir.empty()) return overrideDir;
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return fs::path(x) / "brevantix";
  if (const char* h = std::getenv("HOME"); h && *h) return fs::path(h) / ".local/share/brevantix";
  return fs::current_path() / "brevantix-data";
}

void Prefs::Load() {
  std::error_code ec;
  if (!fs::exists(file_, ec)) return;
  const std::uintmax_t size = fs::file_size(file_, ec);
  const bool tooLarge = !ec && size > kMaxFileBytes;
  std::ifstream in;
  std::stringstream buf;
  if (!tooLarge) {
    in.open(file_, std::ios::binary);
    if (in) buf << in.rdbuf();
  }
  std::string problem;
  if (tooLarge) {
    problem = "is too large (" + std::to_string(size) + " bytes)";
  } else if (!in) {
    problem = "cannot be read";
  } else {
    auto j = nlohmann::json::parse(buf.str(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
      problem = "is not a preferences file";
    } else {
      for (auto& [k, v] : j.items()) {
        if (v.is_string()) values_[k] = v.get<std::string>();
        else if (v.is_number_integer()) values_[k] = v.get<int64_t>();
        else if (v.is_number_float()) values_[k] = v.get<double>();
        else log_.Warning("preferences: value of '" + k + "' has an unknown type; ignored");
      }
      return;
    }
  }
  values_.clear();
  const auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch()).count();
  fs::path aside;
  for (int n = 0;; ++n) {
    aside = file_;
    aside += ".corrupt-" + std::to_string(stamp) + (n ? "-" + std::to_string(n) : "");
    if (!fs::exists(aside, ec)) break;
  }
  fs::rename(file_, aside, ec);
  log_.Warning("preferences file " + file_.string() + " " + problem + "; " +
               (ec ? "could not move it aside (" + ec.message() + ")" : "kept as " + aside.string()) +
               "; starting with defaults");
}

std::string Prefs::GetString(const std::string& key, const std::string& fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  if (auto* s = std::get_if<std::string>(&it->second)) return *s;
  return fallback;
}

int Prefs::GetInt(const std::string& key, int fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  if (auto* i = std::get_if<int64_t>(&it->second))
    return (*i < std::numeric_limits<int>::min() || *i > std::numeric_limits<int>::max()) ? fallback
                                                                                            : static_cast<int>(*i);
  return fallback;
}

float Prefs::GetFloat(const std::string& key, float fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  if (auto* d = std::get_if<double>(&it->second)) return std::isfinite(*d) ? static_cast<float>(*d) : fallback;
  if (auto* i = std::get_if<int64_t>(&it->second)) return static_cast<float>(*i);  // 2 written by hand means 2.0
  return fallback;
}

void Prefs::SetString(const std::string& key, const std::string& value) {
  values_[key] = value;
  Changed();
}
void Prefs::SetInt(const std::string& key, int value) {
  values_[key] = static_cast<int64_t>(value);
  Changed();
}
void Prefs::SetFloat(const std::string& key, float value) {
  if (!std::isfinite(value)) {
    log_.Error("preferences: refusing to store a non-finite value for '" + key + "'");
    return;
  }
  values_[key] = static_cast<double>(value);
  Changed();
}
bool Prefs::SetStrings(const std::map<std::string, std::string>& values) {
  for (const auto& [k, v] : values) values_[k] = v;
  return Save();
}
void Prefs::DeleteKey(const std::string& key) {
  if (values_.erase(key)) Changed();
}
void Prefs::DeleteAll() {
  values_.clear();
  Changed();
}

void Prefs::Changed() {
  if (!file_.empty()) Save();
}

bool Prefs::Save() {
  if (file_.empty()) return true;
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  for (auto& [key, value] : values_) {
    const std::string& k = key;  // clang 14 cannot capture a structured binding
    std::visit([&](auto& x) { j[k] = x; }, value);
  }
  const std::string text = j.dump(2) + "\n";
  std::error_code ec;
  fs::create_directories(file_.parent_path(), ec);
  fs::path tmp = file_;
  tmp += ".tmp-" + std::to_string(::getpid());
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  auto fail = [&](const std::string& what) {
    log_.Error("preferences: could not write " + file_.string() + ": " + what);
    if (fd >= 0) ::close(fd);
    fs::remove(tmp, ec);
    return false;
  };
  if (fd < 0) return fail(std::strerror(errno));
  size_t off = 0;
  while (off < text.size()) {
    const ssize_t n = ::write(fd, text.data() + off, text.size() - off);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(std::strerror(errno));
    }
    off += static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0) return fail(std::strerror(errno));
  ::close(fd);
  if (beforeRename_) beforeRename_();
  if (::rename(tmp.c_str(), file_.c_str()) != 0) {
    const std::string why = std::strerror(errno);
    fs::remove(tmp, ec);
    log_.Error("preferences: could not replace " + file_.string() + ": " + why);
    return false;
  }
  if (const int dfd = ::open(file_.parent_path().empty() ? "." : file_.parent_path().c_str(), O_RDONLY | O_DIRECTORY);
      dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

}  // namespace engine
