#include "app/upload/UploadOutbox.h"

#include <fcntl.h>
#include <sys/file.h>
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

}  // namespace

UploadOutbox::UploadOutbox(engine::Log& log, fs::path file) : log_(log), file_(std::move(file)) { Load(); }

fs::path UploadOutbox::DeadLetterFile() const {
  fs::path p = file_;
  p += ".dead.json";
  return p;
}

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
  const std::string id = e.clientId;
  entries_.push_back(std::move(e));
  Save();
  // Full: the oldest move to the dead-letter file, where the user can still find them; only an outbox without a
  // file (or a dead-letter file that cannot be written) drops them, and says so.
  size_t dropped = 0;
  while (entries_.size() > kMaxEntries) {
    const std::string oldest = entries_.front().clientId;
    const std::string why = "the outbox holds at most " + std::to_string(kMaxEntries) + " waiting uploads";
    if (!file_.empty() && SetAside(oldest, why)) continue;
    gone_.insert(oldest);
    entries_.erase(entries_.begin());
    ++dropped;
  }
  if (dropped) {
    log_.Warning("upload outbox full: dropped the " + std::to_string(dropped) + " oldest waiting upload(s)");
    Save();
  }
  return id;
}

bool UploadOutbox::Remove(const std::string& clientId) {
  const auto before = entries_.size();
  std::erase_if(entries_, [&](const Entry& e) { return e.clientId == clientId; });
  if (entries_.size() == before) return false;
  gone_.insert(clientId);
  Save();
  return true;
}

void UploadOutbox::CountFailure(const std::string& clientId, bool answered) {
  for (auto& e : entries_)
    if (e.clientId == clientId) {
      ++e.attempts;
      if (answered) ++e.refusals;
      Save();
      return;
    }
}

const UploadOutbox::Entry* UploadOutbox::Find(const std::string& clientId) const {
  for (auto& e : entries_)
    if (e.clientId == clientId) return &e;
  return nullptr;
}

bool UploadOutbox::Retry() {
  if (!saved_) Save();
  return saved_;
}

namespace {
bool ParseEntry(const nlohmann::ordered_json& item, UploadOutbox::Entry& e) {
  if (!item.is_object() || !item.contains("clientId") || !item["clientId"].is_string() || !item.contains("path") ||
      !item["path"].is_string() || !item.contains("body") || !item["body"].is_object())
    return false;
  e.clientId = item["clientId"].get<std::string>();
  e.path = item["path"].get<std::string>();
  e.body = item["body"];
  e.body["clientId"] = e.clientId;
  if (item.contains("attempts") && item["attempts"].is_number_integer()) {
    const auto a = item["attempts"].get<int64_t>();
    e.attempts = a < 0 ? 0 : (a > 1000000 ? 1000000 : static_cast<int>(a));
  }
  if (item.contains("refusals") && item["refusals"].is_number_integer()) {
    const auto r = item["refusals"].get<int64_t>();
    e.refusals = r < 0 ? 0 : (r > 1000000 ? 1000000 : static_cast<int>(r));
  }
  return !e.clientId.empty() && !e.path.empty() && e.path[0] == '/';
}

std::string ReadWhole(const fs::path& file, bool& ok) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream buf;
  if (in) buf << in.rdbuf();
  ok = static_cast<bool>(in);
  return buf.str();
}

// <file>.corrupt-<unix seconds>, with -1, -2 ... when that name is taken (two in one second).
fs::path AsideName(const fs::path& file) {
  const auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch()).count();
  std::error_code ec;
  for (int n = 0;; ++n) {
    fs::path aside = file;
    aside += ".corrupt-" + std::to_string(stamp) + (n ? "-" + std::to_string(n) : "");
    if (!fs::exists(aside, ec)) return aside;
  }
}
}  // namespace

bool UploadOutbox::ReadFile(std::vector<Entry>& out, bool setAsideWhenBad) {
  std::error_code ec;
  if (!fs::exists(file_, ec)) return false;
  const std::uintmax_t size = fs::file_size(file_, ec);
  std::string problem;
  nlohmann::ordered_json j;
  if (!ec && size > kMaxFileBytes) {
    problem = "is too large (" + std::to_string(size) + " bytes)";
  } else {
    bool ok = false;
    const std::string text = ReadWhole(file_, ok);
    j = nlohmann::ordered_json::parse(text, nullptr, false);
    if (!ok || j.is_discarded() || !j.is_object() || !j.contains("entries") || !j["entries"].is_array())
      problem = "is not readable";
  }
  if (problem.empty()) {
    size_t skipped = 0;
    for (auto& item : j["entries"]) {
      Entry e;
      if (ParseEntry(item, e)) out.push_back(std::move(e));
      else ++skipped;
    }
    if (skipped) log_.Warning("upload outbox " + file_.string() + ": skipped " + std::to_string(skipped) + " unreadable record(s)");
    return true;
  }
  if (!setAsideWhenBad) return false;
  // Keep the unreadable file for the user instead of overwriting what might still be recovered by hand.
  const fs::path aside = AsideName(file_);
  fs::rename(file_, aside, ec);
  log_.Warning("upload outbox " + file_.string() + " " + problem + "; " +
               (ec ? "could not move it aside (" + ec.message() + ")" : "kept as " + aside.string()) +
               "; starting empty");
  return false;
}

int UploadOutbox::LockFile() {
  std::error_code ec;
  fs::create_directories(file_.parent_path(), ec);
  fs::path lock = file_;
  lock += ".lock";
  const int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) {
      ::close(fd);
      return -1;
    }
  }
  return fd;
}

void UploadOutbox::Unlock(int fd) {
  if (fd < 0) return;
  ::flock(fd, LOCK_UN);
  ::close(fd);
}

void UploadOutbox::Load() {
  if (file_.empty()) return;
  const int lock = LockFile();
  // Under the lock no other process is between writing its temporary file and renaming it: any left is a crash's.
  std::error_code ec;
  const std::string prefix = file_.filename().string() + ".tmp-";
  for (fs::directory_iterator it(file_.parent_path().empty() ? fs::path(".") : file_.parent_path(), ec), end;
       !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.rfind(prefix, 0) != 0) continue;
    std::error_code rm;
    if (fs::remove(it->path(), rm)) log_.Info("upload outbox: removed " + name + ", left by an interrupted write");
  }
  std::vector<Entry> disk;
  if (ReadFile(disk, true)) {
    entries_ = std::move(disk);
    for (auto& e : entries_) onDisk_.insert(e.clientId);
  }
  Unlock(lock);
}

void UploadOutbox::MergeFromDisk() {
  std::vector<Entry> disk;
  if (!ReadFile(disk, true)) return;
  std::set<std::string> diskIds;
  for (auto& d : disk) diskIds.insert(d.clientId);
  // Sent or set aside by another process since we last saw the file.
  std::erase_if(entries_, [&](const Entry& e) { return onDisk_.count(e.clientId) && !diskIds.count(e.clientId); });
  for (auto& d : disk) {
    if (gone_.count(d.clientId)) continue;
    auto mine = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.clientId == d.clientId; });
    if (mine != entries_.end()) {
      mine->attempts = std::max(mine->attempts, d.attempts);
      mine->refusals = std::max(mine->refusals, d.refusals);
    }
    else entries_.push_back(std::move(d));
  }
  onDisk_ = std::move(diskIds);
}

void UploadOutbox::Reload() {
  if (file_.empty()) return;
  const int lock = LockFile();
  MergeFromDisk();
  Unlock(lock);
}

void UploadOutbox::Save() {
  if (file_.empty()) return;
  const int lock = LockFile();
  MergeFromDisk();
  WriteLocked();
  Unlock(lock);
}

namespace {
std::string WriteAtomically(const fs::path& path, const std::string& text, const UploadOutbox::FaultHook& fault,
                            const std::function<void()>& beforeRename) {
  fileio::WriteOptions options;
  options.fault = fault;
  options.beforeRename = beforeRename;
  return fileio::WriteAtomically(path, text, options);
}

nlohmann::ordered_json EntryJson(const UploadOutbox::Entry& e) {
  nlohmann::ordered_json item = nlohmann::ordered_json::object();
  item["clientId"] = e.clientId;
  item["path"] = e.path;
  item["attempts"] = e.attempts;
  item["refusals"] = e.refusals;
  item["body"] = e.body;
  return item;
}
}  // namespace

bool UploadOutbox::WriteLocked() {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  j["version"] = kFileVersion;
  auto list = nlohmann::ordered_json::array();
  for (auto& e : entries_) list.push_back(EntryJson(e));
  j["entries"] = std::move(list);
  const std::string text = j.dump(1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
  std::error_code ec;
  fs::create_directories(file_.parent_path(), ec);
  const std::string why = WriteAtomically(file_, text, fault_, beforeRename_);
  if (!why.empty()) {
    if (saved_) log_.Error("upload outbox: could not write " + file_.string() + ": " + why + "; waiting uploads stay in memory");
    saved_ = false;
    return false;
  }
  if (!saved_) log_.Info("upload outbox: written to " + file_.string() + " again");
  saved_ = true;
  onDisk_.clear();
  for (auto& e : entries_) onDisk_.insert(e.clientId);
  return true;
}

bool UploadOutbox::SetAside(const std::string& clientId, const std::string& reason) {
  auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.clientId == clientId; });
  if (it == entries_.end()) return false;
  if (file_.empty()) {
    log_.Warning("upload " + clientId + " set aside (" + reason + "); the outbox has no file, so it stays here");
    return false;
  }
  const int lock = LockFile();
  const fs::path dead = DeadLetterFile();
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  std::error_code ec;
  if (fs::exists(dead, ec)) {
    bool ok = false;
    const auto size = fs::file_size(dead, ec);
    auto j = !ec && size <= kMaxFileBytes ? nlohmann::ordered_json::parse(ReadWhole(dead, ok), nullptr, false)
                                          : nlohmann::ordered_json();
    if (ok && j.is_array()) {
      list = std::move(j);
    } else {
      const fs::path aside = AsideName(dead);
      fs::rename(dead, aside, ec);
      log_.Warning("upload dead letters " + dead.string() + " unreadable; kept as " + aside.string());
    }
  }
  nlohmann::ordered_json item = EntryJson(*it);
  item["reason"] = reason;
  item["setAsideAt"] = std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::system_clock::now().time_since_epoch()).count();
  list.push_back(std::move(item));
  const std::string why = WriteAtomically(dead, list.dump(1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n",
                                          fault_, nullptr);
  if (!why.empty()) {
    Unlock(lock);
    log_.Error("upload " + clientId + " could not be set aside in " + dead.string() + ": " + why + "; it stays in the outbox");
    return false;
  }
  log_.Warning("upload " + clientId + " set aside in " + dead.string() + " (" + reason + ")");
  entries_.erase(it);
  gone_.insert(clientId);
  MergeFromDisk();
  WriteLocked();
  Unlock(lock);
  return true;
}
