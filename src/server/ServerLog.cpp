#include "server/ServerLog.h"

#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

#define SD_JOURNAL_SUPPRESS_LOCATION
#include <systemd/sd-journal.h>

#include <sys/uio.h>

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <nlohmann/json.hpp>

namespace server {

namespace {

const char* LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "info";
}

int Priority(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return LOG_INFO;
    case LogLevel::Warning: return LOG_WARNING;
    case LogLevel::Error: return LOG_ERR;
  }
  return LOG_INFO;
}

std::string Stamp() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t secs = system_clock::to_time_t(now);
  const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm tm{};
  gmtime_r(&secs, &tm);
  char stamp[40];
  const std::size_t n = std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &tm);
  std::snprintf(stamp + n, sizeof stamp - n, ".%03dZ", static_cast<int>(ms));
  return stamp;
}

// Texts reaching the log may hold bytes that are not UTF-8 (a path a client sent).
std::string JsonText(std::string_view text) {
  return nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// {"time":...,"level":..., then the rest of an object whose opening brace is dropped.
void WriteJsonLine(LogLevel level, std::string_view objectRest) {
  const std::string line = "{\"time\":\"" + Stamp() + "\",\"level\":\"" + LevelName(level) + "\"," +
                           std::string(objectRest) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}

void TextToStderr(LogLevel level, std::string_view text) {
  WriteJsonLine(level, "\"msg\":" + JsonText(text) + "}");
}

void RequestToStderr(const RequestEntry& e) { WriteJsonLine(LogLevel::Info, ServerLog::RequestJson(e).substr(1)); }

void SendToJournal(int priority, const std::vector<std::string>& fields) {
  std::vector<iovec> iov;
  const std::string prio = "PRIORITY=" + std::to_string(priority);
  iov.push_back({const_cast<char*>(prio.data()), prio.size()});
  for (const auto& f : fields) iov.push_back({const_cast<char*>(f.data()), f.size()});
  sd_journal_sendv(iov.data(), static_cast<int>(iov.size()));
}

void TextToJournal(LogLevel level, std::string_view text) {
  SendToJournal(Priority(level), {"MESSAGE=" + std::string(text)});
}

void RequestToJournal(const RequestEntry& e) { SendToJournal(LOG_INFO, ServerLog::JournalFields(e)); }

std::string Millis(double ms) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3f", ms);
  return buf;
}

}  // namespace

bool ServerLog::StderrIsJournal() {
  const char* stream = std::getenv("JOURNAL_STREAM");
  if (!stream || !*stream) return false;
  unsigned long long dev = 0, ino = 0;
  if (std::sscanf(stream, "%llu:%llu", &dev, &ino) != 2) return false;
  struct stat st {};
  if (fstat(STDERR_FILENO, &st) != 0) return false;
  return static_cast<unsigned long long>(st.st_dev) == dev && static_cast<unsigned long long>(st.st_ino) == ino;
}

ServerLog::ServerLog() {
  if (StderrIsJournal()) {
    sink_ = TextToJournal;
    requests_ = RequestToJournal;
  } else {
    sink_ = TextToStderr;
    requests_ = RequestToStderr;
  }
}

ServerLog::ServerLog(Sink sink, RequestSink requests) : sink_(std::move(sink)), requests_(std::move(requests)) {}

void ServerLog::Write(LogLevel level, std::string_view text) {
  std::lock_guard lock(mutex_);
  // An empty sink silently drops the message.
  if (sink_) sink_(level, text);
}

void ServerLog::Request(const RequestEntry& entry) {
  std::lock_guard lock(mutex_);
  if (requests_) requests_(entry);
  else if (sink_) sink_(LogLevel::Info, RequestJson(entry));
}

std::string ServerLog::RequestJson(const RequestEntry& e) {
  std::string out = "{\"msg\":\"request\",\"requestId\":" + JsonText(e.requestId) + ",\"client\":" +
                    JsonText(e.client) + ",\"method\":" + JsonText(e.method) + ",\"path\":" + JsonText(e.path) +
                    ",\"status\":" + std::to_string(e.status) + ",\"durationMs\":" + Millis(e.durationMs) +
                    ",\"bytes\":" + std::to_string(e.bytes);
  if (e.gzip) out += ",\"gzip\":true";
  if (!e.cause.empty()) out += ",\"cause\":" + JsonText(e.cause);
  out += "}";
  return out;
}

std::vector<std::string> ServerLog::JournalFields(const RequestEntry& e) {
  std::vector<std::string> f;
  f.push_back("MESSAGE=" + e.client + " " + e.method + " " + e.path + " " + std::to_string(e.status) + " " +
              Millis(e.durationMs) + " ms" + (e.cause.empty() ? "" : " (" + e.cause + ")"));
  f.push_back("REQUEST_ID=" + e.requestId);
  f.push_back("CLIENT_ADDRESS=" + e.client);
  f.push_back("HTTP_METHOD=" + e.method);
  f.push_back("HTTP_PATH=" + e.path);
  f.push_back("HTTP_STATUS=" + std::to_string(e.status));
  f.push_back("DURATION_MS=" + Millis(e.durationMs));
  f.push_back("RESPONSE_BYTES=" + std::to_string(e.bytes));
  if (e.gzip) f.push_back("CONTENT_ENCODING=gzip");
  if (!e.cause.empty()) f.push_back("REFUSAL_CAUSE=" + e.cause);
  return f;
}

CapturedLog::CapturedLog()
    : log_(
          [this](LogLevel level, std::string_view text) {
            std::lock_guard lock(mutex_);
            lines_.push_back(std::string(LevelName(level)) + " " + std::string(text));
          },
          [this](const RequestEntry& entry) {
            std::lock_guard lock(mutex_);
            lines_.push_back("info " + ServerLog::RequestJson(entry));
            requests_.push_back(entry);
          }) {}

std::vector<std::string> CapturedLog::Lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

bool CapturedLog::Contains(std::string_view fragment) const {
  std::lock_guard lock(mutex_);
  for (const auto& line : lines_)
    if (line.find(fragment) != std::string::npos) return true;
  return false;
}

std::vector<RequestEntry> CapturedLog::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

}  // namespace server
