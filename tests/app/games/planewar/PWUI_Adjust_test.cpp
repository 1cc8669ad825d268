#include "app/games/planewar/PWUI_Adjust.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "app/framework/PW_Filter2.h"
#include "app/framework/PW_Calibration.h"
#include "app/framework/PW_FilterSteps.h"
#include "app/games/planewar/PlaneWarWorld.h"
#include "engine/ui/Graphic.h"

namespace {

class Calibration : public PlaneWarWorld {
 protected:
  // The stored decimal text read back as a number; NaN when it is not decimal text.
  float Stored(const char* key) {
    // NaN compares equal to nothing, so a missing key, read as "none", or an unreadable text fails
    // whichever comparison uses it.
    float v = std::nanf("");
    if (!PW_Calibration::ParseDecimal(prefs.GetString(key, "none"), v)) return std::nanf("");
    return v;
  }
  PWUI_Adjust& OpenAdjust() { return *Open("PWUI_Adjust")->GetComponent<PWUI_Adjust>(); }
  void Feed(std::initializer_list<int> readings) {
    for (int r : readings) {
      // The reading is set before the tick so that this very frame measures it.
      SetReading(1, r);
      scene->Tick(0.02);
    }
  }
};

TEST_F(Calibration, StoringMapsTheMeasuredRangeOntoTheScreenAndReturnsToTheMenu) {
  ScriptSlot(1, "Stepper", 100);
  PWUI_Adjust& adjust = OpenAdjust();
  // The extremes 100 and 300 give the middle 200 and the half range 100, while 250 and 120 lie
  // inside and change nothing. The scale is half the screen width divided by 100.001.
  Feed({100, 300, 250, 120});
  const float hw = HalfWidth();
  EXPECT_TRUE(adjust.OnStor());
  Run(0.02);
  EXPECT_EQ(Count<StepperMenuStandIn>(), 1u);
  EXPECT_EQ(Count<PWUI_Adjust>(), 0u);
  EXPECT_FLOAT_EQ(Stored("PW_Offset"), 200);
  EXPECT_NEAR(Stored("PW_Scale"), hw / (100 + 0.001f), 1e-6);
  const PW_Calibration back = PW_Calibration::Load(prefs, log);
  EXPECT_FLOAT_EQ(back.x_offset, 200);
  EXPECT_NEAR(back.x_scale, hw / 100.001f, 1e-6);
}

TEST_F(Calibration, NoRangeIsRefusedAndTheOldValuesStay) {
  // Known values go in first, so a refused store that still wrote something would no longer read
  // 50 and 0.5.
  PW_Calibration{50, 0.5f}.Store(prefs);
  ScriptSlot(1, "Stepper", 180);
  PWUI_Adjust& adjust = OpenAdjust();
  Feed({180, 180, 180});
  EXPECT_FALSE(adjust.OnStor()) << "a stepper standing still";
  EXPECT_FALSE(adjust.Message().empty());
  EXPECT_EQ(adjust.messageText->text, adjust.Message());
  Run(0.1);
  EXPECT_EQ(Count<PWUI_Adjust>(), 1u) << "the screen stays";
  EXPECT_FLOAT_EQ(Stored("PW_Offset"), 50);
  EXPECT_FLOAT_EQ(Stored("PW_Scale"), 0.5f);

  // 100 to 260 would be a storable range by itself. After the reset only the two 200s count, and
  // they span nothing.
  Feed({100, 260});
  adjust.OnReset();
  Feed({200, 200});
  EXPECT_FALSE(adjust.OnStor()) << "a reset starts the measurement again";
  // 201 joins the 200s measured since the reset, so the refused OnStor did not discard them. The
  // middle is 200.5 and the half range 0.5, which becomes 0.501 with the added 0.001.
  Feed({201});
  EXPECT_TRUE(adjust.OnStor()) << "one unit of travel is a range";
  EXPECT_FLOAT_EQ(Stored("PW_Offset"), 200.5f);
  EXPECT_NEAR(Stored("PW_Scale"), HalfWidth() / 0.501f, 1e-3);
}

TEST_F(Calibration, WithoutADeviceNothingIsStored) {
  PWUI_Adjust& adjust = OpenAdjust();
  Run(0.5);
  EXPECT_FALSE(adjust.OnStor());
  EXPECT_FALSE(prefs.HasKey("PW_Offset"));
  EXPECT_FALSE(prefs.HasKey("PW_Scale"));
  EXPECT_TRUE(log.Contains("no device"));
}

TEST_F(Calibration, ASlowFrameCannotBlowThePreviewOffTheScreen) {
  ScriptSlot(1, "Stepper", 0);
  PWUI_Adjust& adjust = OpenAdjust();
  Feed({0, 1000});
  // The input jumps across the full range on alternate frames, which drives an unstable filter
  // hardest. The ASSERTs stop at the first bad frame, so its number is the one reported.
  for (int i = 0; i < 40; ++i) {
    SetReading(1, i % 2 ? 1000 : 0);
    scene->Tick(0.5);  // a stalled window: dt * 2*pi*2 is about 6
    const float x = adjust.plane->transform().Position().x;
    ASSERT_TRUE(std::isfinite(x));
    ASSERT_LE(std::fabs(x), adjust.plane->x_max + 1e-3f) << "frame " << i;
  }
}

TEST(PW_FilterSteps, MatchesOneRunForShortStepsAndStaysBoundedForLongOnes) {
  PW_Filter2 plain, stable;
  // The comparison is exact, not approximate: at 0.02 s the product dt * w is about 0.25, and the
  // stable version must give the very result of one plain step.
  for (int i = 0; i < 50; ++i) EXPECT_EQ(pw_filter::RunStable(stable, 0.02f, 1), plain.Run(0.02f, 1));
  PW_Filter2 raw, safe;
  float rawY = 0, safeY = 0;
  // The input flips between -1 and 1 each step, so a filter that overshoots adds to its error
  // every time.
  for (int i = 0; i < 20; ++i) {
    rawY = raw.Run(0.1f, i % 2 ? 1.f : -1.f);
    safeY = pw_filter::RunStable(safe, 0.1f, i % 2 ? 1.f : -1.f);
  }
  EXPECT_GT(std::fabs(rawY), 100) << "the plain step diverges at dt * w = 1.26";
  EXPECT_LE(std::fabs(safeY), 1.5f);
  EXPECT_EQ(pw_filter::RunStable(safe, 0, 5), safe.y) << "dt = 0 leaves the output";
}

// One row of stored preferences with the result Load must give. The rule for offsetText holds for
// scaleText too; offset and scale are the expected values, and complaint tells whether the log
// must mention the calibration.
struct StoredCase {
  const char* name;
  const char* offsetText;  // nullptr: not stored; else stored as text
  float offsetNumber;      // used when offsetText is "#"
  const char* scaleText;
  float scaleNumber;
  float offset, scale;
  bool complaint;
};
// GoogleTest finds this by argument-dependent lookup and prints the row's name in failures instead
// of its raw bytes.
void PrintTo(const StoredCase& c, std::ostream* os) { *os << c.name; }

class StoredValues : public ::testing::TestWithParam<StoredCase> {};

TEST_P(StoredValues, ReadInOneFormatWithSafeDefaults) {
  const StoredCase& c = GetParam();
  engine::Log log;
  log.Capture();
  // Numbers as an earlier version wrote them into the preferences file, texts as this one writes them.
  nlohmann::json stored = nlohmann::json::object();
  auto put = [&](const char* key, const char* text, float number) {
    if (!text) return;
    if (std::string(text) == "#") stored[key] = number;
    else stored[key] = text;
  };
  put("PW_Offset", c.offsetText, c.offsetNumber);
  put("PW_Scale", c.scaleText, c.scaleNumber);
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("bx-adjust-" + std::to_string(::getpid()) + "-" + c.name + ".json");
  std::ofstream(file) << stored.dump();
  engine::Prefs prefs(log, file);
  std::filesystem::remove(file);
  const PW_Calibration got = PW_Calibration::Load(prefs, log);
  EXPECT_FLOAT_EQ(got.x_offset, c.offset);
  EXPECT_FLOAT_EQ(got.x_scale, c.scale);
  EXPECT_EQ(log.Contains("calibration"), c.complaint);
}

// The two values stand or fall together: "abc" as scale also discards the good offset 10, giving 0
// and 1. An absent scale is no error, so the offset 12 is kept beside the default scale 1.
INSTANTIATE_TEST_SUITE_P(
    Table, StoredValues,
    ::testing::Values(StoredCase{"Absent", nullptr, 0, nullptr, 0, 0, 1, false},
                      StoredCase{"Numbers", "#", 180.5f, "#", 0.05f, 180.5f, 0.05f, false},
                      StoredCase{"OlderDecimalTexts", "180.5", 0, "0.05", 0, 180.5f, 0.05f, false},
                      StoredCase{"EmptyTextsReadAsAbsent", "", 0, "", 0, 0, 1, false},
                      StoredCase{"ACommaDecimalIsUnreadable", "180,5", 0, "#", 0.05f, 0, 1, true},
                      StoredCase{"GarbageIsUnreadable", "#", 10, "abc", 0, 0, 1, true},
                      StoredCase{"ANearInfiniteScaleIsRefused", "#", 180, "#", 8890.0f, 0, 1, true},
                      StoredCase{"AZeroScaleIsRefused", "#", 180, "#", 0, 0, 1, true},
                      StoredCase{"OnlyAnOffset", "#", 12, nullptr, 0, 12, 1, false}),
    [](const auto& i) { return std::string(i.param.name); });

}  // namespace
