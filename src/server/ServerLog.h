#pragma once
// Thread-safe leveled log of the backend with a replaceable sink; callers never hand it
// passwords, reset codes, e-mail addresses, account ids or request bodies. Besides free text it
// takes one structured entry per request. By default it writes JSON lines to stderr, or, when
// stderr is systemd's journal stream, journal entries with their own fields.
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace server {

enum class LogLevel { Info, Warning, Error };

// What is logged of one request: never its body, its query or any header but the forwarded address.
struct RequestEntry {
  std::string requestId;
  std::string client;  // the address after the trusted proxies
  std::string method;  // "-" when the request line could not be read
  std::string path;    // without the query
  int status = 0;
  double durationMs = 0;
  std::uint64_t bytes = 0;  // body bytes written
  bool gzip = false;
  std::string cause;  // why it was refused: a limit or the storage; empty when it was not
};

class ServerLog {
 public:
  using Sink = std::function<void(LogLevel, std::string_view)>;
  using RequestSink = std::function<void(const RequestEntry&)>;

  ServerLog();  // the journal under systemd, else JSON lines on stderr
  // Text lines go to sink; request entries too, as JSON text, unless requests is given.
  explicit ServerLog(Sink sink, RequestSink requests = {});

  void Write(LogLevel level, std::string_view text);
  void Info(std::string_view text) { Write(LogLevel::Info, text); }
  void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
  void Error(std::string_view text) { Write(LogLevel::Error, text); }
  void Request(const RequestEntry& entry);

  // The JSON line of an entry (no time stamp, no newline): {"msg":"request","requestId":...}.
  static std::string RequestJson(const RequestEntry& entry);
  // The journal fields of an entry, "NAME=value" each, MESSAGE first.
  static std::vector<std::string> JournalFields(const RequestEntry& entry);
  // True when stderr is connected to the systemd journal (JOURNAL_STREAM names it).
  static bool StderrIsJournal();

 private:
  std::mutex mutex_;
  Sink sink_;
  RequestSink requests_;
};

// Keeps every line in memory; for tests that check what was (and was not) logged.
class CapturedLog {
 public:
  CapturedLog();
  ServerLog& Log() { return log_; }
  // Every line, request entries as their JSON text.
  std::vector<std::string> Lines() const;
  bool Contains(std::string_view fragment) const;
  std::vector<RequestEntry> Requests() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
  std::vector<RequestEntry> requests_;
  ServerLog log_;
};

}  // namespace server
