// Cost of the cloud client against a loopback backend: a round trip compared with a bare libcurl request, and
// the per-frame work of many requests in flight.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/cloud/CloudFunRequest.h"
#include "wire/CloudRecords.h"
#include "app/framework/Settings.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "platform/http/CurlHttpClient.h"
#include "platform/http/testing/LoopbackServer.h"
#include "platform/http/testing/RawSocketServer.h"

namespace {

using platform::testing::LoopbackReply;
using platform::testing::LoopbackRequest;
using platform::testing::LoopbackServer;
using platform::testing::RawSocketServer;
using Clock = std::chrono::steady_clock;

// Median, 99th percentile and worst of the frame times seen, in microseconds.
void TickCounters(benchmark::State& state, std::vector<double> us) {
  // An empty sample list would make the index below and back() undefined, so no tick counters are
  // set at all in that case.
  if (us.empty()) return;
  std::sort(us.begin(), us.end());
  state.counters["tick_p50_us"] = us[us.size() / 2];
  // Integer arithmetic picks the rank in the sorted list: 300 samples give index 297, and a single
  // sample gives index 0.
  state.counters["tick_p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
  state.counters["tick_max_us"] = us.back();
}

// The body is built once, on the first call, and lives until the program ends. BM_BareCurlPost
// depends on that, because it hands libcurl a bare pointer into this string.
const std::string& UploadBody() {
  static const std::string body = [] {
    CloudSportData d;
    d.userid = "65f1c0ffee";
    d.sportType = "Stepper";
    d.gameType = "PlaneWar";
    d.gameData = 1200;
    d.sportData = 340;
    d.sportTime = 60;
    return d.ToText();
  }();
  return body;
}

// One server is shared by the benchmarks that need an answer. It is created on first use and never
// deleted, so it keeps serving until the process exits.
LoopbackServer& Backend() {
  static LoopbackServer* server = [] {
    auto* s = new LoopbackServer();
    s->Route("POST", "/gameAddSportData",
             [](const LoopbackRequest&) { return LoopbackReply{200, "{\"state\":\"add_success\"}"}; });
    return s;
  }();
  return *server;
}

// A libcurl write callback has to return the full byte count; a smaller number makes libcurl abort
// the transfer with a write error. out must be the std::string set as CURLOPT_WRITEDATA.
size_t Discard(char*, size_t size, size_t n, void* out) {
  static_cast<std::string*>(out)->clear();
  return size * n;
}

void BM_BareCurlPost(benchmark::State& state) {
  const std::string url = Backend().Url("/gameAddSportData");
  CURL* easy = curl_easy_init();
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
  // A header name with nothing after the colon removes that header, so libcurl never holds back
  // the body to wait for a 100 Continue reply.
  headers = curl_slist_append(headers, "Expect:");
  std::string sink;
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
  // libcurl keeps this pointer without copying the data, and setting it also turns the request
  // into a POST.
  curl_easy_setopt(easy, CURLOPT_POSTFIELDS, UploadBody().data());
  curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(UploadBody().size()));
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Discard);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  for (auto _ : state) {
    // The same easy handle serves each iteration, so libcurl can reuse the open connection and
    // later round trips need no new connect.
    if (curl_easy_perform(easy) != CURLE_OK) state.SkipWithError("request failed");
  }
  // libcurl only refers to the header list, so it may be freed only after the last transfer.
  curl_slist_free_all(headers);
  curl_easy_cleanup(easy);
}
BENCHMARK(BM_BareCurlPost)->UseRealTime();

// The client alone: Send, then poll until done.
void BM_ClientPost(benchmark::State& state) {
  platform::CurlHttpClient client;
  platform::HttpRequest request;
  request.method = "POST";
  request.url = Backend().Url("/gameAddSportData");
  request.body = UploadBody();
  request.headers = {{"Content-Type", "application/json"}};
  request.connectTimeout = 10;
  request.timeout = 30;
  for (auto _ : state) {
    platform::HttpTransfer t = client.Send(request);
    while (!t.Done()) {
      client.WaitForActivity(0.05);
      client.Poll();
    }
    if (t.Response().result != platform::HttpResult::Success) state.SkipWithError("request failed");
  }
}
BENCHMARK(BM_ClientPost)->UseRealTime();

// The scene holds raw pointers to log, settings and http, and its frame hook captures this. The
// member order matters: scene is declared after the three and is therefore destroyed before them.
// The object must also stay at its address once built.
struct CloudScene {
  explicit CloudScene(const std::string& origin,
                      int connectionsPerHost = platform::CurlHttpClient::kDefaultConnectionsPerHost)
      : http(connectionsPerHost) {
    log.SetMinLevel(engine::LogLevel::Error);
    log.SetSink([](engine::LogLevel, std::string_view) {});
    scene = std::make_unique<engine::Scene>(engine::SceneServices{&log});
    settings.Set("cloudOrigin", origin);
    scene->services().Set<Settings>(&settings);
    scene->services().Set<platform::HttpClient>(&http);
    // Each Tick polls the client once through this hook, which is why the benchmarks below move
    // transfers along with Tick and never call Poll themselves.
    scene->AddFrameHook([this] { http.Poll(); });
    owner = &scene->CreateObject("Caller").AddComponent<engine::Component>();
    scene->Tick(0.01);
  }
  engine::Log log;
  Settings settings{log};
  platform::CurlHttpClient http;
  std::unique_ptr<engine::Scene> scene;
  engine::Component* owner = nullptr;
};

// The whole path a screen takes: routine, settings, security checks, client, frame hook, callback.
void BM_CallCloudFunction(benchmark::State& state) {
  CloudScene c(Backend().Origin());
  const std::string url = Backend().Url("/gameAddSportData");
  for (auto _ : state) {
    // The callback writes to this local by reference; the inner loop does not end before the
    // callback has run, so the reference stays valid.
    bool done = false;
    c.owner->StartRoutine(CloudFunRequest::CallCloudFunction(url, UploadBody(), [&done](const std::string& data) {
      done = true;
      benchmark::DoNotOptimize(data);
    }));
    while (!done) {
      c.http.WaitForActivity(0.05);
      // A zero time step runs the hook and the routines without adding simulated time, however
      // many frames the answer takes.
      c.scene->Tick(0.0);
    }
  }
}
BENCHMARK(BM_CallCloudFunction)->UseRealTime();

// One frame with 200 requests in flight to a backend that never answers: poll plus 200 routine resumes. Arg 0
// lifts the per-host connection cap so all 200 hold open connections, as 200 different hosts would.
void BM_FrameWith200InFlight(benchmark::State& state) {
  // Declared before the client, so the server outlives the connections held open to it.
  RawSocketServer silent;
  const int cap = static_cast<int>(state.range(0));
  CloudScene c(silent.Origin(), cap);
  c.settings.Set("cloudTimeout", "600");
  int answered = 0;
  for (int i = 0; i < 200; ++i)
    c.owner->StartRoutine(CloudFunRequest::CallCloudFunction(silent.Origin() + "/gameAddSportData", UploadBody(),
                                                             [&answered](const std::string&) { ++answered; }));
  // Connections open only while the client is polled, so the scene is ticked here until enough are
  // accepted, or for five seconds at most. This setup stays out of the samples.
  const auto settle = Clock::now() + std::chrono::seconds(5);
  // A cap of 0 means no limit, so all 200 connections are awaited; with a cap of 8 the wait would
  // end at 8.
  const size_t connections = cap > 0 ? static_cast<size_t>(cap) : 200;
  while (silent.Accepted() < connections && Clock::now() < settle) c.scene->Tick(0.01);
  std::vector<double> ticks;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    c.scene->Tick(0.01);
    ticks.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
  }
  TickCounters(state, std::move(ticks));
  state.counters["in_flight"] = static_cast<double>(c.http.InFlight());
  state.counters["connections"] = static_cast<double>(silent.Accepted());
  // One answer would mean fewer than 200 requests were in flight for part of the run, so the
  // result is rejected.
  if (answered != 0) state.SkipWithError("a silent backend answered");
}
BENCHMARK(BM_FrameWith200InFlight)->Arg(platform::CurlHttpClient::kDefaultConnectionsPerHost)->Arg(0)->UseRealTime();

// 200 requests started in one frame and answered by a live backend: the frames until all have called back.
void BM_FramesWhile200Complete(benchmark::State& state) {
  CloudScene c(Backend().Origin());
  const std::string url = Backend().Url("/gameAddSportData");
  std::vector<double> ticks;
  for (auto _ : state) {
    // Each batch has its own count, and the loop below leaves only once all 200 callbacks have
    // run, so none can touch it afterwards.
    int answered = 0;
    for (int i = 0; i < 200; ++i)
      c.owner->StartRoutine(
          CloudFunRequest::CallCloudFunction(url, UploadBody(), [&answered](const std::string&) { ++answered; }));
    while (answered < 200) {
      const auto t0 = Clock::now();
      c.scene->Tick(0.01);
      ticks.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
      // The wait falls outside the tick samples but still counts in the benchmark's real time.
      c.http.WaitForActivity(0.002);
    }
  }
  // ticks spans all batches, so 30 ticks over 3 iterations give 10 frames per batch. This has to
  // be read before the vector is moved away below.
  state.counters["frames_per_batch"] = static_cast<double>(ticks.size()) / static_cast<double>(state.iterations());
  TickCounters(state, std::move(ticks));
}
BENCHMARK(BM_FramesWhile200Complete)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
