#pragma once
// Leveled diagnostics with a replaceable sink, so tests can capture what a component reports.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Debug, Info, Warning, Error };
const char* LogLevelName(LogLevel level);

struct LogLine {
  LogLevel level;
  std::string text;
};

class Log {
 public:
  using Sink = std::function<void(LogLevel, std::string_view)>;
  struct Entry {
    LogLevel level;
    std::string text;
  };

  Log();  // writes to stderr
  void SetSink(Sink sink) { sink_ = std::move(sink); }
  void SetMinLevel(LogLevel level) { minLevel_ = level; }
  void Write(LogLevel level, std::string_view text);
  void Debug(std::string_view text) { Write(LogLevel::Debug, text); }
  void Info(std::string_view text) { Write(LogLevel::Info, text); }
  void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
  void Error(std::string_view text) { Write(LogLevel::Error, text); }

  // Keeps every entry in memory (and drops stderr output); for tests.
  void Capture();
  const std::vector<Entry>& Captured() const { return captured_; }
  bool Contains(std::string_view fragment) const;
  void ClearCaptured() { captured_.clear(); }

 private:
  Sink sink_;
  LogLevel minLevel_ = LogLevel::Info;
  std::vector<Entry> captured_;
};

}  // namespace engine
