#include "server/ServerMetrics.h"

#include <prometheus/text_serializer.h>

#include <sstream>

#include "wire/CloudRecords.h"

namespace server {

namespace {

constexpr const char* kRoutes[] = {CloudFunPath::gameLogIn,          CloudFunPath::gameSignIn,
                                   CloudFunPath::gameSignOut,        CloudFunPath::gameSendRetrievalCode,
                                   CloudFunPath::gameRetrievalPassward, CloudFunPath::gameAddSportData,
                                   CloudFunPath::gameGetSportData,   "/healthz",
                                   "/readyz",                        "/metrics",
                                   "static",                         "other"};

// From a health check's fraction of a millisecond to a year's query on a loaded machine.
const prometheus::Histogram::BucketBoundaries& Buckets() {
  static const prometheus::Histogram::BucketBoundaries b = {0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025,
                                                            0.05,   0.1,   0.25,   0.5,   1,    2.5, 5};
  return b;
}

}  // namespace

ServerMetrics::ServerMetrics()
    : registry_(std::make_shared<prometheus::Registry>()),
      requests_(prometheus::BuildCounter()
                    .Name("brevantix_cloud_http_requests_total")
                    .Help("HTTP requests answered, by path and status")
                    .Register(*registry_)),
      durations_(prometheus::BuildHistogram()
                     .Name("brevantix_cloud_http_request_duration_seconds")
                     .Help("Time from a request's head to its answer being written, by path")
                     .Register(*registry_)),
      connectionsRefused_(prometheus::BuildCounter()
                              .Name("brevantix_cloud_connections_refused_total")
                              .Help("Connections refused at accept, by cause")
                              .Register(*registry_)),
      bodiesRefused_(prometheus::BuildCounter()
                         .Name("brevantix_cloud_request_bodies_refused_total")
                         .Help("Request bodies refused, by cause")
                         .Register(*registry_)),
      rateLimitHolds_(prometheus::BuildCounter()
                          .Name("brevantix_cloud_rate_limit_holds_total")
                          .Help("Requests held back by a rate limit, by the limit's kind")
                          .Register(*registry_)),
      storageErrors_(prometheus::BuildCounter()
                         .Name("brevantix_cloud_storage_errors_total")
                         .Help("Database calls that failed, by cause")
                         .Register(*registry_)),
      connectionsOpen_(prometheus::BuildGauge()
                           .Name("brevantix_cloud_connections_open")
                           .Help("Client connections open now")
                           .Register(*registry_)
                           .Add({})),
      hashesInFlight_(prometheus::BuildGauge()
                          .Name("brevantix_cloud_password_hashes_in_flight")
                          .Help("argon2id hashes being computed now")
                          .Register(*registry_)
                          .Add({})),
      recordsStored_(prometheus::BuildCounter()
                         .Name("brevantix_cloud_records_stored_total")
                         .Help("Exercise records stored (retried uploads of the same clientId not counted)")
                         .Register(*registry_)
                         .Add({})) {
  for (const char* route : kRoutes) routeDurations_.emplace(route, &durations_.Add({{"path", route}}, Buckets()));
}

ServerMetrics::~ServerMetrics() = default;

std::string_view ServerMetrics::Route(std::string_view path, bool staticFile) {
  if (staticFile) return "static";
  for (std::string_view route : kRoutes)
    if (route == path && route.front() == '/') return route;
  return "other";
}

void ServerMetrics::Request(std::string_view route, int status, double seconds) {
  auto it = routeDurations_.find(route);
  if (it == routeDurations_.end()) it = routeDurations_.find(std::string_view("other"));
  requests_.Add({{"path", it->first}, {"status", std::to_string(status)}}).Increment();
  it->second->Observe(seconds);
}

void ServerMetrics::ConnectionOpened() { connectionsOpen_.Increment(); }
void ServerMetrics::ConnectionClosed() { connectionsOpen_.Decrement(); }
void ServerMetrics::ConnectionRefused(const char* cause) { connectionsRefused_.Add({{"cause", cause}}).Increment(); }
void ServerMetrics::BodyRefused(const char* cause) { bodiesRefused_.Add({{"cause", cause}}).Increment(); }
void ServerMetrics::RateLimitHold(std::string_view kind) {
  rateLimitHolds_.Add({{"kind", std::string(kind)}}).Increment();
}
void ServerMetrics::StorageError(const std::string& cause) { storageErrors_.Add({{"cause", cause}}).Increment(); }
void ServerMetrics::HashStarted() { hashesInFlight_.Increment(); }
void ServerMetrics::HashFinished() { hashesInFlight_.Decrement(); }
void ServerMetrics::RecordStored() { recordsStored_.Increment(); }

void ServerMetrics::WatchOutbox(std::filesystem::path folder) {
  std::lock_guard lock(outboxMutex_);
  outbox_ = std::move(folder);
}

std::vector<prometheus::MetricFamily> ServerMetrics::Collect() const {
  auto families = registry_->Collect();
  std::filesystem::path folder;
  {
    std::lock_guard lock(outboxMutex_);
    folder = outbox_;
  }
  if (!folder.empty()) {
    double waiting = 0;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
      if (it->path().extension() == ".eml") ++waiting;
    prometheus::MetricFamily family;
    family.name = "brevantix_cloud_outbox_mails_waiting";
    family.help = "Mails in the outbox folder (mails are written there when no SMTP relay is set)";
    family.type = prometheus::MetricType::Gauge;
    prometheus::ClientMetric metric;
    metric.gauge.value = waiting;
    family.metric.push_back(std::move(metric));
    families.push_back(std::move(family));
  }
  return families;
}

std::string ServerMetrics::Text() const {
  std::ostringstream out;
  prometheus::TextSerializer().Serialize(out, Collect());
  return out.str();
}

double ServerMetrics::Value(const std::string& name, const std::map<std::string, std::string>& labels) const {
  for (const auto& family : Collect()) {
    if (family.name != name) continue;
    for (const auto& metric : family.metric) {
      std::map<std::string, std::string> have;
      for (const auto& l : metric.label) have[l.name] = l.value;
      bool match = true;
      for (const auto& [k, v] : labels)
        if (!have.count(k) || have[k] != v) match = false;
      if (!match) continue;
      switch (family.type) {
        case prometheus::MetricType::Counter: return metric.counter.value;
        case prometheus::MetricType::Gauge: return metric.gauge.value;
        case prometheus::MetricType::Histogram: return static_cast<double>(metric.histogram.sample_count);
        default: return 0;
      }
    }
  }
  return 0;
}

}  // namespace server
