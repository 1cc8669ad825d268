// What the account limits cost under a flood: the in-process address limiter with many live
// keys against an empty one, and the owner's log-ins while strangers flood another name, each
// against a baseline measured in the same run.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "server/CloudService.h"
#include "server/ManualClock.h"
#include "server/OutboxMailer.h"
#include "server/RateLimiter.h"
#include "server/SqliteStorage.h"
#include "wire/CloudRecords.h"

namespace {

// Each call makes its key's text as a request would, so both sides pay the same for it.
std::string Key(std::size_t i) { return "2001:db8:" + std::to_string(i) + "::/64"; }

double NsPerCall(server::RateLimiter& limiter, std::size_t keys, std::size_t calls) {
  const auto start = std::chrono::steady_clock::now();
  for (std::size_t i = 0; i < calls; ++i) benchmark::DoNotOptimize(limiter.Allow(Key(i % keys)));
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
         static_cast<double>(calls);
}

// Every call on a limiter holding state.range(0) live keys, against one holding a handful.
void BM_LimiterLiveKeys(benchmark::State& state) {
  const auto live = static_cast<std::size_t>(state.range(0));
  server::ManualClock clock;
  const server::RateLimit limit{20, 3'600'000};
  server::RateLimiter full(clock, limit, 2 * live);
  for (std::size_t i = 0; i < live; ++i) full.Allow(Key(i));
  if (full.LiveKeys() != live) state.SkipWithError("keys were dropped");

  server::RateLimiter empty(clock, limit, 2 * live);
  // Far below the limit per key either way: each call counts one event.
  const double baseline = NsPerCall(empty, 16, 16 * 10);
  std::size_t i = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) benchmark::DoNotOptimize(full.Allow(Key((i++ * 7919) % live)));
  const double now = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
                     static_cast<double>(state.iterations());
  state.counters["empty_map_ns"] = baseline;
  state.counters["ratio_vs_empty"] = now / baseline;
}
// Each key is called at most a few times per run, so it stays under its count.
BENCHMARK(BM_LimiterLiveKeys)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Iterations(200'000);

struct Backend {
  Backend() {
    char tmpl[] = "/tmp/bxbench-XXXXXX";
    dir = mkdtemp(tmpl);
    storage = std::make_unique<server::SqliteStorage>((dir / "bench.db").string(), 4);
    mailer = std::make_unique<server::OutboxMailer>(dir / "outbox", "bench <b@localhost>");
    server::ServiceSettings settings;  // the shipped limits, with cheap hashes
    settings.argon2 = server::Argon2Params::Fast();
    service = std::make_unique<server::CloudService>(*storage, *mailer, clock, log, settings);
    for (const char* name : {"owner01", "victim1"})
      service->Handle(CloudFunPath::gameSignIn, CloudUserDataSignIn{name, "", "secret1", "", ""}.ToText(), "10.0.0.1");
  }
  ~Backend() {
    service.reset();
    storage.reset();
    std::filesystem::remove_all(dir);
  }
  std::filesystem::path dir;
  server::ManualClock clock;
  server::ServerLog log{[](server::LogLevel, std::string_view) {}};
  std::unique_ptr<server::SqliteStorage> storage;
  std::unique_ptr<server::OutboxMailer> mailer;
  std::unique_ptr<server::CloudService> service;
};

// The owner's log-ins per second from one thread while two threads of strangers guess another
// name from many addresses (and are held), against the same log-ins with nobody else about.
void BM_LogInUnderAStrangersFlood(benchmark::State& state) {
  Backend b;
  const std::string owner = CloudUserData{"", "owner01", "", "secret1", "", ""}.ToText();
  int address = 0;
  const auto ownerLogIn = [&] {
    // Spread over addresses so the owner's own address limit stays out of the measurement.
    const auto r = b.service->Handle(CloudFunPath::gameLogIn, owner, "192.0.2." + std::to_string(address++ % 250 + 1));
    if (r.status != 200) state.SkipWithError("the owner was refused");
  };
  const auto perSecond = [&](int calls) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i) ownerLogIn();
    return calls / std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  const double alone = perSecond(300);

  std::atomic<bool> stop{false};
  std::vector<std::thread> flood;
  for (int t = 0; t < 2; ++t)
    flood.emplace_back([&, t] {
      int i = 0;
      while (!stop) {
        const auto guess = CloudUserData{"", "victim1", "", "guess" + std::to_string(i), "", ""}.ToText();
        b.service->Handle(CloudFunPath::gameLogIn, guess,
                          "2001:db8:" + std::to_string(t) + ":" + std::to_string(i++ % 65'000) + "::1");
      }
    });
  std::int64_t done = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    ownerLogIn();
    ++done;
  }
  const double flooded = done / std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  stop = true;
  for (auto& t : flood) t.join();
  state.counters["alone_per_s"] = alone;
  state.counters["flooded_per_s"] = flooded;
  state.counters["ratio_flooded_vs_alone"] = flooded / alone;
}
BENCHMARK(BM_LogInUnderAStrangersFlood)->Unit(benchmark::kMicrosecond)->Iterations(300);

}  // namespace
