/*
 * Decodes the notification frames of standard Bluetooth heart-rate, speed, cadence and
 * fitness-machine sensors, and maps sensor kinds to 16-bit ids. Each decoder checks the frame
 * size, reads fields through a Reader as the flags announce them, then asks End whether the bytes
 * were used up exactly. A frame that fails leaves the caller's result untouched. Fitness machines
 * share one loop driven by a table per machine, so a layout is changed in its table and not in
 * code.
 */
#include "app/protocol/sensors/GattSensors.h"

#include <cctype>

namespace sensors {

const char* StatusWord(DecodeStatus s) {
  switch (s) {
    case DecodeStatus::Ok: return "Ok";
    case DecodeStatus::TooShort: return "Malformed: short frame";
    case DecodeStatus::TooLong: return "Malformed: over-long frame";
  }
  // Reached only by a value outside the enum.
  return "Malformed";
}

namespace {
// The last 28 characters of the Bluetooth base UUID, in lower case because ShortUuid lowers its
// input before comparing.
constexpr std::string_view kBaseTail = "-0000-1000-8000-00805f9b34fb";

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Little-endian reader over one frame; every read checks the length first.
struct Reader {
  Frame f;
  size_t at = 0;
  bool ok = true;
  bool Need(size_t n) {
    // The remaining length is compared because at never passes the size, so the subtraction cannot
    // wrap. A failure sticks: later reads give 0 and do not move, which lets decoders check once
    // at the end.
    if (!ok || f.size() - at < n) ok = false;
    return ok;
  }
  // Takes at most four bytes, as a further one would be shifted out of the 32-bit range. Bytes
  // 0x34, 0x12 give 0x1234.
  uint32_t U(size_t n) {
    if (!Need(n)) return 0;
    uint32_t v = 0;
    for (size_t i = 0; i < n; ++i) v |= static_cast<uint32_t>(f[at + i]) << (8 * i);
    at += n;
    return v;
  }
  uint8_t U8() { return static_cast<uint8_t>(U(1)); }
  uint16_t U16() { return static_cast<uint16_t>(U(2)); }
  uint32_t U24() { return U(3); }
  uint32_t U32() { return U(4); }
  int16_t S16() { return static_cast<int16_t>(U16()); }
  // A failed read is reported ahead of leftover bytes, since at stops where the read failed.
  DecodeStatus End() const {
    if (!ok) return DecodeStatus::TooShort;
    return at == f.size() ? DecodeStatus::Ok : DecodeStatus::TooLong;
  }
};

// The upper limit is tested before any field is read; it also bounds the number of heart-rate
// intervals.
DecodeStatus Guard(Frame f, size_t minimum) {
  if (f.size() < minimum) return DecodeStatus::TooShort;
  if (f.size() > kMaxFrame) return DecodeStatus::TooLong;
  return DecodeStatus::Ok;
}
}  // namespace

// Returns the 16-bit id inside a full UUID, or 0 for a text of another form. "0000180d" followed
// by the base tail gives 0x180D.
uint16_t ShortUuid(std::string_view u) {
  if (u.size() != 36 || u[0] != '0' || u[1] != '0' || u[2] != '0' || u[3] != '0') return 0;
  for (size_t i = 0; i < kBaseTail.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(u[8 + i])) != kBaseTail[i]) return 0;
  uint16_t v = 0;
  for (size_t i = 4; i < 8; ++i) {
    const int h = HexValue(u[i]);
    if (h < 0) return 0;
    v = static_cast<uint16_t>(v * 16 + h);
  }
  return v;
}

// The inverse of ShortUuid, in lower case. The array has no terminating zero, so its length must
// go with it.
std::array<char, 36> LongUuid(uint16_t id) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::array<char, 36> out{};
  out[0] = out[1] = out[2] = out[3] = '0';
  // Shifts of 12, 8, 4 and 0 take the digits from the highest down: 0x180D gives 1, 8, 0, d.
  for (int i = 0; i < 4; ++i) out[4 + i] = kHex[(id >> (12 - 4 * i)) & 0xF];
  for (size_t i = 0; i < kBaseTail.size(); ++i) out[8 + i] = kBaseTail[i];
  return out;
}

namespace {
struct KindRow {
  SensorKind kind;
  uint16_t service;
  uint16_t measurement;
  const char* word;
};
// Lookups take the first matching row. The last row stands for a fitness machine whose type is not
// yet known, so it has no measurement id.
constexpr KindRow kKinds[] = {
    {SensorKind::HeartRate, 0x180D, 0x2A37, "hr"},
    {SensorKind::CyclingSpeedCadence, 0x1816, 0x2A5B, "csc"},
    {SensorKind::RunningSpeedCadence, 0x1814, 0x2A53, "rsc"},
    {SensorKind::Treadmill, 0x1826, 0x2ACD, "ftms-treadmill"},
    {SensorKind::CrossTrainer, 0x1826, 0x2ACE, "ftms-cross"},
    {SensorKind::StepClimber, 0x1826, 0x2ACF, "ftms-step"},
    {SensorKind::StairClimber, 0x1826, 0x2AD0, "ftms-stair"},
    {SensorKind::Rower, 0x1826, 0x2AD1, "ftms-rower"},
    {SensorKind::IndoorBike, 0x1826, 0x2AD2, "ftms-bike"},
    {SensorKind::FitnessMachine, 0x1826, 0, "ftms"},
};
const KindRow* RowOf(SensorKind k) {
  for (const KindRow& r : kKinds)
    if (r.kind == k) return &r;
  return nullptr;
}
}  // namespace

SensorKind KindOfMeasurement(uint16_t c) {
  // Without this test 0 would match the row that has no measurement.
  if (c == 0) return SensorKind::None;
  for (const KindRow& r : kKinds)
    if (r.measurement == c) return r.kind;
  return SensorKind::None;
}
uint16_t MeasurementOf(SensorKind k) {
  const KindRow* r = RowOf(k);
  return r ? r->measurement : 0;
}
SensorKind KindOfService(uint16_t s) {
  // Seven rows share this service, and the scan would answer Treadmill, the first of them, though
  // the service alone does not tell the machine.
  if (s == 0x1826) return SensorKind::FitnessMachine;
  for (const KindRow& r : kKinds)
    if (r.service == s) return r.kind;
  return SensorKind::None;
}
uint16_t ServiceOf(SensorKind k) {
  const KindRow* r = RowOf(k);
  return r ? r->service : 0;
}
const char* KindWord(SensorKind k) {
  const KindRow* r = RowOf(k);
  return r ? r->word : "";
}

DecodeStatus DecodeHeartRate(Frame f, HeartRateMeasurement& out) {
  // The smallest frame is the flags and a one-byte rate.
  if (DecodeStatus g = Guard(f, 2); g != DecodeStatus::Ok) return g;
  Reader r{f};
  const uint8_t flags = r.U8();
  HeartRateMeasurement m;
  m.rrCount = 0;
  const bool wide = flags & 0x01;
  m.contactSupported = flags & 0x04;
  // The detected bit counts only when the sensor says it supports contact detection.
  m.contactDetected = m.contactSupported && (flags & 0x02);
  m.bpm = wide ? r.U16() : r.U8();
  m.hasEnergy = flags & 0x08;
  if (m.hasEnergy) m.energyKj = r.U16();
  // Checked here because the interval count below is worked out from at, which a failed read
  // leaves behind.
  if (!r.ok) return DecodeStatus::TooShort;
  if (flags & 0x10) {
    // The intervals fill the rest of the frame, at least one of them.
    const size_t rest = f.size() - r.at;
    if (rest < 2) return DecodeStatus::TooShort;
    // Intervals take two bytes each, so an odd remainder such as 3 has one byte too many.
    if (rest % 2) return DecodeStatus::TooLong;
    // Written straight to out, which is harmless to a failed frame's promise: rest is even and
    // fully present, so nothing can fail from here on.
    for (size_t i = 0; i < rest / 2; ++i) out.rr[i] = r.U16();
    m.rrCount = static_cast<uint16_t>(rest / 2);
  }
  if (DecodeStatus e = r.End(); e != DecodeStatus::Ok) return e;
  // Copied field by field because m.rr was never filled; assigning m whole would overwrite the
  // intervals just stored.
  out.bpm = m.bpm;
  out.contactSupported = m.contactSupported;
  out.contactDetected = m.contactDetected;
  out.hasEnergy = m.hasEnergy;
  out.energyKj = m.hasEnergy ? m.energyKj : 0;
  out.rrCount = m.rrCount;
  return DecodeStatus::Ok;
}

// Wheel data comes before crank data. With both flags set the frame is 1 + 6 + 4 = 11 bytes; with
// neither, the flags byte alone is valid.
DecodeStatus DecodeCsc(Frame f, CscMeasurement& out) {
  if (DecodeStatus g = Guard(f, 1); g != DecodeStatus::Ok) return g;
  Reader r{f};
  const uint8_t flags = r.U8();
  CscMeasurement m;
  m.hasWheel = flags & 0x01;
  if (m.hasWheel) {
    m.wheelRevolutions = r.U32();
    m.wheelEventTime = r.U16();
  }
  m.hasCrank = flags & 0x02;
  if (m.hasCrank) {
    m.crankRevolutions = r.U16();
    m.crankEventTime = r.U16();
  }
  if (DecodeStatus e = r.End(); e != DecodeStatus::Ok) return e;
  out = m;
  return DecodeStatus::Ok;
}

DecodeStatus DecodeRsc(Frame f, RscMeasurement& out) {
  // Flags, speed and cadence are there in every frame, which makes four bytes; both optional
  // fields bring it to 10.
  if (DecodeStatus g = Guard(f, 4); g != DecodeStatus::Ok) return g;
  Reader r{f};
  const uint8_t flags = r.U8();
  RscMeasurement m;
  m.speed = r.U16();
  m.cadence = r.U8();
  m.hasStrideLength = flags & 0x01;
  if (m.hasStrideLength) m.strideLength = r.U16();
  m.hasTotalDistance = flags & 0x02;
  if (m.hasTotalDistance) m.totalDistance = r.U32();
  // This flag is itself the value and brings no bytes.
  m.running = flags & 0x04;
  if (DecodeStatus e = r.End(); e != DecodeStatus::Ok) return e;
  out = m;
  return DecodeStatus::Ok;
}

namespace {
enum class T : uint8_t { U8, U16, S16, U24 };
struct Field {
  FtmsField id;
  T type;
};
// One flag bit and the fields it brings, in wire order. Bit 0 ("More Data") is inverted: its fields are there
// when it is clear.
struct Group {
  // Only the first n entries of fields are used. The row order is the reading order, so swapping
  // rows would assign bytes to the wrong fields.
  uint8_t bit;
  uint8_t n;
  Field fields[3];
};
using F = FtmsField;
constexpr Field kEnergy[3] = {{F::TotalEnergy, T::U16}, {F::EnergyPerHour, T::U16}, {F::EnergyPerMinute, T::U8}};
// One bit brings all three energy fields, five bytes together; the bit differs between machines,
// hence the parameter.
#define BX_ENERGY(bit) {bit, 3, {kEnergy[0], kEnergy[1], kEnergy[2]}}

constexpr Group kTreadmill[] = {
    {0, 1, {{F::InstSpeed, T::U16}}},
    {1, 1, {{F::AvgSpeed, T::U16}}},
    {2, 1, {{F::TotalDistance, T::U24}}},
    {3, 2, {{F::Inclination, T::S16}, {F::RampAngle, T::S16}}},
    {4, 2, {{F::PosElevation, T::U16}, {F::NegElevation, T::U16}}},
    {5, 1, {{F::PaceKmPerMin, T::U8}}},
    {6, 1, {{F::AvgPaceKmPerMin, T::U8}}},
    BX_ENERGY(7),
    {8, 1, {{F::HeartRate, T::U8}}},
    {9, 1, {{F::Met, T::U8}}},
    {10, 1, {{F::ElapsedTime, T::U16}}},
    {11, 1, {{F::RemainingTime, T::U16}}},
    {12, 2, {{F::ForceOnBelt, T::S16}, {F::PowerOutput, T::S16}}},
};
// Bit 15 has no row because it brings no bytes; DecodeFitnessMachine reads it from the flags.
constexpr Group kCrossTrainer[] = {
    {0, 1, {{F::InstSpeed, T::U16}}},
    {1, 1, {{F::AvgSpeed, T::U16}}},
    {2, 1, {{F::TotalDistance, T::U24}}},
    {3, 2, {{F::StepsPerMinute, T::U16}, {F::AvgStepRate, T::U16}}},
    {4, 1, {{F::StrideCount, T::U16}}},
    {5, 2, {{F::PosElevation, T::U16}, {F::NegElevation, T::U16}}},
    {6, 2, {{F::Inclination, T::S16}, {F::RampAngle, T::S16}}},
    {7, 1, {{F::Resistance, T::S16}}},
    {8, 1, {{F::InstPower, T::S16}}},
    {9, 1, {{F::AvgPower, T::S16}}},
    BX_ENERGY(10),
    {11, 1, {{F::HeartRate, T::U8}}},
    {12, 1, {{F::Met, T::U8}}},
    {13, 1, {{F::ElapsedTime, T::U16}}},
    {14, 1, {{F::RemainingTime, T::U16}}},
};
constexpr Group kStepClimber[] = {
    {0, 2, {{F::Floors, T::U16}, {F::StepCount, T::U16}}},
    {1, 1, {{F::StepsPerMinute, T::U16}}},
    {2, 1, {{F::AvgStepRate, T::U16}}},
    {3, 1, {{F::PosElevation, T::U16}}},
    BX_ENERGY(4),
    {5, 1, {{F::HeartRate, T::U8}}},
    {6, 1, {{F::Met, T::U8}}},
    {7, 1, {{F::ElapsedTime, T::U16}}},
    {8, 1, {{F::RemainingTime, T::U16}}},
};
constexpr Group kStairClimber[] = {
    {0, 1, {{F::Floors, T::U16}}},
    {1, 1, {{F::StepsPerMinute, T::U16}}},
    {2, 1, {{F::AvgStepRate, T::U16}}},
    {3, 1, {{F::PosElevation, T::U16}}},
    {4, 1, {{F::StrideCount, T::U16}}},
    BX_ENERGY(5),
    {6, 1, {{F::HeartRate, T::U8}}},
    {7, 1, {{F::Met, T::U8}}},
    {8, 1, {{F::ElapsedTime, T::U16}}},
    {9, 1, {{F::RemainingTime, T::U16}}},
};
// Bit 0 brings two fields here, so a clear bit adds three bytes: the rate and the count.
constexpr Group kRower[] = {
    {0, 2, {{F::StrokeRate, T::U8}, {F::StrokeCount, T::U16}}},
    {1, 1, {{F::AvgStrokeRate, T::U8}}},
    {2, 1, {{F::TotalDistance, T::U24}}},
    {3, 1, {{F::Pace500m, T::U16}}},
    {4, 1, {{F::AvgPace500m, T::U16}}},
    {5, 1, {{F::InstPower, T::S16}}},
    {6, 1, {{F::AvgPower, T::S16}}},
    {7, 1, {{F::Resistance, T::S16}}},
    BX_ENERGY(8),
    {9, 1, {{F::HeartRate, T::U8}}},
    {10, 1, {{F::Met, T::U8}}},
    {11, 1, {{F::ElapsedTime, T::U16}}},
    {12, 1, {{F::RemainingTime, T::U16}}},
};
// Flags 0x0044 leave bit 0 clear and set bits 2 and 6: speed, cadence and power follow, 8 bytes
// with the flags.
constexpr Group kIndoorBike[] = {
    {0, 1, {{F::InstSpeed, T::U16}}},
    {1, 1, {{F::AvgSpeed, T::U16}}},
    {2, 1, {{F::InstCadence, T::U16}}},
    {3, 1, {{F::AvgCadence, T::U16}}},
    {4, 1, {{F::TotalDistance, T::U24}}},
    {5, 1, {{F::Resistance, T::S16}}},
    {6, 1, {{F::InstPower, T::S16}}},
    {7, 1, {{F::AvgPower, T::S16}}},
    BX_ENERGY(8),
    {9, 1, {{F::HeartRate, T::U8}}},
    {10, 1, {{F::Met, T::U8}}},
    {11, 1, {{F::ElapsedTime, T::U16}}},
    {12, 1, {{F::RemainingTime, T::U16}}},
};
#undef BX_ENERGY

// Walks one machine's table over a frame, with flagBytes giving the width of its flags. Flag bits
// without a row are passed over, so any bytes they brought would end in TooLong.
template <size_t N>
DecodeStatus Run(const Group (&groups)[N], size_t flagBytes, Frame f, FitnessMachineData& out) {
  if (DecodeStatus g = Guard(f, flagBytes); g != DecodeStatus::Ok) return g;
  Reader r{f};
  FitnessMachineData m;
  m.flags = r.U(flagBytes);
  for (const Group& g : groups) {
    const bool set = (m.flags >> g.bit) & 1u;
    // Skips absent groups; bit 0 works the other way round from the rest.
    if (g.bit == 0 ? set : !set) continue;
    for (uint8_t i = 0; i < g.n; ++i) {
      const Field& fd = g.fields[i];
      int32_t v = 0;
      switch (fd.type) {
        case T::U8: v = r.U8(); break;
        case T::U16: v = r.U16(); break;
        // S16 keeps its sign when widened, and the largest U24, 16777215, fits int32_t.
        case T::S16: v = r.S16(); break;
        case T::U24: v = static_cast<int32_t>(r.U24()); break;
      }
      m.values[static_cast<size_t>(fd.id)] = v;
      // Tells a field sent as 0 from one not sent. The mask has 64 bits, so field ids must stay
      // below 64.
      m.present |= uint64_t{1} << static_cast<unsigned>(fd.id);
    }
  }
  if (DecodeStatus e = r.End(); e != DecodeStatus::Ok) return e;
  out = m;
  return DecodeStatus::Ok;
}
}  // namespace

DecodeStatus DecodeFitnessMachine(SensorKind kind, Frame f, FitnessMachineData& out) {
  switch (kind) {
    case SensorKind::Treadmill: return Run(kTreadmill, 2, f, out);
    case SensorKind::CrossTrainer: {
      const DecodeStatus s = Run(kCrossTrainer, 3, f, out);
      // Set after Run, whose assignment replaces the whole of out.
      if (s == DecodeStatus::Ok) out.backward = (out.flags >> 15) & 1u;
      return s;
    }
    case SensorKind::StepClimber: return Run(kStepClimber, 2, f, out);
    case SensorKind::StairClimber: return Run(kStairClimber, 2, f, out);
    case SensorKind::Rower: return Run(kRower, 2, f, out);
    case SensorKind::IndoorBike: return Run(kIndoorBike, 2, f, out);
    // A kind without a table, FitnessMachine included, is refused and out stays as it was.
    default: return DecodeStatus::TooShort;
  }
}

}  // namespace sensors
