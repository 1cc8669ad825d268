#include "app/history/SeriesPacking.h"

#include <cmath>
#include <cstdint>

namespace history {
namespace {

void Put(std::string& out, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  const char b[4] = {static_cast<char>(u), static_cast<char>(u >> 8), static_cast<char>(u >> 16),
                     static_cast<char>(u >> 24)};
  out.append(b, 4);
}
int32_t Get(const char* p) {
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  return static_cast<int32_t>(uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24);
}

// Distance in millimetres; kNone stays kNone.
int32_t Millimetres(double metres) {
  if (!(metres >= 0)) return kNone;
  const double mm = std::round(metres * 1000);
  return mm > 2147483647.0 ? 2147483647 : static_cast<int32_t>(mm);
}

}  // namespace

std::string PackSeries(const std::vector<Sample>& series) {
  std::string out;
  out.reserve(series.size() * kPackedSampleBytes);
  for (const Sample& s : series) {
    Put(out, s.second), Put(out, s.moves), Put(out, s.score), Put(out, s.cadence), Put(out, s.heartRate);
    Put(out, Millimetres(s.distance));
  }
  return out;
}

bool UnpackSeries(std::string_view bytes, std::vector<Sample>& out) {
  out.clear();
  if (bytes.size() % kPackedSampleBytes) return false;
  out.reserve(bytes.size() / kPackedSampleBytes);
  for (size_t i = 0; i < bytes.size(); i += kPackedSampleBytes) {
    const char* p = bytes.data() + i;
    Sample s;
    s.second = Get(p), s.moves = Get(p + 4), s.score = Get(p + 8), s.cadence = Get(p + 12), s.heartRate = Get(p + 16);
    const int32_t mm = Get(p + 20);
    s.distance = mm < 0 ? kNone : mm / 1000.0;
    out.push_back(s);
  }
  return true;
}

std::string PackLaps(const std::vector<Lap>& laps) {
  std::string out;
  for (const Lap& l : laps) Put(out, l.startSecond), Put(out, l.seconds);
  return out;
}

bool UnpackLaps(std::string_view bytes, std::vector<Lap>& out) {
  out.clear();
  if (bytes.size() % kPackedLapBytes) return false;
  for (size_t i = 0; i < bytes.size(); i += kPackedLapBytes)
    out.push_back({Get(bytes.data() + i), Get(bytes.data() + i + 4)});
  return true;
}

}  // namespace history
