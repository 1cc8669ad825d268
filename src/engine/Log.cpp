/*
 * Filters messages by level and passes the rest to a single sink, stderr by default. Capture
 * replaces that sink with one that fills the list Contains searches.
 */
#include "engine/Log.h"

#include <cstdio>

namespace engine {

const char* LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "?";
}

Log::Log() {
  sink_ = [](LogLevel level, std::string_view text) {
    // A string_view need not end in a null character, so the length is passed explicitly.
    std::fprintf(stderr, "[%s] %.*s\n", LogLevelName(level), static_cast<int>(text.size()), text.data());
  };
}

void Log::Write(LogLevel level, std::string_view text) {
  // Relies on LogLevel being declared from least to most severe.
  if (level < minLevel_) return;
  if (sink_) sink_(level, text);
}

void Log::Capture() {
  minLevel_ = LogLevel::Debug;
  // The lambda holds this, so the Log must stay at its address while the sink is in use.
  sink_ = [this](LogLevel level, std::string_view text) { captured_.push_back({level, std::string(text)}); };
}

bool Log::Contains(std::string_view fragment) const {
  for (const auto& e : captured_)
    if (e.text.find(fragment) != std::string::npos) return true;
  return false;
}

}  // namespace engine
