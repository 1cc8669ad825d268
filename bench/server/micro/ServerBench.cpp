// Costs below the HTTP layer: password hashing at the OWASP setting, and the SQLite paths of
// an upload and of a year's records query.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

#include "server/PasswordHasher.h"
#include "server/SecureRandom.h"
#include "server/SqliteStorage.h"

namespace {

void BM_Argon2idHashOwasp(benchmark::State& state) {
  const server::PasswordHasher hasher(server::Argon2Params::Owasp());
  for (auto _ : state) benchmark::DoNotOptimize(hasher.Hash("correct horse battery"));
}
BENCHMARK(BM_Argon2idHashOwasp)->Unit(benchmark::kMillisecond);

void BM_Argon2idVerifyOwasp(benchmark::State& state) {
  const server::PasswordHasher hasher(server::Argon2Params::Owasp());
  const auto hash = hasher.Hash("correct horse battery");
  for (auto _ : state) benchmark::DoNotOptimize(hasher.Verify(hash, "correct horse battery"));
}
BENCHMARK(BM_Argon2idVerifyOwasp)->Unit(benchmark::kMillisecond);

struct TempDb {
  TempDb() {
    char tmpl[] = "/tmp/bxbench-XXXXXX";
    dir = mkdtemp(tmpl);
    storage = std::make_unique<server::SqliteStorage>((dir / "bench.db").string(), 4);
    storage->CreateAccount({"acc", "bench", "h", "", 0});
  }
  ~TempDb() {
    storage.reset();
    std::filesystem::remove_all(dir);
  }
  std::filesystem::path dir;
  std::unique_ptr<server::SqliteStorage> storage;
};

void BM_SqliteAddRecord(benchmark::State& state) {
  TempDb db;
  std::int64_t n = 0;
  for (auto _ : state) {
    ++n;
    db.storage->AddSportRecord({server::SecureRandom::Hex(16), "acc", "Stepper", "PlaneWar", 1, 2, 3, n},
                               "client-" + std::to_string(n));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SqliteAddRecord)->Unit(benchmark::kMicrosecond);

void BM_SqliteQueryYear(benchmark::State& state) {
  TempDb db;
  const std::int64_t year = 365LL * 24 * 3600 * 1000;
  for (int i = 0; i < 2000; ++i)
    db.storage->AddSportRecord({server::SecureRandom::Hex(16), "acc", "Stepper", "PlaneWar", i, i, i, year * i / 2000}, "");
  for (auto _ : state) {
    auto rows = db.storage->QuerySportRecords({"acc", "Stepper", 0, year, 20000});
    if (rows.size() != 2000) state.SkipWithError("wrong row count");
    benchmark::DoNotOptimize(rows);
  }
}
BENCHMARK(BM_SqliteQueryYear)->Unit(benchmark::kMicrosecond);

}  // namespace
