// Standard sensor notifications: every decoder takes any bytes, a frame longer than ATT allows is refused, and
// in a slot a malformed frame changes no reading while the running totals never go down.
#include <vector>

#include "FuzzCheck.h"
#include "app/device/StandardSensor.h"
#include "app/protocol/DataText.h"
#include "app/protocol/sensors/GattSensors.h"

using namespace sensors;

namespace {

constexpr SensorKind kKinds[] = {SensorKind::HeartRate,    SensorKind::CyclingSpeedCadence,
                                 SensorKind::RunningSpeedCadence, SensorKind::Treadmill,
                                 SensorKind::CrossTrainer, SensorKind::StepClimber,
                                 SensorKind::StairClimber, SensorKind::Rower,
                                 SensorKind::IndoorBike};

DecodeStatus Decode(SensorKind kind, Frame f) {
  switch (kind) {
    case SensorKind::HeartRate: {
      HeartRateMeasurement m;
      const auto s = DecodeHeartRate(f, m);
      if (s == DecodeStatus::Ok) FUZZ_CHECK(m.rrCount <= HeartRateMeasurement::kMaxRr);
      return s;
    }
    case SensorKind::CyclingSpeedCadence: {
      CscMeasurement m;
      return DecodeCsc(f, m);
    }
    case SensorKind::RunningSpeedCadence: {
      RscMeasurement m;
      return DecodeRsc(f, m);
    }
    default: {
      FitnessMachineData m;
      return DecodeFitnessMachine(kind, f, m);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // First byte: the kind and where in a stream of notifications the rest is cut.
  const SensorKind kind = kKinds[data[0] % std::size(kKinds)];
  const Frame all(data + 1, size - 1);

  const DecodeStatus whole = Decode(kind, all);
  if (all.size() > kMaxFrame) FUZZ_CHECK(whole == DecodeStatus::TooLong);

  // The same bytes as a stream of notifications into one slot, 0.5 s apart, in pieces of 1..20 bytes.
  StandardSensor slot;
  slot.Reset(kind);
  double now = 100;
  size_t at = 0;
  while (at < all.size()) {
    const size_t piece = 1 + all[at] % 20;
    const Frame f = all.subspan(at, std::min(piece, all.size() - at));
    at += f.size();
    const SensorReadings before = slot.Readings();
    const DecodeStatus s = slot.Feed(f, now);
    const SensorReadings& after = slot.Readings();
    FUZZ_CHECK(s == Decode(kind, f));
    if (s == DecodeStatus::Ok) {
      FUZZ_CHECK(after.notifications == before.notifications + 1 && after.malformed == before.malformed);
    } else {
      FUZZ_CHECK(after.malformed == before.malformed + 1 && after.notifications == before.notifications);
      FUZZ_CHECK(after.revolutions == before.revolutions && after.steps == before.steps &&
                 after.distanceMetres == before.distanceMetres && after.heartRate == before.heartRate &&
                 after.elapsedSeconds == before.elapsedSeconds);
    }
    FUZZ_CHECK(after.revolutions >= before.revolutions);
    FUZZ_CHECK(after.steps >= before.steps);
    FUZZ_CHECK(after.distanceMetres >= before.distanceMetres);
    now += 0.5;
  }

  // As the link reports it: a frame text of the same bytes decodes as the bytes do.
  StandardSensor byText;
  byText.Reset(kind);
  const auto uuid = LongUuid(MeasurementOf(kind));
  const std::string text = DataText::FrameText(std::string_view(uuid.data(), uuid.size()), all.data(), all.size());
  FUZZ_CHECK(byText.FeedText(text, 1) == whole);
  return 0;
}
