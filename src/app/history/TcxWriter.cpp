#include "app/history/TcxWriter.h"

#include <algorithm>
#include <cstdio>

#include "app/history/TimeText.h"

namespace history {
namespace {

void Metres(std::string& out, double m) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", m);
  out += buf;
}

void Bpm(std::string& out, const char* tag, int v) {
  out += "<";
  out += tag;
  out += "><Value>" + std::to_string(std::min(v, 255)) + "</Value></";
  out += tag;
  out += ">";
}

std::string Escaped(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default:
        // Control characters are not allowed in XML 1.0.
        if (static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n') out += c;
    }
  }
  return out;
}

}  // namespace

const char* TcxSportOf(DeviceKind kind) {
  switch (kind) {
    case DeviceKind::Ride: return "Biking";
    case DeviceKind::Run: return "Running";
    default: return "Other";
  }
}

std::string EncodeTcx(const Play& play) {
  const int32_t seconds = play.Seconds();
  const SeriesStats st = StatsOf(play.series, 0, seconds);
  const std::string start = IsoUtc(play.startMs);
  std::string o;
  o.reserve(200 + play.series.size() * 160);
  o += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  o += "<TrainingCenterDatabase xmlns=\"http://www.garmin.com/xmlschemas/TrainingCenterDatabase/v2\" "
       "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n";
  o += "<Activities>\n<Activity Sport=\"";
  o += TcxSportOf(KindOfSport(play.sportType));
  o += "\">\n<Id>" + start + "</Id>\n<Lap StartTime=\"" + start + "\">\n";
  o += "<TotalTimeSeconds>" + std::to_string(seconds) + "</TotalTimeSeconds>\n<DistanceMeters>";
  Metres(o, std::max(st.distanceTo, 0.0));
  o += "</DistanceMeters>\n<Calories>0</Calories>\n";
  if (st.avgHeartRate > 0) Bpm(o, "AverageHeartRateBpm", st.avgHeartRate), o += "\n";
  if (st.maxHeartRate > 0) Bpm(o, "MaximumHeartRateBpm", st.maxHeartRate), o += "\n";
  o += "<Intensity>Active</Intensity>\n";
  if (st.avgCadence >= 0) o += "<Cadence>" + std::to_string(std::min(st.avgCadence, 254)) + "</Cadence>\n";
  o += "<TriggerMethod>Manual</TriggerMethod>\n<Track>\n";
  for (const Sample& s : play.series) {
    if (s.second < 0 || s.second >= seconds) continue;
    o += "<Trackpoint><Time>" + IsoUtc(play.startMs + int64_t{s.second} * 1000) + "</Time>";
    if (s.distance >= 0) o += "<DistanceMeters>", Metres(o, s.distance), o += "</DistanceMeters>";
    if (s.heartRate > 0) Bpm(o, "HeartRateBpm", s.heartRate);
    if (s.cadence >= 0) o += "<Cadence>" + std::to_string(std::min(s.cadence, 254)) + "</Cadence>";
    o += "</Trackpoint>\n";
  }
  o += "</Track>\n";
  if (!play.gameType.empty()) o += "<Notes>" + Escaped(play.gameType) + "</Notes>\n";
  o += "</Lap>\n<Creator xsi:type=\"Device_t\"><Name>Brevantix</Name><UnitId>0</UnitId><ProductID>1</ProductID>"
       "<Version><VersionMajor>2</VersionMajor><VersionMinor>0</VersionMinor></Version></Creator>\n";
  o += "</Activity>\n</Activities>\n</TrainingCenterDatabase>\n";
  return o;
}

}  // namespace history
