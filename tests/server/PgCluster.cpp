#include "PgCluster.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <libpq-fe.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <pqxx/pqxx>
#include <sstream>
#include <thread>
#include <vector>

namespace servertest {

namespace {

constexpr int kPort = 5432;

std::filesystem::path FindBinaries() {
  if (const char* env = std::getenv("BX_PG_BIN"); env && *env) return env;
  std::filesystem::path best;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", ec)) {
    const auto bin = entry.path() / "bin";
    if (std::filesystem::exists(bin / "initdb") && std::filesystem::exists(bin / "postgres") &&
        (best.empty() || bin.string() > best.string()))
      best = bin;
  }
  return best;
}

// PostgreSQL refuses to run as root; as root the cluster runs as nobody.
struct RunAs {
  bool drop = false;
  uid_t uid = 0;
  gid_t gid = 0;
};

RunAs Unprivileged() {
  RunAs r;
  if (geteuid() != 0) return r;
  if (const passwd* pw = getpwnam("nobody")) {
    r.drop = true;
    r.uid = pw->pw_uid;
    r.gid = pw->pw_gid;
  }
  return r;
}

std::vector<std::string> Command(const RunAs& as, std::vector<std::string> args, bool dieWithParent) {
  if (!as.drop) return args;
  std::vector<std::string> cmd = {"setpriv", "--reuid=" + std::to_string(as.uid), "--regid=" + std::to_string(as.gid),
                                  "--clear-groups"};
  if (dieWithParent) cmd.push_back("--pdeathsig=INT");
  cmd.push_back("--");
  cmd.insert(cmd.end(), args.begin(), args.end());
  return cmd;
}

pid_t Spawn(const std::vector<std::string>& cmd, const std::filesystem::path& logFile, bool dieWithParent) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  if (dieWithParent) prctl(PR_SET_PDEATHSIG, SIGINT);
  const int fd = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (fd >= 0) {
    dup2(fd, 1);
    dup2(fd, 2);
    close(fd);
  }
  std::vector<char*> argv;
  for (const auto& a : cmd) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());
  _exit(127);
}

int RunToEnd(const std::vector<std::string>& cmd, const std::filesystem::path& logFile) {
  const pid_t pid = Spawn(cmd, logFile, false);
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) < 0) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Tail(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream ss;
  ss << in.rdbuf();
  std::string s = ss.str();
  return s.size() > 600 ? s.substr(s.size() - 600) : s;
}

// A failure shows up right after, when initdb or postgres cannot write there.
void Chown(const std::filesystem::path& p, const RunAs& as) {
  if (!as.drop) return;
  if (chown(p.c_str(), as.uid, as.gid) != 0) return;
}

}  // namespace

PgCluster* PgCluster::Shared(std::string& whyNot) {
  static std::once_flag once;
  static std::unique_ptr<PgCluster> cluster;
  static std::string reason;
  std::call_once(once, [] {
    auto c = std::unique_ptr<PgCluster>(new PgCluster());
    if (c->Start(reason)) cluster = std::move(c);
  });
  whyNot = reason;
  return cluster.get();
}

bool PgCluster::Start(std::string& whyNot) {
  bin_ = FindBinaries();
  if (bin_.empty()) {
    whyNot = "no PostgreSQL server binaries (initdb, postgres) under /usr/lib/postgresql; set BX_PG_BIN";
    return false;
  }
  const RunAs as = Unprivileged();
  if (geteuid() == 0 && !as.drop) {
    whyNot = "running as root and there is no 'nobody' user to run PostgreSQL as";
    return false;
  }
  char tmpl[] = "/tmp/bxpg-XXXXXX";
  if (!mkdtemp(tmpl)) {
    whyNot = "cannot create a temp folder";
    return false;
  }
  dir_ = tmpl;
  Chown(dir_, as);
  const auto data = dir_ / "data";
  const auto sock = dir_ / "sock";
  const auto log = dir_ / "server.log";
  std::filesystem::create_directories(sock);
  Chown(sock, as);

  // initdb costs most of a second; one initialised cluster per build tree is copied instead.
  bool copied = false;
  if (const char* build = std::getenv("BX_BINARY_DIR"); build && *build) {
    const auto tmplDir = std::filesystem::path(build) / ("server-pg-template-" + bin_.parent_path().filename().string());
    const auto lockPath = tmplDir.string() + ".lock";
    const int lock = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lock >= 0 && flock(lock, LOCK_EX) == 0) {
      if (!std::filesystem::exists(tmplDir / "PG_VERSION")) {
        std::filesystem::remove_all(tmplDir);
        std::filesystem::create_directories(tmplDir);
        Chown(tmplDir, as);
        RunToEnd(Command(as, {(bin_ / "initdb").string(), "-D", tmplDir.string(), "-A", "trust", "-U", "postgres",
                              "-E", "UTF8", "--locale=C", "--no-sync"}, false),
                 dir_ / "initdb.log");
      }
      if (std::filesystem::exists(tmplDir / "PG_VERSION"))
        copied = RunToEnd({"cp", "-a", tmplDir.string(), data.string()}, dir_ / "initdb.log") == 0;
      flock(lock, LOCK_UN);
    }
    if (lock >= 0) ::close(lock);
  }
  if (!copied) {
    std::filesystem::remove_all(data);
    if (RunToEnd(Command(as, {(bin_ / "initdb").string(), "-D", data.string(), "-A", "trust", "-U", "postgres", "-E",
                              "UTF8", "--locale=C", "--no-sync"}, false),
                 dir_ / "initdb.log") != 0) {
      whyNot = "initdb failed: " + Tail(dir_ / "initdb.log");
      return false;
    }
  }
  Chown(dir_, as);

  pid_ = Spawn(Command(as, {(bin_ / "postgres").string(), "-D", data.string(), "-k", sock.string(), "-p",
                            std::to_string(kPort), "-c", "listen_addresses=", "-c", "fsync=off", "-c",
                            "synchronous_commit=off", "-c", "full_page_writes=off", "-c", "max_connections=200"},
                       true),
               log, true);
  if (pid_ < 0) {
    whyNot = "cannot start postgres";
    return false;
  }
  const std::string conninfo = "host=" + sock.string() + " port=" + std::to_string(kPort) + " user=postgres dbname=postgres";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (PQping(conninfo.c_str()) != PQPING_OK) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      whyNot = "postgres exited at start: " + Tail(log);
      return false;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      whyNot = "postgres did not become ready within 30 s: " + Tail(log);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

PgCluster::~PgCluster() {
  if (pid_ > 0) {
    kill(pid_, SIGINT);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  std::error_code ec;
  if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
}

std::string PgCluster::Url(const std::string& database) const {
  return "postgresql://postgres@/" + database + "?host=" + (dir_ / "sock").string() + "&port=" + std::to_string(kPort);
}

std::string PgCluster::NewDatabase() {
  const std::string name = "bx" + std::to_string(getpid()) + "_" + std::to_string(++counter_);
  pqxx::connection admin(Url("postgres"));
  pqxx::nontransaction tx(admin);
  tx.exec("CREATE DATABASE " + tx.quote_name(name));
  return Url(name);
}

std::string PgCluster::DatabaseName(const std::string& url) {
  const auto q = url.find('?');
  const auto slash = url.rfind('/', q);
  return url.substr(slash + 1, q - slash - 1);
}

void PgCluster::AllowConnections(const std::string& url, bool allow) {
  pqxx::connection admin(Url("postgres"));
  pqxx::nontransaction tx(admin);
  tx.exec("ALTER DATABASE " + tx.quote_name(DatabaseName(url)) + " ALLOW_CONNECTIONS " + (allow ? "true" : "false"));
}

void PgCluster::DropConnections(const std::string& url) {
  const std::string name = DatabaseName(url);
  pqxx::connection admin(Url("postgres"));
  pqxx::nontransaction tx(admin);
  tx.exec_params("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = $1 AND pid <> pg_backend_pid()",
                 name);
  // Termination is asynchronous; wait until the sessions are really gone.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (tx.exec_params("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = $1", name)[0][0].as<int>() > 0 &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

}  // namespace servertest

namespace servertest {

std::string PgCluster::UrlAs(const std::string& url, const std::string& user) const {
  const std::string from = "postgresql://postgres@";
  return url.starts_with(from) ? "postgresql://" + user + "@" + url.substr(from.size()) : url;
}

void PgCluster::CreateUser(const std::string& user) {
  pqxx::connection admin(Url("postgres"));
  pqxx::nontransaction tx(admin);
  tx.exec("CREATE ROLE " + tx.quote_name(user) + " LOGIN");
}

void PgCluster::Exec(const std::string& url, const std::string& sql) {
  pqxx::connection conn(url);
  pqxx::nontransaction tx(conn);
  tx.exec(sql);
}

}  // namespace servertest
