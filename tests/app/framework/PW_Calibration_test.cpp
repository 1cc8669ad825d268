#include "app/framework/PW_Calibration.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <sstream>

#include "engine/Log.h"
#include "engine/Prefs.h"

namespace fs = std::filesystem;

namespace {
class CalibrationStore : public ::testing::Test {
 protected:
  void SetUp() override {
    log.Capture();
    dir = fs::temp_directory_path() / ("bx-cal-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  engine::Log log;
  fs::path dir;
};

TEST_F(CalibrationStore, OffsetAndScaleAreOneWriteOfDecimalText) {
  engine::Prefs prefs(log, dir / "prefs.json");
  int writes = 0;
  std::string seenAtWrite;
  prefs.SetBeforeRenameHook([&] {
    ++writes;
    // The temporary file of the one write already holds both values.
    fs::path tmp;
    for (auto& e : fs::directory_iterator(dir))
      if (e.path().filename().string().rfind("prefs.json.tmp-", 0) == 0) tmp = e.path();
    std::ifstream in(tmp);
    std::stringstream s;
    s << in.rdbuf();
    seenAtWrite = s.str();
  });
  ASSERT_TRUE((PW_Calibration{200.5f, 0.0888f}.Store(prefs)));
  EXPECT_EQ(writes, 1);
  EXPECT_NE(seenAtWrite.find("\"PW_Offset\": \"200.5\""), std::string::npos) << seenAtWrite;
  EXPECT_NE(seenAtWrite.find("\"PW_Scale\": \"0.0888\""), std::string::npos) << seenAtWrite;

  engine::Prefs again(log, dir / "prefs.json");
  const PW_Calibration back = PW_Calibration::Load(again, log);
  EXPECT_EQ(back.x_offset, 200.5f);
  EXPECT_EQ(back.x_scale, 0.0888f);
}

TEST_F(CalibrationStore, AFailedWriteIsReportedAndLeavesTheFileAsItWas) {
  // A folder where the file should be cannot be replaced by the rename.
  const fs::path file = dir / "prefs.json";
  {
    engine::Prefs prefs(log, file);
    ASSERT_TRUE((PW_Calibration{10, 2}.Store(prefs)));
  }
  engine::Prefs prefs(log, file);
  prefs.SetBeforeRenameHook([&] {
    std::error_code ec;
    fs::remove(file, ec);
    fs::create_directory(file, ec);
  });
  EXPECT_FALSE((PW_Calibration{50, 0.5f}.Store(prefs)));
  EXPECT_TRUE(log.Contains("could not"));
}

TEST_F(CalibrationStore, NumbersAndTextFromEarlierVersionsAndBadValues) {
  const fs::path file = dir / "prefs.json";
  std::ofstream(file) << R"({"PW_Offset":12.5,"PW_Scale":" 3 "})";
  engine::Prefs prefs(log, file);
  auto c = PW_Calibration::Read(prefs);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->x_offset, 12.5f);
  EXPECT_EQ(c->x_scale, 3.f);
  EXPECT_FLOAT_EQ(c->WorldOf(c->ReadingAt(-4.25f)), -4.25f);
  prefs.SetString("PW_Scale", "0");
  EXPECT_FALSE(PW_Calibration::Read(prefs)) << "a zero scale maps every reading to the centre";
  prefs.SetString("PW_Scale", "abc");
  const PW_Calibration fallback = PW_Calibration::Load(prefs, log);
  EXPECT_EQ(fallback.x_offset, 0);
  EXPECT_EQ(fallback.x_scale, 1);
  EXPECT_TRUE(log.Contains("unreadable"));
}
TEST_F(CalibrationStore, AnAbsurdlyLargePreferencesFileIsSetAsideNotRead) {
  const fs::path file = dir / "prefs.json";
  {
    std::ofstream out(file, std::ios::binary);
    out << "{\"PW_Offset\": \"3\", \"pad\": \"";
    out.seekp(static_cast<std::streamoff>(engine::Prefs::kMaxFileBytes) + 10);
    out << "\"}";
  }
  engine::Prefs prefs(log, file);
  EXPECT_FALSE(prefs.HasKey("PW_Offset"));
  EXPECT_TRUE(log.Contains("too large"));
  bool aside = false;
  for (auto& e : fs::directory_iterator(dir)) aside = aside || e.path().filename().string().rfind("prefs.json.corrupt-", 0) == 0;
  EXPECT_TRUE(aside) << "kept for the user, not deleted";
  EXPECT_TRUE((PW_Calibration{1, 2}.Store(prefs)));
  EXPECT_LT(fs::file_size(file), 1000u);
}

}  // namespace
