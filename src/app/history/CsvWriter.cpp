#include "app/history/CsvWriter.h"

#include <cstdio>

#include "app/history/TimeText.h"

namespace history {
namespace {

std::string Number(int v) { return v < 0 ? std::string() : std::to_string(v); }
std::string Metres(double m) {
  if (m < 0) return {};
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", m);  // the C locale of the process: a dot
  return buf;
}

void Row(std::string& out, std::initializer_list<std::string_view> fields) {
  bool first = true;
  for (auto f : fields) {
    if (!first) out += ',';
    out += CsvField(f);
    first = false;
  }
  out += "\r\n";
}

}  // namespace

std::string CsvField(std::string_view text) {
  const bool quote = text.find_first_of(",\"\r\n") != std::string_view::npos ||
                     (!text.empty() && (text.front() == ' ' || text.back() == ' '));
  if (!quote) return std::string(text);
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string CsvSummaryHeader() {
  std::string out;
  Row(out, {"clientId", "start", "end", "sportType", "gameType", "sportTime", "sportData", "gameData", "laps",
            "distance", "avgHeartRate", "maxHeartRate", "avgCadence", "maxCadence"});
  return out;
}

std::string CsvSummaryRow(const Play& p) {
  std::string out;
  const SeriesStats st = StatsOf(p.series, 0, p.Seconds());
  // Without its seconds (a summary read alone) the stored heart-rate summary stands in.
  const int avgHr = p.series.empty() ? p.avgHeartRate : st.avgHeartRate;
  const int maxHr = p.series.empty() ? p.maxHeartRate : st.maxHeartRate;
  Row(out, {p.clientId, IsoWithOffset(p.startMs, p.utcOffsetSeconds), IsoWithOffset(p.EndMs(), p.utcOffsetSeconds),
            p.sportType, p.gameType, std::to_string(p.sportTime), std::to_string(p.sportData),
            std::to_string(p.gameData), std::to_string(p.LapsOrWhole().size()), Metres(st.distanceTo), Number(avgHr),
            Number(maxHr), Number(st.avgCadence), Number(st.maxCadence)});
  return out;
}

std::string CsvSummaries(const std::vector<Play>& plays) {
  std::string out = CsvSummaryHeader();
  for (const Play& p : plays) out += CsvSummaryRow(p);
  return out;
}

std::string CsvSeries(const Play& p) {
  std::string out;
  out.reserve(64 + p.series.size() * 60);
  Row(out, {"time", "second", "moves", "cadence", "heartRate", "distance", "score"});
  for (const Sample& s : p.series)
    Row(out, {IsoWithOffset(p.startMs + int64_t{s.second} * 1000, p.utcOffsetSeconds), std::to_string(s.second),
              std::to_string(s.moves), Number(s.cadence), Number(s.heartRate > 0 ? s.heartRate : kNone),
              Metres(s.distance), std::to_string(s.score)});
  return out;
}

}  // namespace history
