#include "app/history/FitWriter.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace history {
namespace {

constexpr uint8_t kEnum = 0x00, kUint8 = 0x02, kUint16 = 0x84, kUint32 = 0x86, kString = 0x07, kUint32z = 0x8C;
constexpr uint8_t kNo8 = 0xFF;
constexpr uint32_t kNo32 = 0xFFFFFFFF;
constexpr uint16_t kTimestamp = 253, kMessageIndex = 254;
constexpr uint16_t kProfileVersion = 2132;
constexpr uint16_t kManufacturerDevelopment = 255;
constexpr const char kProductName[] = "Brevantix";

// Event numbers and types.
constexpr uint8_t kEventTimer = 0, kEventSession = 8, kEventLap = 9, kEventActivity = 26;
constexpr uint8_t kStart = 0, kStop = 1, kStopAll = 4;

// Local message numbers, one per global message written.
enum Local : uint8_t { kFileId, kDeviceInfo, kEvent, kRecord, kLap, kSession, kActivity };

struct Field {
  uint8_t num;
  uint8_t size;
  uint8_t baseType;
};

class Out {
 public:
  void Define(Local local, uint16_t global, std::initializer_list<Field> fields) {
    bytes_.push_back(static_cast<char>(0x40 | local));
    bytes_.push_back(0);  // reserved
    bytes_.push_back(0);  // little endian
    U16(global);
    bytes_.push_back(static_cast<char>(fields.size()));
    for (const Field& f : fields) {
      bytes_.push_back(static_cast<char>(f.num));
      bytes_.push_back(static_cast<char>(f.size));
      bytes_.push_back(static_cast<char>(f.baseType));
    }
  }
  void Data(Local local) { bytes_.push_back(static_cast<char>(local)); }
  void U8(uint8_t v) { bytes_.push_back(static_cast<char>(v)); }
  void U16(uint16_t v) {
    U8(static_cast<uint8_t>(v));
    U8(static_cast<uint8_t>(v >> 8));
  }
  void U32(uint32_t v) {
    U16(static_cast<uint16_t>(v));
    U16(static_cast<uint16_t>(v >> 16));
  }
  // A fixed-size string field: the text cut to fit, then zeros.
  void Text(std::string_view s, size_t size) {
    const size_t n = std::min(s.size(), size - 1);
    bytes_.append(s.data(), n);
    bytes_.append(size - n, '\0');
  }
  std::string& Bytes() { return bytes_; }

 private:
  std::string bytes_;
};

uint32_t FitTime(int64_t unixMs) {
  const int64_t s = unixMs / 1000 - kFitEpochUnix - (unixMs % 1000 < 0 ? 1 : 0);
  return static_cast<uint32_t>(std::clamp<int64_t>(s, 0, 0xFFFFFFFE));
}
uint8_t Byte(int v) { return v < 0 ? kNo8 : static_cast<uint8_t>(std::min(v, 254)); }
uint32_t Centimetres(double metres) {
  if (!(metres >= 0)) return kNo32;
  return static_cast<uint32_t>(std::min<int64_t>(std::llround(metres * 100), 0xFFFFFFFE));
}
uint32_t Millis(int64_t seconds) { return static_cast<uint32_t>(std::clamp<int64_t>(seconds * 1000, 0, 0xFFFFFFFE)); }
uint32_t Count(int64_t v) { return static_cast<uint32_t>(std::clamp<int64_t>(v, 0, 0xFFFFFFFE)); }

// The moves counted within [from, to): the series' count at the end of the span minus the one before it.
int64_t MovesIn(const Play& p, int32_t from, int32_t to) {
  int64_t before = 0, last = 0;
  bool any = false;
  for (const auto& s : p.series) {
    if (s.second < from) before = s.moves;
    if (s.second < to) last = s.moves, any = true;
  }
  if (!any) return 0;
  return std::max<int64_t>(0, last - before);
}

}  // namespace

uint16_t FitCrc(std::string_view bytes, uint16_t crc) {
  static constexpr uint16_t table[16] = {0x0000, 0xCC01, 0xD801, 0x1400, 0xF001, 0x3C00, 0x2800, 0xE401,
                                         0xA001, 0x6C00, 0x7800, 0xB401, 0x5000, 0x9C01, 0x8801, 0x4400};
  for (unsigned char b : bytes) {
    uint16_t t = table[crc & 0xF];
    crc = static_cast<uint16_t>(((crc >> 4) & 0x0FFF) ^ t ^ table[b & 0xF]);
    t = table[crc & 0xF];
    crc = static_cast<uint16_t>(((crc >> 4) & 0x0FFF) ^ t ^ table[(b >> 4) & 0xF]);
  }
  return crc;
}

FitSport FitSportOf(DeviceKind kind) {
  switch (kind) {
    case DeviceKind::Ride: return {2, 6};      // cycling, indoor cycling
    case DeviceKind::Run: return {1, 1};       // running, treadmill
    case DeviceKind::Stepper: return {4, 16};  // fitness equipment, stair climbing
    case DeviceKind::HandGrip: return {10, 20};  // training, strength training
    case DeviceKind::Game: return {0, 0};      // generic
  }
  return {0, 0};
}

std::string EncodeFit(const Play& play) {
  Out o;
  const int32_t seconds = play.Seconds();
  // Room after the start for the longest play, so no time of the file wraps around.
  const uint32_t start = std::min<uint32_t>(FitTime(play.startMs), 0xFFFFFFFE - uint32_t{kMaxSeconds});
  const uint32_t end = start + static_cast<uint32_t>(seconds);
  const FitSport sport = FitSportOf(KindOfSport(play.sportType));
  const std::vector<Lap> laps = play.LapsOrWhole();
  const SeriesStats all = StatsOf(play.series, 0, seconds);
  const bool hasDistance = all.distanceTo >= 0;

  o.Define(kFileId, 0, {{0, 1, kEnum}, {1, 2, kUint16}, {2, 2, kUint16}, {3, 4, kUint32z}, {4, 4, kUint32}});
  o.Data(kFileId);
  o.U8(4);  // activity
  o.U16(kManufacturerDevelopment);
  o.U16(1);
  o.U32(FitCrc(play.clientId) | 0x10000u);  // never zero, which uint32z reads as invalid
  o.U32(start);

  o.Define(kDeviceInfo, 23,
           {{kTimestamp, 4, kUint32}, {0, 1, kUint8}, {2, 2, kUint16}, {4, 2, kUint16}, {5, 2, kUint16},
            {27, sizeof kProductName, kString}});
  o.Data(kDeviceInfo);
  o.U32(start);
  o.U8(0);  // the creator
  o.U16(kManufacturerDevelopment);
  o.U16(1);
  o.U16(200);  // 2.00
  o.Text(kProductName, sizeof kProductName);

  o.Define(kEvent, 21, {{kTimestamp, 4, kUint32}, {0, 1, kEnum}, {1, 1, kEnum}, {4, 1, kUint8}});
  o.Data(kEvent);
  o.U32(start), o.U8(kEventTimer), o.U8(kStart), o.U8(0);

  o.Define(kRecord, 20, {{kTimestamp, 4, kUint32}, {3, 1, kUint8}, {4, 1, kUint8}, {5, 4, kUint32}});
  for (const Sample& s : play.series) {
    if (s.second < 0 || s.second >= seconds) continue;
    o.Data(kRecord);
    o.U32(start + static_cast<uint32_t>(s.second));
    o.U8(s.heartRate > 0 ? Byte(s.heartRate) : kNo8);
    o.U8(Byte(s.cadence));
    o.U32(Centimetres(s.distance));
  }

  o.Data(kEvent);
  o.U32(end), o.U8(kEventTimer), o.U8(kStopAll), o.U8(0);

  o.Define(kLap, 19,
           {{kTimestamp, 4, kUint32}, {kMessageIndex, 2, kUint16}, {0, 1, kEnum}, {1, 1, kEnum}, {2, 4, kUint32},
            {7, 4, kUint32}, {8, 4, kUint32}, {9, 4, kUint32}, {10, 4, kUint32}, {15, 1, kUint8}, {16, 1, kUint8},
            {17, 1, kUint8}, {18, 1, kUint8}, {25, 1, kEnum}, {39, 1, kEnum}});
  const size_t lapCount = std::min<size_t>(laps.size(), 0xFFFE);
  for (size_t i = 0; i < lapCount; ++i) {
    // Held inside the play, so a damaged stored lap cannot run past it or wrap around.
    Lap lap = laps[i];
    lap.startSecond = std::clamp(lap.startSecond, 0, seconds);
    lap.seconds = std::clamp(lap.seconds, 0, seconds - lap.startSecond);
    const SeriesStats st = StatsOf(play.series, lap.startSecond, lap.startSecond + lap.seconds);
    const uint32_t lapStart = start + static_cast<uint32_t>(lap.startSecond);
    o.Data(kLap);
    o.U32(lapStart + static_cast<uint32_t>(lap.seconds));
    o.U16(static_cast<uint16_t>(i));
    o.U8(kEventLap), o.U8(kStop);
    o.U32(lapStart);
    o.U32(Millis(lap.seconds)), o.U32(Millis(lap.seconds));
    double lapMetres = kNone;
    if (hasDistance && st.distanceTo >= 0) {
      // From the distance before the lap began, so laps add up to the session.
      double before = 0;
      for (const auto& s : play.series)
        if (s.second < lap.startSecond && s.distance >= 0) before = s.distance;
      lapMetres = std::max(0.0, st.distanceTo - before);
    }
    o.U32(Centimetres(lapMetres));
    o.U32(Count(MovesIn(play, lap.startSecond, lap.startSecond + lap.seconds)));
    o.U8(Byte(st.avgHeartRate)), o.U8(Byte(st.maxHeartRate)), o.U8(Byte(st.avgCadence)), o.U8(Byte(st.maxCadence));
    o.U8(sport.sport), o.U8(sport.subSport);
  }

  o.Define(kSession, 18,
           {{kTimestamp, 4, kUint32}, {kMessageIndex, 2, kUint16}, {0, 1, kEnum}, {1, 1, kEnum}, {2, 4, kUint32},
            {5, 1, kEnum}, {6, 1, kEnum}, {7, 4, kUint32}, {8, 4, kUint32}, {9, 4, kUint32}, {10, 4, kUint32},
            {16, 1, kUint8}, {17, 1, kUint8}, {18, 1, kUint8}, {19, 1, kUint8}, {25, 2, kUint16}, {26, 2, kUint16},
            {28, 1, kEnum}});
  o.Data(kSession);
  o.U32(end), o.U16(0), o.U8(kEventSession), o.U8(kStop), o.U32(start);
  o.U8(sport.sport), o.U8(sport.subSport);
  o.U32(Millis(seconds)), o.U32(Millis(seconds));
  o.U32(Centimetres(hasDistance ? all.distanceTo : kNone));
  o.U32(Count(play.series.empty() ? play.sportData : std::max<int64_t>(play.sportData, MovesIn(play, 0, seconds))));
  o.U8(Byte(all.avgHeartRate)), o.U8(Byte(all.maxHeartRate)), o.U8(Byte(all.avgCadence)), o.U8(Byte(all.maxCadence));
  o.U16(0), o.U16(static_cast<uint16_t>(lapCount));
  o.U8(0);  // activity end

  o.Define(kActivity, 34,
           {{kTimestamp, 4, kUint32}, {0, 4, kUint32}, {1, 2, kUint16}, {2, 1, kEnum}, {3, 1, kEnum}, {4, 1, kEnum},
            {5, 4, kUint32}});
  o.Data(kActivity);
  o.U32(end), o.U32(Millis(seconds)), o.U16(1), o.U8(0), o.U8(kEventActivity), o.U8(kStop);
  o.U32(end + static_cast<uint32_t>(play.utcOffsetSeconds));

  std::string& body = o.Bytes();
  Out h;
  h.U8(14);
  h.U8(0x20);  // protocol 2.0
  h.U16(kProfileVersion);
  h.U32(static_cast<uint32_t>(body.size()));
  h.Bytes() += ".FIT";
  h.U16(FitCrc(h.Bytes()));
  std::string file = std::move(h.Bytes());
  file += body;
  const uint16_t crc = FitCrc(file);
  file.push_back(static_cast<char>(crc & 0xFF));
  file.push_back(static_cast<char>(crc >> 8));
  return file;
}

}  // namespace history
