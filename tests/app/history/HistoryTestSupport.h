#pragma once
// Plays to export in the history tests, and a way to run the tools that read our files back.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/history/PlayLog.h"

namespace historytest {

// A play of `seconds` seconds starting at 2027-01-02 00:30 local time (UTC+1), with every measure present.
inline history::Play MakePlay(const std::string& sportType, int seconds, bool heartRate = true,
                              bool cadence = true, bool distance = true) {
  history::Play p;
  p.clientId = "c-" + sportType + "-" + std::to_string(seconds);
  p.sportType = sportType;
  p.gameType = sportType == "Stepper" ? "PlaneWar" : "";
  p.startMs = 1798846200000;  // 2027-01-01T23:30:00Z
  p.utcOffsetSeconds = 3600;
  p.sportTime = seconds;
  for (int s = 0; s < seconds; ++s) {
    history::Sample x;
    x.second = s;
    x.moves = s * 2;
    x.score = s * 10;
    if (cadence) x.cadence = 60 + s % 40;
    if (heartRate) x.heartRate = 100 + s % 60;
    if (distance) x.distance = s * 2.5;
    p.series.push_back(x);
  }
  p.sportData = seconds > 0 ? (seconds - 1) * 2 : 0;
  p.gameData = seconds > 0 ? (seconds - 1) * 10 : 0;
  return p;
}

inline std::filesystem::path TempDir(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() / ("bx-history-" + name + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

inline void WriteFile(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

// Runs a shell command and returns its standard output; status gets its exit status.
inline std::string RunCommand(const std::string& command, int& status) {
  std::string out;
  FILE* f = ::popen(command.c_str(), "r");
  if (!f) {
    status = -1;
    return out;
  }
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  status = ::pclose(f);
  return out;
}

inline std::string BinaryDir() {
  const char* d = std::getenv("BX_BINARY_DIR");
  return d ? d : ".";
}

}  // namespace historytest
