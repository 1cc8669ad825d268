// Keeping a play in the history and exporting plays, each against writing the same bytes with one plain write
// in the same run: a 2-hour play stored (SQLite, committed and synced), a 2-hour play exported to FIT, and
// 1,000 plays of 10 minutes exported to FIT. cost_vs_plain_write is the ratio of the two times.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "app/history/FitWriter.h"
#include "app/history/HistoryExport.h"
#include "app/history/SeriesPacking.h"
#include "platform/history/SqlitePlayHistory.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

history::Play MakePlay(int seconds, int n) {
  history::Play p;
  p.clientId = "bench-" + std::to_string(n);
  p.sportType = "Keyboard_Ride";
  p.gameType = "Ride";
  p.startMs = 1798846200000 + int64_t{n} * 3'600'000;
  p.sportTime = seconds;
  for (int s = 0; s < seconds; ++s) p.series.push_back({s, s * 2, s, 80 + s % 20, 120 + s % 40, s * 7.5});
  p.sportData = (seconds - 1) * 2;
  p.Summarise();
  return p;
}

// One open, write, fsync and close of bytes: the least any durable store of them costs.
double PlainWrite(const fs::path& file, const std::string& bytes, bool sync) {
  const auto began = Clock::now();
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
  if (sync) ::fsync(fd);
  ::close(fd);
  return std::chrono::duration<double>(Clock::now() - began).count();
}

fs::path Dir(const char* name) {
  auto d = fs::temp_directory_path() / (std::string("bx-history-bench-") + name + "-" + std::to_string(::getpid()));
  fs::remove_all(d);
  fs::create_directories(d);
  return d;
}

void Report(benchmark::State& state, double wall, double plain) {
  state.counters["plain_write_ms"] = plain * 1000 / static_cast<double>(state.iterations());
  state.counters["cost_vs_plain_write"] = plain > 0 ? wall / plain : 0;
}

void BM_StoreTwoHourPlay(benchmark::State& state) {
  const auto dir = Dir("store");
  const history::Play play = MakePlay(7200, 0);
  const std::string bytes = history::PackSeries(play.series);
  double wall = 0, plain = 0;
  int n = 0;
  platform::SqlitePlayHistory h(dir / "h.sqlite");
  for (auto _ : state) {
    history::Play p = play;
    p.clientId = "p" + std::to_string(n++);
    const auto began = Clock::now();
    h.Add(std::move(p));
    if (!h.Flush()) state.SkipWithError("history write failed");
    wall += std::chrono::duration<double>(Clock::now() - began).count();
    state.PauseTiming();
    plain += PlainWrite(dir / "plain.bin", bytes, true);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes.size()) * state.iterations());
  Report(state, wall, plain);
  fs::remove_all(dir);
}

void BM_ExportTwoHourPlayToFit(benchmark::State& state) {
  const auto dir = Dir("fit");
  const history::Play play = MakePlay(7200, 0);
  const std::string sample = history::EncodeFit(play);
  double wall = 0, plain = 0;
  for (auto _ : state) {
    const auto began = Clock::now();
    const auto r = history::ExportPlays({play}, dir, history::ExportFormat::Fit);
    wall += std::chrono::duration<double>(Clock::now() - began).count();
    if (!r.Ok()) state.SkipWithError("export failed");
    state.PauseTiming();
    plain += PlainWrite(dir / "plain.fit", sample, true);
    state.ResumeTiming();
  }
  state.counters["fit_bytes"] = static_cast<double>(sample.size());
  Report(state, wall, plain);
  fs::remove_all(dir);
}

void BM_ExportThousandPlaysToFit(benchmark::State& state) {
  const auto dir = Dir("thousand");
  std::vector<history::Play> plays;
  std::vector<std::string> encoded;
  for (int i = 0; i < 1000; ++i) plays.push_back(MakePlay(600, i)), encoded.push_back(history::EncodeFit(plays.back()));
  double wall = 0, plain = 0;
  for (auto _ : state) {
    const auto began = Clock::now();
    const auto r = history::ExportPlays(plays, dir / "out", history::ExportFormat::Fit);
    wall += std::chrono::duration<double>(Clock::now() - began).count();
    if (!r.Ok() || r.files.size() != 1000) state.SkipWithError("export failed");
    state.PauseTiming();
    for (size_t i = 0; i < encoded.size(); ++i)
      plain += PlainWrite(dir / ("plain-" + std::to_string(i) + ".fit"), encoded[i], true);
    state.ResumeTiming();
  }
  Report(state, wall, plain);
  fs::remove_all(dir);
}

}  // namespace

BENCHMARK(BM_StoreTwoHourPlay)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExportTwoHourPlayToFit)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExportThousandPlaysToFit)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
