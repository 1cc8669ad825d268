#include "app/device/StandardSensor.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

using sensors::DecodeStatus;
using sensors::FtmsField;
using sensors::SensorKind;

// Assigning a fresh object clears the totals, the baselines and their have flags together. A
// baseline left from the previous device would otherwise be subtracted from the new one's counter
// and give a huge jump.
void StandardSensor::Reset(SensorKind kind) {
  *this = StandardSensor{};
  readings_.kind = kind;
}

// Adds rate times elapsed time: 120 a minute over 0.5 s adds 1.0. Nothing is added before the
// first good frame, as there is no earlier time to measure from, nor when time stands still or
// runs back. The test is written as !(perMinute > 0) so that NaN is refused too.
void StandardSensor::Integrate(double perMinute, double now, double& into) {
  if (!primed_) return;
  const double dt = now - lastNow_;
  if (dt <= 0 || dt > kMaxGapSeconds || !(perMinute > 0)) return;
  into += perMinute * dt / 60.0;
}

uint32_t StandardSensor::Counter::Advance(uint32_t value, uint32_t mask, double now, double maxPerSecond) {
  const bool first = !have;
  const uint32_t delta = (value - last) & mask;
  const double seconds = first ? 0 : std::max(0.0, now - at);
  restarted = !first && delta > maxPerSecond * (seconds + kGraceSeconds);
  last = value;
  at = now;
  have = true;
  return first || restarted ? 0 : delta;
}

void StandardSensor::Distance(bool present, uint32_t total, uint32_t mask, double now) {
  if (!present) return;
  readings_.distanceMetres += distance_.Advance(total, mask, now, kMaxMetresPerSecond);
  readings_.hasDistance = true;
}

namespace {
// Whole units out of a growing fraction.
int64_t TakeWhole(double& fraction) {
  // The remainder stays in fraction for the next call: 2.7 returns 2 and leaves 0.7, so slow rates
  // are not lost to rounding.
  const double whole = std::floor(fraction);
  fraction -= whole;
  return static_cast<int64_t>(whole);
}
}  // namespace

DecodeStatus StandardSensor::Feed(sensors::Frame bytes, double now) {
  SensorReadings& r = readings_;
  DecodeStatus s = DecodeStatus::TooShort;
  switch (r.kind) {
    case SensorKind::None: break;
    case SensorKind::HeartRate: {
      // Only the rate is kept; the intervals are decoded into a scratch record.
      static thread_local sensors::HeartRateMeasurement m;
      s = sensors::DecodeHeartRate(bytes, m);
      if (s == DecodeStatus::Ok) r.heartRate = m.bpm;
      break;
    }
    case SensorKind::CyclingSpeedCadence: {
      sensors::CscMeasurement m;
      s = sensors::DecodeCsc(bytes, m);
      if (s != DecodeStatus::Ok) break;
      if (m.hasCrank) {
        const uint32_t revs = crank_.Advance(m.crankRevolutions, 0xFFFFu, now, kMaxCrankPerSecond);
        r.revolutions += revs;
        // Time runs while the crank turns: the event-time steps of notifications that brought revolutions.
        if (revs > 0) {
          r.elapsedSeconds += sensors::Delta16(m.crankEventTime, lastCrankTime_) / 1024.0;
          r.hasElapsed = true;
        }
        lastCrankTime_ = m.crankEventTime;
      }
      if (m.hasWheel) {
        r.distanceMetres += wheel_.Advance(m.wheelRevolutions, 0xFFFFFFFFu, now, kMaxWheelPerSecond) * kWheelMetres;
        r.hasDistance = true;
      }
      break;
    }
    case SensorKind::RunningSpeedCadence: {
      sensors::RscMeasurement m;
      s = sensors::DecodeRsc(bytes, m);
      if (s != DecodeStatus::Ok) break;
      Integrate(m.cadence, now, stepsFraction_);
      r.steps += TakeWhole(stepsFraction_);
      if (m.hasTotalDistance) {
        // Tenths of a metre, 32-bit cumulative.
        r.distanceMetres += distance_.Advance(m.totalDistance, 0xFFFFFFFFu, now, kMaxMetresPerSecond * 10) / 10.0;
        r.hasDistance = true;
      } else if (primed_ && now > lastNow_ && now - lastNow_ <= kMaxGapSeconds) {
        r.distanceMetres += m.speed / 256.0 * (now - lastNow_);
        r.hasDistance = true;
      }
      break;
    }
    default: {
      sensors::FitnessMachineData m;
      s = sensors::DecodeFitnessMachine(r.kind, bytes, m);
      if (s != DecodeStatus::Ok) break;
      if (m.Has(FtmsField::HeartRate) && m.Get(FtmsField::HeartRate) > 0) r.heartRate = m.Get(FtmsField::HeartRate);
      if (m.Has(FtmsField::ElapsedTime)) {
        r.elapsedSeconds = m.Get(FtmsField::ElapsedTime);
        r.hasElapsed = true;
      }
      const double before = r.distanceMetres;
      Distance(m.Has(FtmsField::TotalDistance), static_cast<uint32_t>(m.Get(FtmsField::TotalDistance)), 0xFFFFFFu,
               now);
      switch (r.kind) {
        case SensorKind::Treadmill:
          stepsFraction_ += (r.distanceMetres - before) / kMetresPerStep;
          r.steps += TakeWhole(stepsFraction_);
          break;
        case SensorKind::StepClimber:
          if (m.Has(FtmsField::StepCount)) {
            r.steps += stepCount_.Advance(static_cast<uint16_t>(m.Get(FtmsField::StepCount)), 0xFFFFu, now,
                                          kMaxStepsPerSecond);
          } else if (m.Has(FtmsField::StepsPerMinute)) {
            Integrate(m.Get(FtmsField::StepsPerMinute), now, stepsFraction_);
            r.steps += TakeWhole(stepsFraction_);
          }
          break;
        case SensorKind::StairClimber:
          if (m.Has(FtmsField::StrideCount)) {
            // A stride is two steps.
            r.steps += 2 * strides_.Advance(static_cast<uint16_t>(m.Get(FtmsField::StrideCount)), 0xFFFFu, now,
                                            kMaxStepsPerSecond / 2);
          } else if (m.Has(FtmsField::StepsPerMinute)) {
            Integrate(m.Get(FtmsField::StepsPerMinute), now, stepsFraction_);
            r.steps += TakeWhole(stepsFraction_);
          }
          break;
        case SensorKind::CrossTrainer:
          if (m.Has(FtmsField::StepsPerMinute)) {
            Integrate(m.Get(FtmsField::StepsPerMinute), now, stepsFraction_);
            r.steps += TakeWhole(stepsFraction_);
          }
          break;
        case SensorKind::Rower:
          if (m.Has(FtmsField::StrokeCount)) {
            r.revolutions += strokes_.Advance(static_cast<uint16_t>(m.Get(FtmsField::StrokeCount)), 0xFFFFu, now,
                                              kMaxStrokesPerSecond);
          }
          break;
        case SensorKind::IndoorBike:
          // Cadence in half revolutions a minute; the bike reports no revolution counter.
          if (m.Has(FtmsField::InstCadence)) {
            Integrate(m.Get(FtmsField::InstCadence) / 2.0, now, revolutionsFraction_);
            r.revolutions += TakeWhole(revolutionsFraction_);
          }
          if (!m.Has(FtmsField::TotalDistance) && m.Has(FtmsField::InstSpeed) && primed_ && now > lastNow_ &&
              now - lastNow_ <= kMaxGapSeconds) {
            r.distanceMetres += m.Get(FtmsField::InstSpeed) / 360.0 * (now - lastNow_);  // 0.01 km/h to m/s
            r.hasDistance = true;
          }
          break;
        default: break;
      }
      break;
    }
  }
  r.last = s;
  if (s != DecodeStatus::Ok) {
    ++r.malformed;
    return s;
  }
  ++r.notifications;
  primed_ = true;
  lastNow_ = now;
  return s;
}

// Parses a text such as "uuid,22,80" into the bytes 22 and 80 and hands them to Feed. A parse
// failure is counted here, since Feed is then not reached.
DecodeStatus StandardSensor::FeedText(std::string_view text, double now) {
  std::array<uint8_t, sensors::kMaxFrame> buf;
  size_t n = 0;
  const size_t comma = text.find(',');
  if (comma == std::string_view::npos) return Feed({}, now);
  // Decimal bytes after the UUID; anything else makes the frame malformed.
  size_t i = comma + 1;
  for (;;) {
    // Checked before each byte is read, so exactly kMaxFrame bytes fit and one more is refused.
    if (n == buf.size()) {
      ++readings_.malformed;
      return readings_.last = DecodeStatus::TooLong;
    }
    int v = 0, digits = 0;
    // Stopping at four digits keeps v at 9999 or less, so a long run of digits cannot overflow it.
    // A fifth digit then fails the comma test below.
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 4) {
      v = v * 10 + (text[i] - '0');
      ++i;
      ++digits;
    }
    // No digits means an empty item, as in "uuid,22," with its trailing comma.
    if (digits == 0 || v > 255 || (i < text.size() && text[i] != ',')) {
      ++readings_.malformed;
      return readings_.last = DecodeStatus::TooShort;
    }
    buf[n++] = static_cast<uint8_t>(v);
    if (i == text.size()) break;
    ++i;
  }
  return Feed(sensors::Frame(buf.data(), n), now);
}

// HeartRate, None and the general FitnessMachine kind fall to "", meaning no mode.
const char* SensorGameMode(SensorKind kind) {
  switch (kind) {
    case SensorKind::CyclingSpeedCadence:
    case SensorKind::IndoorBike:
    case SensorKind::Rower: return "Keyboard_Ride";
    case SensorKind::RunningSpeedCadence:
    case SensorKind::Treadmill: return "Keyboard_Run";
    case SensorKind::StepClimber:
    case SensorKind::StairClimber:
    case SensorKind::CrossTrainer: return "Stepper";
    default: return "";
  }
}

bool SensorCanPlay(SensorKind kind, std::string_view mode) {
  // An empty mode must be refused first: kinds without a mode return "" below and would match it.
  if (kind == SensorKind::None || mode.empty()) return false;
  if (mode == SensorGameMode(kind)) return true;
  // Step machines count steps too, so the run screen takes them.
  return mode == "Keyboard_Run" && std::string_view(SensorGameMode(kind)) == "Stepper";
}

namespace {
const char* KindName(SensorKind kind) {
  switch (kind) {
    case SensorKind::HeartRate: return "A heart-rate strap";
    case SensorKind::CyclingSpeedCadence: return "A cycling speed and cadence sensor";
    case SensorKind::RunningSpeedCadence: return "A running speed and cadence sensor";
    case SensorKind::Treadmill: return "A treadmill";
    case SensorKind::CrossTrainer: return "A cross trainer";
    case SensorKind::StepClimber: return "A step climber";
    case SensorKind::StairClimber: return "A stair climber";
    case SensorKind::Rower: return "A rower";
    case SensorKind::IndoorBike: return "An indoor bike";
    case SensorKind::FitnessMachine: return "A fitness machine";
    default: return "This device";
  }
}
}  // namespace

// For a treadmill and "Stepper" this gives "A treadmill cannot play Stepper games".
std::string SensorCannotPlay(SensorKind kind, std::string_view mode) {
  if (SensorCanPlay(kind, mode)) return "";
  return std::string(KindName(kind)) + " cannot play " + std::string(mode) + " games";
}

const char* SensorMark(SensorKind kind) {
  switch (kind) {
    case SensorKind::HeartRate: return "[HR]";
    case SensorKind::CyclingSpeedCadence: return "[CSC]";
    case SensorKind::RunningSpeedCadence: return "[RSC]";
    case SensorKind::Treadmill: return "[FTMS treadmill]";
    case SensorKind::CrossTrainer: return "[FTMS cross trainer]";
    case SensorKind::StepClimber: return "[FTMS step climber]";
    case SensorKind::StairClimber: return "[FTMS stair climber]";
    case SensorKind::Rower: return "[FTMS rower]";
    case SensorKind::IndoorBike: return "[FTMS bike]";
    case SensorKind::FitnessMachine: return "[FTMS]";
    default: return "";
  }
}

namespace {
struct Sighting {
  std::string address;
  SensorKind kind;
};
// Ordered from the longest unseen to the latest noted, which is what lets Note drop the front
// entry when the list is full.
std::vector<Sighting>& Sightings() {
  static std::vector<Sighting> s;
  return s;
}
}  // namespace

// Removes any old entry and appends a new one, so an address appears once and a repeated sighting
// moves it to the end, away from eviction. Noting None just forgets the address.
void SensorSightings::Note(const std::string& address, SensorKind kind) {
  auto& s = Sightings();
  for (auto it = s.begin(); it != s.end(); ++it)
    if (it->address == address) {
      s.erase(it);
      // The erase has invalidated the iterator, so the loop must not go on.
      break;
    }
  if (kind == SensorKind::None) return;
  if (s.size() >= kMaxSightings) s.erase(s.begin());
  s.push_back({address, kind});
}

SensorKind SensorKindOfServices(const std::vector<std::string>& serviceUuids) {
  // A machine or cadence sensor that also measures heart rate is shown as what it is for.
  constexpr SensorKind kOrder[] = {SensorKind::FitnessMachine, SensorKind::CyclingSpeedCadence,
                                   SensorKind::RunningSpeedCadence, SensorKind::HeartRate};
  // The wanted kind is the outer loop, so the order of advertising does not matter: a heart-rate
  // service listed before a fitness machine service still gives FitnessMachine.
  for (SensorKind want : kOrder)
    for (const std::string& u : serviceUuids)
      if (sensors::KindOfService(sensors::ShortUuid(u)) == want) return want;
  return SensorKind::None;
}

// Gives None for an address that was not noted or has been pushed out since.
SensorKind SensorSightings::KindAt(const std::string& address) {
  for (const Sighting& x : Sightings())
    if (x.address == address) return x.kind;
  return SensorKind::None;
}

void SensorSightings::Clear() { Sightings().clear(); }
