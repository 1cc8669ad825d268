#include "app/history/FitWriter.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/history/HistoryTestSupport.h"

using history::EncodeFit;
using history::Play;
using namespace historytest;

namespace {

std::string SdkDir() { return BinaryDir() + "/fitsdk"; }

// Decodes files with the FIT SDK; fails the test when the SDK is not installed (scripts/fitsdk BUILD_DIR).
nlohmann::json Decode(const std::vector<std::filesystem::path>& files) {
  if (!std::filesystem::exists(SdkDir() + "/node_modules/@garmin/fitsdk")) {
    ADD_FAILURE() << "FIT SDK missing: run scripts/fitsdk " << BinaryDir();
    return nlohmann::json::array();
  }
  std::string cmd = "node " + (std::filesystem::path(BX_HISTORY_TEST_DIR) / "fit_decode.mjs").string() + " " + SdkDir();
  for (const auto& f : files) cmd += " " + f.string();
  int status = 0;
  const std::string out = RunCommand(cmd, status);
  EXPECT_EQ(status, 0) << out;
  auto j = nlohmann::json::parse(out, nullptr, false);
  EXPECT_FALSE(j.is_discarded()) << out.substr(0, 500);
  return j.is_discarded() ? nlohmann::json::array() : j;
}

int64_t FitSeconds(int64_t unixMs) { return unixMs / 1000 - history::kFitEpochUnix; }

void ExpectClean(const nlohmann::json& f) {
  EXPECT_TRUE(f["isFit"].get<bool>()) << f["file"];
  EXPECT_TRUE(f["integrity"].get<bool>()) << f["file"];
  EXPECT_TRUE(f["errors"].empty()) << f["errors"].dump();
}

}  // namespace

TEST(FitCrc, MatchesTheProtocolsCrc16) {
  EXPECT_EQ(history::FitCrc("123456789"), 0xBB3D);
  EXPECT_EQ(history::FitCrc(""), 0);
  // Continuing from a CRC gives the CRC of the whole.
  EXPECT_EQ(history::FitCrc("6789", history::FitCrc("12345")), 0xBB3D);
}

TEST(FitWriter, HeaderAndFileCrcAreRight) {
  const std::string bytes = EncodeFit(MakePlay("Keyboard_Ride", 5));
  ASSERT_GT(bytes.size(), 16u);
  EXPECT_EQ(bytes[0], 14);
  EXPECT_EQ(bytes.substr(8, 4), ".FIT");
  const uint32_t dataSize = uint8_t(bytes[4]) | uint8_t(bytes[5]) << 8 | uint8_t(bytes[6]) << 16 | uint32_t(uint8_t(bytes[7])) << 24;
  EXPECT_EQ(dataSize, bytes.size() - 16);
  EXPECT_EQ(history::FitCrc(bytes.substr(0, 12)), uint16_t(uint8_t(bytes[12]) | uint8_t(bytes[13]) << 8));
  // A CRC over the whole file, its own CRC included, is zero.
  EXPECT_EQ(history::FitCrc(bytes), 0);
}

struct KindCase {
  const char* sportType;
  const char* sport;
  const char* subSport;
};

TEST(FitWriter, TheSdkReadsEachDeviceKindBackWithItsValues) {
  const KindCase cases[] = {
      {"Keyboard_Ride", "cycling", "indoorCycling"},
      {"Keyboard_Run", "running", "treadmill"},
      {"Stepper", "fitnessEquipment", "stairClimbing"},
      {"HandGrip", "training", "strengthTraining"},
      {"", "generic", "generic"},
  };
  const auto dir = TempDir("fit-kinds");
  std::vector<std::filesystem::path> files;
  std::vector<Play> plays;
  for (const auto& c : cases) {
    Play p = MakePlay(c.sportType, 90);
    plays.push_back(p);
    files.push_back(dir / (std::string(c.sportType) + "x.fit"));
    WriteFile(files.back(), EncodeFit(p));
  }
  const auto decoded = Decode(files);
  ASSERT_EQ(decoded.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].sportType);
    const auto& f = decoded[i];
    ExpectClean(f);
    const auto& m = f["messages"];
    const Play& p = plays[i];
    const int64_t start = FitSeconds(p.startMs);
    EXPECT_EQ(m["fileIdMesgs"][0]["type"], "activity");
    EXPECT_EQ(m["fileIdMesgs"][0]["timeCreated"], start);
    EXPECT_EQ(m["deviceInfoMesgs"][0]["productName"], "Brevantix");
    ASSERT_EQ(m["eventMesgs"].size(), 2u);
    EXPECT_EQ(m["eventMesgs"][0]["event"], "timer");
    EXPECT_EQ(m["eventMesgs"][0]["eventType"], "start");
    EXPECT_EQ(m["eventMesgs"][0]["timestamp"], start);
    EXPECT_EQ(m["eventMesgs"][1]["eventType"], "stopAll");
    EXPECT_EQ(m["eventMesgs"][1]["timestamp"], start + 90);
    const auto& recs = m["recordMesgs"];
    ASSERT_EQ(recs.size(), p.series.size());
    for (size_t s = 0; s < recs.size(); ++s) {
      EXPECT_EQ(recs[s]["timestamp"], start + int64_t(s));
      EXPECT_EQ(recs[s]["heartRate"], p.series[s].heartRate);
      EXPECT_EQ(recs[s]["cadence"], p.series[s].cadence);
      EXPECT_DOUBLE_EQ(recs[s]["distance"].get<double>(), p.series[s].distance);
    }
    const auto& session = m["sessionMesgs"][0];
    EXPECT_EQ(session["sport"], cases[i].sport);
    EXPECT_EQ(session["subSport"], cases[i].subSport);
    EXPECT_EQ(session["startTime"], start);
    EXPECT_DOUBLE_EQ(session["totalTimerTime"].get<double>(), 90);
    EXPECT_DOUBLE_EQ(session["totalDistance"].get<double>(), 89 * 2.5);
    EXPECT_EQ(session["totalCycles"], p.sportData);
    EXPECT_EQ(session["avgHeartRate"], p.AverageHeartRate());
    EXPECT_EQ(session["maxHeartRate"], p.MaxHeartRate());
    EXPECT_EQ(session["maxCadence"], p.MaxCadence());
    EXPECT_EQ(session["numLaps"], 1);
    EXPECT_EQ(m["lapMesgs"].size(), 1u);
    EXPECT_EQ(m["lapMesgs"][0]["sport"], cases[i].sport);
    const auto& act = m["activityMesgs"][0];
    EXPECT_EQ(act["numSessions"], 1);
    EXPECT_EQ(act["timestamp"], start + 90);
    EXPECT_EQ(act["localTimestamp"], start + 90 + 3600);
  }
}

TEST(FitWriter, ALapForEachRunAddingUpToTheSession) {
  Play p = MakePlay("Stepper", 100);
  p.laps = {{0, 30}, {30, 50}, {80, 20}};
  const auto dir = TempDir("fit-laps");
  WriteFile(dir / "laps.fit", EncodeFit(p));
  const auto decoded = Decode({dir / "laps.fit"});
  ASSERT_EQ(decoded.size(), 1u);
  ExpectClean(decoded[0]);
  const auto& laps = decoded[0]["messages"]["lapMesgs"];
  ASSERT_EQ(laps.size(), 3u);
  const int64_t start = FitSeconds(p.startMs);
  double metres = 0, seconds = 0;
  int64_t cycles = 0;
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(laps[i]["startTime"], start + p.laps[i].startSecond);
    EXPECT_EQ(laps[i]["messageIndex"], i);
    metres += laps[i]["totalDistance"].get<double>();
    seconds += laps[i]["totalTimerTime"].get<double>();
    cycles += laps[i]["totalCycles"].get<int64_t>();
  }
  EXPECT_DOUBLE_EQ(metres, 99 * 2.5);
  EXPECT_DOUBLE_EQ(seconds, 100);
  EXPECT_EQ(cycles, 99 * 2);
  // The second lap's heart rates are 130..159 then 100..119.
  EXPECT_EQ(laps[1]["maxHeartRate"], 159);
  EXPECT_EQ(decoded[0]["messages"]["sessionMesgs"][0]["numLaps"], 3);
}

TEST(FitWriter, OneSecondTwoHoursAndUnmeasuredPlaysAreCorruptFree) {
  const auto dir = TempDir("fit-sizes");
  std::vector<Play> plays = {MakePlay("HandGrip", 1), MakePlay("Keyboard_Ride", 7200),
                             MakePlay("Stepper", 40, false, false, false), MakePlay("Stepper", 0)};
  std::vector<std::filesystem::path> files;
  for (size_t i = 0; i < plays.size(); ++i) {
    files.push_back(dir / ("p" + std::to_string(i) + ".fit"));
    WriteFile(files.back(), EncodeFit(plays[i]));
  }
  const auto decoded = Decode(files);
  ASSERT_EQ(decoded.size(), plays.size());
  for (size_t i = 0; i < plays.size(); ++i) {
    SCOPED_TRACE(i);
    ExpectClean(decoded[i]);
    const auto& m = decoded[i]["messages"];
    EXPECT_EQ(m.value("recordMesgs", nlohmann::json::array()).size(), plays[i].series.size());
    EXPECT_EQ(m["sessionMesgs"].size(), 1u);
    EXPECT_EQ(m["activityMesgs"].size(), 1u);
  }
  // Unmeasured values are left out, not written as zeros.
  const auto& bare = decoded[2]["messages"]["recordMesgs"][5];
  EXPECT_FALSE(bare.contains("heartRate"));
  EXPECT_FALSE(bare.contains("cadence"));
  EXPECT_FALSE(bare.contains("distance"));
  EXPECT_FALSE(decoded[2]["messages"]["sessionMesgs"][0].contains("avgHeartRate"));
  // Two hours end two hours after they began.
  EXPECT_EQ(decoded[1]["messages"]["recordMesgs"][7199]["timestamp"], FitSeconds(plays[1].startMs) + 7199);
  EXPECT_EQ(decoded[1]["messages"]["recordMesgs"][7199]["heartRate"], plays[1].series[7199].heartRate);
}
