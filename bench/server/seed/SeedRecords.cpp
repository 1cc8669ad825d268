// Fills a database with one account and a year of exercise records, for query benchmarks.
#include <CLI/CLI.hpp>

#include <chrono>
#include <iostream>

#include "server/PasswordHasher.h"
#include "server/SecureRandom.h"
#include "server/Storage.h"

int main(int argc, char** argv) {
  std::string db, user = "benchyear", password = "benchpass", sportType = "Stepper";
  int records = 2000;
  CLI::App app{"bx_server_seed: one account with a year of records; prints the account id"};
  app.add_option("--db", db, "SQLite file or postgresql:// URL")->required();
  app.add_option("--user", user, "User name of the account")->capture_default_str();
  app.add_option("--password", password, "Its password")->capture_default_str();
  app.add_option("--records", records, "Records spread evenly over the last 365 days")->capture_default_str();
  app.add_option("--sport-type", sportType, "Sport word of every record")->capture_default_str();
  CLI11_PARSE(app, argc, argv);

  try {
    auto storage = server::Storage::Open(db, 1);
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    server::Account account{server::SecureRandom::Hex(16), user,
                            server::PasswordHasher(server::Argon2Params::Owasp()).Hash(password), "", now};
    if (!storage->CreateAccount(account)) {
      std::cerr << "bx_server_seed: user " << user << " exists already\n";
      return 1;
    }
    const std::int64_t year = 365LL * 24 * 3600 * 1000;
    for (int i = 0; i < records; ++i) {
      CloudSportData rec{server::SecureRandom::Hex(16), account.id, sportType, "PlaneWar", 100 + i % 50, 30 + i % 20,
                         60 + i % 120, now - year + year * i / std::max(1, records)};
      storage->AddSportRecord(rec, "", {});
    }
    std::cout << account.id << "\n";
  } catch (const std::exception& e) {
    std::cerr << "bx_server_seed: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
