// The upload outbox at scale, each against a baseline measured in the same run:
//   BM_SetAsideTenThousand: a 10,000-record outbox (grown offline) read, trimmed to its cap with the rest set
//     aside, and saved, against one plain write of the same bytes with fsync; ratio = outbox / plain (target <= 3).
//   BM_DrainToLocalBackend: records sent from the outbox by the app's client to the reference backend on
//     loopback, against the same records posted straight by a plain HTTP client; ratio = app records/s over
//     the backend's own rate.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>

#include "app/framework/Settings.h"
#include "app/upload/UploadOutbox.h"
#include "app/upload/UploadOutboxAgent.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "fileio/AtomicFile.h"
#include "platform/http/CurlHttpClient.h"
#include "server/testing/LocalBackend.h"
#include "wire/CloudRecords.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

fs::path TempDir(const char* name) {
  fs::path d = fs::temp_directory_path() / (std::string(name) + std::to_string(std::random_device{}()));
  fs::create_directories(d);
  return d;
}

CloudSportData Play(int i, const std::string& user) {
  CloudSportData r;
  r.userid = user;
  r.sportType = "Stepper";
  r.gameType = "PlaneWar";
  r.sportData = i % 500;
  r.sportTime = 60;
  r.gameData = i % 97;
  return r;
}

std::string OutboxText(int records, const std::string& user) {
  nlohmann::ordered_json j = {{"version", 1}, {"entries", nlohmann::ordered_json::array()}};
  for (int i = 0; i < records; ++i) {
    const std::string id = UploadOutbox::NewClientId();
    nlohmann::ordered_json body = Play(i, user).ToJson();
    body["clientId"] = id;
    j["entries"].push_back({{"clientId", id}, {"path", "/gameAddSportData"}, {"attempts", 0}, {"refusals", 0},
                            {"body", body}});
  }
  return j.dump(1) + "\n";
}

void BM_SetAsideTenThousand(benchmark::State& state) {
  const fs::path dir = TempDir("bx-outbox-bench-");
  const fs::path file = dir / "outbox.json";
  const std::string text = OutboxText(10000, "u");
  engine::Log log;
  log.SetMinLevel(engine::LogLevel::Error);
  double outboxSeconds = 0, plainSeconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::error_code ec;
    fs::remove(fs::path(file.string() + ".dead.json"), ec);
    std::ofstream(file, std::ios::binary) << text;
    const auto p0 = Clock::now();
    fileio::WriteAtomically(dir / "plain.json", text);
    plainSeconds += std::chrono::duration<double>(Clock::now() - p0).count();
    state.ResumeTiming();
    const auto o0 = Clock::now();
    UploadOutbox box(log, file);
    benchmark::DoNotOptimize(box.Size());
    outboxSeconds += std::chrono::duration<double>(Clock::now() - o0).count();
    if (box.Size() != UploadOutbox::kMaxEntries) state.SkipWithError("the outbox was not trimmed to its cap");
  }
  state.counters["outbox_ms"] = outboxSeconds * 1e3 / static_cast<double>(state.iterations());
  state.counters["plain_write_ms"] = plainSeconds * 1e3 / static_cast<double>(state.iterations());
  state.counters["ratio"] = plainSeconds > 0 ? outboxSeconds / plainSeconds : 0;
  fs::remove_all(dir);
}
BENCHMARK(BM_SetAsideTenThousand)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DrainToLocalBackend(benchmark::State& state) {
  const int total = static_cast<int>(state.range(0));
  server::testing::LocalBackend backend;
  const std::string user = backend.Service()
                               .Handle("/gameSignIn", R"({"userName":"bencher01","password":"secret-pw"})", "127.0.0.1")
                               .body.value("_id", "");
  const fs::path dir = TempDir("bx-drain-bench-");
  engine::Log log;
  log.SetMinLevel(engine::LogLevel::Error);
  engine::Prefs prefs(log);
  Settings settings(log);
  settings.Set("cloudOrigin", backend.Origin());
  settings.Set("outboxFile", (dir / "outbox.json").string());
  double appSeconds = 0, plainSeconds = 0;
  int64_t sent = 0;
  for (auto _ : state) {
    // The backend's own rate: the same records posted one after another on one kept-alive connection.
    state.PauseTiming();
    {
      httplib::Client client("127.0.0.1", backend.Port());
      client.set_keep_alive(true);
      const auto p0 = Clock::now();
      for (int i = 0; i < total; ++i) {
        nlohmann::ordered_json body = Play(i, user).ToJson();
        body["clientId"] = UploadOutbox::NewClientId();
        client.Post("/gameAddSportData", wire::ToText(body), "application/json");
      }
      plainSeconds += std::chrono::duration<double>(Clock::now() - p0).count();
    }
    state.ResumeTiming();
    // The app: batches of the outbox's cap, each drained by the agent through the cloud client.
    auto http = std::make_unique<platform::CurlHttpClient>();
    auto scene = std::make_unique<engine::Scene>(engine::SceneServices{&log, &prefs});
    scene->services().Set<Settings>(&settings);
    scene->services().Set<platform::HttpClient>(http.get());
    scene->AddFrameHook([&] { http->Poll(); });
    UploadOutboxAgent& agent = UploadOutboxAgent::Ensure(*scene);
    const auto a0 = Clock::now();
    for (int done = 0; done < total;) {
      const int batch = std::min<int>(static_cast<int>(UploadOutbox::kMaxEntries), total - done);
      for (int i = 0; i < batch; ++i) agent.Outbox().Add("/gameAddSportData", Play(done + i, user).ToJson());
      agent.FlushWaiting();
      while (agent.Outbox().Size() > 0) {
        http->WaitForActivity(0.002);
        scene->Tick(1.0 / 60);
      }
      done += batch;
      sent += batch;
    }
    appSeconds += std::chrono::duration<double>(Clock::now() - a0).count();
    scene.reset();
  }
  state.counters["app_records_per_s"] = appSeconds > 0 ? static_cast<double>(sent) / appSeconds : 0;
  state.counters["backend_records_per_s"] =
      plainSeconds > 0 ? static_cast<double>(total) * static_cast<double>(state.iterations()) / plainSeconds : 0;
  state.counters["ratio"] = appSeconds > 0 && plainSeconds > 0 ? plainSeconds / appSeconds : 0;
  fs::remove_all(dir);
}
BENCHMARK(BM_DrainToLocalBackend)->Arg(2000)->Arg(10000)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
