#include "server/CloudCli.h"

#include <CLI/CLI.hpp>
#include <malloc.h>
#include <signal.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include <prometheus/exposer.h>

#include "server/CloudServer.h"
#include "server/CloudService.h"
#include "server/InputRules.h"
#include "server/OutboxMailer.h"
#include "server/ServerMetrics.h"
#include "server/SmtpMailer.h"
#include "server/SqliteBackup.h"
#include "server/Storage.h"
#include "server/TrustedProxies.h"

#ifndef BX_SERVER_VERSION
// Used only when the build does not define a version; --version prints it.
#define BX_SERVER_VERSION "dev"
#endif

namespace server {

namespace {

// Takes the first of XDG_DATA_HOME, HOME and the current directory that is usable; a variable set
// to an empty string counts as unset. Only builds the path, creates nothing.
std::filesystem::path DataHome() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "brevantix-cloud";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".local" / "share" / "brevantix-cloud";
  return std::filesystem::current_path() / "brevantix-cloud-data";
}

// "host:port" or "[v6]:port".
bool SplitListen(const std::string& text, std::string& host, int& port) {
  // Searches from the right because an IPv6 host has colons of its own: "[::1]:8787" splits into
  // "[::1]" and "8787", and the brackets are then dropped to leave "::1".
  const auto colon = text.rfind(':');
  if (colon == std::string::npos || colon + 1 == text.size()) return false;
  host = text.substr(0, colon);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  if (host.empty()) return false;
  // stoi throws on text without a number or one too big for an int, and stops quietly at the first
  // non-digit. Comparing used with the length catches the latter: "80x" consumes 2 of 3 characters
  // and is refused. Port 0 passes, as it asks for any free port.
  try {
    std::size_t used = 0;
    port = std::stoi(text.substr(colon + 1), &used);
    return used == text.size() - colon - 1 && port >= 0 && port <= 65535;
  } catch (const std::exception&) {
    return false;
  }
}

std::string Joined(const std::vector<std::string>& items) {
  std::string out;
  for (const auto& i : items) out += (out.empty() ? "" : ", ") + i;
  return out;
}

// What the operator may see of a database address: no password.
std::string ShownDb(const std::string& db) {
  const auto scheme = db.find("://");
  const auto at = db.find('@');
  if (scheme == std::string::npos || at == std::string::npos || at < scheme) return db;
  const auto colon = db.find(':', scheme + 3);
  if (colon == std::string::npos || colon > at) return db;
  return db.substr(0, colon) + ":***" + db.substr(at);
}

// Blocks SIGINT and SIGTERM before any thread starts (the storage and the server start some), so
// every thread inherits the mask and the signals wait for a thread of our own, which turns them
// into a clean stop; one that arrives before the server exists stops it as soon as it does.
class StopOnSignal {
 public:
  StopOnSignal() {
    sigemptyset(&set_);
    sigaddset(&set_, SIGINT);
    sigaddset(&set_, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &set_, &old_);
  }
  // The thread keeps a reference to the server, so the server must outlive it until Detach has
  // joined it.
  void Attach(CloudServer& server) {
    waiter_ = std::thread([this, &server] {
      // Waiting in steps of 100 ms lets the loop notice done_ when no signal comes, so Detach may
      // take about that long. A signal that arrived while blocked is still pending and ends the
      // first wait at once.
      const timespec tick{0, 100'000'000};
      while (!done_) {
        if (sigtimedwait(&set_, nullptr, &tick) > 0) {
          server.Stop();
          return;
        }
      }
    });
  }
  // Before the server goes away.
  void Detach() {
    done_ = true;
    if (waiter_.joinable()) waiter_.join();
  }
  // A second Detach does nothing, as the thread is no longer joinable. Restoring the mask comes
  // last: a signal still pending then, such as a second Ctrl-C during shutdown, is delivered at
  // that moment.
  ~StopOnSignal() {
    Detach();
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }

 private:
  sigset_t set_{};
  sigset_t old_{};
  std::atomic<bool> done_{false};
  std::thread waiter_;
};

// Each connection is a descriptor: take what the system allows.
void RaiseDescriptorLimit(int wanted, ServerLog& log) {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
  // A process may raise its soft limit up to the hard one without privileges.
  if (limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
    // Read again because the result of setrlimit is ignored; the check below must use the limit
    // really in force.
    getrlimit(RLIMIT_NOFILE, &limit);
  }
  // Warns without stopping the start: with 1000 connections wanted, any limit below 1064 is
  // reported.
  if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < static_cast<rlim_t>(wanted) + 64)
    log.Warning("only " + std::to_string(limit.rlim_cur) + " file descriptors allowed; --max-connections " +
                std::to_string(wanted) + " cannot be reached (raise ulimit -n)");
}

struct Options {
  std::string listen = "127.0.0.1:8787";
  std::string db;
  std::string staticDir;
  std::string outbox;
  std::string smtpUrl;
  std::string smtpUser;
  std::string smtpTls = "required";
  std::string mailFrom = "Brevantix <no-reply@localhost>";
  int threads = 16;
  std::size_t maxBodyBytes = 64 * 1024;
  int loginLimit = 20;
  int uploadsPerMinute = ServiceSettings{}.uploadsPerAccount[0].count;
  int uploadsPerDay = ServiceSettings{}.uploadsPerAccount[1].count;
  Argon2Params argon2 = Argon2Params::Owasp();
  bool accessLog = true;
  std::vector<std::string> trustedProxies;
  int maxConnections = ServerSettings{}.maxConnections;
  std::size_t maxPendingReplyBytes = ServerSettings{}.maxPendingReplyBytes;
  std::size_t maxPendingReplyBytesPerConnection = ServerSettings{}.maxPendingReplyBytesPerConnection;
  int maxConnectionsPerAddress = ServerSettings{}.maxConnectionsPerAddress;
  int ioThreads = ServerSettings{}.ioThreads;
  int ipv6PrefixBits = ServerSettings{}.ipv6PrefixBits;
  std::string metricsListen;  // empty: no metrics
  bool gzip = true;
};

// Allocator tuning for this program alone (not for other processes that embed a backend).
// Each worker thread would otherwise get its own allocator arena and keep the freed memory of its
// big replies there for good; two arenas keep the heap near idle after a burst (the operator's
// MALLOC_ARENA_MAX still wins). Once a second after big replies, freed blocks go back to the system.
class MemoryTrimmer {
 public:
  explicit MemoryTrimmer(CloudService& service) : service_(service) {
    if (!std::getenv("MALLOC_ARENA_MAX")) mallopt(M_ARENA_MAX, 2);
    thread_ = std::thread([this] {
      std::unique_lock lock(mutex_);
      while (!wake_.wait_for(lock, std::chrono::seconds(1), [this] { return stopping_; }))
        if (service_.TakeBigReplies()) malloc_trim(0);
    });
  }
  ~MemoryTrimmer() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }

 private:
  CloudService& service_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;
};

bool SameListen(const std::string& a, const std::string& b) {
  std::string ha, hb;
  int pa = 0, pb = 0;
  return SplitListen(a, ha, pa) && SplitListen(b, hb, pb) && pa == pb && pa != 0 &&
         TrustedProxies::Normalize(ha) == TrustedProxies::Normalize(hb);
}

int Serve(const Options& o, std::ostream& out, std::ostream& err) {
  std::string host;
  int port = 0;
  if (!SplitListen(o.listen, host, port)) {
    err << "brevantix-cloud: --listen wants HOST:PORT (for example 127.0.0.1:8787), not '" << o.listen << "'\n";
    return 2;
  }
  std::string badProxy;
  if (!TrustedProxies::Parse(o.trustedProxies, badProxy)) {
    err << "brevantix-cloud: --trusted-proxy wants an address or a range such as 10.0.0.0/8, not '" << badProxy
        << "'\n";
    return 2;
  }
  std::string metricsHost;
  int metricsPort = 0;
  if (!o.metricsListen.empty() && !SplitListen(o.metricsListen, metricsHost, metricsPort)) {
    err << "brevantix-cloud: --metrics-listen wants HOST:PORT (for example 127.0.0.1:9187), not '" << o.metricsListen
        << "'\n";
    return 2;
  }
  StopOnSignal stopper;
  ServerLog log;
  ServerMetrics metrics;
  RaiseDescriptorLimit(o.maxConnections, log);
  std::unique_ptr<Storage> storage;
  try {
    storage = Storage::Open(o.db, o.threads);
  } catch (const std::exception& e) {
    err << "brevantix-cloud: " << e.what() << "\n";
    return 1;
  }

  std::unique_ptr<Mailer> mailer;
  if (!o.smtpUrl.empty()) {
    SmtpSettings smtp;
    smtp.url = o.smtpUrl;
    smtp.from = o.mailFrom;
    smtp.user = o.smtpUser;
    if (const char* pw = std::getenv("BREVANTIX_SMTP_PASSWORD")) smtp.password = pw;
    smtp.tls = o.smtpTls == "off" ? SmtpSettings::Tls::Off
               : o.smtpTls == "try" ? SmtpSettings::Tls::Try
                                    : SmtpSettings::Tls::Required;
    mailer = std::make_unique<SmtpMailer>(smtp);
  } else {
    mailer = std::make_unique<OutboxMailer>(o.outbox, o.mailFrom);
    metrics.WatchOutbox(o.outbox);
  }

  ServiceSettings service;
  service.argon2 = o.argon2;
  service.passwordChecksPerAddress.count = o.loginLimit;
  service.uploadsPerAccount = {{o.uploadsPerMinute, 60'000}, {o.uploadsPerDay, 24 * 3'600'000}};
  service.metrics = &metrics;
  service.ipv6PrefixBits = o.ipv6PrefixBits;
  SystemClock clock;
  std::unique_ptr<CloudService> cloud;
  try {
    cloud = std::make_unique<CloudService>(*storage, *mailer, clock, log, service);
  } catch (const std::exception& e) {
    err << "brevantix-cloud: " << e.what() << "\n";
    return 2;
  }

  ServerSettings settings;
  settings.host = host;
  settings.port = port;
  settings.threads = o.threads;
  settings.maxBodyBytes = o.maxBodyBytes;
  settings.staticDir = o.staticDir;
  settings.accessLog = o.accessLog;
  settings.trustedProxies = o.trustedProxies;
  settings.maxConnections = o.maxConnections;
  settings.maxPendingReplyBytes = o.maxPendingReplyBytes;
  settings.maxPendingReplyBytesPerConnection = o.maxPendingReplyBytesPerConnection;
  settings.maxConnectionsPerAddress = o.maxConnectionsPerAddress;
  settings.ioThreads = o.ioThreads;
  settings.metrics = &metrics;
  settings.gzip = o.gzip;
  // The exposition has a listen address of its own; the public port serves it only when asked
  // for by naming that same address.
  settings.metricsOnPublicPort = !o.metricsListen.empty() && SameListen(o.metricsListen, o.listen);
  // The exposer holds the metrics weakly: this handle keeps them visible to it.
  const std::shared_ptr<prometheus::Collectable> exposed(&metrics, [](prometheus::Collectable*) {});
  std::unique_ptr<prometheus::Exposer> exposer;
  std::string metricsShown = "off";
  if (settings.metricsOnPublicPort) {
    metricsShown = "on the public port, /metrics";
  } else if (!o.metricsListen.empty()) {
    try {
      const bool v6host = metricsHost.find(':') != std::string::npos;
      exposer = std::make_unique<prometheus::Exposer>((v6host ? "[" + metricsHost + "]" : metricsHost) + ":" +
                                                      std::to_string(metricsPort), 1);
      exposer->RegisterCollectable(exposed);
      const auto ports = exposer->GetListeningPorts();
      metricsShown = "http://" + (v6host ? "[" + metricsHost + "]" : metricsHost) + ":" +
                     std::to_string(ports.empty() ? metricsPort : ports.front()) + "/metrics";
    } catch (const std::exception& e) {
      err << "brevantix-cloud: cannot serve metrics on " << o.metricsListen << ": " << e.what() << "\n";
      return 1;
    }
  }
  settings.ipv6PrefixBits = o.ipv6PrefixBits;
  auto trimmer = std::make_unique<MemoryTrimmer>(*cloud);
  CloudServer::EnsureDefaultManifest(settings.staticDir, log);
  auto server = std::make_unique<CloudServer>(*cloud, log, settings);
  stopper.Attach(*server);
  const int bound = server->Bind();
  if (bound < 0) {
    err << "brevantix-cloud: cannot listen on " << o.listen << "\n";
    return 1;
  }
  const bool v6 = host.find(':') != std::string::npos;
  out << "brevantix-cloud listening on http://" << (v6 ? "[" + host + "]" : host) << ":" << bound << "\n"
      << "  database: " << storage->EngineName() << " " << ShownDb(o.db) << "\n"
      << "  static files: " << o.staticDir << "\n"
      << "  e-mail: " << (o.smtpUrl.empty() ? "written to the outbox folder " + o.outbox : "SMTP relay")
      << "\n"
      << "  password hashing: argon2id, " << o.argon2.memoryKib << " KiB, " << o.argon2.passes << " passes, "
      << o.argon2.lanes << " lane(s)\n"
      << "  trusted proxies: " << (o.trustedProxies.empty() ? std::string("none") : Joined(o.trustedProxies)) << "\n"
      << "  metrics: " << metricsShown << "\n"
      << "  readiness: http://" << (v6 ? "[" + host + "]" : host) << ":" << bound << "/readyz\n"
      << std::flush;
  const bool ok = server->Listen();
  stopper.Detach();
  // Requests are all answered: release the workers, then close the database (the storage
  // checkpoints and closes its files as it goes).
  server.reset();
  exposer.reset();
  trimmer.reset();
  cloud.reset();
  storage.reset();
  log.Info("stopped");
  return ok ? 0 : 1;
}

// Checks the address before opening the database, so a bad one changes nothing. An empty address
// skips the check and removes the stored one; an unknown account gives 1.
int SetEmail(const std::string& db, const std::string& user, const std::string& email, std::ostream& out,
             std::ostream& err) {
  if (!email.empty() && !InputRules::Email(email)) {
    err << "brevantix-cloud: '" << email << "' is not a single e-mail address\n";
    return 2;
  }
  try {
    auto storage = Storage::Open(db, 1);
    if (!storage->SetEmail(user, email)) {
      err << "brevantix-cloud: there is no account named " << InputRules::ForLog(user) << "\n";
      return 1;
    }
  } catch (const std::exception& e) {
    err << "brevantix-cloud: " << e.what() << "\n";
    return 1;
  }
  if (email.empty()) out << "the e-mail address of " << InputRules::ForLog(user) << " was removed\n";
  else out << "the e-mail address of " << InputRules::ForLog(user) << " is now " << email << "\n";
  return 0;
}

// Has no upgrade call of its own: whatever creates or upgrades the schema happens inside
// Storage::Open, and this reports the version found afterwards.
int Migrate(const std::string& db, std::ostream& out, std::ostream& err) {
  try {
    auto storage = Storage::Open(db, 1);
    out << storage->EngineName() << " database " << ShownDb(db) << " is at schema version "
        << storage->SchemaVersion() << "\n";
  } catch (const std::exception& e) {
    err << "brevantix-cloud: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

bool IsPostgres(const std::string& db) { return db.starts_with("postgres"); }

std::string SqlitePath(const std::string& db) { return db.starts_with("sqlite:") ? db.substr(7) : db; }

int Backup(const std::string& db, const std::string& file, std::ostream& out, std::ostream& err) {
  if (IsPostgres(db)) {
    err << "brevantix-cloud: back up PostgreSQL with pg_dump (see \"Backup and recovery\" in the README)\n";
    return 2;
  }
  const auto r = BackupSqlite(SqlitePath(db), file);
  (r.ok ? out : err) << (r.ok ? "" : "brevantix-cloud: ") << r.message << "\n";
  return r.ok ? 0 : 1;
}

int Restore(const std::string& db, const std::string& file, std::ostream& out, std::ostream& err) {
  if (IsPostgres(db)) {
    err << "brevantix-cloud: restore PostgreSQL with pg_restore (see \"Backup and recovery\" in the README)\n";
    return 2;
  }
  const auto r = RestoreSqlite(file, SqlitePath(db));
  (r.ok ? out : err) << (r.ok ? "" : "brevantix-cloud: ") << r.message << "\n";
  return r.ok ? 0 : 1;
}

}  // namespace

int CloudCli::Run(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  const auto home = DataHome();
  Options o;
  o.db = (home / "cloud.db").string();
  o.staticDir = (home / "static").string();
  o.outbox = (home / "outbox").string();

  CLI::App app{
      "brevantix-cloud: the reference backend of the Brevantix app's cloud functions.\n"
      "Without a subcommand it serves the functions by POST and the update manifest by GET."};
  app.set_version_flag("--version", std::string("brevantix-cloud ") + BX_SERVER_VERSION);
  app.add_option("--listen", o.listen, "Address and port to serve on (port 0: any free port)")
      ->capture_default_str();
  app.add_option("--db", o.db, "SQLite file, or postgresql://... to share one database between instances")
      ->capture_default_str();
  app.add_option("--static-dir", o.staticDir, "Folder served by GET (holds game/Brevantix_Android.json)")
      ->capture_default_str();
  app.add_option("--outbox", o.outbox, "Folder for outgoing e-mails when no --smtp-url is given")
      ->capture_default_str();
  app.add_option("--smtp-url", o.smtpUrl,
                 "Send e-mail through this relay (smtp://host:587 or smtps://host:465); the password is read "
                 "from BREVANTIX_SMTP_PASSWORD");
  app.add_option("--smtp-user", o.smtpUser, "User name for the SMTP relay");
  app.add_option("--smtp-tls", o.smtpTls, "TLS on smtp:// relays: required, try or off")
      ->check(CLI::IsMember({"required", "try", "off"}))
      ->capture_default_str();
  app.add_option("--mail-from", o.mailFrom, "Sender of the reset-code e-mails")->capture_default_str();
  app.add_option("--threads", o.threads, "Workers that run the functions (and database connections); connections do not hold them")
      ->check(CLI::Range(1, 1024))
      ->capture_default_str();
  app.add_option("--max-body-bytes", o.maxBodyBytes, "Largest request body accepted")
      ->check(CLI::Range(std::size_t{256}, std::size_t{16} << 20))
      ->capture_default_str();
  app.add_option("--login-limit", o.loginLimit, "Log-ins (and deletions) per client address per minute; 0: off")
      ->check(CLI::Range(0, 1'000'000))
      ->capture_default_str();
  app.add_option("--uploads-per-minute", o.uploadsPerMinute, "Exercise records one account may upload per minute; 0: off")
      ->check(CLI::NonNegativeNumber)
      ->capture_default_str();
  app.add_option("--uploads-per-day", o.uploadsPerDay, "Exercise records one account may upload per day; 0: off")
      ->check(CLI::NonNegativeNumber)
      ->capture_default_str();
  app.add_option("--argon2-memory-kib", o.argon2.memoryKib, "argon2id memory per hash in KiB (OWASP: 19456)")
      ->check(CLI::Range(8u, 4u << 20))
      ->capture_default_str();
  app.add_option("--argon2-passes", o.argon2.passes, "argon2id passes (OWASP: 2)")
      ->check(CLI::Range(1u, 64u))
      ->capture_default_str();
  app.add_option("--argon2-lanes", o.argon2.lanes, "argon2id lanes (OWASP: 1)")
      ->check(CLI::Range(1u, 64u))
      ->capture_default_str();
  app.add_flag("!--no-access-log", o.accessLog, "Do not log one line per request");
  app.add_option("--metrics-listen", o.metricsListen,
                 "Serve Prometheus metrics at /metrics on this HOST:PORT (off by default; the --listen address "
                 "itself puts them on the public port)");
  app.add_flag("!--no-gzip", o.gzip, "Never compress replies, even for clients that accept gzip");
  app.add_option("--trusted-proxy", o.trustedProxies,
                 "Reverse proxy (address or range like 10.0.0.0/8) whose X-Forwarded-For names the client; "
                 "repeat for several")
      ->allow_extra_args(false);
  app.add_option("--max-connections", o.maxConnections, "Open connections in all; more are answered 503")
      ->check(CLI::Range(1, 1'000'000))
      ->capture_default_str();
  app.add_option("--max-connections-per-address", o.maxConnectionsPerAddress,
                 "Open connections from one client address, an IPv6 /64 counting as one (trusted proxies are exempt)")
      ->check(CLI::Range(1, 1'000'000))
      ->capture_default_str();
  app.add_option("--max-pending-reply-bytes", o.maxPendingReplyBytes,
                 "Answers waiting for their clients to read them, all connections; past it the slowest readers are "
                 "closed")
      ->check(CLI::Range(std::size_t{1} << 20, std::size_t{1} << 40))
      ->capture_default_str();
  app.add_option("--max-pending-reply-bytes-per-connection", o.maxPendingReplyBytesPerConnection,
                 "Largest answer held for one connection; a larger one is answered 503")
      ->check(CLI::Range(std::size_t{64} << 10, std::size_t{1} << 40))
      ->capture_default_str();
  app.add_option("--io-threads", o.ioThreads, "Threads of the event loop that holds the connections")
      ->check(CLI::Range(1, 64))
      ->capture_default_str();
  app.add_option("--ipv6-prefix", o.ipv6PrefixBits,
                 "IPv6 clients are limited per network of this many bits (one subscriber's prefix); IPv4 per address")
      ->check(CLI::Range(32, 128))
      ->capture_default_str();

  std::string user, email;
  auto* setEmail = app.add_subcommand("set-email", "Bind (or with \"\" remove) the e-mail address of an account");
  setEmail->fallthrough();
  setEmail->add_option("USER", user, "User name of the account")->required();
  setEmail->add_option("EMAIL", email, "Address that reset codes are sent to")->required();
  auto* migrate = app.add_subcommand("migrate", "Create or upgrade the database schema and print its version");
  migrate->fallthrough();
  std::string backupFile;
  auto* backup = app.add_subcommand("backup", "Copy the live SQLite database to FILE, consistently, while it serves");
  backup->fallthrough();
  backup->add_option("FILE", backupFile, "Where the copy goes (replaced if it exists)")->required();
  auto* restore = app.add_subcommand(
      "restore", "Check FILE (integrity_check) and copy it over the SQLite database; stop the server first");
  restore->fallthrough();
  restore->add_option("FILE", backupFile, "A copy made by backup")->required();
  app.require_subcommand(0, 1);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e, out, err);
  }
  if (setEmail->parsed()) return SetEmail(o.db, user, email, out, err);
  if (migrate->parsed()) return Migrate(o.db, out, err);
  if (backup->parsed()) return Backup(o.db, backupFile, out, err);
  if (restore->parsed()) return Restore(o.db, backupFile, out, err);

  if (!o.db.starts_with("postgres")) {
    // A first start with the defaults should just work; a failure here surfaces when the
    // database is opened.
    std::error_code ec;
    const auto parent = std::filesystem::path(o.db.starts_with("sqlite:") ? o.db.substr(7) : o.db).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  }
  return Serve(o, out, err);
}

}  // namespace server
