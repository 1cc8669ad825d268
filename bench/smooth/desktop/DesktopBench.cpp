// The desktop app measured from outside, each figure against a baseline program run in the same process of
// measurement: CPU per second of a still menu against a bare GTK 4 window with a still picture; CPU per
// presented Plane War frame against a plain X11 program presenting full frames from shared memory; the time to
// the first frame against the bare GTK window's; the headless runner's start against a hello program linked to
// GTK 4 and pango. Needs a display (bench/smooth/run.sh runs it under Xvfb).
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Child {
  pid_t pid = -1;
  int out = -1;  // its standard output
  std::string buffered;
};

Child Spawn(const std::vector<std::string>& args) {
  Child c;
  int pipefd[2];
  if (pipe(pipefd) != 0) return c;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, pipefd[1], 1);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclose(&fa, pipefd[0]);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  if (posix_spawn(&c.pid, argv[0], &fa, nullptr, argv.data(), environ) != 0) c.pid = -1;
  posix_spawn_file_actions_destroy(&fa);
  close(pipefd[1]);
  c.out = pipefd[0];
  return c;
}

// Reads the child's output until a line starting with `prefix` (or the end, or the time-out); the line or nothing.
std::optional<std::string> LineStarting(Child& c, const std::string& prefix, double timeoutSeconds = 30) {
  const auto until = Clock::now() + std::chrono::duration<double>(timeoutSeconds);
  for (;;) {
    for (size_t nl; (nl = c.buffered.find('\n')) != std::string::npos;) {
      std::string line = c.buffered.substr(0, nl);
      c.buffered.erase(0, nl + 1);
      if (line.rfind(prefix, 0) == 0) return line;
    }
    const int left = static_cast<int>(std::chrono::duration<double, std::milli>(until - Clock::now()).count());
    if (left <= 0) return std::nullopt;
    pollfd p{c.out, POLLIN, 0};
    if (poll(&p, 1, left) <= 0) return std::nullopt;
    char buf[4096];
    const ssize_t n = read(c.out, buf, sizeof buf);
    if (n <= 0) return std::nullopt;
    c.buffered.append(buf, static_cast<size_t>(n));
  }
}

int Finish(Child& c, bool kill = false) {
  if (c.pid <= 0) return -1;
  if (kill) ::kill(c.pid, SIGTERM);
  int status = 0;
  waitpid(c.pid, &status, 0);
  close(c.out);
  c.pid = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// CPU time of every thread of the process so far, in ms.
double CpuMs(pid_t pid) {
  double ns = 0;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  if (DIR* d = opendir(tasks.c_str())) {
    while (dirent* e = readdir(d)) {
      if (e->d_name[0] == '.') continue;
      std::ifstream in(tasks + "/" + e->d_name + "/schedstat");
      double run = 0;
      if (in >> run) ns += run;
    }
    closedir(d);
  }
  return ns / 1e6;
}

// CPU per second of a running program after it has settled.
double CpuMsPerSecond(const std::vector<std::string>& args, double settle, double seconds) {
  Child c = Spawn(args);
  std::this_thread::sleep_for(std::chrono::duration<double>(settle));
  const double a = CpuMs(c.pid);
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  const double b = CpuMs(c.pid);
  Finish(c, true);
  return (b - a) / seconds;
}

std::string DataDir() {
  static std::string dir = [] {
    std::string t = (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + std::string("/bx-desktop-bench-XXXXXX");
    return std::string(mkdtemp(t.data()) ? t : "/tmp");
  }();
  return dir;
}

bool HaveDisplay(benchmark::State& state) {
  if (std::getenv("DISPLAY")) return true;
  state.SkipWithError("no display: run bench/smooth/run.sh");
  return false;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

void BM_StillMenuCpuAgainstBareWindow(benchmark::State& state) {
  if (!HaveDisplay(state)) return;
  double app = 0, bare = 0;
  for (auto _ : state) {
    app = CpuMsPerSecond({BX_APP, "--data-dir", DataDir(), "--size", "1280x720", "--scene", "UI_LanguageSlect"}, 4, 8);
    bare = CpuMsPerSecond({BX_BARE_WINDOW}, 2, 8);
  }
  state.counters["app_cpu_ms_per_s"] = app;
  state.counters["bare_gtk_cpu_ms_per_s"] = bare;
  // A bare window's CPU at rest is at the edge of what the kernel counts: held at 0.02 ms/s at least.
  state.counters["ratio"] = app / std::max(bare, 0.02);
}
BENCHMARK(BM_StillMenuCpuAgainstBareWindow)->Iterations(1)->Unit(benchmark::kSecond);

void BM_WindowFrameCpuAgainstX11Floor(benchmark::State& state) {
  if (!HaveDisplay(state)) return;
  double app = 0, floor = 0;
  for (auto _ : state) {
    Child a = Spawn({BX_APP, "--data-dir", DataDir(), "--size", "1280x720", "--scene", "PlaneWar", "--frame-stats", "6"});
    if (auto line = LineStarting(a, "frame stats:", 60)) {
      const size_t at = line->find(" ms per presented frame");
      const size_t from = line->rfind(' ', at - 1);
      if (at != std::string::npos && from != std::string::npos) app = std::atof(line->substr(from + 1, at - from - 1).c_str());
    }
    Finish(a);
    Child f = Spawn({BX_X11_FLOOR, "6"});
    if (auto line = LineStarting(f, "floor:", 60)) {
      const size_t at = line->find(" ms CPU per frame");
      const size_t from = line->rfind(' ', at - 1);
      if (at != std::string::npos && from != std::string::npos) floor = std::atof(line->substr(from + 1, at - from - 1).c_str());
    }
    Finish(f);
  }
  if (app <= 0 || floor <= 0) return state.SkipWithError("a program gave no figure");
  state.counters["app_ms_per_presented_frame"] = app;
  state.counters["x11_floor_ms_per_frame"] = floor;
  state.counters["ratio"] = app / floor;
}
BENCHMARK(BM_WindowFrameCpuAgainstX11Floor)->Iterations(1)->Unit(benchmark::kSecond);

// Wall time from starting the program to its first frame's line on its output.
double MsToLine(const std::vector<std::string>& args, const std::string& prefix) {
  const auto start = Clock::now();
  Child c = Spawn(args);
  const bool seen = LineStarting(c, prefix, 30).has_value();
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  Finish(c, !seen);
  return seen ? ms : -1;
}

void BM_FirstFrameAgainstBareWindow(benchmark::State& state) {
  if (!HaveDisplay(state)) return;
  const std::string capture = DataDir() + "/first.png";
  const std::vector<std::string> app = {BX_APP, "--data-dir", DataDir(), "--size", "1280x720", "--scene", "demo",
                                        "--time-first-frame", "--capture", capture, "--capture-frames", "1"};
  MsToLine(app, "first frame");  // fonts and caches warm for both
  MsToLine({BX_BARE_WINDOW, "--first-frame"}, "first frame");
  std::vector<double> a, b;
  for (auto _ : state)
    for (int i = 0; i < 7; ++i) {
      a.push_back(MsToLine(app, "first frame"));
      b.push_back(MsToLine({BX_BARE_WINDOW, "--first-frame"}, "first frame"));
    }
  state.counters["app_first_frame_ms"] = Median(a);
  state.counters["bare_gtk_first_frame_ms"] = Median(b);
  state.counters["ratio"] = Median(a) / Median(b);
}
BENCHMARK(BM_FirstFrameAgainstBareWindow)->Iterations(1)->Unit(benchmark::kSecond);

double MsToExit(const std::vector<std::string>& args) {
  const auto start = Clock::now();
  Child c = Spawn(args);
  LineStarting(c, "\x01", 30);  // drains its output until it closes
  Finish(c);
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void BM_RunnerStartAgainstHello(benchmark::State& state) {
  const std::vector<std::string> runner = {BX_RUNNER, "--data-dir", DataDir(), "--scene", "UI_None", "--seconds", "0"};
  MsToExit(runner);
  MsToExit({BX_HELLO});
  std::vector<double> a, b;
  for (auto _ : state)
    for (int i = 0; i < 11; ++i) {
      a.push_back(MsToExit(runner));
      b.push_back(MsToExit({BX_HELLO}));
    }
  state.counters["runner_start_ms"] = Median(a);
  state.counters["hello_gtk_pango_ms"] = Median(b);
  state.counters["ratio"] = Median(a) / Median(b);
}
BENCHMARK(BM_RunnerStartAgainstHello)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
