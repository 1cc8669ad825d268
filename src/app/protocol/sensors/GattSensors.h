#pragma once
// Decoders of the standard Bluetooth SIG measurement characteristics that fitness sensors notify: Heart Rate
// Measurement, CSC and RSC Measurement and the Fitness Machine data characteristics. Each decodes one
// notification in place into a caller-owned record (no allocation) and says plainly when the bytes do not fit
// the layout their flags announce. Values stay in the wire's units; the comments give the resolution.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace sensors {

using Frame = std::span<const uint8_t>;

// Longest attribute value ATT carries; anything longer is not a notification.
inline constexpr size_t kMaxFrame = 512;

enum class DecodeStatus : uint8_t { Ok, TooShort, TooLong };
// "Ok" or "Malformed: short frame" / "Malformed: over-long frame".
const char* StatusWord(DecodeStatus s);

// The kinds of standard sensor the app understands, by their measurement characteristic.
enum class SensorKind : uint8_t {
  None,
  HeartRate,            // service 0x180D, measurement 0x2A37
  CyclingSpeedCadence,  // service 0x1816, measurement 0x2A5B
  RunningSpeedCadence,  // service 0x1814, measurement 0x2A53
  Treadmill,            // service 0x1826, 0x2ACD
  CrossTrainer,         // 0x2ACE
  StepClimber,          // 0x2ACF
  StairClimber,         // 0x2AD0
  Rower,                // 0x2AD1
  IndoorBike,           // 0x2AD2
  FitnessMachine,       // service 0x1826 seen in an advertisement; the data characteristic tells which machine
};

// 16-bit UUID of a 128-bit text in the Bluetooth base UUID ("00002a37-0000-1000-8000-00805f9b34fb"), any case;
// 0 for anything else.
uint16_t ShortUuid(std::string_view uuid128);
// The 128-bit lower-case text of a 16-bit UUID.
std::array<char, 36> LongUuid(uint16_t uuid16);
SensorKind KindOfMeasurement(uint16_t characteristic);
// The measurement characteristic of a kind (0 for None).
uint16_t MeasurementOf(SensorKind kind);
// Heart rate, CSC, RSC or Fitness Machine service: the kind it stands for (FitnessMachine until the machine's
// data characteristic tells which); None for other services.
SensorKind KindOfService(uint16_t service);
uint16_t ServiceOf(SensorKind kind);
// Short word for logs and settings: "hr", "csc", "rsc", "ftms-treadmill", "ftms-cross", "ftms-step",
// "ftms-stair", "ftms-rower", "ftms-bike", "ftms"; "" for None.
const char* KindWord(SensorKind kind);

struct HeartRateMeasurement {
  static constexpr size_t kMaxRr = (kMaxFrame - 1) / 2;
  uint16_t bpm = 0;
  bool contactSupported = false;
  bool contactDetected = false;
  bool hasEnergy = false;
  uint16_t energyKj = 0;  // kilojoules since the last reset
  uint16_t rrCount = 0;
  std::array<uint16_t, kMaxRr> rr{};  // 1/1024 s each, oldest first
};
DecodeStatus DecodeHeartRate(Frame f, HeartRateMeasurement& out);

struct CscMeasurement {
  bool hasWheel = false;
  uint32_t wheelRevolutions = 0;  // cumulative, wraps at 2^32
  uint16_t wheelEventTime = 0;    // 1/1024 s, wraps at 64 s
  bool hasCrank = false;
  uint16_t crankRevolutions = 0;  // cumulative, wraps at 2^16
  uint16_t crankEventTime = 0;    // 1/1024 s
};
DecodeStatus DecodeCsc(Frame f, CscMeasurement& out);

struct RscMeasurement {
  uint16_t speed = 0;  // 1/256 m/s
  uint8_t cadence = 0;  // steps a minute
  bool hasStrideLength = false;
  uint16_t strideLength = 0;  // 1/100 m
  bool hasTotalDistance = false;
  uint32_t totalDistance = 0;  // 1/10 m
  bool running = false;        // false: walking
};
DecodeStatus DecodeRsc(Frame f, RscMeasurement& out);

// The fields of the Fitness Machine data characteristics, each in the unit its machine sends.
enum class FtmsField : uint8_t {
  InstSpeed,        // 0.01 km/h
  AvgSpeed,         // 0.01 km/h
  TotalDistance,    // m (24 bit)
  Inclination,      // 0.1 %
  RampAngle,        // 0.1 degree
  PosElevation,     // treadmill 0.1 m; cross trainer, climbers m
  NegElevation,     // as PosElevation
  PaceKmPerMin,     // treadmill, 0.1 km/min
  AvgPaceKmPerMin,  // treadmill, 0.1 km/min
  TotalEnergy,      // kcal
  EnergyPerHour,    // kcal
  EnergyPerMinute,  // kcal
  HeartRate,        // beats a minute
  Met,              // 0.1
  ElapsedTime,      // s
  RemainingTime,    // s
  ForceOnBelt,      // N
  PowerOutput,      // W
  StepsPerMinute,   // steps a minute
  AvgStepRate,      // steps a minute
  StrideCount,      // cross trainer 0.1 stride; stair climber strides
  Resistance,       // unitless
  InstPower,        // W
  AvgPower,         // W
  Floors,           // floors
  StepCount,        // steps
  StrokeRate,       // 0.5 strokes a minute
  StrokeCount,      // strokes
  AvgStrokeRate,    // 0.5 strokes a minute
  Pace500m,         // rower, s per 500 m
  AvgPace500m,      // rower, s per 500 m
  InstCadence,      // bike, 0.5 rpm
  AvgCadence,       // bike, 0.5 rpm
  Count
};
inline constexpr size_t kFtmsFieldCount = static_cast<size_t>(FtmsField::Count);

struct FitnessMachineData {
  uint32_t flags = 0;
  uint64_t present = 0;  // bit per FtmsField
  std::array<int32_t, kFtmsFieldCount> values{};
  bool backward = false;  // cross trainer's movement direction

  bool Has(FtmsField f) const { return (present >> static_cast<unsigned>(f)) & 1u; }
  int32_t Get(FtmsField f) const { return values[static_cast<size_t>(f)]; }
};
// kind: one of the six Fitness Machine kinds; any other kind gives TooShort with nothing decoded.
DecodeStatus DecodeFitnessMachine(SensorKind kind, Frame f, FitnessMachineData& out);

// Modular differences of the cumulative counters and event times: how far a counter moved between two
// notifications however often it wrapped in between (once at most can be told apart).
inline uint16_t Delta16(uint16_t now, uint16_t before) { return static_cast<uint16_t>(now - before); }
inline uint32_t Delta32(uint32_t now, uint32_t before) { return now - before; }
inline uint32_t Delta24(uint32_t now, uint32_t before) { return (now - before) & 0xFFFFFFu; }

}  // namespace sensors
