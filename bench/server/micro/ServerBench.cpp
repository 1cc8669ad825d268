// Costs below the HTTP layer: password hashing at the OWASP setting, and the SQLite paths of
// an upload and of a year's records query.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

#include <chrono>
#include <functional>

#include "wire/CloudRecords.h"
#include "server/CloudService.h"
#include "server/Gzip.h"
#include "server/ServerMetrics.h"
#include "server/ManualClock.h"
#include "server/OutboxMailer.h"
#include "server/PasswordHasher.h"
#include "server/RequestJson.h"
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
                               "client-" + std::to_string(n), {});
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SqliteAddRecord)->Unit(benchmark::kMicrosecond);

void BM_SqliteQueryYear(benchmark::State& state) {
  TempDb db;
  const std::int64_t year = 365LL * 24 * 3600 * 1000;
  for (int i = 0; i < 2000; ++i)
    db.storage->AddSportRecord({server::SecureRandom::Hex(16), "acc", "Stepper", "PlaneWar", i, i, i, year * i / 2000}, "", {});
  for (auto _ : state) {
    auto rows = db.storage->QuerySportRecords({"acc", "Stepper", 0, year, 20000});
    if (rows.size() != 2000) state.SkipWithError("wrong row count");
    benchmark::DoNotOptimize(rows);
  }
}
BENCHMARK(BM_SqliteQueryYear)->Unit(benchmark::kMicrosecond);

// The whole year query of the service, request text in, reply text out, against the way it was
// answered before (rows copied, a JSON tree built and printed), measured in the same run.
std::string TreeReply(server::Storage& storage, const std::string& body) {
  const auto j = server::RequestJson::ParseObject(body, 16);
  const CloudGetData req = CloudGetData::FromJson(*j);
  CloudSportDataBack back;
  back.data = storage.QuerySportRecords({req.userid, req.sportType, req.startTime, req.endTime, 20000});
  back.affectedDocs = static_cast<std::int32_t>(back.data.size());
  return wire::ToText(back.ToJson());
}

double SecondsPerCall(int calls, const std::function<void()>& fn) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < calls; ++i) fn();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / calls;
}

void BM_ServiceYearQuery(benchmark::State& state) {
  TempDb db;
  const std::int64_t year = 365LL * 24 * 3600 * 1000;
  for (int i = 0; i < 2000; ++i)
    db.storage->AddSportRecord({server::SecureRandom::Hex(16), "acc", "Stepper", "PlaneWar", i, i, i, year * i / 2000}, "", {});
  server::ManualClock clock;
  server::ServerLog log;
  server::OutboxMailer mailer(db.dir / "outbox", "bench <b@localhost>");
  server::ServiceSettings settings;
  settings.argon2 = server::Argon2Params::Fast();
  server::CloudService service(*db.storage, mailer, clock, log, settings);
  const std::string body = CloudGetData{"acc", "Stepper", "year", 0, year}.ToText();
  const auto reply = service.Handle(CloudFunPath::gameGetSportData, body, "127.0.0.1");
  if (reply.rawJson != TreeReply(*db.storage, body)) state.SkipWithError("reply differs from the tree's");
  const double baseline = SecondsPerCall(100, [&] { benchmark::DoNotOptimize(TreeReply(*db.storage, body)); });
  std::int64_t bytes = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    auto r = service.Handle(CloudFunPath::gameGetSportData, body, "127.0.0.1");
    bytes += static_cast<std::int64_t>(r.rawJson.size());
    benchmark::DoNotOptimize(r);
  }
  const double now = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                     static_cast<double>(state.iterations());
  state.SetBytesProcessed(bytes);
  state.counters["tree_baseline_us"] = baseline * 1e6;
  state.counters["speedup_vs_tree"] = baseline / now;
}
BENCHMARK(BM_ServiceYearQuery)->Unit(benchmark::kMicrosecond);

// A year's reply of 2,000 records compressed once for the wire, against writing it uncompressed
// (the reply built by the service, the baseline of the same run): the cost per reply, and the
// bytes saved.
void BM_GzipYearReply(benchmark::State& state) {
  TempDb db;
  const std::int64_t year = 365LL * 24 * 3600 * 1000;
  for (int i = 0; i < 2000; ++i)
    db.storage->AddSportRecord({server::SecureRandom::Hex(16), "acc", "Stepper", "PlaneWar",
                                i % 500, i % 90, 60 + i % 300, 1'700'000'000'000 + year * i / 2000},
                               "", {});
  server::ManualClock clock;
  server::ServerLog log([](server::LogLevel, std::string_view) {});
  server::OutboxMailer mailer(db.dir / "outbox", "bench <b@localhost>");
  server::ServiceSettings settings;
  settings.argon2 = server::Argon2Params::Fast();
  server::CloudService service(*db.storage, mailer, clock, log, settings);
  const std::string body =
      CloudGetData{"acc", "Stepper", "year", 0, INT64_MAX}.ToText();
  const double query = SecondsPerCall(50, [&] {
    benchmark::DoNotOptimize(service.Handle(CloudFunPath::gameGetSportData, body, "127.0.0.1"));
  });
  const std::string text = service.Handle(CloudFunPath::gameGetSportData, body, "127.0.0.1").rawJson;
  std::size_t packed = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    auto out = server::Gzip(text);
    packed = out ? out->size() : text.size();
    benchmark::DoNotOptimize(out);
  }
  const double gzip = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                      static_cast<double>(state.iterations());
  state.SetBytesProcessed(static_cast<std::int64_t>(text.size()) * state.iterations());
  state.counters["reply_bytes"] = static_cast<double>(text.size());
  state.counters["gzip_bytes"] = static_cast<double>(packed);
  state.counters["bytes_ratio"] = static_cast<double>(packed) / static_cast<double>(text.size());
  state.counters["query_us"] = query * 1e6;
  state.counters["query_plus_gzip_vs_query"] = (query + gzip) / query;
}
BENCHMARK(BM_GzipYearReply)->Unit(benchmark::kMicrosecond);

// What every request adds for the operators (its metrics and its structured log entry, written
// to a sink that drops it), against an upload through the service alone, in the same run.
void BM_RequestAccounting(benchmark::State& state) {
  TempDb db;
  db.storage->CreateAccount({"acc", "bench-user", "hash", "", 0});
  server::ManualClock clock;
  server::ServerLog quiet([](server::LogLevel, std::string_view) {}, [](const server::RequestEntry& e) {
    benchmark::DoNotOptimize(server::ServerLog::RequestJson(e));
  });
  server::OutboxMailer mailer(db.dir / "outbox", "bench <b@localhost>");
  server::ServiceSettings settings;
  settings.argon2 = server::Argon2Params::Fast();
  server::CloudService service(*db.storage, mailer, clock, quiet, settings);
  int n = 0;
  const double upload = SecondsPerCall(300, [&] {
    const std::string body = R"({"userid":"acc","sportType":"Stepper","gameType":"PlaneWar","gameData":1,)"
                             R"("sportData":2,"sportTime":60,"clientId":"b)" +
                             std::to_string(++n) + "\"}";
    benchmark::DoNotOptimize(service.Handle(CloudFunPath::gameAddSportData, body, "127.0.0.1"));
  });
  server::ServerMetrics metrics;
  const auto route = server::ServerMetrics::Route(CloudFunPath::gameAddSportData, false);
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    metrics.Request(route, 200, 0.0004);
    metrics.RecordStored();
    quiet.Request(server::RequestEntry{"8f3a2b1c-123456", "203.0.113.7", "POST", "/gameAddSportData", 200, 0.4, 244,
                                       false, ""});
  }
  const double accounting = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                            static_cast<double>(state.iterations());
  state.counters["upload_us"] = upload * 1e6;
  state.counters["upload_rate_with_vs_without"] = upload / (upload + accounting);
}
BENCHMARK(BM_RequestAccounting)->Unit(benchmark::kMicrosecond);

}  // namespace
