#include "fileio/AtomicFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

namespace fileio {
namespace fs = std::filesystem;

namespace {

bool WriteAll(int fd, std::string_view text) {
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

// pid, a per-process counter and random bits: unique across processes, threads and a pid reused after a crash.
std::string UniqueSuffix() {
  static std::atomic<unsigned> counter{0};
  thread_local std::mt19937 rng{std::random_device{}()};
  char buf[64];
  std::snprintf(buf, sizeof buf, "%ld-%u-%08x", static_cast<long>(::getpid()), counter.fetch_add(1),
                static_cast<unsigned>(rng()));
  return buf;
}

void SyncFolder(const fs::path& folder) {
  const int dfd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return;
  ::fsync(dfd);
  ::close(dfd);
}

}  // namespace

std::string WriteAtomically(const fs::path& path, std::string_view data, const WriteOptions& options) {
  auto injected = [&](Step s) { return options.fault ? options.fault(s) : 0; };
  std::error_code ec;
  if (options.createFolders && !path.parent_path().empty()) fs::create_directories(path.parent_path(), ec);
  fs::path tmp;
  int fd = -1;
  if (const int e = injected(Step::Open)) {
    errno = e;
  } else {
    for (int tries = 0; fd < 0 && tries < 16; ++tries) {
      tmp = path;
      tmp += std::string(kTempMarker) + UniqueSuffix();
      fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, options.mode);
      if (fd < 0 && errno != EEXIST) break;
    }
  }
  auto fail = [&](int err) {
    if (fd >= 0) ::close(fd);
    if (!tmp.empty()) fs::remove(tmp, ec);
    return std::string(std::strerror(err));
  };
  if (fd < 0) {
    const int err = errno;
    tmp.clear();  // not ours: O_EXCL failed or it was never made
    return fail(err);
  }
  if (const int e = injected(Step::Write)) return fail(e);
  if (!WriteAll(fd, data)) return fail(errno);
  if (const int e = injected(Step::Sync)) return fail(e);
  if (options.durability == Durability::Synced && ::fsync(fd) != 0) return fail(errno);
  if (::close(fd) != 0) {
    fd = -1;
    return fail(errno);
  }
  fd = -1;
  if (options.beforeRename) options.beforeRename();
  if (const int e = injected(Step::Rename)) return fail(e);
  if (::rename(tmp.c_str(), path.c_str()) != 0) return fail(errno);
  if (options.durability == Durability::Synced) SyncFolder(path.parent_path());
  return "";
}

std::vector<std::string> RemoveLeftovers(const fs::path& path) {
  std::vector<std::string> removed;
  const std::string prefix = path.filename().string() + std::string(kTempMarker);
  std::error_code ec;
  const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
    std::error_code rm;
    if (!it->is_regular_file(rm)) continue;
    if (fs::remove(it->path(), rm)) removed.push_back(name);
  }
  return removed;
}

ReadResult ReadWhole(const fs::path& path, std::uintmax_t maxBytes) {
  ReadResult r;
  std::error_code ec;
  r.size = fs::file_size(path, ec);
  if (ec) return r;
  if (r.size > maxBytes) {
    r.tooLarge = true;
    return r;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return r;
  std::stringstream buf;
  buf << in.rdbuf();
  if (!in && !in.eof()) return r;
  r.text = buf.str();
  if (r.text.size() > maxBytes) {  // grew since the size was taken
    r.tooLarge = true;
    r.text.clear();
    return r;
  }
  r.ok = true;
  return r;
}

fs::path FileLock::LockPath(const fs::path& path) {
  fs::path lock = path;
  lock += ".lock";
  return lock;
}

FileLock::FileLock(const fs::path& path) {
  std::error_code ec;
  if (!path.parent_path().empty()) fs::create_directories(path.parent_path(), ec);
  fd_ = ::open(LockPath(path).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd_ < 0) return;
  while (::flock(fd_, LOCK_EX) != 0) {
    if (errno != EINTR) {
      ::close(fd_);
      fd_ = -1;
      return;
    }
  }
}

FileLock::~FileLock() {
  if (fd_ < 0) return;
  ::flock(fd_, LOCK_UN);
  ::close(fd_);
}

fs::path AsideName(const fs::path& path) {
  const auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch()).count();
  std::error_code ec;
  for (int n = 0;; ++n) {
    fs::path aside = path;
    aside += ".corrupt-" + std::to_string(stamp) + (n ? "-" + std::to_string(n) : "");
    if (!fs::exists(aside, ec)) return aside;
  }
}

}  // namespace fileio
