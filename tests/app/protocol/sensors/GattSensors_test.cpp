// The standard measurement decoders against byte strings laid out field by field from the characteristic
// definitions: every flag combination of heart rate, CSC and RSC, representative Fitness Machine frames, counter
// wrap, short and over-long frames, and random bytes.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "app/protocol/sensors/GattSensors.h"

using namespace sensors;

namespace {

// Builds a frame from typed little-endian fields.
struct Bytes {
  std::vector<uint8_t> b;
  Bytes& u8(uint32_t v) { b.push_back(static_cast<uint8_t>(v)); return *this; }
  Bytes& u16(uint32_t v) { return u8(v).u8(v >> 8); }
  Bytes& s16(int v) { return u16(static_cast<uint16_t>(static_cast<int16_t>(v))); }
  Bytes& u24(uint32_t v) { return u16(v).u8(v >> 16); }
  Bytes& u32(uint32_t v) { return u16(v).u16(v >> 16); }
  sensors::Frame frame() const { return sensors::Frame(b.data(), b.size()); }
};

TEST(GattUuid, ShortAndLongFormsRoundTrip) {
  EXPECT_EQ(ShortUuid("00002a37-0000-1000-8000-00805f9b34fb"), 0x2A37);
  EXPECT_EQ(ShortUuid("00002A5B-0000-1000-8000-00805F9B34FB"), 0x2A5B);
  EXPECT_EQ(ShortUuid("0000fff1-0000-1000-8000-00805f9b34fb"), 0xFFF1);
  EXPECT_EQ(ShortUuid("12342a37-0000-1000-8000-00805f9b34fb"), 0);  // outside the base UUID
  EXPECT_EQ(ShortUuid("00002a37-0000-1000-8000-00805f9b34f"), 0);
  EXPECT_EQ(ShortUuid("00002g37-0000-1000-8000-00805f9b34fb"), 0);
  const auto l = LongUuid(0x2AD2);
  EXPECT_EQ(std::string(l.begin(), l.end()), "00002ad2-0000-1000-8000-00805f9b34fb");
}

TEST(GattUuid, KindsByServiceAndMeasurement) {
  struct Row { SensorKind kind; uint16_t service, measurement; const char* word; };
  const Row rows[] = {{SensorKind::HeartRate, 0x180D, 0x2A37, "hr"},
                      {SensorKind::CyclingSpeedCadence, 0x1816, 0x2A5B, "csc"},
                      {SensorKind::RunningSpeedCadence, 0x1814, 0x2A53, "rsc"},
                      {SensorKind::Treadmill, 0x1826, 0x2ACD, "ftms-treadmill"},
                      {SensorKind::CrossTrainer, 0x1826, 0x2ACE, "ftms-cross"},
                      {SensorKind::StepClimber, 0x1826, 0x2ACF, "ftms-step"},
                      {SensorKind::StairClimber, 0x1826, 0x2AD0, "ftms-stair"},
                      {SensorKind::Rower, 0x1826, 0x2AD1, "ftms-rower"},
                      {SensorKind::IndoorBike, 0x1826, 0x2AD2, "ftms-bike"}};
  for (const Row& r : rows) {
    EXPECT_EQ(KindOfMeasurement(r.measurement), r.kind) << r.word;
    EXPECT_EQ(MeasurementOf(r.kind), r.measurement) << r.word;
    EXPECT_EQ(ServiceOf(r.kind), r.service) << r.word;
    EXPECT_STREQ(KindWord(r.kind), r.word);
  }
  EXPECT_EQ(KindOfService(0x180D), SensorKind::HeartRate);
  EXPECT_EQ(KindOfService(0x1826), SensorKind::FitnessMachine);
  EXPECT_EQ(ServiceOf(SensorKind::FitnessMachine), 0x1826);
  EXPECT_EQ(MeasurementOf(SensorKind::FitnessMachine), 0);
  EXPECT_EQ(KindOfMeasurement(0), SensorKind::None);
  EXPECT_EQ(KindOfService(0xFFF0), SensorKind::None);
  EXPECT_EQ(KindOfMeasurement(0xFFF1), SensorKind::None);
}

// Heart rate: all 32 combinations of the five defined flag bits.
TEST(HeartRateMeasurementDecode, EveryFlagCombination) {
  for (uint32_t flags = 0; flags < 32; ++flags) {
    const bool wide = flags & 1, energy = flags & 8, rr = flags & 16;
    Bytes f;
    f.u8(flags);
    if (wide) f.u16(301); else f.u8(142);
    if (energy) f.u16(0xBEEF);
    if (rr) f.u16(1024).u16(700).u16(65535);
    HeartRateMeasurement m;
    ASSERT_EQ(DecodeHeartRate(f.frame(), m), DecodeStatus::Ok) << flags;
    EXPECT_EQ(m.bpm, wide ? 301 : 142) << flags;
    EXPECT_EQ(m.contactSupported, (flags & 4) != 0) << flags;
    // Contact status means something only where contact detection is supported.
    EXPECT_EQ(m.contactDetected, (flags & 6) == 6) << flags;
    EXPECT_EQ(m.hasEnergy, energy);
    EXPECT_EQ(m.energyKj, energy ? 0xBEEF : 0);
    ASSERT_EQ(m.rrCount, rr ? 3 : 0) << flags;
    if (rr) {
      EXPECT_EQ(m.rr[0], 1024);
      EXPECT_EQ(m.rr[1], 700);
      EXPECT_EQ(m.rr[2], 65535);
    }
    // One byte fewer is always short (or an odd interval, which is malformed either way); one more is over-long.
    std::vector<uint8_t> shorter(f.b.begin(), f.b.end() - 1);
    HeartRateMeasurement untouched;
    untouched.bpm = 999;
    EXPECT_NE(DecodeHeartRate(sensors::Frame(shorter), untouched), DecodeStatus::Ok) << flags;
    EXPECT_EQ(untouched.bpm, 999) << "a malformed frame changes nothing";
    EXPECT_EQ(untouched.rrCount, 0);
    std::vector<uint8_t> longer = f.b;
    longer.push_back(7);
    EXPECT_NE(DecodeHeartRate(sensors::Frame(longer), m), DecodeStatus::Ok) << flags;
    if (!rr) {
      EXPECT_EQ(DecodeHeartRate(sensors::Frame(longer), m), DecodeStatus::TooLong) << flags;
    }
  }
}

TEST(HeartRateMeasurementDecode, EdgeFrames) {
  HeartRateMeasurement m;
  EXPECT_EQ(DecodeHeartRate(sensors::Frame(), m), DecodeStatus::TooShort);
  const uint8_t onlyFlags[] = {0x01};
  EXPECT_EQ(DecodeHeartRate(sensors::Frame(onlyFlags), m), DecodeStatus::TooShort);
  const uint8_t halfWide[] = {0x01, 0x50};
  EXPECT_EQ(DecodeHeartRate(sensors::Frame(halfWide), m), DecodeStatus::TooShort);
  const uint8_t rrFlagNoInterval[] = {0x10, 60};
  EXPECT_EQ(DecodeHeartRate(sensors::Frame(rrFlagNoInterval), m), DecodeStatus::TooShort);
  // Reserved bits add no fields.
  const uint8_t reserved[] = {0xE0, 61};
  ASSERT_EQ(DecodeHeartRate(sensors::Frame(reserved), m), DecodeStatus::Ok);
  EXPECT_EQ(m.bpm, 61);
  // As many intervals as the longest attribute value holds.
  std::vector<uint8_t> full(kMaxFrame, 0);  // flags + bpm + 255 intervals
  full[0] = 0x10;
  full[1] = 70;
  ASSERT_EQ(DecodeHeartRate(sensors::Frame(full), m), DecodeStatus::Ok);
  EXPECT_EQ(m.rrCount, HeartRateMeasurement::kMaxRr);
  full.pop_back();
  EXPECT_EQ(DecodeHeartRate(sensors::Frame(full), m), DecodeStatus::TooLong) << "an odd trailing byte";
  std::vector<uint8_t> tooBig(kMaxFrame + 1, 0);
  EXPECT_EQ(DecodeHeartRate(sensors::Frame(tooBig), m), DecodeStatus::TooLong);
}

TEST(CscMeasurementDecode, EveryFlagCombination) {
  for (uint32_t flags = 0; flags < 4; ++flags) {
    Bytes f;
    f.u8(flags);
    if (flags & 1) f.u32(0xFFFFFFF0u).u16(0xFC00);
    if (flags & 2) f.u16(0xFFFE).u16(1234);
    CscMeasurement m;
    ASSERT_EQ(DecodeCsc(f.frame(), m), DecodeStatus::Ok) << flags;
    EXPECT_EQ(m.hasWheel, (flags & 1) != 0);
    EXPECT_EQ(m.hasCrank, (flags & 2) != 0);
    if (flags & 1) {
      EXPECT_EQ(m.wheelRevolutions, 0xFFFFFFF0u);
      EXPECT_EQ(m.wheelEventTime, 0xFC00);
    }
    if (flags & 2) {
      EXPECT_EQ(m.crankRevolutions, 0xFFFE);
      EXPECT_EQ(m.crankEventTime, 1234);
    }
    std::vector<uint8_t> longer = f.b;
    longer.push_back(0);
    EXPECT_EQ(DecodeCsc(sensors::Frame(longer), m), DecodeStatus::TooLong) << flags;
    if (f.b.size() > 1) {
      std::vector<uint8_t> shorter(f.b.begin(), f.b.end() - 1);
      EXPECT_EQ(DecodeCsc(sensors::Frame(shorter), m), DecodeStatus::TooShort) << flags;
    }
  }
  CscMeasurement m;
  EXPECT_EQ(DecodeCsc(sensors::Frame(), m), DecodeStatus::TooShort);
}

TEST(CscMeasurementDecode, CountersAndEventTimesWrap) {
  // Crank revolutions and event times are 16 bit, wheel revolutions 32 bit.
  EXPECT_EQ(Delta16(2, 65534), 4);
  EXPECT_EQ(Delta16(100, 100), 0);
  EXPECT_EQ(Delta16(0x0200, 0xFE00), 0x0400);  // 1 s across the 64 s event-time wrap
  EXPECT_EQ(Delta32(5, 0xFFFFFFFEu), 7u);
  EXPECT_EQ(Delta24(1, 0xFFFFFF), 2u);
}

TEST(RscMeasurementDecode, EveryFlagCombination) {
  for (uint32_t flags = 0; flags < 8; ++flags) {
    Bytes f;
    f.u8(flags).u16(3 * 256 + 128).u8(172);
    if (flags & 1) f.u16(123);
    if (flags & 2) f.u32(987654);
    RscMeasurement m;
    ASSERT_EQ(DecodeRsc(f.frame(), m), DecodeStatus::Ok) << flags;
    EXPECT_EQ(m.speed, 3 * 256 + 128);  // 3.5 m/s
    EXPECT_EQ(m.cadence, 172);
    EXPECT_EQ(m.hasStrideLength, (flags & 1) != 0);
    EXPECT_EQ(m.strideLength, (flags & 1) ? 123 : 0);
    EXPECT_EQ(m.hasTotalDistance, (flags & 2) != 0);
    EXPECT_EQ(m.totalDistance, (flags & 2) ? 987654u : 0u);
    EXPECT_EQ(m.running, (flags & 4) != 0);
    std::vector<uint8_t> shorter(f.b.begin(), f.b.end() - 1);
    EXPECT_EQ(DecodeRsc(sensors::Frame(shorter), m), DecodeStatus::TooShort) << flags;
    std::vector<uint8_t> longer = f.b;
    longer.push_back(1);
    EXPECT_EQ(DecodeRsc(sensors::Frame(longer), m), DecodeStatus::TooLong) << flags;
  }
}

struct FtmsCase {
  const char* name;
  SensorKind kind;
  Bytes frame;
  std::vector<std::pair<FtmsField, int32_t>> expect;
};

std::vector<FtmsCase> FtmsCases() {
  using F = FtmsField;
  std::vector<FtmsCase> c;
  // Treadmill: speed present (bit 0 clear), total distance, inclination + ramp, elapsed time.
  c.push_back({"treadmill", SensorKind::Treadmill, Bytes{}.u16(0x0404 | 0x0008).u16(1050).u24(12345).s16(-15).s16(30).u16(600),
               {{F::InstSpeed, 1050}, {F::TotalDistance, 12345}, {F::Inclination, -15}, {F::RampAngle, 30},
                {F::ElapsedTime, 600}}});
  // Treadmill with every field: More Data set, so no speed.
  c.push_back({"treadmill all", SensorKind::Treadmill,
               Bytes{}.u16(0x1FFF).u16(900).u24(70000).s16(5).s16(-5).u16(12).u16(3).u8(55).u8(50).u16(250).u16(600)
                   .u8(10).u8(140).u8(95).u16(1800).u16(1200).s16(-40).s16(180),
               {{F::AvgSpeed, 900}, {F::TotalDistance, 70000}, {F::Inclination, 5}, {F::RampAngle, -5},
                {F::PosElevation, 12}, {F::NegElevation, 3}, {F::PaceKmPerMin, 55}, {F::AvgPaceKmPerMin, 50},
                {F::TotalEnergy, 250}, {F::EnergyPerHour, 600}, {F::EnergyPerMinute, 10}, {F::HeartRate, 140},
                {F::Met, 95}, {F::ElapsedTime, 1800}, {F::RemainingTime, 1200}, {F::ForceOnBelt, -40},
                {F::PowerOutput, 180}}});
  // Cross trainer: 24-bit flags; speed, step rates, stride count, heart rate, backward movement.
  c.push_back({"cross trainer", SensorKind::CrossTrainer,
               Bytes{}.u24(0x008000 | 0x0018 | 0x0800).u16(800).u16(120).u16(110).u16(4321).u8(128),
               {{F::InstSpeed, 800}, {F::StepsPerMinute, 120}, {F::AvgStepRate, 110}, {F::StrideCount, 4321},
                {F::HeartRate, 128}}});
  c.push_back({"cross trainer power", SensorKind::CrossTrainer,
               Bytes{}.u24(0x0001 | 0x0080 | 0x0100 | 0x0200 | 0x0040).s16(25).s16(-10).s16(7).s16(-3).s16(150),
               {{F::Inclination, 25}, {F::RampAngle, -10}, {F::Resistance, 7}, {F::InstPower, -3},
                {F::AvgPower, 150}}});
  // Step climber: floors and step count come with bit 0 clear.
  c.push_back({"step climber", SensorKind::StepClimber, Bytes{}.u16(0x0002 | 0x0020 | 0x0080).u16(12).u16(345).u16(90).u8(133).u16(61),
               {{F::Floors, 12}, {F::StepCount, 345}, {F::StepsPerMinute, 90}, {F::HeartRate, 133},
                {F::ElapsedTime, 61}}});
  c.push_back({"stair climber", SensorKind::StairClimber, Bytes{}.u16(0x0010 | 0x0008 | 0x0200).u16(3).u16(4).u16(55).u16(9),
               {{F::Floors, 3}, {F::PosElevation, 4}, {F::StrideCount, 55}, {F::RemainingTime, 9}}});
  c.push_back({"rower", SensorKind::Rower, Bytes{}.u16(0x0004 | 0x0008 | 0x0020 | 0x0100).u8(48).u16(77).u24(2000).u16(125).s16(210).u16(50).u16(300).u8(4),
               {{F::StrokeRate, 48}, {F::StrokeCount, 77}, {F::TotalDistance, 2000}, {F::Pace500m, 125},
                {F::InstPower, 210}, {F::TotalEnergy, 50}, {F::EnergyPerHour, 300}, {F::EnergyPerMinute, 4}}});
  c.push_back({"indoor bike", SensorKind::IndoorBike, Bytes{}.u16(0x0044).u16(2500).u16(180).s16(220),
               {{F::InstSpeed, 2500}, {F::InstCadence, 180}, {F::InstPower, 220}}});
  c.push_back({"indoor bike all but speed", SensorKind::IndoorBike,
               Bytes{}.u16(0x1FFF).u16(2400).u16(170).u16(160).u24(15000).s16(8).s16(200).s16(190).u16(100).u16(500)
                   .u8(8).u8(150).u8(70).u16(900).u16(100),
               {{F::AvgSpeed, 2400}, {F::InstCadence, 170}, {F::AvgCadence, 160}, {F::TotalDistance, 15000},
                {F::Resistance, 8}, {F::InstPower, 200}, {F::AvgPower, 190}, {F::TotalEnergy, 100},
                {F::EnergyPerHour, 500}, {F::EnergyPerMinute, 8}, {F::HeartRate, 150}, {F::Met, 70},
                {F::ElapsedTime, 900}, {F::RemainingTime, 100}}});
  return c;
}

TEST(FitnessMachineDecode, RepresentativeFrames) {
  for (const FtmsCase& c : FtmsCases()) {
    FitnessMachineData m;
    ASSERT_EQ(DecodeFitnessMachine(c.kind, c.frame.frame(), m), DecodeStatus::Ok) << c.name;
    uint64_t expectPresent = 0;
    for (auto [field, value] : c.expect) {
      EXPECT_TRUE(m.Has(field)) << c.name << " field " << static_cast<int>(field);
      EXPECT_EQ(m.Get(field), value) << c.name << " field " << static_cast<int>(field);
      expectPresent |= uint64_t{1} << static_cast<unsigned>(field);
    }
    EXPECT_EQ(m.present, expectPresent) << c.name << ": only the flagged fields";
    std::vector<uint8_t> shorter(c.frame.b.begin(), c.frame.b.end() - 1);
    FitnessMachineData untouched;
    EXPECT_EQ(DecodeFitnessMachine(c.kind, sensors::Frame(shorter), untouched), DecodeStatus::TooShort) << c.name;
    EXPECT_EQ(untouched.present, 0u) << c.name << ": a malformed frame changes nothing";
    std::vector<uint8_t> longer = c.frame.b;
    longer.push_back(0);
    EXPECT_EQ(DecodeFitnessMachine(c.kind, sensors::Frame(longer), m), DecodeStatus::TooLong) << c.name;
  }
}

TEST(FitnessMachineDecode, DirectionFlagAndFlagWidths) {
  FitnessMachineData m;
  const uint8_t backward[] = {0x01, 0x80, 0x00};
  ASSERT_EQ(DecodeFitnessMachine(SensorKind::CrossTrainer, sensors::Frame(backward), m), DecodeStatus::Ok);
  EXPECT_TRUE(m.backward);
  EXPECT_EQ(m.present, 0u);
  // Two bytes are not the cross trainer's three flag bytes.
  const uint8_t twoFlags[] = {0x01, 0x00};
  EXPECT_EQ(DecodeFitnessMachine(SensorKind::CrossTrainer, sensors::Frame(twoFlags), m), DecodeStatus::TooShort);
  EXPECT_EQ(DecodeFitnessMachine(SensorKind::IndoorBike, sensors::Frame(twoFlags), m), DecodeStatus::Ok);
  // Bit 0 clear and nothing after the flags: the speed is missing.
  const uint8_t noSpeed[] = {0x00, 0x00};
  EXPECT_EQ(DecodeFitnessMachine(SensorKind::Treadmill, sensors::Frame(noSpeed), m), DecodeStatus::TooShort);
  EXPECT_EQ(DecodeFitnessMachine(SensorKind::HeartRate, sensors::Frame(twoFlags), m), DecodeStatus::TooShort);
}

// Random frames of every kind: no crash, no read past the frame, and an accepted frame re-checks as the
// layout its own flags announce (decoding the same bytes plus one is over-long).
TEST(GattSensorsFuzz, RandomFramesNeverCrashAndAcceptOnlyExactLayouts) {
  std::mt19937 rng(20);
  std::uniform_int_distribution<int> byte(0, 255), len(0, 40);
  const SensorKind ftms[] = {SensorKind::Treadmill, SensorKind::CrossTrainer, SensorKind::StepClimber,
                             SensorKind::StairClimber, SensorKind::Rower, SensorKind::IndoorBike};
  int accepted = 0;
  for (int i = 0; i < 20000; ++i) {
    std::vector<uint8_t> b(len(rng));
    for (auto& x : b) x = static_cast<uint8_t>(byte(rng));
    // Clear the flags now and then so short layouts are hit too.
    if (!b.empty() && i % 3 == 0) b[0] &= static_cast<uint8_t>(byte(rng) & 0x1F);
    if (b.size() > 1 && i % 3 == 0) b[1] = 0;
    std::vector<uint8_t> plus = b;
    plus.push_back(0);
    HeartRateMeasurement hr;
    CscMeasurement csc;
    RscMeasurement rsc;
    FitnessMachineData fm;
    const bool hrOk = DecodeHeartRate(sensors::Frame(b), hr) == DecodeStatus::Ok;
    if (hrOk) {
      ++accepted;
      EXPECT_LE(hr.rrCount * 2u + 2u, b.size());
      // Intervals swallow an even tail; one more byte makes it odd.
      EXPECT_NE(DecodeHeartRate(sensors::Frame(plus), hr), DecodeStatus::Ok);
    }
    if (DecodeCsc(sensors::Frame(b), csc) == DecodeStatus::Ok) {
      ++accepted;
      EXPECT_EQ(b.size(), 1u + (csc.hasWheel ? 6 : 0) + (csc.hasCrank ? 4 : 0));
      EXPECT_EQ(DecodeCsc(sensors::Frame(plus), csc), DecodeStatus::TooLong);
    }
    if (DecodeRsc(sensors::Frame(b), rsc) == DecodeStatus::Ok) {
      ++accepted;
      EXPECT_EQ(b.size(), 4u + (rsc.hasStrideLength ? 2 : 0) + (rsc.hasTotalDistance ? 4 : 0));
      EXPECT_EQ(DecodeRsc(sensors::Frame(plus), rsc), DecodeStatus::TooLong);
    }
    for (SensorKind k : ftms) {
      if (DecodeFitnessMachine(k, sensors::Frame(b), fm) == DecodeStatus::Ok) {
        ++accepted;
        EXPECT_EQ(DecodeFitnessMachine(k, sensors::Frame(plus), fm), DecodeStatus::TooLong);
      }
    }
  }
  EXPECT_GT(accepted, 100) << "the random frames reach the accepting paths too";
}

TEST(GattSensorsStatus, WordsSayMalformed) {
  EXPECT_STREQ(StatusWord(DecodeStatus::Ok), "Ok");
  EXPECT_STREQ(StatusWord(DecodeStatus::TooShort), "Malformed: short frame");
  EXPECT_STREQ(StatusWord(DecodeStatus::TooLong), "Malformed: over-long frame");
}

}  // namespace
