#include "app/upload/UploadOutbox.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

#include "app/framework/Settings.h"
#include "engine/Log.h"
#include "engine/Prefs.h"

namespace fs = std::filesystem;

namespace {
constexpr int kFileVersion = 1;

// Compact: an outbox of thousands of records is megabytes, and indentation doubles the time to write and read
// it. Readers take any JSON layout, so files written indented before are read the same.
std::string Text(const nlohmann::ordered_json& j) {
  return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}


std::string WriteAtomically(const fs::path& path, const std::string& text, const UploadOutbox::FaultHook& fault,
                            const std::function<void()>& beforeRename) {
  fileio::WriteOptions options;
  options.fault = fault;
  options.beforeRename = beforeRename;
  return fileio::WriteAtomically(path, text, options);
}

// What tells whether the file changed since we last read or wrote it: every write renames a new file in.
UploadOutbox::Stamp StampOf(const fs::path& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return {};
  return {true, static_cast<uint64_t>(st.st_ino), static_cast<int64_t>(st.st_size),
          static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}


}  // namespace

UploadOutbox::UploadOutbox(engine::Log& log, fs::path file, bool trimAtLoad)
    : log_(log), file_(std::move(file)), deferTrim_(!trimAtLoad) {
  Load();
}

std::vector<engine::LogLine> UploadOutbox::TrimFile(const fs::path& file) {
  engine::Log log;
  log.Capture();
  // A fresh reader does it all under the lock: read, dead-letter file first, then the outbox, so a quit between
  // the two leaves a record in both files (merged by its id next time), never in neither.
  { UploadOutbox box(log, file, true); }
  std::vector<engine::LogLine> lines;
  for (const auto& e : log.Captured()) lines.push_back({e.level, e.text});
  return lines;
}

void UploadOutbox::TrimDone() {
  deferTrim_ = false;
  Reload();
  // Records added here while the worker ran may have taken it over the cap again: only a few.
  TrimToCap();
}

fs::path UploadOutbox::DeadLetterFile() const {
  fs::path p = file_;
  // Appends to the full name instead of replacing the extension: outbox.json becomes
  // outbox.json.dead.json.
  p += ".dead.json";
  return p;
}

fs::path UploadOutbox::DefaultFile(const Settings* settings) {
  // The first match wins: the outboxFile setting, then a dataDir that differs from the
  // preferences' own directory, then the two environment variables, then the working directory. An
  // empty setting or variable counts as unset.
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
  // Six of the 128 bits are fixed: the high half of byte 6 becomes 4, and the top two bits of byte
  // 8 become 10, so that byte starts with 8, 9, a or b.
  bytes[6] = (bytes[6] & 0x0f) | 0x40;
  bytes[8] = (bytes[8] & 0x3f) | 0x80;
  static const char* kHex = "0123456789abcdef";
  std::string out;
  for (int i = 0; i < 16; ++i) {
    // The dashes split the bytes 4-2-2-2-6, which is 8-4-4-4-12 in hex digits.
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
  if (!deferTrim_) TrimToCap();
  return id;
}

size_t UploadOutbox::TrimToCap() {
  if (entries_.size() <= kMaxEntries) return 0;
  // Full: the oldest move to the dead-letter file, where the user can still find them, all in one write; only an
  // outbox without a file (or a dead-letter file that cannot be written) drops them, and says so.
  std::vector<std::string> oldest;
  for (size_t i = 0; i + kMaxEntries < entries_.size(); ++i) oldest.push_back(entries_[i].clientId);
  const std::string why = "the outbox holds at most " + std::to_string(kMaxEntries) + " waiting uploads";
  if (!file_.empty() && SetAsideMany(oldest, why) == oldest.size()) return 0;
  size_t dropped = 0;
  while (entries_.size() > kMaxEntries) {
    gone_.insert(entries_.front().clientId);
    entries_.erase(entries_.begin());
    ++dropped;
  }
  log_.Warning("upload outbox full: dropped the " + std::to_string(dropped) + " oldest waiting upload(s)");
  Save();
  return dropped;
}

bool UploadOutbox::Remove(const std::string& clientId) {
  const auto before = entries_.size();
  std::erase_if(entries_, [&](const Entry& e) { return e.clientId == clientId; });
  if (entries_.size() == before) return false;
  gone_.insert(clientId);
  delivered_.insert(clientId);
  // Not synced: should a power cut undo this write, the record is only sent again, and the backend knows it by
  // its client id. Adding a play is always synced.
  Save(false);
  return true;
}

void UploadOutbox::CountFailure(const std::string& clientId, bool answered) {
  // Counted on the file as it is now: another process's failures of the same record add up with ours.
  std::optional<fileio::FileLock> lock;
  if (!file_.empty()) {
    lock.emplace(file_);
    MergeFromDisk();
  }
  for (auto& e : entries_)
    if (e.clientId == clientId) {
      if (e.attempts < 1000000) ++e.attempts;
      if (answered && e.refusals < 1000000) ++e.refusals;
      break;
    }
  if (!file_.empty()) WriteLocked();
}

UploadOutbox::Fate UploadOutbox::FateOf(const std::string& clientId) const {
  if (Find(clientId)) return Fate::Waiting;
  if (delivered_.count(clientId)) return Fate::Delivered;
  if (setAside_.count(clientId)) return Fate::SetAside;
  if (!file_.empty()) {
    const auto read = fileio::ReadWhole(DeadLetterFile(), kMaxFileBytes);
    const auto j = read.ok ? nlohmann::json::parse(read.text, nullptr, false) : nlohmann::json();
    if (j.is_array())
      for (const auto& item : j)
        if (item.is_object() && item.value("clientId", std::string()) == clientId) return Fate::SetAsideElsewhere;
  }
  return Fate::DeliveredElsewhere;
}

const UploadOutbox::Entry* UploadOutbox::Find(const std::string& clientId) const {
  // The pointer leads into entries_ and holds only until the list next changes, which a merge
  // during a save can also cause.
  for (auto& e : entries_)
    if (e.clientId == clientId) return &e;
  return nullptr;
}

bool UploadOutbox::Retry() {
  // Writes only when the last write failed, so repeated calls cost nothing while the file is up to
  // date.
  if (!saved_) Save();
  return saved_;
}

namespace {
// Takes the body out of item when it is a good record (it is kept whole when it is not).
bool ParseEntry(nlohmann::ordered_json& item, UploadOutbox::Entry& e) {
  if (!item.is_object() || !item.contains("clientId") || !item["clientId"].is_string() || !item.contains("path") ||
      !item["path"].is_string() || !item.contains("body") || !item["body"].is_object())
    return false;
  e.clientId = item["clientId"].get<std::string>();
  e.path = item["path"].get<std::string>();
  if (e.clientId.empty() || e.path.empty() || e.path[0] != '/') return false;
  // Beyond the signed 64-bit range is beyond the cap too, never wrapped to a small or negative count.
  auto count = [&](const char* key, int& out) {
    auto it = item.find(key);
    if (it == item.end() || !it->is_number_integer()) return;
    if (it->is_number_unsigned()) {
      const auto u = it->get<uint64_t>();
      out = u > 1000000 ? 1000000 : static_cast<int>(u);
    } else {
      const auto v = it->get<int64_t>();
      out = v < 0 ? 0 : (v > 1000000 ? 1000000 : static_cast<int>(v));
    }
  };
  count("attempts", e.attempts);
  count("refusals", e.refusals);
  e.body = std::move(item["body"]);
  e.body["clientId"] = e.clientId;
  return true;
}

}  // namespace

bool UploadOutbox::ReadFile(std::vector<Entry>& out, bool setAsideWhenBad) {
  std::error_code ec;
  if (!fs::exists(file_, ec)) return false;
  const fileio::ReadResult read = fileio::ReadWhole(file_, kMaxFileBytes);
  std::string problem;
  nlohmann::ordered_json j;
  if (read.tooLarge) {
    problem = "is too large (" + std::to_string(read.size) + " bytes)";
  } else {
    j = nlohmann::ordered_json::parse(read.text, nullptr, false);
    if (!read.ok || j.is_discarded() || !j.is_object() || !j.contains("entries") || !j["entries"].is_array())
      problem = "is not readable";
  }
  if (problem.empty()) {
    std::vector<nlohmann::ordered_json> bad;
    for (auto& item : j["entries"]) {
      Entry e;
      if (ParseEntry(item, e)) out.push_back(std::move(e));
      else bad.push_back(item);
    }
    if (!bad.empty()) {
      // Kept as they are until the next write puts them in a file of their own.
      unreadable_ = std::move(bad);
      log_.Warning("upload outbox " + file_.string() + ": " + std::to_string(unreadable_.size()) +
                   " unreadable record(s); they are kept aside when the file is next written");
    }
    return true;
  }
  if (!setAsideWhenBad) return false;
  // Keep the unreadable file for the user instead of overwriting what might still be recovered by hand.
  const fs::path aside = fileio::AsideName(file_);
  fs::rename(file_, aside, ec);
  log_.Warning("upload outbox " + file_.string() + " " + problem + "; " +
               (ec ? "could not move it aside (" + ec.message() + ")" : "kept as " + aside.string()) +
               "; starting empty");
  return false;
}

bool UploadOutbox::KeepUnreadable() {
  if (unreadable_.empty()) return true;
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (auto& item : unreadable_) list.push_back(item);
  const fs::path aside = fileio::AsideName(file_);
  const std::string why = WriteAtomically(aside, Text(list) + "\n",
                                          fault_, nullptr);
  if (!why.empty()) {
    log_.Error("upload outbox: could not keep " + std::to_string(unreadable_.size()) + " unreadable record(s) in " +
               aside.string() + ": " + why);
    return false;
  }
  log_.Warning("upload outbox: " + std::to_string(unreadable_.size()) + " unreadable record(s) kept in " + aside.string());
  unreadable_.clear();
  return true;
}

void UploadOutbox::Load() {
  if (file_.empty()) return;
  {
    fileio::FileLock lock(file_);
    // Under the lock no other process is between writing its temporary file and renaming it: any left is a crash's.
    for (const fs::path& f : {file_, DeadLetterFile()})
      for (const auto& name : fileio::RemoveLeftovers(f))
        log_.Info("upload outbox: removed " + name + ", left by an interrupted write");
    std::vector<Entry> disk;
    const Stamp before = StampOf(file_);
    if (ReadFile(disk, true)) {
      entries_ = std::move(disk);
      stamp_ = before;
      for (auto& e : entries_) onDisk_.insert(e.clientId);
    }
    if (!unreadable_.empty()) WriteLocked();
  }
  // An outbox grown offline or copied from elsewhere: what is over the cap goes aside at once, in one pass.
  if (entries_.size() > kMaxEntries && !deferTrim_) TrimToCap();
}

void UploadOutbox::MergeFromDisk() {
  // Nobody wrote it since we last saw it: nothing to merge (and no parse of a large file on every change).
  const Stamp now = StampOf(file_);
  if (now.valid && now == stamp_) return;
  std::vector<Entry> disk;
  if (!ReadFile(disk, true)) return;
  stamp_ = now;
  std::set<std::string> diskIds;
  for (auto& d : disk) diskIds.insert(d.clientId);
  std::unordered_map<std::string, size_t> index;
  // Sent or set aside by another process since we last saw the file.
  std::erase_if(entries_, [&](const Entry& e) { return onDisk_.count(e.clientId) && !diskIds.count(e.clientId); });
  for (auto& d : disk) {
    // Ours to drop while the file still holds the copy we last saw; one that came back since (sent again from
    // the dead-letter file by another process) is new.
    if (gone_.count(d.clientId)) {
      if (onDisk_.count(d.clientId)) continue;
      gone_.erase(d.clientId);
    }
    if (index.empty())
      for (size_t i = 0; i < entries_.size(); ++i) index.emplace(entries_[i].clientId, i);
    auto mine = index.find(d.clientId);
    if (mine != index.end()) {
      Entry& e = entries_[mine->second];
      e.attempts = std::max(e.attempts, d.attempts);
      e.refusals = std::max(e.refusals, d.refusals);
    } else {
      index.emplace(d.clientId, entries_.size());
      entries_.push_back(std::move(d));
    }
  }
  onDisk_ = std::move(diskIds);
}

void UploadOutbox::Reload() {
  if (file_.empty()) return;
  fileio::FileLock lock(file_);
  MergeFromDisk();
}

void UploadOutbox::Save(bool synced) {
  if (file_.empty()) return;
  fileio::FileLock lock(file_);
  MergeFromDisk();
  WriteLocked(synced);
}

namespace {
// One record as JSON text, written straight from the entry instead of through a copy of it as a JSON tree.
void AppendEntry(std::string& out, const UploadOutbox::Entry& e, const std::string& extra = {}) {
  out += "{\"clientId\":";
  out += Text(e.clientId);
  out += ",\"path\":";
  out += Text(e.path);
  out += ",\"attempts\":";
  out += std::to_string(e.attempts);
  out += ",\"refusals\":";
  out += std::to_string(e.refusals);
  out += ",\"body\":";
  out += Text(e.body);
  out += extra;
  out += '}';
}

}  // namespace

bool UploadOutbox::WriteLocked(bool synced) {
  std::string text;
  text.reserve(64 + entries_.size() * 320);
  text += "{\"version\":" + std::to_string(kFileVersion) + ",\"entries\":[";
  bool first = true;
  for (auto& e : entries_) {
    if (!first) text += ',';
    first = false;
    AppendEntry(text, e);
  }
  // Records we cannot read stay in the file until they are safe in a file of their own.
  if (!KeepUnreadable())
    for (auto& item : unreadable_) {
      if (!first) text += ',';
      first = false;
      text += Text(item);
    }
  text += "]}\n";
  fileio::WriteOptions options;
  options.fault = fault_;
  options.beforeRename = beforeRename_;
  options.durability = synced ? fileio::Durability::Synced : fileio::Durability::Unsynced;
  const std::string why = fileio::WriteAtomically(file_, text, options);
  if (!why.empty()) {
    if (saved_) log_.Error("upload outbox: could not write " + file_.string() + ": " + why + "; waiting uploads stay in memory");
    saved_ = false;
    return false;
  }
  if (!saved_) log_.Info("upload outbox: written to " + file_.string() + " again");
  saved_ = true;
  stamp_ = StampOf(file_);
  onDisk_.clear();
  for (auto& e : entries_) onDisk_.insert(e.clientId);
  return true;
}

bool UploadOutbox::SetAside(const std::string& clientId, const std::string& reason) {
  return SetAsideMany({clientId}, reason) == 1;
}

nlohmann::ordered_json UploadOutbox::ReadDeadLocked() {
  const fs::path dead = DeadLetterFile();
  std::error_code ec;
  if (!fs::exists(dead, ec)) return nlohmann::ordered_json::array();
  const fileio::ReadResult read = fileio::ReadWhole(dead, kMaxFileBytes);
  auto j = read.ok ? nlohmann::ordered_json::parse(read.text, nullptr, false) : nlohmann::ordered_json();
  if (j.is_array()) return j;
  const fs::path aside = fileio::AsideName(dead);
  fs::rename(dead, aside, ec);
  log_.Warning("upload dead letters " + dead.string() + " unreadable; kept as " + aside.string());
  return nlohmann::ordered_json::array();
}

size_t UploadOutbox::SetAsideMany(const std::vector<std::string>& clientIds, const std::string& reason) {
  std::unordered_set<std::string> present, wanted;
  present.reserve(entries_.size());
  for (auto& e : entries_) present.insert(e.clientId);
  for (auto& id : clientIds)
    if (present.count(id)) wanted.insert(id);
  if (wanted.empty()) return 0;
  if (file_.empty()) {
    log_.Warning(std::to_string(wanted.size()) + " upload(s) set aside (" + reason +
                 "); the outbox has no file, so they stay here");
    return 0;
  }
  fileio::FileLock lock(file_);
  const fs::path dead = DeadLetterFile();
  const nlohmann::ordered_json list = ReadDeadLocked();
  const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::system_clock::now().time_since_epoch()).count();
  const std::string extra = ",\"reason\":" + Text(reason) + ",\"setAsideAt\":" + std::to_string(now);
  std::string text;
  text.reserve(list.size() * 64 + wanted.size() * 400);
  text += '[';
  bool first = true;
  // Each record once: a second process setting aside the same record replaces the copy, not adds one.
  for (const auto& item : list) {
    if (item.is_object()) {
      auto id = item.find("clientId");
      if (id != item.end() && id->is_string() && wanted.count(id->get<std::string>())) continue;
    }
    if (!first) text += ',';
    first = false;
    text += Text(item);
  }
  for (const auto& e : entries_) {
    if (!wanted.count(e.clientId)) continue;
    if (!first) text += ',';
    first = false;
    AppendEntry(text, e, extra);
  }
  text += "]\n";
  const std::string why = WriteAtomically(dead, text, fault_, nullptr);
  if (!why.empty()) {
    log_.Error(std::to_string(wanted.size()) + " upload(s) could not be set aside in " + dead.string() + ": " + why +
               "; they stay in the outbox");
    return 0;
  }
  if (wanted.size() == 1)
    log_.Warning("upload " + *wanted.begin() + " set aside in " + dead.string() + " (" + reason + ")");
  else
    log_.Warning(std::to_string(wanted.size()) + " uploads set aside in " + dead.string() + " (" + reason + ")");
  std::erase_if(entries_, [&](const Entry& e) { return wanted.count(e.clientId) != 0; });
  for (auto& id : wanted) {
    gone_.insert(id);
    setAside_.insert(id);
  }
  MergeFromDisk();
  WriteLocked();
  return wanted.size();
}

size_t UploadOutbox::DeadLetterCount() const {
  if (file_.empty()) return 0;
  const auto read = fileio::ReadWhole(DeadLetterFile(), kMaxFileBytes);
  const auto j = read.ok ? nlohmann::json::parse(read.text, nullptr, false) : nlohmann::json();
  return j.is_array() ? j.size() : 0;
}

size_t UploadOutbox::ResendSetAside(std::string* problem) {
  auto say = [&](const std::string& why) {
    if (problem) *problem = why;
    return size_t{0};
  };
  if (file_.empty()) return say("the outbox has no file");
  fileio::FileLock lock(file_);
  MergeFromDisk();
  nlohmann::ordered_json list = ReadDeadLocked();
  if (list.empty()) return say("no set-aside uploads");
  nlohmann::ordered_json keep = nlohmann::ordered_json::array();
  size_t moved = 0;
  for (auto& item : list) {
    Entry e;
    if (entries_.size() >= kMaxEntries || !ParseEntry(item, e)) {
      keep.push_back(item);
      continue;
    }
    e.attempts = 0;
    e.refusals = 0;
    gone_.erase(e.clientId);
    setAside_.erase(e.clientId);
    if (!Find(e.clientId)) entries_.push_back(std::move(e));
    ++moved;
  }
  if (!moved) return say("the outbox is full");
  // The outbox first: a crash between the two writes leaves a record in both files, never in neither.
  if (!WriteLocked()) return say("the outbox could not be written");
  const std::string why = WriteAtomically(DeadLetterFile(),
                                          Text(keep) + "\n",
                                          fault_, nullptr);
  if (!why.empty()) log_.Error("upload dead letters " + DeadLetterFile().string() + " could not be rewritten: " + why);
  log_.Info("upload outbox: " + std::to_string(moved) + " set-aside upload(s) moved back to be sent" +
            (keep.empty() ? std::string() : "; " + std::to_string(keep.size()) + " stay set aside"));
  return moved;
}
