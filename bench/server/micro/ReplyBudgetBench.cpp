// What clients that pipeline records queries and never read cost the server: its memory and the
// answers it holds with 300 of them, against 300 connections that only sit idle and against a
// server without the answer budget, in the same run.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <malloc.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "server/CloudServer.h"
#include "server/ServerLog.h"
#include "wire/CloudRecords.h"

namespace {

constexpr int kClients = 300;
constexpr std::size_t kAnswerBytes = 4u << 20;  // a year of records, uncompressed

long RssKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

int Connect(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(port));
  inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
  if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

struct Run {
  long rssKiB = 0;
  std::size_t pending = 0;
  int dropped = 0;
};

// kClients connections that each pipeline queries and never read (or send nothing at all).
Run Measure(bool pipelining, bool unbounded = false) {
  server::CapturedLog log;
  server::ServerSettings s;
  s.port = 0;
  s.threads = 4;
  s.accessLog = false;
  s.maxConnectionsPerAddress = 10 * kClients;
  s.headTimeoutSeconds = s.keepAliveSeconds = s.writeTimeoutSeconds = 300;
  if (unbounded) s.maxPendingReplyBytes = s.maxPendingReplyBytesPerConnection = std::size_t{1} << 40;
  std::atomic<int> calls{0};
  server::CloudServer srv(
      [&](std::string_view, std::string_view, const std::string&) {
        ++calls;
        server::Reply r;
        r.status = 200;
        r.rawJson = "\"" + std::string(kAnswerBytes - 2, 'x') + "\"";
        return r;
      },
      log.Log(), s);
  const int port = srv.Bind();
  std::thread listener([&] { srv.Listen(); });
  const long before = RssKiB();
  std::string query = "POST " + std::string(CloudFunPath::gameGetSportData) +
                      " HTTP/1.1\r\nHost: h\r\nContent-Length: 2\r\n\r\n{}";
  std::string pipeline;
  for (int i = 0; i < 8; ++i) pipeline += query;
  std::vector<int> fds;
  for (int i = 0; i < kClients; ++i) {
    const int fd = Connect(port);
    if (fd < 0) continue;
    if (pipelining) (void)!send(fd, pipeline.data(), pipeline.size(), MSG_NOSIGNAL);
    fds.push_back(fd);
  }
  // Until every connection had an answer made (or the idle ones are all in).
  for (int i = 0; i < 6000; ++i) {
    const auto load = srv.CurrentLoad();
    if (pipelining ? calls >= kClients : load.connections >= static_cast<int>(fds.size())) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // As the program does once a second after big replies: freed blocks go back to the system.
  malloc_trim(0);
  Run run;
  run.rssKiB = RssKiB() - before;
  const auto load = srv.CurrentLoad();
  run.pending = load.pendingReplyBytes;
  run.dropped = load.connectionsDroppedForReplies;
  for (const int fd : fds) close(fd);
  srv.Stop();
  listener.join();
  return run;
}

void BM_NonReadingClientsMemory(benchmark::State& state) {
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_NOFILE, &limit);
  mallopt(M_ARENA_MAX, 2);  // the program's allocator setting
  Run idle, flood, unbounded;
  for (auto _ : state) {
    idle = Measure(false);
    flood = Measure(true);
    unbounded = Measure(true, true);
  }
  state.counters["unbudgeted_rss_MiB"] = static_cast<double>(unbounded.rssKiB) / 1024;
  state.counters["rss_ratio_vs_unbudgeted"] =
      static_cast<double>(std::max(1L, flood.rssKiB)) / static_cast<double>(std::max(1L, unbounded.rssKiB));
  state.counters["idle_rss_MiB"] = static_cast<double>(idle.rssKiB) / 1024;
  state.counters["nonreading_rss_MiB"] = static_cast<double>(flood.rssKiB) / 1024;
  state.counters["rss_ratio"] =
      static_cast<double>(std::max(1L, flood.rssKiB)) / static_cast<double>(std::max(1L, idle.rssKiB));
  state.counters["pending_MiB"] = static_cast<double>(flood.pending) / (1u << 20);
  state.counters["budget_MiB"] = static_cast<double>(server::ServerSettings{}.maxPendingReplyBytes) / (1u << 20);
  state.counters["slow_readers_closed"] = flood.dropped;
}
BENCHMARK(BM_NonReadingClientsMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
