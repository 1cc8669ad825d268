// The brevantix-cloud command line, run in-process.
#include "server/CloudCli.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "TestServer.h"
#include "server/SqliteStorage.h"

namespace servertest {
namespace {

struct CliResult {
  int code;
  std::string out;
  std::string err;
};

CliResult RunCli(std::vector<std::string> args) {
  args.insert(args.begin(), "brevantix-cloud");
  std::vector<const char*> argv;
  for (const auto& a : args) argv.push_back(a.c_str());
  std::ostringstream out, err;
  const int code = server::CloudCli::Run(static_cast<int>(argv.size()), argv.data(), out, err);
  return {code, out.str(), err.str()};
}

TEST(CloudCli, HelpAndVersion) {
  const auto help = RunCli({"--help"});
  EXPECT_EQ(help.code, 0);
  for (const char* word : {"--listen", "--db", "--static-dir", "--smtp-url", "--outbox", "--version", "set-email",
                           "--trusted-proxy", "--max-connections", "--max-connections-per-address"})
    EXPECT_NE(help.out.find(word), std::string::npos) << word;
  const auto sub = RunCli({"set-email", "--help"});
  EXPECT_EQ(sub.code, 0);
  EXPECT_NE(sub.out.find("USER"), std::string::npos);
  const auto version = RunCli({"--version"});
  EXPECT_EQ(version.code, 0);
  EXPECT_EQ(version.out, "brevantix-cloud 2\n");
}

TEST(CloudCli, SetEmailBindsChangesAndRemovesAnAddress) {
  TempDir dir;
  const std::string db = (dir.Path() / "c.db").string();
  {
    auto storage = server::Storage::Open(db, 1);
    ASSERT_TRUE(storage->CreateAccount({"id1", "uma01", "hash", "", 1}));
  }
  auto r = RunCli({"set-email", "--db", db, "uma01", "uma@example.com"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("uma@example.com"), std::string::npos);
  EXPECT_EQ(server::Storage::Open(db, 1)->FindAccountByName("uma01")->email, "uma@example.com");

  r = RunCli({"--db", db, "set-email", "uma01", "new@example.com"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(server::Storage::Open(db, 1)->FindAccountByName("uma01")->email, "new@example.com");

  r = RunCli({"set-email", "--db", db, "uma01", ""});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(server::Storage::Open(db, 1)->FindAccountByName("uma01")->email, "");
}

TEST(CloudCli, SetEmailRefusesUnknownUsersAndBadAddresses) {
  TempDir dir;
  const std::string db = (dir.Path() / "c.db").string();
  auto r = RunCli({"set-email", "--db", db, "ghost", "g@example.com"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("no account named 'ghost'"), std::string::npos) << r.err;
  server::Storage::Open(db, 1)->CreateAccount({"id1", "uma01", "hash", "", 1});
  r = RunCli({"set-email", "--db", db, "uma01", "a@b.c\r\nBcc: evil@example.com"});
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(server::Storage::Open(db, 1)->FindAccountByName("uma01")->email, "");
  EXPECT_NE(RunCli({"set-email", "--db", db, "uma01"}).code, 0);
}

TEST(CloudCli, MigrateReportsTheSchemaVersion) {
  TempDir dir;
  const auto r = RunCli({"migrate", "--db", (dir.Path() / "m.db").string()});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("schema version " + std::to_string(server::SqliteStorage::LatestSchemaVersion())),
            std::string::npos)
      << r.out;
}

TEST(CloudCli, ServeRefusesBadSettingsWithAMessage) {
  TempDir dir;
  const std::string db = (dir.Path() / "s.db").string();
  auto r = RunCli({"--db", db, "--listen", "localhost"});
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("HOST:PORT"), std::string::npos) << r.err;
  r = RunCli({"--db", db, "--listen", "127.0.0.1:99999"});
  EXPECT_EQ(r.code, 2);
  r = RunCli({"--db", db, "--argon2-memory-kib", "4"});
  EXPECT_NE(r.code, 0);
  r = RunCli({"--db", db, "--smtp-tls", "maybe"});
  EXPECT_NE(r.code, 0);
  r = RunCli({"--db", (dir.Path() / "no" / "such" / "dir").string() + "/\x01/x.db", "--listen", "256.1.1.1:80"});
  EXPECT_NE(r.code, 0);
  r = RunCli({"--db", "postgresql://nobody@/none?host=/nonexistent-socket-dir", "--listen", "127.0.0.1:0"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("cannot connect"), std::string::npos) << r.err;
  r = RunCli({"--db", db, "--trusted-proxy", "10.0.0.0/8", "--trusted-proxy", "proxy.example.com"});
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("'proxy.example.com'"), std::string::npos) << r.err;
  r = RunCli({"--db", db, "--max-connections", "0"});
  EXPECT_NE(r.code, 0);
  r = RunCli({"--frobnicate"});
  EXPECT_NE(r.code, 0);
}

}  // namespace
}  // namespace servertest
