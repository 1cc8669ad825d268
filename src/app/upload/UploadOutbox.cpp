#include "app/upload/UploadOutbox.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

#include "app/framework/Settings.h"
#include "engine/Log.h"
#include "engine/Prefs.h"

namespace fs = std::filesystem;

namespace {
constexpr int kFileVersion = 1;

bool WriteAll(int fd, const std::string& text) {
  size_t off = 0;
  while (off < text.size()) {
    const ssize_t n = ::write(fd, text.data() + off, text.size() - off);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    off += static_cast<size_t>(n);
  }
  return true;
}
}  // namespace

UploadOutbox::UploadOutbox(engine::Log& log, fs::path file) : log_(log), file_(std::move(file)) { Load(); }

fs::path UploadOutbox::DefaultFile(const Settings* settings) {
  if (settings) {
    if (auto f = settings->Get("outboxFile"); !f.empty()) return f;
    const auto dataDir = settings->Get("dataDir");
    if (!dataDir.empty() && fs::path(dataDir) != engine::Prefs::DataDir()) return fs::path(dataDir) / "outbox.json";
  }
  if (const char* x = std::getenv("XDG_STATE_HOME"); x && *x) return fs::path(x) / "brevantix/outbox.json";
  if (const char* h = std::getenv("HOME"); h && *h) return fs::path(h) / ".local/state/brevantix/outbox.json";
  return fs::current_path() / "brevantix-outbox.json";
}

std::string UploadOutbox::NewClientId() {
  // 122 random bits in the usual 8-4-4-4-12 form; the backend only needs it unique per user.
  static thread_local std::mt19937_64 rng = [] {
    std::random_device rd;
    std::seed_seq seq{rd(), rd(), rd(), rd(),
                      static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count())};
    return std::mt19937_64(seq);
  }();
  const uint64_t a = rng(), b = rng();
  uint8_t bytes[16];
  for (int i = 0; i < 8; ++i) {
    bytes[i] = static_cast<uint8_t>(a >> (8 * i));
    bytes[8 + i] = static_cast<uint8_t>(b >> (8 * i));
  }
  bytes[6] = (bytes[6] & 0x0f) | 0x40;
  bytes[8] = (bytes[8] & 0x3f) | 0x80;
  static const char* kHex = "0123456789abcdef";
  std::string out;
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += kHex[bytes[i] >> 4];
    out += kHex[bytes[i] & 15];
  }
  return out;
}

std::string UploadOutbox::Add(const std::string& path, nlohmann::ordered_json body) {
  Entry e;
  e.clientId = NewClientId();
  e.path = path;
  if (!body.is_object()) body = nlohmann::ordered_json::object();
  body["clientId"] = e.clientId;
  e.body = std::move(body);
  entries_.push_back(std::move(e));
  if (entries_.size() > kMaxEntries) {
    const size_t drop = entries_.size() - kMaxEntries;
    entries_.erase(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(drop));
    log_.Warning("upload outbox full: dropped the " + std::to_string(drop) + " oldest waiting upload(s)");
  }
  Save();
  return entries_.back().clientId;
}

bool UploadOutbox::Remove(const std::string& clientId) {
  const auto before = entries_.size();
  std::erase_if(entries_, [&](const Entry& e) { return e.clientId == clientId; });
  if (entries_.size() == before) return false;
  Save();
  return true;
}

void UploadOutbox::CountFailure(const std::string& clientId) {
  for (auto& e : entries_)
    if (e.clientId == clientId) {
      ++e.attempts;
      Save();
      return;
    }
}

const UploadOutbox::Entry* UploadOutbox::Find(const std::string& clientId) const {
  for (auto& e : entries_)
    if (e.clientId == clientId) return &e;
  return nullptr;
}

void UploadOutbox::Load() {
  if (file_.empty()) return;
  std::error_code ec;
  if (!fs::exists(file_, ec)) return;
  std::ifstream in(file_, std::ios::binary);
  std::stringstream buf;
  if (in) buf << in.rdbuf();
  auto j = nlohmann::ordered_json::parse(buf.str(), nullptr, false);
  const bool ok = in && !j.is_discarded() && j.is_object() && j.contains("entries") && j["entries"].is_array();
  if (ok) {
    size_t skipped = 0;
    for (auto& item : j["entries"]) {
      Entry e;
      if (!item.is_object() || !item.contains("clientId") || !item["clientId"].is_string() || !item.contains("path") ||
          !item["path"].is_string() || !item.contains("body") || !item["body"].is_object()) {
        ++skipped;
        continue;
      }
      e.clientId = item["clientId"].get<std::string>();
      e.path = item["path"].get<std::string>();
      e.body = item["body"];
      e.body["clientId"] = e.clientId;
      if (item.contains("attempts") && item["attempts"].is_number_integer()) e.attempts = item["attempts"].get<int>();
      if (e.clientId.empty() || e.path.empty() || e.path[0] != '/') {
        ++skipped;
        continue;
      }
      entries_.push_back(std::move(e));
    }
    if (skipped) log_.Warning("upload outbox " + file_.string() + ": skipped " + std::to_string(skipped) + " unreadable record(s)");
    return;
  }
  // Keep the unreadable file for the user instead of overwriting what might still be recovered by hand.
  const auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch()).count();
  fs::path aside = file_;
  aside += ".corrupt-" + std::to_string(stamp);
  fs::rename(file_, aside, ec);
  log_.Warning("upload outbox " + file_.string() + " is not readable; " +
               (ec ? "could not move it aside (" + ec.message() + ")" : "kept as " + aside.string()) +
               "; starting empty");
}

void UploadOutbox::Save() {
  if (file_.empty()) return;
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  j["version"] = kFileVersion;
  auto list = nlohmann::ordered_json::array();
  for (auto& e : entries_) {
    nlohmann::ordered_json item = nlohmann::ordered_json::object();
    item["clientId"] = e.clientId;
    item["path"] = e.path;
    item["attempts"] = e.attempts;
    item["body"] = e.body;
    list.push_back(std::move(item));
  }
  j["entries"] = std::move(list);
  const std::string text = j.dump(1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";

  std::error_code ec;
  fs::create_directories(file_.parent_path(), ec);
  fs::path tmp = file_;
  tmp += ".tmp-" + std::to_string(::getpid());
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  auto fail = [&](const std::string& why) {
    if (fd >= 0) ::close(fd);
    fs::remove(tmp, ec);
    saved_ = false;
    log_.Error("upload outbox: could not write " + file_.string() + ": " + why + "; waiting uploads stay in memory");
  };
  if (fd < 0) return fail(std::strerror(errno));
  if (!WriteAll(fd, text)) return fail(std::strerror(errno));
  if (::fsync(fd) != 0) return fail(std::strerror(errno));
  ::close(fd);
  if (beforeRename_) beforeRename_();
  if (::rename(tmp.c_str(), file_.c_str()) != 0) {
    const std::string why = std::strerror(errno);
    fs::remove(tmp, ec);
    saved_ = false;
    log_.Error("upload outbox: could not replace " + file_.string() + ": " + why);
    return;
  }
  if (const int dfd = ::open(file_.parent_path().empty() ? "." : file_.parent_path().c_str(), O_RDONLY | O_DIRECTORY);
      dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  saved_ = true;
}
