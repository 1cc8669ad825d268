#pragma once
// What operators watch: counters, gauges and latency histograms of the backend, in Prometheus'
// exposition format. One object per process; every call is safe from any thread and cheap enough
// for each request.
#include <prometheus/collectable.h>
#include <prometheus/counter.h>
#include <prometheus/family.h>
#include <prometheus/gauge.h>
#include <prometheus/histogram.h>
#include <prometheus/registry.h>

#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace server {

class ServerMetrics : public prometheus::Collectable {
 public:
  ServerMetrics();
  ~ServerMetrics() override;
  ServerMetrics(const ServerMetrics&) = delete;
  ServerMetrics& operator=(const ServerMetrics&) = delete;

  // The path label of a request: a function path, "/healthz", "/readyz", "/metrics", "static" for a
  // file of the static folder, or "other", so clients cannot grow the number of series.
  static std::string_view Route(std::string_view path, bool staticFile);

  void Request(std::string_view route, int status, double seconds);
  void ConnectionOpened();
  void ConnectionClosed();
  // cause: "max_connections" or "per_address".
  void ConnectionRefused(const char* cause);
  // cause: "too_large", "content_encoding", "transfer_coding", "memory" or "timeout".
  void BodyRefused(const char* cause);
  // kind: which limit held the request back ("password", "signin", "name_password", ...).
  void RateLimitHold(std::string_view kind);
  // cause: a StorageError cause ("unavailable", "read_only", "damaged", ...).
  void StorageError(const std::string& cause);
  void HashStarted();
  void HashFinished();
  void RecordStored();
  // The folder whose .eml files are mails waiting to be picked up; counted at each scrape.
  void WatchOutbox(std::filesystem::path folder);

  std::vector<prometheus::MetricFamily> Collect() const override;
  // The exposition text of everything above.
  std::string Text() const;
  // A counter's or gauge's value, or a histogram's sample count; 0 for a series not there yet.
  double Value(const std::string& name, const std::map<std::string, std::string>& labels = {}) const;

  // Counts one password hash for as long as it lives.
  class Hashing {
   public:
    explicit Hashing(ServerMetrics* m) : m_(m) {
      if (m_) m_->HashStarted();
    }
    ~Hashing() {
      if (m_) m_->HashFinished();
    }
    Hashing(const Hashing&) = delete;
    Hashing& operator=(const Hashing&) = delete;

   private:
    ServerMetrics* m_;
  };

 private:
  std::shared_ptr<prometheus::Registry> registry_;
  prometheus::Family<prometheus::Counter>& requests_;
  prometheus::Family<prometheus::Histogram>& durations_;
  prometheus::Family<prometheus::Counter>& connectionsRefused_;
  prometheus::Family<prometheus::Counter>& bodiesRefused_;
  prometheus::Family<prometheus::Counter>& rateLimitHolds_;
  prometheus::Family<prometheus::Counter>& storageErrors_;
  prometheus::Gauge& connectionsOpen_;
  prometheus::Gauge& hashesInFlight_;
  prometheus::Counter& recordsStored_;
  std::map<std::string, prometheus::Histogram*, std::less<>> routeDurations_;
  mutable std::mutex outboxMutex_;
  std::filesystem::path outbox_;
};

}  // namespace server
