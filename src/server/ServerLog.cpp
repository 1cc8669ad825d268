/*
 * Hands each message and its level to a single sink, by default one that prints a UTC-stamped line
 * to stderr. ServerLog holds its mutex while the sink runs, so calls through one log do not
 * overlap, and a sink must not write to that same log. CapturedLog supplies a sink that stores
 * lines under a second mutex, which its reading methods take as well.
 */
#include "server/ServerLog.h"

#include <chrono>
#include <cstdio>
#include <ctime>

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

void WriteToStderr(LogLevel level, std::string_view text) {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t secs = system_clock::to_time_t(now);
  // strftime has no milliseconds, so they come from the remainder: 1700000000123 gives 123,
  // printed as .123.
  const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm tm{};
  gmtime_r(&secs, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &tm);
  std::fprintf(stderr, "%s.%03dZ %s %.*s\n", stamp, static_cast<int>(ms), LevelName(level),
               static_cast<int>(text.size()), text.data());
}

}  // namespace

ServerLog::ServerLog() : sink_(WriteToStderr) {}

void ServerLog::Write(LogLevel level, std::string_view text) {
  std::lock_guard lock(mutex_);
  // An empty sink silently drops the message.
  if (sink_) sink_(level, text);
}

CapturedLog::CapturedLog()
    : log_([this](LogLevel level, std::string_view text) {
        std::lock_guard lock(mutex_);
        lines_.push_back(std::string(LevelName(level)) + " " + std::string(text));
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

}  // namespace server
