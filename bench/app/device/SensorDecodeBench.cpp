// Standard sensor notifications through their decoders (bytes) and through the slot's adapter (frame texts, the
// path a notification takes), each against a baseline timed in the same run: a copy of the same frames
// (bytes), our own decoder on one of our frame texts (texts). Counters: notifications a second, the baseline's
// rate, the ratio of the two and allocations per notification.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "app/device/BleTestData.h"
#include "app/device/StandardSensor.h"
#include "app/protocol/BleDataMode_t.h"
#include "app/protocol/sensors/GattSensors.h"

#include "AllocationCounter.h"

namespace {

using sensors::SensorKind;
using Frames = std::vector<std::vector<uint8_t>>;
using Clock = std::chrono::steady_clock;

Frames FramesOf(SensorKind kind) {
  switch (kind) {
    case SensorKind::HeartRate: return {{0x16, 72, 0x55, 0x03}, {0x19, 0x2C, 0x01, 0x10, 0x00, 0x00, 0x04}, {0x00, 71}};
    case SensorKind::CyclingSpeedCadence:
      return {{0x03, 1, 0, 0, 0, 0, 4, 1, 0, 0, 4}, {0x02, 2, 0, 0, 8}, {0x01, 3, 0, 0, 0, 0, 12}};
    case SensorKind::RunningSpeedCadence:
      return {{0x06, 0, 3, 170, 10, 0, 0, 0}, {0x01, 0, 3, 172, 110, 0}, {0x07, 0, 3, 174, 110, 0, 20, 0, 0, 0}};
    case SensorKind::Treadmill: return {{0x04, 0x04, 0x10, 0x04, 0x64, 0, 0, 0x58, 0x02}, {0x00, 0x00, 0x10, 0x04}};
    case SensorKind::CrossTrainer: return {{0x0C, 0x20, 0x00, 0x20, 0x03, 0x64, 0, 0, 120, 0, 118, 0, 0x58, 0x02}};
    case SensorKind::StepClimber: return {{0x82, 0x00, 3, 0, 40, 0, 80, 0, 0x58, 0x02}};
    case SensorKind::StairClimber: return {{0x12, 0x01, 5, 0, 90, 0, 20, 0, 0x58, 0x02}};
    case SensorKind::Rower: return {{0x04, 0x08, 48, 10, 0, 0xE8, 0x03, 0, 0x58, 0x02}};
    case SensorKind::IndoorBike:
      return {{0x54, 0x08, 0xC4, 0x09, 0xB4, 0x00, 0x10, 0x27, 0x00, 0x96, 0x00, 0x58, 0x02}, {0x44, 0x00, 0xC4, 0x09, 0xB4, 0x00, 0x96, 0x00}};
    default: return {};
  }
}

// Decodes the kind's frames in turn; one notification per iteration.
int64_t DecodeOne(SensorKind kind, const std::vector<uint8_t>& f) {
  const sensors::Frame frame(f.data(), f.size());
  switch (kind) {
    case SensorKind::HeartRate: {
      static sensors::HeartRateMeasurement m;
      return sensors::DecodeHeartRate(frame, m) == sensors::DecodeStatus::Ok ? m.bpm : -1;
    }
    case SensorKind::CyclingSpeedCadence: {
      sensors::CscMeasurement m;
      return sensors::DecodeCsc(frame, m) == sensors::DecodeStatus::Ok ? m.crankRevolutions + m.wheelRevolutions : -1;
    }
    case SensorKind::RunningSpeedCadence: {
      sensors::RscMeasurement m;
      return sensors::DecodeRsc(frame, m) == sensors::DecodeStatus::Ok ? m.speed + m.cadence : -1;
    }
    default: {
      sensors::FitnessMachineData m;
      return sensors::DecodeFitnessMachine(kind, frame, m) == sensors::DecodeStatus::Ok
                 ? static_cast<int64_t>(m.present)
                 : -1;
    }
  }
}

// Nanoseconds a frame the baseline takes: copying the same frames into a buffer and summing a byte.
double CopyBaselineNs(const Frames& frames) {
  uint8_t buf[64];
  int64_t sum = 0;
  const int rounds = 2'000'000;
  const auto t0 = Clock::now();
  for (int i = 0; i < rounds; ++i) {
    const auto& f = frames[static_cast<size_t>(i) % frames.size()];
    std::memcpy(buf, f.data(), f.size());
    benchmark::DoNotOptimize(buf);
    sum += buf[f.size() - 1];
  }
  benchmark::DoNotOptimize(sum);
  return std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / rounds;
}

void Report(benchmark::State& state, double ns, double baselineNs, long allocations, const char* baselineName) {
  const double n = static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations());
  state.counters["notif/s"] = 1e9 / ns;
  state.counters[std::string(baselineName) + "/s"] = 1e9 / baselineNs;
  state.counters[std::string("x_") + baselineName] = ns / baselineNs;  // how many baselines one notification costs
  state.counters["allocs/notif"] = static_cast<double>(allocations) / n;
}

void BM_SensorDecode(benchmark::State& state, SensorKind kind) {
  const Frames frames = FramesOf(kind);
  for (const auto& f : frames)
    if (DecodeOne(kind, f) < 0) state.SkipWithError("a bench frame does not decode");
  const double baselineNs = CopyBaselineNs(frames);
  const long before = AllocationCount();
  int64_t sum = 0;
  size_t i = 0;
  const auto t0 = Clock::now();
  for (auto _ : state) {
    sum += DecodeOne(kind, frames[i]);
    if (++i == frames.size()) i = 0;
  }
  const double ns =
      std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / static_cast<double>(state.iterations());
  benchmark::DoNotOptimize(sum);
  Report(state, ns, baselineNs, AllocationCount() - before, "memcpy");
}

// The slot's path: the frame text the link reports, through the adapter into running readings, against our
// own decoder on a stepper reading text.
void BM_SensorAdapterText(benchmark::State& state, SensorKind kind) {
  const Frames frames = FramesOf(kind);
  const auto uuid = sensors::LongUuid(sensors::MeasurementOf(kind));
  std::vector<std::string> texts;
  for (const auto& f : frames) {
    std::string t(uuid.begin(), uuid.end());
    for (uint8_t b : f) t += "," + std::to_string(b);
    texts.push_back(t);
  }
  // Baseline: our own decoder on our own frames of similar length.
  BleDataMode_t ours;
  const std::string ourFrames[] = {BleTestData::characteristic_a + ",25,1,128",
                                   BleTestData::characteristic_a + ",20,232,3,16,129,240,126"};
  const int rounds = 1'000'000;
  auto b0 = Clock::now();
  for (int r = 0; r < rounds; ++r) ours.DataDecoder(ourFrames[r & 1]);
  const double baselineNs = std::chrono::duration<double, std::nano>(Clock::now() - b0).count() / rounds;
  benchmark::DoNotOptimize(ours.gameData);

  StandardSensor s;
  s.Reset(kind);
  double now = 0;
  for (const auto& t : texts) s.FeedText(t, now += 0.25);
  const long before = AllocationCount();
  size_t i = 0;
  const auto t0 = Clock::now();
  for (auto _ : state) {
    s.FeedText(texts[i], now += 0.25);
    if (++i == texts.size()) i = 0;
  }
  const double ns =
      std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / static_cast<double>(state.iterations());
  if (s.Readings().malformed != 0) state.SkipWithError("a bench frame text was malformed");
  benchmark::DoNotOptimize(s.Readings().steps);
  Report(state, ns, baselineNs, AllocationCount() - before, "ourDecoder");
}

#define BX_KIND(name, kind)                                        \
  BENCHMARK_CAPTURE(BM_SensorDecode, name, SensorKind::kind);      \
  BENCHMARK_CAPTURE(BM_SensorAdapterText, name, SensorKind::kind)
BX_KIND(HeartRate, HeartRate);
BX_KIND(CSC, CyclingSpeedCadence);
BX_KIND(RSC, RunningSpeedCadence);
BX_KIND(Treadmill, Treadmill);
BX_KIND(CrossTrainer, CrossTrainer);
BX_KIND(StepClimber, StepClimber);
BX_KIND(StairClimber, StairClimber);
BX_KIND(Rower, Rower);
BX_KIND(IndoorBike, IndoorBike);
#undef BX_KIND

}  // namespace
