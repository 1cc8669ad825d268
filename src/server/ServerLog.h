#pragma once
// Thread-safe leveled log of the backend with a replaceable sink; callers never hand it
// passwords, reset codes or request bodies.
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace server {

enum class LogLevel { Info, Warning, Error };

class ServerLog {
 public:
  using Sink = std::function<void(LogLevel, std::string_view)>;

  ServerLog();  // timestamped lines on stderr
  explicit ServerLog(Sink sink) : sink_(std::move(sink)) {}

  void Write(LogLevel level, std::string_view text);
  void Info(std::string_view text) { Write(LogLevel::Info, text); }
  void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
  void Error(std::string_view text) { Write(LogLevel::Error, text); }

 private:
  std::mutex mutex_;
  Sink sink_;
};

// Keeps every line in memory; for tests that check what was (and was not) logged.
class CapturedLog {
 public:
  CapturedLog();
  ServerLog& Log() { return log_; }
  std::vector<std::string> Lines() const;
  bool Contains(std::string_view fragment) const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
  ServerLog log_;
};

}  // namespace server
