#pragma once
// A throw-away PostgreSQL cluster for the tests: started once per test process as an
// unprivileged user, on a Unix socket in a private temp folder, removed at exit.
#include <sys/types.h>

#include <atomic>
#include <filesystem>
#include <string>

namespace servertest {

class PgCluster {
 public:
  // nullptr (with the reason in whyNot) when no cluster can be started on this machine.
  static PgCluster* Shared(std::string& whyNot);
  ~PgCluster();

  // A new, empty database; returns its postgresql:// URL.
  std::string NewDatabase();
  // Ends every session on a database, as a crashed or restarted server would.
  void DropConnections(const std::string& url);
  // Refuses (or again allows) new sessions on a database, like a database that is down.
  void AllowConnections(const std::string& url, bool allow);
  std::string Url(const std::string& database) const;
  // The same database as another user (made with CreateUser).
  std::string UrlAs(const std::string& url, const std::string& user) const;
  // A login role without privileges of its own (trust authentication: no password).
  void CreateUser(const std::string& user);
  // Runs SQL on a database of the cluster as the superuser.
  void Exec(const std::string& url, const std::string& sql);
  // The folder of initdb, postgres, pg_dump and pg_restore.
  const std::filesystem::path& Bin() const { return bin_; }

 private:
  PgCluster() = default;
  bool Start(std::string& whyNot);
  static std::string DatabaseName(const std::string& url);

  std::filesystem::path dir_;
  std::filesystem::path bin_;
  pid_t pid_ = -1;
  std::atomic<int> counter_{0};
};

}  // namespace servertest
