// Decoding the live frames must not allocate: counted through a replaced global operator new (not under ASan,
// which owns the allocator there).
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "FrameHelpers.h"
#include "RecordingSlot.h"
#include "app/protocol/BleDataMode.h"
#include "app/protocol/BleDataMode_t.h"
#include "app/protocol/sensors/GattSensors.h"

#ifndef __SANITIZE_ADDRESS__
namespace {
thread_local long gAllocations = 0;
}
void* operator new(std::size_t n) {
  ++gAllocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#endif

namespace {

TEST(DecoderAllocation, LiveFramesDecodeWithoutAllocating) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "allocation counting is off under AddressSanitizer";
#else
  RecordingSlot slot;
  BleDataMode items(slot);
  BleDataMode_t decoder;
  int32_t sum = 0;
  decoder.SetReceiveFun([&](int32_t v) { sum += v; });
  items.d_GameData.SetReceiveFun([&](int32_t v) { sum += v; });
  const std::string frames[] = {Frame({25, 1, 128}), Frame({25, 0, 128}), Frame({23, 29, 0}), Frame({23, 28, 0}),
                                Frame({20, 232, 3, 16, 129, 240, 126}), Frame({29, 1, 2, 3, 4, 5, 6}),
                                Frame({42, 1, 0, 0, 0, 2, 0, 0, 0}), kUuid + ",25,x,1", Frame({99, 1, 1})};
  for (const auto& f : frames) {  // warm up: the mode text takes its capacity once
    decoder.DataDecoder(f);
    items.ReceiveData(f);
  }
  const long before = gAllocations;
  for (int round = 0; round < 1000; ++round)
    for (const auto& f : frames) {
      decoder.DataDecoder(f);
      items.ReceiveData(f);
    }
  EXPECT_EQ(gAllocations - before, 0);
  EXPECT_NE(sum, 0);
#endif
}

TEST(DecoderAllocation, StandardSensorMeasurementsDecodeWithoutAllocating) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "allocation counting is off under AddressSanitizer";
#else
  const uint8_t hr[] = {0x19, 0x2C, 0x01, 0x10, 0x00, 0x00, 0x04};
  const uint8_t csc[] = {0x03, 1, 0, 0, 0, 0, 4, 1, 0, 0, 4};
  const uint8_t rsc[] = {0x07, 0, 3, 174, 110, 0, 20, 0, 0, 0};
  const uint8_t bike[] = {0x54, 0x08, 0xC4, 0x09, 0xB4, 0x00, 0x10, 0x27, 0x00, 0x96, 0x00, 0x58, 0x02};
  const uint8_t bad[] = {0x01};
  sensors::HeartRateMeasurement h;
  sensors::CscMeasurement c;
  sensors::RscMeasurement r;
  sensors::FitnessMachineData f;
  int ok = 0;
  const long before = gAllocations;
  for (int round = 0; round < 1000; ++round) {
    ok += sensors::DecodeHeartRate(hr, h) == sensors::DecodeStatus::Ok;
    ok += sensors::DecodeCsc(csc, c) == sensors::DecodeStatus::Ok;
    ok += sensors::DecodeRsc(rsc, r) == sensors::DecodeStatus::Ok;
    ok += sensors::DecodeFitnessMachine(sensors::SensorKind::IndoorBike, bike, f) == sensors::DecodeStatus::Ok;
    ok += sensors::DecodeFitnessMachine(sensors::SensorKind::Treadmill, bad, f) == sensors::DecodeStatus::Ok;
  }
  EXPECT_EQ(gAllocations - before, 0);
  EXPECT_EQ(ok, 4000);
#endif
}

}  // namespace
